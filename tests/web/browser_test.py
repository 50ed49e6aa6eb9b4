#!/usr/bin/python3
"""The web configurator in a real browser: `morvek serve` on a free loopback port, headless
Chromium driven through chromedriver by Selenium (Debian's chromium, chromium-driver and
python3-selenium, tools/deps.sh).

The page chooses JC / 25 / CS / 8 / 10 as a user does; the spec code and the figures it shows are
checked, the SVG preview is the jaw coupling `morvek draw` draws, a typed bore out of range is
refused with the dialog's message, the DXF the browser downloads passes the independent reader's
audit and equals `morvek draw JC25CS8-10 -o x.dxf` byte for byte, and a wrong code's page names
what is wrong with the nearest codes. The server stops cleanly on SIGTERM.

  browser_test.py --morvek BIN --audit dxf_audit.py --work DIR [--screenshots DIR]

With --screenshots the page is photographed there (English, Korean, a wrong code).
Exit 77 (skipped) when Selenium or Chromium is not installed."""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import time
import urllib.request

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import Select, WebDriverWait
except ImportError as exc:
    print(f"skipped: {exc}; install python3-selenium (tools/deps.sh)")
    sys.exit(77)

CHROMIUM, DRIVER = "/usr/bin/chromium", "/usr/bin/chromedriver"


def fail(why):
    print("FAIL:", why, file=sys.stderr)
    sys.exit(1)


def start_server(morvek, env):
    server = subprocess.Popen([morvek, "serve", "--port", "0"], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True, env=env)
    line = server.stdout.readline()
    if "listening on http://127.0.0.1:" not in line:
        server.kill()
        fail(f"the server did not start: {line!r} {server.stderr.read()!r}")
    return server, line.split("listening on ")[1].strip()


def browser(language, downloads):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                "--window-size=1360,1000", f"--lang={language}", "--force-device-scale-factor=1"):
        options.add_argument(arg)
    options.add_experimental_option("prefs", {
        "intl.accept_languages": language,
        "download.default_directory": downloads,
        "download.prompt_for_download": False,
    })
    driver = webdriver.Chrome(service=Service(DRIVER), options=options)
    driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
    return driver


def wait_for(driver, what, condition, seconds=10):
    try:
        return WebDriverWait(driver, seconds).until(lambda d: condition(d))
    except Exception:
        fail(f"timed out waiting for {what}")


def fetch(url):
    with urllib.request.urlopen(url, timeout=30) as answer:
        return answer.read()


def type_bore(driver, field_id, text):
    # As a user types over a field: all of it selected, the new text, then Tab to leave it.
    field = driver.find_element(By.ID, field_id)
    field.send_keys(Keys.CONTROL, "a")
    field.send_keys(text)
    field.send_keys(Keys.TAB)


def choose_jaw_coupling(driver):
    driver.find_element(By.CSS_SELECTOR, "input[name=series][value='1']").click()
    Select(driver.find_element(By.ID, "size")).select_by_visible_text("25")
    Select(driver.find_element(By.ID, "style")).select_by_visible_text("CS")
    type_bore(driver, "bore-left", "8")
    type_bore(driver, "bore-right", "10")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--morvek", required=True)
    parser.add_argument("--audit", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--screenshots")
    args = parser.parse_args()
    if not (os.path.exists(CHROMIUM) and os.path.exists(DRIVER)):
        print("skipped: install chromium and chromium-driver (tools/deps.sh)")
        sys.exit(77)

    shutil.rmtree(args.work, ignore_errors=True)
    downloads = os.path.join(args.work, "downloads")
    config = os.path.join(args.work, "config")
    os.makedirs(downloads)
    os.makedirs(config)
    # `morvek draw` reads the user's settings; an empty configuration folder gives it the shipped
    # ones, which are the server's.
    env = dict(os.environ, XDG_CONFIG_HOME=config)
    server, address = start_server(args.morvek, env)
    driver = None
    try:
        driver = browser("en-US", downloads)
        driver.get(address)
        choose_jaw_coupling(driver)
        spec = driver.find_element(By.ID, "spec-code").text
        if spec != "JC25CS8-10":
            fail(f"the page shows the spec code {spec!r}")
        figures = {row.find_element(By.TAG_NAME, "th").text: row.find_element(By.TAG_NAME, "td").text
                   for row in driver.find_elements(By.CSS_SELECTOR, "#figures tbody tr")}
        expected = {"Mass": "26.4 g", "Rated torque": "3.4 N\u00b7m", "Maximum speed": "6400 r.p.m",
                    "Clamp bolt": "M3", "Set screw": "M4", "Outer diameter D": "25 mm"}
        for label, value in expected.items():
            if figures.get(label) != value:
                fail(f"the figure {label!r} shows {figures.get(label)!r}, not {value!r}: {figures}")
        if not driver.current_url.endswith("/c/JC25CS8-10"):
            fail(f"the address is {driver.current_url}")

        # The preview: the SVG of the chosen coupling, loaded, and the jaw coupling `morvek draw` draws.
        preview = driver.find_element(By.ID, "preview")
        wait_for(driver, "the preview", lambda d: preview.get_attribute("src").endswith("/api/drawing/JC25CS8-10.svg")
                 and d.execute_script("return arguments[0].complete && arguments[0].naturalWidth > 0", preview))
        svg = fetch(preview.get_attribute("src"))
        drawn_svg = os.path.join(args.work, "drawn.svg")
        subprocess.run([args.morvek, "draw", "JC25CS8-10", "-o", drawn_svg], check=True, env=env,
                       stdout=subprocess.DEVNULL)
        with open(drawn_svg, "rb") as f:
            if f.read() != svg:
                fail("the preview is not the SVG `morvek draw JC25CS8-10` draws")

        # A typed bore beyond the hub's range: the dialog's message, and the bore stays.
        type_bore(driver, "bore-left", "99")
        problem = driver.find_element(By.ID, "bore-problem").text
        if problem != "The largest bore is 14 mm.":
            fail(f"a bore of 99 gives {problem!r}")
        if driver.find_element(By.ID, "bore-left").get_attribute("value") != "8":
            fail("the refused bore was kept")
        type_bore(driver, "bore-left", "8")

        # The left view, then back; the screenshot shows the front view with its figures.
        Select(driver.find_element(By.ID, "view")).select_by_value("left")
        if not driver.current_url.endswith("/c/JC25CS8-10?view=left"):
            fail(f"the left view's address is {driver.current_url}")
        Select(driver.find_element(By.ID, "view")).select_by_value("front")
        wait_for(driver, "the front preview", lambda d: d.execute_script(
            "const p = document.getElementById('preview'); return p.complete && p.naturalWidth > 0"))
        if args.screenshots:
            driver.save_screenshot(os.path.join(args.screenshots, "web-configurator.png"))

        # The DXF as the browser downloads it.
        driver.find_element(By.ID, "download-dxf").click()
        target = os.path.join(downloads, "JC25CS8-10-front.dxf")
        wait_for(driver, "the download", lambda d: os.path.exists(target) and not any(
            n.endswith(".crdownload") for n in os.listdir(downloads)), 30)
        audit = subprocess.run([sys.executable, args.audit, target], capture_output=True, text=True)
        if audit.returncode != 0:
            fail(f"the downloaded DXF fails the audit:\n{audit.stdout}{audit.stderr}")
        drawn_dxf = os.path.join(args.work, "x.dxf")
        subprocess.run([args.morvek, "draw", "JC25CS8-10", "-o", drawn_dxf], check=True, env=env,
                       stdout=subprocess.DEVNULL)
        with open(target, "rb") as a, open(drawn_dxf, "rb") as b:
            if a.read() != b.read():
                fail("the downloaded DXF differs from `morvek draw JC25CS8-10 -o x.dxf`")

        # The data sheet and the PNG picture, as the page's links give them.
        for link, magic in (("download-sheet", b"%PDF"), ("download-png", b"\x89PNG"), ("download-pdf", b"%PDF")):
            got = fetch(driver.find_element(By.ID, link).get_attribute("href"))
            if not got.startswith(magic):
                fail(f"the link {link} does not give its file")
            if link == "download-sheet":
                # The sheet's dimension lines: the length and outer diameter, and both bores.
                sheet = os.path.join(args.work, "sheet.pdf")
                with open(sheet, "wb") as f:
                    f.write(got)
                lines = subprocess.run(["pdftotext", sheet, "-"], capture_output=True, text=True,
                                       check=True).stdout.splitlines()
                for label in ("28.5", "\u00d825", "\u00d88", "\u00d810"):
                    if label not in lines:
                        fail(f"the data sheet has no dimension {label!r}: {lines}")

        # A wrong code: what is wrong, and the nearest codes as links that work.
        driver.get(address + "c/JC25CS8-99")
        what = driver.find_element(By.ID, "what").text
        if "right bore 99 is outside the range of JC25CS: 5 - 14 mm" not in what:
            fail(f"the wrong code's page says {what!r}")
        nearest = [a.text for a in driver.find_elements(By.CSS_SELECTOR, "#nearest a")]
        if nearest[:1] != ["JC25CS8-14"]:
            fail(f"the nearest codes are {nearest}")
        if args.screenshots:
            driver.save_screenshot(os.path.join(args.screenshots, "web-wrong-code.png"))
        driver.find_element(By.LINK_TEXT, "JC25CS8-14").click()
        if driver.find_element(By.ID, "spec-code").text != "JC25CS8-14":
            fail("the nearest code's link does not open its coupling")
        driver.quit()

        # Korean, as a Korean browser asks for it.
        driver = browser("ko-KR", downloads)
        driver.get(address + "c/JC25CS8-10?view=left")
        if driver.find_element(By.TAG_NAME, "html").get_attribute("lang") != "ko":
            fail("a Korean browser gets another language")
        figures = [th.text for th in driver.find_elements(By.CSS_SELECTOR, "#figures th")]
        if "질량" not in figures:
            fail(f"the Korean page's figures are {figures}")
        wait_for(driver, "the Korean preview", lambda d: d.execute_script(
            "const p = document.getElementById('preview'); return p.complete && p.naturalWidth > 0"))
        if args.screenshots:
            driver.save_screenshot(os.path.join(args.screenshots, "web-configurator-ko.png"))
    finally:
        if driver:
            driver.quit()
        server.send_signal(signal.SIGTERM)
        try:
            out, err = server.communicate(timeout=20)
        except subprocess.TimeoutExpired:
            server.kill()
            fail("the server did not stop on SIGTERM")
    if server.returncode != 0 or "stopped after" not in out:
        fail(f"the server stopped with {server.returncode}: {out!r} {err!r}")
    print("ok")


if __name__ == "__main__":
    main()

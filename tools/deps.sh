#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those still missing.
# Runs apt-get as root (directly, or through sudo when it is there).
set -euo pipefail

packages=(
    # build
    build-essential cmake pkg-config
    # the terminal's line editor of morvek (editing, history); the reader of its command lines
    libedit-dev libcli11-dev
    # PNG pictures, compressed for speed
    libdeflate-dev
    # the drawing window, and its PNG and PDF pictures (Qt 6: widgets, painter, PDF writer; the
    # platform plugins for X11, Wayland and offscreen)
    qt6-base-dev qt6-qpa-plugins
    # tests and benchmarks; the PDF text reader with which the tests read the catalogue sheet
    libgtest-dev libgmock-dev googletest libbenchmark-dev poppler-utils
    # the independent DXF reader that audits every drawing we write, and the plotting library
    # its drawing add-on renders them with
    python3 python3-ezdxf python3-matplotlib
    # drawings of another program to open and save back: LibreCAD's sheets and part library
    librecad
    # the Windows setup programs: cross compiler, and for their test Wine on a virtual display
    # with Korean fonts and the Korean locale's sources (the virtual display and the Korean font
    # also serve the window's screenshots, tools/screenshots.sh, and its Korean texts)
    mingw-w64 wine wine64 xvfb xauth fonts-nanum locales
    # the catalogue database: the ODBC driver manager, SQLite's library for new databases, and
    # for the tests the SQLite and PostgreSQL ODBC drivers and a PostgreSQL server
    unixodbc unixodbc-dev libsqlite3-dev libsqliteodbc odbc-postgresql postgresql
    # the help: its compiler (chmcmd) and the reader of compiled help files
    fp-utils libchm-dev
    # the web configurator (morvek serve): cpp-httplib, a header-only HTTP server kept in Debian
    # (thread pool, limits on payload and header size, no other dependency); its browser test
    # drives Debian's headless Chromium through chromedriver and Selenium; its load benchmark
    # runs wrk
    libcpp-httplib-dev chromium chromium-driver python3-selenium wrk
)
if [ "${MORVEK_EXTRA_PACKAGES:-}" != "" ]; then
    # shellcheck disable=SC2206
    packages+=(${MORVEK_EXTRA_PACKAGES})
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null; then as_root=(sudo); else
        echo "error: these packages are missing and this user cannot install them: ${missing[*]}" >&2
        exit 1
    fi
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

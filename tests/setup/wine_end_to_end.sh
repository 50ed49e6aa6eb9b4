#!/usr/bin/env bash
# Runs the Windows setup programs under Wine, on a virtual X display, through the test driver.
# The verdict is the driver's own: its exit code and its closing line (Wine's exit code alone
# would not show whether the driver ran at all).
#
# Usage: wine_end_to_end.sh PROGRAMS_DIR WORK_DIR [SCREENSHOT_DIR]
# With SCREENSHOT_DIR, the dialog is also saved there in install and in removal mode (PNG).
set -euo pipefail

programs=$(cd "$1" && pwd)
work=$2
shots=${3:-}

if ! command -v wine >/dev/null 2>&1; then
    echo "Wine is not installed (tools/deps.sh installs it): skipping"
    exit 77
fi
for tool in xvfb-run wineserver; do
    command -v "$tool" >/dev/null 2>&1 || { echo "error: $tool is missing (run tools/deps.sh)" >&2; exit 1; }
done
rm -rf "$work"
mkdir -p "$work/files"
work=$(cd "$work" && pwd)

# The Korean texts need a Korean locale: it gives Wine code page 949 and Korean fonts. Where the
# system has not generated it, it is compiled into the work folder from the locales package.
if ! locale -a 2>/dev/null | grep -qix 'ko_KR\.utf-\?8'; then
    mkdir -p "$work/locale"
    if ! localedef -i ko_KR -f UTF-8 "$work/locale/ko_KR.UTF-8"; then
        echo "error: cannot make the locale ko_KR.UTF-8 (tools/deps.sh installs its sources)" >&2
        exit 1
    fi
    export LOCPATH="$work/locale"
fi

# Wine sees the Unix file system as drive Z:.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

args=("$(windows_path "$programs")" "$(windows_path "$work/files")")
if [ -n "$shots" ]; then
    mkdir -p "$shots"
    shots=$(cd "$shots" && pwd)
    args+=("$(windows_path "$work/files")")
fi

export WINEPREFIX="$work/prefix" WINEARCH=win64 WINEDEBUG=-all LC_ALL=ko_KR.UTF-8
# No downloads of the .NET and HTML engines when the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="

status=0
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    # Without a window manager Wine draws the window frames itself, so screenshots show titles.
    wine reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /d N /f >/dev/null 2>&1
    wine "$0" "$@"
    status=$?
    wineserver -k || true
    exit $status
' "$programs/setup_driver.exe" "${args[@]}" >"$work/driver.log" 2>&1 || status=$?
cat "$work/driver.log"

if [ "$status" -ne 0 ] || ! grep -q '^setup end-to-end: all [0-9]* scenarios passed' "$work/driver.log"; then
    echo "error: the setup end-to-end test failed (driver status $status)" >&2
    exit 1
fi
if [ -n "$shots" ]; then
    for name in setup-install setup-remove; do
        convert "$work/files/$name.bmp" "$shots/$name.png"
    done
    echo "screenshots in $shots"
fi

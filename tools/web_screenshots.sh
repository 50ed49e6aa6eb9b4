#!/usr/bin/env bash
# Pictures of the web configurator for docs/, taken by its browser test in headless Chromium:
# the page with JC25CS8-10 (English), the same in Korean (left view), and a wrong code's page.
# Needs a build (build/ by default) and the browser packages of tools/deps.sh.
#   tools/web_screenshots.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
cmake --build "$build" --target morvek >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$here/tests/web/browser_test.py" --morvek "$build/bin/morvek" \
    --audit "$here/tests/tools/dxf_audit.py" --work "$work" --screenshots "$here/docs"
echo "Wrote $here/docs/web-configurator.png, web-configurator-ko.png and web-wrong-code.png"

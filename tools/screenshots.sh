#!/usr/bin/env bash
# Pictures of the drawing window for docs/: a coupling being placed (preview and tip), the
# drawing after three placements, a crossing box of ERASE over them, the plug-in's MORVEK menu
# open, the help viewer (Korean, at its contents page), and the
# selection (one per coupling type), options and about dialogs, and the question before unsaved
# changes go; and a page of the catalogue sheet (JC25CS, its views with their dimension lines).
# Needs a build (build/ by default), xvfb-run and pdftoppm.
#   tools/screenshots.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
cmake --build "$build" --target morvek_screenshots >/dev/null
export XDG_CONFIG_HOME=$(mktemp -d)
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT
# A sheet of 100,000 entities made by another program (ezdxf), to be seen whole and close.
/usr/bin/python3 "$here/tools/make_large_drawing.py" "$XDG_CONFIG_HOME/large.dxf" 100000
xvfb-run -a -s "-screen 0 1400x900x24" "$build/bin/morvek_screenshots" "$here/docs" "$XDG_CONFIG_HOME/large.dxf"
# The catalogue sheet's page of JC25CS, the page of its record in the catalogue's order.
"$build/bin/morvek" catalogue sheet -o "$XDG_CONFIG_HOME/sheet.pdf" >/dev/null
page=$("$build/bin/morvek" catalogue list --csv | awk -F, '$1 == "JC25CS" {print NR - 1}')
pdftoppm -png -r 90 -f "$page" -l "$page" -singlefile "$XDG_CONFIG_HOME/sheet.pdf" "$here/docs/catalogue-sheet"
echo "Wrote $here/docs/catalogue-sheet.png,"
echo "Wrote $here/docs/window-placing.png, window-three-placed.png, window-erase-crossing.png,"
echo "window-menu.png, help-viewer.png,"
echo "window-sheet-placed.png, dialog-selection-{hc,jc,dc,oc}.png, dialog-options.png, dialog-about.png"
echo "window-large-whole.png, window-large-close.png and window-close-question.png"

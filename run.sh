#!/usr/bin/env bash
# Installs what is missing, builds what users run (a Release build of morvek, the plug-in and
# its data files), and runs the main job on its embedded defaults: `morvek` loads the plug-in,
# places the default coupling with the MORVEK command and saves the drawing as out/morvek.dxf
# (and a picture of it, out/morvek.svg).
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)" --target morvek morvek_catalogue_file
mkdir -p out
# The main job makes these afresh; SAVE would otherwise ask before it replaces them.
rm -f out/morvek.dxf out/morvek.svg
build/bin/morvek -s app/default.scr

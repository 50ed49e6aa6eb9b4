#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job on its embedded defaults:
# `morvek` loads the plug-in, places the default coupling with the MORVEK command and saves the
# drawing as out/morvek.dxf (and a picture of it, out/morvek.svg).
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
mkdir -p out
build/bin/morvek -s app/default.scr

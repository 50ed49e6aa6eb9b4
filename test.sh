#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite twice: a Release build (the
# build users run and the Debian package is made of; its suite builds and unpacks that package)
# and an AddressSanitizer + UndefinedBehaviorSanitizer build. Both replay the fuzz corpora.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
jobs="$(nproc)"

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DMORVEK_SANITIZE=ON -DMORVEK_BUILD_BENCH=OFF
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS=suppressions="$PWD/tests/support/lsan_qt.supp" \
    ctest --test-dir build-asan --output-on-failure -j"$jobs"

#!/usr/bin/env bash
# Runs every fuzz target in turn for MINUTES minutes each (default 1), at the lowest priority.
#   fuzz/run.sh [MINUTES] [TARGET...]
# Builds the clang fuzz build in build-fuzz first (the libraries instrumented, see
# fuzz/CMakeLists.txt). Each target starts from its seed corpus in fuzz/corpus/ and keeps what it
# learns in build-fuzz/fuzz-work/<target>/ (the seeds in the repository stay small); a crash,
# leak or timeout is written to build-fuzz/fuzz-work/<target>/findings/ and the run goes on with
# the next target. At the end: executions per target and what was found.
set -euo pipefail
cd "$(dirname "$0")/.."
minutes="${1:-1}"
shift || true
build="${MORVEK_FUZZ_BUILD:-build-fuzz}"

declare -A corpus=(
    [fuzz_linetype_file]=linetype [fuzz_catalogue_reader]=catalogue [fuzz_settings_reader]=settings
    [fuzz_catalogue_cell]=catalogue_cell [fuzz_spec_code]=spec_code [fuzz_script_reader]=script
    [fuzz_catalogue_lookup]=catalogue_lookup [fuzz_settings_round_trip]=settings
    [fuzz_dxf_writer]=dxf_writer [fuzz_menu_source]=menu_source [fuzz_slide_reader]=slide
    [fuzz_dxf_reader]=dxf_reader
)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(fuzz_spec_code fuzz_script_reader fuzz_catalogue_lookup
    fuzz_settings_round_trip fuzz_dxf_writer fuzz_catalogue_reader fuzz_settings_reader
    fuzz_linetype_file fuzz_catalogue_cell fuzz_menu_source fuzz_slide_reader fuzz_dxf_reader)

if [ "${MORVEK_FUZZ_NO_BUILD:-}" = "" ]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_C_COMPILER=clang -DMORVEK_FUZZ=ON -DMORVEK_BUILD_BENCH=OFF >/dev/null
    cmake --build "$build" -j"$(nproc)" --target morvek_fuzz_targets
fi

summary=()
for t in "${targets[@]}"; do
    [ -n "${corpus[$t]:-}" ] || { echo "unknown target $t" >&2; exit 2; }
    work="$build/fuzz-work/$t"
    mkdir -p "$work/corpus" "$work/findings"
    log="$work/last-run.log"
    echo "== $t: $minutes min"
    # -fork keeps going after a finding (each one is saved); the seeds are read, never written.
    nice -n 19 "$build/fuzz/$t" -max_total_time=$((minutes * 60)) -timeout=10 -rss_limit_mb=2048 \
        -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 -print_final_stats=1 \
        -artifact_prefix="$work/findings/" "$work/corpus" "fuzz/corpus/${corpus[$t]}" >"$log" 2>&1 || true
    # Fork mode counts the executions of all its jobs on its "#N:" status lines.
    execs="$(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#' || true)"
    found="$(find "$work/findings" -type f | wc -l)"
    summary+=("$t: ${execs:-?} executions, $found finding(s) in $work/findings")
done
echo
printf '%s\n' "${summary[@]}"

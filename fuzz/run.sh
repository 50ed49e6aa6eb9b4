#!/usr/bin/env bash
# Runs every fuzz target in turn for a given time each (default 1 minute), at the lowest priority.
#   fuzz/run.sh [TIME] [TARGET...]      TIME: minutes (10), or with a unit (90s, 10m)
# Builds the clang fuzz build in build-fuzz first (the libraries instrumented, see
# fuzz/CMakeLists.txt). Each target starts from its seed corpus in fuzz/corpus/ and keeps what it
# learns in build-fuzz/fuzz-work/<target>/ (the seeds in the repository stay small); a crash,
# leak or timeout is written to build-fuzz/fuzz-work/<target>/findings/ and the run goes on with
# the next target. At the end: executions per target and what was found.
set -euo pipefail
cd "$(dirname "$0")/.."
time_arg="${1:-1}"
shift || true
case "$time_arg" in
    *s) seconds="${time_arg%s}" ;;
    *m) seconds=$((${time_arg%m} * 60)) ;;
    *) seconds=$((time_arg * 60)) ;;
esac
[[ "$seconds" =~ ^[0-9]+$ ]] && [ "$seconds" -gt 0 ] || { echo "fuzz/run.sh: bad time \"$time_arg\"" >&2; exit 2; }
build="${MORVEK_FUZZ_BUILD:-build-fuzz}"

declare -A corpus=(
    [fuzz_linetype_file]=linetype [fuzz_catalogue_reader]=catalogue [fuzz_settings_reader]=settings
    [fuzz_catalogue_cell]=catalogue_cell [fuzz_spec_code]=spec_code [fuzz_script_reader]=script
    [fuzz_catalogue_lookup]=catalogue_lookup [fuzz_settings_round_trip]=settings
    [fuzz_dxf_writer]=dxf_writer [fuzz_menu_source]=menu_source [fuzz_slide_reader]=slide
    [fuzz_dxf_reader]=dxf_reader [fuzz_open_and_place]=dxf_reader [fuzz_text_form]=text_form
    [fuzz_slide_list]=slide [fuzz_help_file]=help_file [fuzz_request_handler]=request
)
targets=("$@")
# Every target, in a fixed order.
[ ${#targets[@]} -eq 0 ] && mapfile -t targets < <(printf '%s\n' "${!corpus[@]}" | sort)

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
    echo "== $t: $seconds s"
    # -fork keeps going after a finding (each one is saved); the seeds are read, never written.
    nice -n 19 "$build/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 -print_final_stats=1 \
        -artifact_prefix="$work/findings/" "$work/corpus" "fuzz/corpus/${corpus[$t]}" >"$log" 2>&1 || true
    # Fork mode counts the executions of all its jobs on its "#N:" status lines.
    execs="$(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#' || true)"
    found="$(find "$work/findings" -type f | wc -l)"
    summary+=("$t: ${execs:-?} executions, $found finding(s) in $work/findings")
done
echo
printf '%s\n' "${summary[@]}"

#!/usr/bin/env bash
# Load on the web configurator, on loopback, with wrk (Debian's wrk, tools/deps.sh): drawings a
# second and latency percentiles for DXF and SVG at 1, 10 and 100 concurrent clients, each run
# bounded in time; then the server's memory over a long run of requests.
#   bench/web_load.sh [BUILD_DIR] [SECONDS_PER_RUN] [LONG_RUN_SECONDS]
# Two servers are measured:
#   drawn   --cache 0: every request is drawn anew (the drawing thread's own speed);
#   cached  the default cache: the catalogue's drawings are drawn once, then served from memory.
# Each request asks for another record and view of the whole catalogue, in turn.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
seconds=${2:-10}
long=${3:-60}
command -v wrk >/dev/null || { echo "web_load.sh: install wrk (tools/deps.sh)" >&2; exit 2; }
work=$(mktemp -d)
server_pid=""
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; rm -rf "$work"' EXIT

start_server() {
    "$build/bin/morvek" serve --port 0 --threads 128 --per-client 256 --queue 4096 "$@" >"$work/serve.txt" 2>&1 &
    server_pid=$!
    for _ in $(seq 100); do grep -q 'listening on' "$work/serve.txt" && break; sleep 0.1; done
    address=$(grep -o 'http://[^ ]*' "$work/serve.txt")
}
stop_server() {
    kill -TERM "$server_pid"
    wait "$server_pid" || true
    server_pid=""
}
rss_kib() { awk '/^VmRSS/ {print $2}' "/proc/$server_pid/status"; }

# Every record's smallest bores in the three views, for one format.
paths() {
    /usr/bin/python3 - "$address" "$1" <<'PY'
import json, sys, urllib.request
address, ext = sys.argv[1], sys.argv[2]
records = json.load(urllib.request.urlopen(address + "api/records"))["records"]
def fmt(n):
    s = ("%.3f" % n).rstrip("0").rstrip(".")
    return s
for r in records:
    spec = r["prefix"] + fmt(r["size"]) + r["styleCode"] + fmt(r["boreLeft"]["low"]) + "-" + fmt(r["boreRight"]["low"])
    for view in ("front", "left", "right"):
        print(f"/api/drawing/{spec}.{ext}?view={view}")
PY
}

cat >"$work/paths.lua" <<'LUA'
local paths = {}
for line in io.lines(os.getenv("WEB_BENCH_PATHS")) do paths[#paths + 1] = line end
local counter = 0
setup = function(thread) thread:set("offset", counter * 37); counter = counter + 1 end
local i = 0
request = function()
    i = i + 1
    return wrk.format("GET", paths[(i + (offset or 0)) % #paths + 1])
end
LUA

run() {  # run NAME FORMAT CLIENTS
    local threads=$(( $3 < 2 ? 1 : 2 ))
    WEB_BENCH_PATHS="$work/paths-$2.txt" wrk -t"$threads" -c"$3" -d"${seconds}s" --latency \
        -s "$work/paths.lua" "$address" >"$work/wrk.txt" 2>&1
    local rps p50 p99 errors
    rps=$(awk '/^Requests\/sec/ {print $2}' "$work/wrk.txt")
    p50=$(awk '$1 == "50%" {print $2}' "$work/wrk.txt")
    p99=$(awk '$1 == "99%" {print $2}' "$work/wrk.txt")
    errors=$(grep -E 'Non-2xx|Socket errors' "$work/wrk.txt" | tr '\n' ' ' || true)
    printf '%-7s %-4s %4d clients: %9s drawings/s  p50 %8s  p99 %8s  %s\n' "$1" "$2" "$3" "$rps" "$p50" "$p99" "$errors"
}

echo "morvek serve under wrk, ${seconds} s per run, on $(nproc) processors"
for mode in drawn cached; do
    if [ "$mode" = drawn ]; then start_server --cache 0; else start_server; fi
    for format in dxf svg; do
        paths "$format" >"$work/paths-$format.txt"
        [ "$mode" = cached ] && WEB_BENCH_PATHS="$work/paths-$format.txt" wrk -t1 -c4 -d3s -s "$work/paths.lua" "$address" >/dev/null
        for clients in 1 10 100; do run "$mode" "$format" "$clients"; done
    done
    stop_server
done

# Memory over a long run: every drawing of the catalogue drawn anew (no cache), 100 clients.
start_server --cache 0
paths dxf >"$work/paths-dxf.txt"
before=$(rss_kib)
WEB_BENCH_PATHS="$work/paths-dxf.txt" wrk -t2 -c100 -d"${long}s" -s "$work/paths.lua" "$address" >"$work/long.txt" 2>&1 &
wrk_pid=$!
samples=""
while kill -0 "$wrk_pid" 2>/dev/null; do samples="$samples $(rss_kib)"; sleep $(( long / 6 > 0 ? long / 6 : 1 )); done
wait "$wrk_pid"
requests=$(awk '/requests in/ {print $1}' "$work/long.txt")
echo "memory: ${before} KiB at the start; $requests DXF drawings over ${long} s at 100 clients, RSS (KiB) sampled:$samples; $(rss_kib) KiB at the end"
stop_server

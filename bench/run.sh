#!/usr/bin/env bash
# What one sensor run costs the monitoring host, side by side with what it
# could cost at the least (min_client, a bare Snap7 client) and with what a
# user would write instead (a Node.js script): wall time, instructions, peak
# memory, each subject reading 32 input bytes from the simulator on loopback.
# Ends with bench/wire.sh: what the sensor sends on the wire.
#
#   bash bench/run.sh [RUNS]          (as root: installs tools, port 102)
#
# RUNS (default 200, or env BENCH_RUNS): timed runs of each native subject;
# the Node.js script gets a quarter of them (env NODE_RUNS). Env RSS_RUNS
# (default 10): runs whose peak memory is taken. Env BUILD_DIR: build
# directory (default build-bench). Env BENCH_ADDRESS: the simulator's address
# (default 127.0.0.252); bench/wire.sh takes WIRE_ADDRESS (127.0.0.253).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
. bench/common.sh

runs=${1:-${BENCH_RUNS:-200}}
node_runs=${NODE_RUNS:-$(( runs / 4 > 2 ? runs / 4 : 2 ))}
rss_runs=${RSS_RUNS:-10}
address=${BENCH_ADDRESS:-127.0.0.252}
for n in "$runs" "$node_runs" "$rss_runs"; do
  case $n in '' | *[!0-9]*) echo "not a count: '$n'" >&2; exit 2 ;; esac
done
# hyperfine needs two runs for a spread.
[ "$runs" -ge 2 ] && [ "$node_runs" -ge 2 ] && [ "$rss_runs" -ge 1 ] || { echo "too few runs" >&2; exit 2; }

work=$(mktemp -d)
sim_pid=
cleanup() {
  stop_pid "$sim_pid"
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

step() { echo "== $*" >&2; }

step "tools"
ensure_tools hyperfine:hyperfine valgrind:valgrind tshark:tshark /usr/bin/time:time free:procps
step "build ($BUILD_DIR)"
build_bench "$work"
step "npm ci (bench/node)"
(cd bench/node && npm ci --no-audit --no-fund --loglevel=error >"$work/npm.log" 2>&1) || { cat "$work/npm.log" >&2; exit 1; }

cpu=$(awk -F': *' '/^model name/ { print $2; exit }' /proc/cpuinfo)
echo "date:     $(date '+%Y-%m-%d %H:%M:%S %z')"
echo "machine:  $(nproc) CPUs, ${cpu:-unknown CPU}, $(free -m | awk '/^Mem:/ { print $2 }') MiB, Linux $(uname -r)"
echo "revision: $(git rev-parse --short HEAD 2>/dev/null || echo unknown)$(git diff --quiet HEAD 2>/dev/null || echo ' (with local changes)')"
echo "tools:    $(hyperfine --version), $(valgrind --version), node $(node --version), $(cmake --version | head -1)"
echo "binaries: brennick $(stat -c %s "$SENSOR") bytes, min_client $(stat -c %s "$MIN_CLIENT") bytes (static)"
echo "runs:     $runs timed (Node.js script: $node_runs) after 5 warm-up runs; peak memory: median of $rss_runs"
echo

# Long enough for every run; the simulator stops by itself should we not.
start_sim "$address" $(( 900 + runs * 3 )) "$work/sim.log" ||
  { echo "is another simulator listening there? BENCH_ADDRESS=127.0.0.N picks another address" >&2; exit 1; }
sim_pid=$SIM_PID
sensor_dir=$work/sensor
make_sensor_dir "$sensor_dir" "$address"
cd "$sensor_dir"

# Each subject: key, label, command, and what its output must hold.
keys=(sensor overview min_client node)
declare -A label command expect
label[sensor]="sensor, 32 input bytes"
command[sensor]="$(printf '%q ' "$SENSOR" Profiler.Prf Input,Strt=0,No=32)"
expect[sensor]='<Value>31</Value>'
label[overview]="sensor, overview"
command[overview]="$(printf '%q ' "$SENSOR" Profiler.Prf OverView,Group=0)"
expect[overview]='<Channel>EB0'
label[min_client]="min_client"
command[min_client]="$(printf '%q ' "$MIN_CLIENT" "$address")"
expect[min_client]=$BENCH_BYTES
label[node]="Node.js script (nodes7)"
command[node]="$(printf '%q ' node "$repo/bench/node/read_inputs.js" "$address")"
expect[node]=$BENCH_BYTES

# check KEY OUTPUT-FILE: the sensor's documents and the clients' hex line.
check() {
  case $1 in
    sensor | overview) sensor_ok "$2" "${expect[$1]}" ;;
    *) [ "$(cat "$2")" = "${expect[$1]}" ] ;;
  esac
}

# run_once KEY [PREFIX...]: one run, the prefix (a measuring tool) before it.
run_once() {
  local key=$1 prefix=
  shift
  if [ $# -gt 0 ]; then prefix=$(printf '%q ' "$@"); fi
  # eval: the commands were quoted with printf %q above.
  if ! eval "$prefix${command[$key]}" >"$work/$key.out" 2>"$work/$key.err" || ! check "$key" "$work/$key.out"; then
    echo "$key failed: ${command[$key]}" >&2
    cat "$work/$key.out" "$work/$key.err" >&2
    exit 1
  fi
}

: >"$work/figures.tsv"
for key in "${keys[@]}"; do
  step "${label[$key]}: check"
  run_once "$key"

  n=$runs
  [ "$key" = node ] && n=$node_runs
  step "${label[$key]}: wall time, $n runs"
  hyperfine -N --warmup 5 --runs "$n" --export-json "$work/$key.json" "${command[$key]}" >"$work/$key.hyperfine" 2>&1 ||
    { cat "$work/$key.hyperfine" >&2; exit 1; }

  step "${label[$key]}: instructions (callgrind)"
  # Valgrind slows node down some fifty times: its own time-out must allow that.
  run_once "$key" READ_INPUTS_TIMEOUT_MS=300000 valgrind --tool=callgrind --trace-children=no \
    --callgrind-out-file="$work/$key.callgrind"
  ir=$(awk '/Collected :/ { print $NF }' "$work/$key.err")
  [ -n "$ir" ] || { cat "$work/$key.err" >&2; echo "no instruction count for $key" >&2; exit 1; }

  step "${label[$key]}: peak memory, $rss_runs runs"
  rss=()
  for _ in $(seq "$rss_runs"); do
    run_once "$key" /usr/bin/time -f %M -o "$work/$key.rss"
    rss+=("$(tail -1 "$work/$key.rss")")
  done
  printf '%s\t%s\t%s\t%s\t%s\n' "$key" "${label[$key]}" "$work/$key.json" "$ir" "$(IFS=,; echo "${rss[*]}")" >>"$work/figures.tsv"
done

stop_pid "$sim_pid"
sim_pid=
cd "$repo"
node bench/report.js "$work/figures.tsv"

echo
echo "=== on the wire: bench/wire.sh"
BUILD_DIR=$BUILD_DIR bash bench/wire.sh

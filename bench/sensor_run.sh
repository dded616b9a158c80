#!/usr/bin/env bash
# Measures what one sensor run costs the monitoring host: wall time from
# start to exit and peak memory, over repeated profiler-mode runs (they skip
# the closing pause) that read 32 input bytes from the simulator on loopback.
#
#   bash bench/sensor_run.sh [runs]     (as root: the simulator listens on port 102)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-50}
address=127.0.0.252

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBRENNICK_TESTS=OFF >/dev/null
cmake --build build-bench -j "$(nproc)" >/dev/null

work=$(mktemp -d)
sim_pid=
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

bytes=$(printf '%02X ' $(seq 0 31))
build-bench/tools/plcsim --address "$address" --inputs "$bytes" --lifetime 600 >"$work/sim.log" &
sim_pid=$!
for _ in $(seq 50); do grep -q ready "$work/sim.log" && break; sleep 0.1; done

mkdir "$work/sensors"
touch "$work/sensors/Brennick-Xml.Dir"
{
  printf 'IP-Addr....: %s\r\nSPS-Rack...: 0\r\nSPS-Slot...: 2\r\n' "$address"
  printf 'SPS-Type...: S7-300\r\nSPS-Profile: Bench.Prf\r\nDescription: Bench\r\n'
  for i in $(seq 0 31); do printf '* EB%d: Byte %d;kg\r\n' "$i" "$i"; done
} >"$work/sensors/Profiler.Prf"

cd "$work/sensors"
exe="$OLDPWD/build-bench/brennick"
start=$(date +%s%N)
for _ in $(seq "$runs"); do "$exe" Profiler.Prf Input,Strt=0,No=32 >/dev/null; done
end=$(date +%s%N)
echo "runs:               $runs"
echo "wall time per run:  $(( (end - start) / runs / 1000 )) us"
if [ -x /usr/bin/time ]; then
  rss=$(/usr/bin/time -f '%M' "$exe" Profiler.Prf Input,Strt=0,No=32 2>&1 >/dev/null | tail -1)
  echo "peak memory:        ${rss} KiB"
fi
echo "executable size:    $(stat -c %s "$exe") bytes"
echo "shared libraries:   $(ldd "$exe" | awk '{print $1}' | tr '\n' ' ')"

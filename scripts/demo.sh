#!/usr/bin/env bash
# Demo: builds the sensor and the PLC simulator, serves the sample data of
# examples/ on 127.0.0.1:102 and runs the sensor once against the sample
# profile. Run from a clone of this repository, as root (port 102).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBRENNICK_SANITIZE=OFF
cmake --build build -j "$(nproc)" --target brennick plcsim

work=$(mktemp -d)
sim_pid=""
cleanup() {
  if [ -n "$sim_pid" ]; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# A folder of one's own counts as sensor directory when it holds this marker.
cp examples/Plc1.Prf "$work/"
: > "$work/Brennick-Xml.Dir"

build/tools/plcsim --address 127.0.0.1 --file examples/plcsim.txt --lifetime 60 \
  > "$work/plcsim.out" &
sim_pid=$!
for _ in $(seq 100); do
  grep -q '^plcsim ready' "$work/plcsim.out" && break
  if ! kill -0 "$sim_pid" 2>/dev/null; then
    echo "demo: plcsim did not start (is port 102 on 127.0.0.1 taken?)" >&2
    exit 1
  fi
  sleep 0.1
done
if ! grep -q '^plcsim ready' "$work/plcsim.out"; then
  echo "demo: plcsim not ready after 10 s" >&2
  exit 1
fi
cat "$work/plcsim.out"

echo "== brennick Plc1.Prf Input,Strt=0,No=8  (sensor directory $work)"
status=0
(cd "$work" && "$repo/build/brennick" Plc1.Prf Input,Strt=0,No=8) || status=$?
echo "== exit status $status"

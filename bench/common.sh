# shellcheck shell=bash disable=SC2034
# Shared by bench/run.sh and bench/wire.sh: tools, build, simulator, sensor
# directory. Source it from the repository root.

BUILD_DIR=${BUILD_DIR:-build-bench}
case $BUILD_DIR in /*) ;; *) BUILD_DIR=$PWD/$BUILD_DIR ;; esac
SENSOR=$BUILD_DIR/brennick
MIN_CLIENT=$BUILD_DIR/bench/min_client
PLCSIM=$BUILD_DIR/tools/plcsim
# The 32 input bytes (and data block 1) the simulator serves: 00 01 .. 1F.
BENCH_BYTES=$(printf '%02X ' $(seq 0 31))
BENCH_BYTES=${BENCH_BYTES% }

# Installs the Debian packages whose command is missing: "command:package"
# pairs; a command given as a path is looked for there (bash's own "time"
# would hide a missing /usr/bin/time).
ensure_tools() {
  local missing=() pair tool
  for pair in "$@"; do
    tool=${pair%%:*}
    case $tool in
      /*) [ -x "$tool" ] ;;
      *) command -v "$tool" >/dev/null 2>&1 ;;
    esac || missing+=("${pair#*:}")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null
  apt-get install -y -qq "${missing[@]}" >/dev/null
}

# build_bench WORKDIR: a release build with the minimal client; the log
# stays in WORKDIR and is shown when the build fails.
build_bench() {
  if cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DBRENNICK_TESTS=OFF -DBRENNICK_BENCH=ON >"$1/build.log" 2>&1 &&
     cmake --build "$BUILD_DIR" -j "$(nproc)" >>"$1/build.log" 2>&1; then
    return 0
  fi
  tail -30 "$1/build.log" >&2
  echo "build in $BUILD_DIR failed (log above)" >&2
  return 1
}

# start_sim ADDRESS LIFETIME LOG: sets SIM_PID once the simulator listens.
start_sim() {
  "$PLCSIM" --address "$1" --inputs "$BENCH_BYTES" --db 1="$BENCH_BYTES" --lifetime "$2" >"$3" 2>&1 &
  SIM_PID=$!
  local _
  for _ in $(seq 100); do
    grep -q 'plcsim ready' "$3" && return 0
    kill -0 "$SIM_PID" 2>/dev/null || break
    sleep 0.05
  done
  cat "$3" >&2
  echo "simulator did not start on $1" >&2
  return 1
}

# stop_pid PID: ends one process this script started and reaps it.
stop_pid() {
  [ -n "${1:-}" ] || return 0
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

# make_sensor_dir DIR ADDRESS: the marker file and a profile naming 32 input
# bytes, as the sensor expects to find them in its working directory.
make_sensor_dir() {
  mkdir -p "$1"
  : >"$1/Brennick-Xml.Dir"
  {
    printf 'IP-Addr....: %s\r\nSPS-Rack...: 0\r\nSPS-Slot...: 2\r\n' "$2"
    printf 'SPS-Type...: S7-300\r\nSPS-Profile: Bench.Prf\r\nDescription: Bench\r\n'
    local i
    for i in $(seq 0 31); do printf '* EB%d: Byte %d;kg\r\n' "$i" "$i"; done
  } >"$1/Profiler.Prf"
}

# The sensor exits 0 even when the PLC is unreachable: the document tells.
sensor_ok() {
  ! grep -q '<Error>' "$1" && grep -q "$2" "$1"
}

#!/usr/bin/env bash
# Shows on the wire what one sensor run asks of the PLC: after the connection
# setup only the clock read and one Read Var job holding all six items, then
# the disconnect. Exits 1 when the sensor sent anything else.
#
#   bash bench/wire.sh        (as root: port 102 and capturing on lo)
#   BUILD_DIR=dir WIRE_ADDRESS=127.0.0.N KEEP_WORK=1 bash bench/wire.sh
#                             (KEEP_WORK: leave the capture for a closer look)
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
address=${WIRE_ADDRESS:-127.0.0.253}

work=$(mktemp -d)
sim_pid=
tshark_pid=
cleanup() {
  stop_pid "$tshark_pid"
  stop_pid "$sim_pid"
  if [ -n "${KEEP_WORK:-}" ]; then echo "kept $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

ensure_tools tshark:tshark
if [ ! -x "$SENSOR" ] || [ ! -x "$PLCSIM" ]; then build_bench "$work"; fi

start_sim "$address" 120 "$work/sim.log" ||
  { echo "is another simulator listening there? WIRE_ADDRESS=127.0.0.N picks another address" >&2; exit 1; }
sim_pid=$SIM_PID
make_sensor_dir "$work/sensor" "$address"

capture=$work/run.pcapng
tshark -i lo -f "host $address and tcp port 102" -w "$capture" >"$work/tshark.log" 2>&1 &
tshark_pid=$!
for _ in $(seq 200); do
  grep -q 'Capturing on' "$work/tshark.log" && break
  kill -0 "$tshark_pid" 2>/dev/null || break
  sleep 0.05
done
if ! grep -q 'Capturing on' "$work/tshark.log"; then
  cat "$work/tshark.log" >&2
  echo "tshark did not start capturing" >&2
  exit 1
fi

(cd "$work/sensor" && "$SENSOR" Profiler.Prf Input,Strt=0,No=32 >"$work/sensor.xml")
# Lets the last segments reach the capture before it stops.
sleep 0.5
kill -INT "$tshark_pid"
wait "$tshark_pid" || true
tshark_pid=
if ! sensor_ok "$work/sensor.xml" '<Value>31</Value>'; then
  cat "$work/sensor.xml" >&2
  echo "the sensor run failed" >&2
  exit 1
fi

# One line per S7 PDU the sensor sent (a frame may hold several).
tshark -r "$capture" -Y "ip.dst == $address && s7comm" -T fields -E occurrence=a -E aggregator=/ \
  -e frame.number -e s7comm.header.rosctr -e s7comm.param.func -e s7comm.param.itemcount \
  -e s7comm.param.userdata.funcgroup -e s7comm.param.userdata.subfunc 2>/dev/null >"$work/pdus.tsv"
# Whatever else carried a payload towards the PLC: anything but the COTP
# connection request and the data frames around the PDUs above.
tshark -r "$capture" -Y "ip.dst == $address && tcp.len > 0 && !s7comm && !(cotp.type == 0x0e)" \
  -T fields -e frame.number -e _ws.col.Info 2>/dev/null >"$work/other.tsv"
connections=$(tshark -r "$capture" -Y "ip.dst == $address && tcp.flags.syn == 1 && tcp.flags.ack == 0" 2>/dev/null | wc -l)
closed=$(tshark -r "$capture" -Y "ip.dst == $address && tcp.flags.fin == 1" 2>/dev/null | wc -l)

echo "S7 PDUs the sensor sent to $address, in order:"
awk -F'\t' -v summary="$work/summary" '
  {
    split($2, r, "/"); split($3, f, "/"); split($4, n, "/"); split($5, g, "/"); split($6, s, "/")
    # Job PDUs carry function and item count, userdata PDUs group and
    # subfunction: each list is walked on its own.
    fi = 1; gi = 1
    for (i = 1; i in r; i++) {
      if (r[i] == 7) {
        kind = (g[gi] == 7 && s[gi] == 1) ? "clock" : "other"
        label = kind == "clock" ? "Userdata  Read clock (time functions)" : "Userdata  group " g[gi] " subfunction " s[gi] "   <- unexpected"
        gi++
      } else if (r[i] == 1 && f[fi] == "0xf0") {
        kind = "setup"; label = "Job       Setup communication"; fi++
      } else if (r[i] == 1 && f[fi] == "0x04") {
        kind = "read-var:" n[fi]; label = "Job       Read Var, " n[fi] " items"; if (readframe == "") readframe = $1; fi++
      } else {
        kind = "other"; label = "ROSCTR " r[i] " function " f[fi] "   <- unexpected"; fi++
      }
      printf "  frame %-4s %s\n", $1, label
      sequence = sequence (sequence == "" ? "" : " ") kind
    }
  }
  END { print sequence "|" readframe > summary }' "$work/pdus.tsv"
IFS='|' read -r sequence read_frame <"$work/summary"

if [ -s "$work/other.tsv" ]; then
  echo "  other payload frames the sensor sent:"
  sed 's/^/    frame /' "$work/other.tsv"
fi
echo "  TCP connections opened: $connections, closed by the sensor: $closed"
answer=$(tshark -r "$capture" -Y "ip.src == $address && s7comm.header.rosctr == 3 && s7comm.param.func == 0x04" \
  -T fields -E occurrence=a -E aggregator=' ' -e s7comm.data.returncode 2>/dev/null | paste -sd '|' | sed 's/|/ | /g')
[ -n "$answer" ] && echo "  the PLC's return code per read item: $answer (0xff: success)"

if [ -n "$read_frame" ]; then
  echo
  echo "The Read Var request (frame $read_frame), decoded:"
  tshark -r "$capture" -Y "frame.number == $read_frame" -O s7comm 2>/dev/null | sed -n '/^S7 Communication/,$p'
fi

echo
problems=()
case $sequence in
  "setup clock read-var:6" | "setup read-var:6 clock") ;;
  *) problems+=("PDUs sent: ${sequence:-none} (expected: setup clock read-var:6)") ;;
esac
[ -s "$work/other.tsv" ] && problems+=("other payload sent to the PLC")
[ "$connections" = 1 ] || problems+=("$connections TCP connections opened")
[ "$closed" -ge 1 ] || problems+=("no disconnect captured")
if [ ${#problems[@]} -eq 0 ]; then
  echo "wire verdict: OK - setup, clock read and ONE Read Var job with 6 items, then the disconnect; nothing else"
else
  printf -v joined '%s; ' "${problems[@]}"
  echo "wire verdict: FAILED - ${joined%; }"
  exit 1
fi

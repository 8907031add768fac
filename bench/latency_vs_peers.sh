#!/usr/bin/env bash
# Our programs beside smbclient and smbget at several round-trip times, in one run: a walk of
# 100,020 files in 5,001 folders, a big file, 200 files of 1 KiB, a search of eight hosts.
# The Samba hosts of bench/latency-network.json (127.0.0.61-70) are reached directly for 0 ms
# and through bench's latency-proxy (127.0.0.161-170, port 445) for the others, each proxy
# holding every piece of data back by half the round trip in each direction.
# Needs root (the Samba hosts, port 445) and a built tree (BIN, default build/bin).
#   RTTS="0 0.5 2"  round trips in ms      RUNS=1      timed runs per figure (the median)
#   LIMIT=600       seconds one command may take before it counts as "over LIMIT"
#   PARTS="walk copy small search"   which comparisons
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${BIN:-$PWD/build/bin}
work=${WORK:-/tmp/latency-bench}
rtts=${RTTS:-0 0.5 2}
runs=${RUNS:-1}
limit=${LIMIT:-600}
parts=" ${PARTS:-walk copy small search} "
mkdir -p "$work/dst"

if [ ! -f "$work/net/testnet.json" ]; then
  tools/testnet up bench/latency-network.json --dir "$work/net" >/dev/null
fi
proxies=()
cleanup() {
  for p in "${proxies[@]}"; do kill "$p" 2>/dev/null || true; done
  [ -n "${KEEP_NET:-}" ] || tools/testnet down --dir "$work/net" >/dev/null
}
trap cleanup EXIT

# The median wall time of RUNS runs of a command; "over LIMIT" when one runs out of time. With
# "emptied" first, the destination folder is emptied before each run (not timed).
timed() {
  local times=() t0 t1 rc empty=
  [ "$1" = emptied ] && { empty=1; shift; }
  for _ in $(seq "$runs"); do
    [ -n "$empty" ] && rm -rf "${work:?}/dst/"*
    t0=$(date +%s.%N)
    rc=0
    timeout "$limit" "$@" >/dev/null 2>&1 || rc=$?
    t1=$(date +%s.%N)
    [ "$rc" -eq 124 ] && { echo "over $limit"; return; }
    times+=("$(awk "BEGIN { printf \"%.2f\", $t1 - $t0 }")")
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p"
}
ratio() { awk "BEGIN { if ($2 > 0) printf \"%.2f\", $1 / $2; else print \"-\" }" 2>/dev/null || echo "-"; }

for rtt in $rtts; do
  proxies=()
  if [ "$rtt" = 0 ]; then
    base=127.0.0
    first=61
  else
    for i in $(seq 61 70); do
      "$bin/latency-proxy" --listen "127.0.0.$((i + 100)):445" --connect "127.0.0.$i:445" \
        --one-way-ms "$(awk "BEGIN { print $rtt / 2 }")" --max-seconds 3600 >/dev/null &
      proxies+=($!)
    done
    sleep 0.5
    first=161
  fi
  walk=127.0.0.$first copy=127.0.0.$((first + 1))
  echo "== round trip $rtt ms   ($(uptime | sed 's/.*load/load/'))"

  if [[ $parts == *" walk "* ]]; then
    lw=$(timed "$bin/lanorama-cli" --no-discovery --host "$walk" --scheme Music)
    sw=$(timed smbclient -N "//$walk/music" -c 'recurse; ls')
    echo "walk of 100,020 files in 5,001 folders"
    echo "  lanorama-cli          $lw s  ($(ratio 100020 "$lw") files/s)"
    echo "  smbclient recurse ls  $sw s  ($(ratio 100020 "$sw") files/s)   lanorama-cli is $(ratio "$sw" "$lw")x as fast"
  fi

  if [[ $parts == *" copy "* ]]; then
    echo "1 GiB file"
    fw=$(timed emptied "$bin/fetchwise-cli" -d "$work/dst" "smb://$copy/bench/big.bin")
    bm=$(timed emptied "$bin/blockmule-cli" "smb://$copy/bench/big.bin" "$work/dst/x.bin")
    sg=$(timed emptied smbclient -N -q "//$copy/bench" -c "get big.bin $work/dst/big.bin")
    gt=$(timed emptied smbget -q -a -o "$work/dst/big.bin" "smb://$copy/bench/big.bin")
    echo "  fetchwise-cli         $fw s  ($(ratio "$sg" "$fw")x smbclient get)"
    echo "  blockmule-cli         $bm s  ($(ratio "$sg" "$bm")x smbclient get)"
    echo "  smbclient get         $sg s"
    echo "  smbget                $gt s"
  fi

  if [[ $parts == *" small "* ]]; then
    echo "200 files of 1 KiB"
    mg=$(timed emptied smbclient -N -q "//$copy/small" -c "prompt off; lcd $work/dst; mget *")
    bd=$(timed emptied "$bin/blockmule-cli" --dir --yes "//$copy/small" "$work/dst/small")
    fd=$(timed emptied "$bin/fetchwise-cli" -d "$work/dst" "//$copy/small")
    echo "  smbclient mget        $mg s"
    echo "  blockmule-cli --dir   $bd s  ($(ratio "$bd" "$mg")x mget's time)"
    echo "  fetchwise-cli         $fd s  ($(ratio "$fd" "$mg")x mget's time)"
  fi

  if [[ $parts == *" search "* ]]; then
    eight=()
    for i in $(seq $((first + 2)) $((first + 9))); do eight+=(--host "127.0.0.$i"); done
    echo "search of eight hosts of 10,020 files each"
    echo "  one host alone        $(timed "$bin/lanorama-cli" --no-discovery --host "127.0.0.$((first + 2))" --scheme Music) s"
    echo "  all eight             $(timed "$bin/lanorama-cli" --no-discovery "${eight[@]}" --scheme Music) s"
  fi

  for p in "${proxies[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
done

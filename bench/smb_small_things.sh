#!/usr/bin/env bash
# The cost of many small things over SMB, on Samba hosts on loopback:
# - a folder of 200 files of 1 KiB copied by blockmule-cli --dir and fetchwise-cli beside
#   smbclient's mget of the same share (127.0.0.31);
# - a Film search of one host with SHARES (default 100) matching shares (127.0.0.32): its time
#   and the most server processes that host ran at once (smbd forks one per connection).
# Needs root (the Samba hosts) and a built tree: tools/build first. Prints the median of RUNS.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/timing.sh
work=${WORK:-/tmp/smb-small-bench}
bin=${BIN:-$PWD/build/bin}
shares=${SHARES:-100}
mkdir -p "$work/dst"

python3 - "$shares" >"$work/network.json" <<'EOF'
import json, sys
many = [{"name": f"film{i}", "access": "guest",
         "generate": {"folders": 2, "depth": 1, "files": 1, "name": "clip{n}.avi", "size": 0}}
        for i in range(1, int(sys.argv[1]) + 1)]
print(json.dumps({"hosts": [
    {"name": "SMALLBOX", "address": "127.0.0.31",
     "shares": [{"name": "small", "access": "guest",
                 "generate": {"files": 200, "depth": 0, "name": "f{n}.bin", "size": 1024}}]},
    {"name": "SHAREBOX", "address": "127.0.0.32", "shares": many}]}))
EOF
tools/testnet up "$work/network.json" --dir "$work/net" >/dev/null
trap 'tools/testnet down --dir "$work/net" >/dev/null' EXIT

emptied() { rm -rf "${work:?}/dst/"*; "$@"; }

echo "200 files of 1 KiB from //127.0.0.31/small"
echo "  smbclient mget        $(median emptied smbclient -N -q //127.0.0.31/small -c "prompt off; lcd $work/dst; mget *") s"
echo "  blockmule-cli --dir   $(median emptied "$bin/blockmule-cli" --dir --yes //127.0.0.31/small "$work/dst/small") s"
echo "  fetchwise-cli         $(median emptied "$bin/fetchwise-cli" -d "$work/dst" //127.0.0.31/small) s"

# The most processes of one host's smbd at once while a command runs.
most_server_processes() {
  local conf=$work/net/hosts/$1/smb.conf most=0 n
  shift
  "$@" >/dev/null 2>&1 &
  local pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    n=$(pgrep -c -f -- "-s $conf" || true)
    (( n > most )) && most=$n
    sleep 0.05
  done
  wait "$pid" || true
  echo "$most"
}

search=("$bin/lanorama-cli" --no-discovery --host 127.0.0.32 --scheme Film)
echo "Film search of one host with $shares matching shares (127.0.0.32)"
echo "  lanorama-cli          $(median "${search[@]}") s"
echo "  most server processes $(most_server_processes SHAREBOX "${search[@]}")"

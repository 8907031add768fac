#!/usr/bin/env bash
# Times lanorama-cli's share walk beside smbclient's recursive listing on the same loopback
# Samba share (100,000 files in 5,000 folders), and a search of eight hosts beside one of them
# alone. Needs root (the Samba hosts) and a built tree: tools/build first.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/timing.sh
net=${WORK:-/tmp/lanorama-walk-bench}
cli=$PWD/build/bin/lanorama-cli
tools/testnet up bench/walk-network.json --dir "$net" >/dev/null
trap 'tools/testnet down --dir "$net" >/dev/null' EXIT


echo "walk of 100,020 files in 5,000 folders (127.0.0.21)"
echo "  lanorama-cli          $(median "$cli" --no-discovery --host 127.0.0.21 --scheme Music) s"
echo "  smbclient recurse ls  $(median smbclient -N //127.0.0.21/music -c 'recurse; ls') s"
eight=()
for i in 22 23 24 25 26 27 28 29; do eight+=(--host "127.0.0.$i"); done
echo "search of eight hosts of 10,020 files each"
echo "  one host alone        $(median "$cli" --no-discovery --host 127.0.0.22 --scheme Music) s"
echo "  all eight             $(median "$cli" --no-discovery "${eight[@]}" --scheme Music) s"

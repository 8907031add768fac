#!/usr/bin/env bash
# Times fetchwise-cli beside cp (local to local) and beside smbget and smbclient (from a Samba
# host on 127.0.0.60), on the same 1 GiB file, and the block check against the plain copy.
# Needs root (the Samba host) and a built tree: tools/build first. Prints the median of RUNS.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/timing.sh
cli=$PWD/build/bin/fetchwise-cli
copier_bench_setup "${WORK:-/tmp/fetchwise-bench}"

echo "1 GiB, local to local"
echo "  fetchwise-cli  $(median fresh "$cli" -d "$work/dst" "$work/src.bin") s"
echo "  cp             $(median fresh cp "$work/src.bin" "$work/dst/src.bin") s"
echo "1 GiB, from Samba on 127.0.0.60"
echo "  fetchwise-cli  $(median fresh "$cli" -d "$work/dst" smb://127.0.0.60/bench/big.bin) s"
echo "  smbget         $(median fresh smbget -q -a -o "$work/dst/big.bin" smb://127.0.0.60/bench/big.bin) s"
echo "  smbclient get  $(median fresh smbclient -N -q //127.0.0.60/bench -c "get big.bin $work/dst/big.bin") s"
echo "  --check (1 cycle) $(median fresh "$cli" --check -d "$work/dst" smb://127.0.0.60/bench/big.bin) s"

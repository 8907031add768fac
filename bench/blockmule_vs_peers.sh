#!/usr/bin/env bash
# Times blockmule-cli beside cp and rsync --append (local, 1 GiB, default and 1 MiB buffers) and
# beside smbget (from a Samba host on 127.0.0.60). Needs root and a built tree.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/timing.sh
cli=$PWD/build/bin/blockmule-cli
copier_bench_setup "${WORK:-/tmp/blockmule-bench}"

echo "1 GiB, local to local"
echo "  blockmule-cli (100 KiB)  $(median fresh "$cli" "$work/src.bin" "$work/dst/x.bin") s"
echo "  blockmule-cli (1 MiB)    $(median fresh "$cli" --buffer 1048576 "$work/src.bin" "$work/dst/x.bin") s"
echo "  cp                       $(median fresh cp "$work/src.bin" "$work/dst/x.bin") s"
if command -v rsync >/dev/null; then
  echo "  rsync --append           $(median fresh rsync --append "$work/src.bin" "$work/dst/x.bin") s"
fi
echo "1 GiB from Samba on 127.0.0.60"
echo "  blockmule-cli            $(median fresh "$cli" smb://127.0.0.60/bench/big.bin "$work/dst/x.bin") s"
echo "  smbget                   $(median fresh smbget -q -a -o "$work/dst/x.bin" smb://127.0.0.60/bench/big.bin) s"

# Sourced by the comparison scripts: the median wall time of a command over RUNS runs, after
# one run that is not counted.
RUNS=${RUNS:-5}

median() {
  local times=() t0 t1
  "$@" >/dev/null 2>&1
  for _ in $(seq "$RUNS"); do
    t0=$(date +%s.%N); "$@" >/dev/null 2>&1; t1=$(date +%s.%N)
    times+=("$(awk "BEGIN { printf \"%.3f\", $t1 - $t0 }")")
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (RUNS + 1) / 2 ))p"
}

# The copier comparisons' set-up: a 1 GiB file of random bytes in $work, a destination folder,
# and the Samba host of bench/testnet.json (127.0.0.60), stopped again when the script ends.
copier_bench_setup() {
  work=$1
  net=$work/net
  mkdir -p "$work/dst"
  [ -f "$work/src.bin" ] || head -c 1073741824 /dev/urandom > "$work/src.bin"
  tools/testnet up bench/testnet.json --dir "$net" >/dev/null
  trap 'tools/testnet down --dir "$net" >/dev/null' EXIT
}
fresh() { rm -f "$work/dst/"*; "$@"; }

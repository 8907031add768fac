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

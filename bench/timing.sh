# Shared by the whole-process benchmarks: source it after setting $work (a
# scratch folder the script removes).

# Six gauges over the synthetic flight, whose sticks sweep 1000..2000 µs,
# that is offsets -520..480 around -20.
surfaces=(
  --surface left_aileron=1,-20,-25,25,-520,480 --surface right_aileron=1,-20,-25,25,480,-520
  --surface elevator=2,-20,-20,20,-520,480 --surface rudder=4,-20,-30,30,-520,480
  --surface left_flap=6,-20,-10,40,-520,480 --surface right_flap=6,-20,-10,40,-520,480
)

# The CPUs this script may use, one a line: all of the machine's, or those a
# taskset around the script leaves it (`taskset -c 2-11 bench/...`).
usable_cpus() {
  awk '/^Cpus_allowed_list/ {
    n = split($2, ranges, ",")
    for (i = 1; i <= n; i++) { m = split(ranges[i], b, "-"); for (c = b[1]; c <= b[m]; c++) print c }
  }' /proc/self/status
}

# The CPU list of the first N usable CPUs for taskset; nothing for "all".
pin() { [ "$1" = all ] && return; usable_cpus | head -n "$1" | paste -sd, -; }

# Runs a command (pinned to the first N CPUs unless N is "all"); prints
# "seconds peak_kb".
measure() {
  local n=$1
  shift
  local cpus
  cpus=$(pin "$n")
  if [ -n "$cpus" ]; then set -- taskset -c "$cpus" "$@"; fi
  /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
  cat "$work/time"
}

# The median of the numbers on standard input, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

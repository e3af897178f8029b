#!/usr/bin/env bash
# Overlay only against burn-in: `quorvane gauges --overlay-only` (ProRes 4444
# .mov and FFV1 .mkv, with alpha) against the same gauges burnt into the
# footage (the default H.264 .mp4), on a 1080p synthetic flight, in
# alternating runs. Prints every run, the medians and the median of the
# per-run ratios overlay / burn-in, of wall time and of processor time (user
# + system, the fairer figure on a shared machine).
#
#   bench/overlay_only.sh [RUNS]     (default 5; QUORVANE=path overrides the command)
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
quorvane=${QUORVANE:-$top/build/bin/quorvane}
runs=${1:-5}
seconds=${CLIP_SECONDS:-10}

[ -x "$quorvane" ] || { echo "overlay_only: no $quorvane; run make first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=bench/timing.sh
. "$top/bench/timing.sh"

"$quorvane" synth -o "$work/flight.mkv" --size 1920x1080 --fps 30 --seconds "$seconds" --quiet -y


times_of() {  # runs the command, prints "wall cpu" in seconds
  local TIMEFORMAT='%R %U %S'
  local t
  t=$( { time "$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }; } 2>&1 )
  awk '{ printf "%s %.3f\n", $1, $2 + $3 }' <<<"$t"
}

declare -A wall cpu
for ((i = 1; i <= runs; i++)); do
  for kind in burn mov mkv; do
    case $kind in
      burn) out=(-o "$work/burn.mp4") ;;
      mov) out=(-o "$work/overlay.mov" --overlay-only) ;;
      mkv) out=(-o "$work/overlay.mkv" --overlay-only) ;;
    esac
    read -r w c < <(times_of "$quorvane" gauges "$work/flight.mkv" "${out[@]}" "${surfaces[@]}" --quiet -y)
    wall[$kind,$i]=$w cpu[$kind,$i]=$c
  done
  echo "run $i: burn-in ${wall[burn,$i]}s (cpu ${cpu[burn,$i]}s), overlay .mov ${wall[mov,$i]}s (cpu ${cpu[mov,$i]}s)," \
       "overlay .mkv ${wall[mkv,$i]}s (cpu ${cpu[mkv,$i]}s)" >&2
done

for kind in mov mkv; do
  wr=$(for ((i = 1; i <= runs; i++)); do awk -v a="${wall[$kind,$i]}" -v b="${wall[burn,$i]}" 'BEGIN { print a / b }'; done | median)
  cr=$(for ((i = 1; i <= runs; i++)); do awk -v a="${cpu[$kind,$i]}" -v b="${cpu[burn,$i]}" 'BEGIN { print a / b }'; done | median)
  wm=$(for ((i = 1; i <= runs; i++)); do echo "${wall[$kind,$i]}"; done | median)
  bm=$(for ((i = 1; i <= runs; i++)); do echo "${wall[burn,$i]}"; done | median)
  printf 'overlay only (.%s) against burn-in, %s s of 1920x1080 at 30 fps on %s cores: %ss against %ss (medians), ratio %.3f wall, %.3f cpu\n' \
    "$kind" "$seconds" "$(nproc)" "$wm" "$bm" "$wr" "$cr"
done

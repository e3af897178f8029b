#!/usr/bin/env bash
# A panel against the full-frame burn-in: `quorvane gauges --panel -2%,-2%,35%`
# against the same gauges drawn over the whole picture, on a 1080p flight, in
# alternating runs on all cores and held to 2 and 1 (taskset). Prints one
# table per output: the median (range) of the per-pair ratios panel /
# full frame, of wall time and of processor time (user + system, the fairer
# figure on a shared machine), then the peak memory (RSS) of both, medians.
#
#   bench/panel.sh [RUNS]     (default 5 pairs a cell)
#   CLIP_SECONDS=4    length of the clip
#   SIZE=1920x1080    its picture
#   PANEL=-2%,-2%,35% the panel
#   CORES="all 2 1"   the columns
#   QUORVANE=path     the command to time
#
# The input is the synthetic flight as H.264 4:2:0 with PCM audio, as a camera
# gives it; the outputs are x264 ultrafast (the encoder's share is small) and
# FFV1 (smaller still).
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
quorvane=${QUORVANE:-$top/build/bin/quorvane}
runs=${1:-5}
seconds=${CLIP_SECONDS:-4}
size=${SIZE:-1920x1080}
panel=${PANEL:--2%,-2%,35%}
cores=${CORES:-all 2 1}

[ -x "$quorvane" ] || { echo "panel: no $quorvane; run make first" >&2; exit 1; }
for tool in ffmpeg taskset /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "panel: $tool is not installed (scripts/setup installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=bench/timing.sh
. "$top/bench/timing.sh"


"$quorvane" synth -o "$work/flight.rgb.mkv" --size "$size" --fps 30 --seconds "$seconds" --video-codec ffv1 --quiet -y
ffmpeg -nostdin -y -loglevel error -i "$work/flight.rgb.mkv" -c:v libx264 -crf 18 -preset fast -pix_fmt yuv420p \
  -c:a copy "$work/flight.mkv"

# Runs the gauges (pinned to the first N CPUs unless "all"); prints "wall cpu peak_kb".
run() {  # cores output-options... [--panel P]
  local n=$1 cpus
  shift
  cpus=$(pin "$n")
  local cmd=("$quorvane" gauges "$work/flight.mkv" "${surfaces[@]}" --quiet -y "$@")
  if [ -n "$cpus" ]; then cmd=(taskset -c "$cpus" "${cmd[@]}"); fi
  /usr/bin/time -f '%e %U %S %M' -o "$work/time" "${cmd[@]}" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
  awk '{ printf "%s %.3f %s\n", $1, $2 + $3, $4 }' "$work/time"
}

range() {  # numbers on standard input: "median (low–high)"
  local v
  v=$(cat)
  printf '%.2f (%.2f–%.2f)' "$(median <<<"$v")" "$(sort -g <<<"$v" | head -1)" "$(sort -g <<<"$v" | tail -1)"
}

echo "panel $panel / full frame, $size, $seconds s at 30 fps, H.264 4:2:0 in; median (range) of $runs alternating pairs;"
echo "$(nproc) CPUs usable, machine shared"
for output in ultrafast ffv1; do
  case $output in
    ultrafast) opts=(-o "$work/out.mp4" --preset ultrafast) name='x264 ultrafast' ;;
    ffv1) opts=(-o "$work/out.mkv" --video-codec ffv1) name='FFV1' ;;
  esac
  echo
  echo "H.264 4:2:0 → $name"
  echo
  echo "| cores | wall time ratio | cpu time ratio | panel s | full frame s | panel peak MB | full frame peak MB |"
  echo "|---|---|---|---|---|---|---|"
  for n in $cores; do
    wall=() cpu=() pw=() fw=() pk=() fk=()
    for ((i = 1; i <= runs; i++)); do
      read -r w1 c1 k1 < <(run "$n" "${opts[@]}" --panel "$panel")
      read -r w2 c2 k2 < <(run "$n" "${opts[@]}")
      wall+=("$(awk -v a="$w1" -v b="$w2" 'BEGIN { printf "%.3f", a / b }')")
      cpu+=("$(awk -v a="$c1" -v b="$c2" 'BEGIN { printf "%.3f", a / b }')")
      pw+=("$w1") fw+=("$w2") pk+=("$k1") fk+=("$k2")
    done
    [ "$n" = all ] && label=$(nproc) || label=$n
    printf '| %s | %s | %s | %.2f | %.2f | %d | %d |\n' "$label" \
      "$(printf '%s\n' "${wall[@]}" | range)" "$(printf '%s\n' "${cpu[@]}" | range)" \
      "$(printf '%s\n' "${pw[@]}" | median)" "$(printf '%s\n' "${fw[@]}" | median)" \
      $(($(printf '%s\n' "${pk[@]}" | median | cut -d. -f1) / 1024)) $(($(printf '%s\n' "${fk[@]}" | median | cut -d. -f1) / 1024))
  done
done

#!/usr/bin/env bash
# `quorvane report` on a 10-minute flight: seconds on all cores and held to
# one (taskset), the page's size and the peak memory (RSS), beside `quorvane
# inspect` of the same flight in alternating runs: the report's own work is
# what it takes beyond that analysis (the thumbnails, the tone's chart, the
# page). The goals are a page written in under 3 s at 15 cores and under 10 s
# on one, under 5 MB.
#
#   bench/report.sh [RUNS]      (default 3 runs a cell; the median is shown)
#   CLIP_SECONDS=600  length of the flight
#   CODEC="aac -b:a 128k"  the audio codec of the copy timed
#   CORES="all 1"     the columns
#   CONFIG=1          draw gauges on the thumbnails (--config)
#   QUORVANE=path     the command to time
#
# Input: a flight from `quorvane synth` (640x360, 30 fps, the train on
# channel 1 and a 1 kHz tone on channel 2) copied into an mp4 with libx264
# and the codec above, with two stretches of silence so that some frames
# fail. Time on a shared machine is noisy: run it more than once.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
quorvane=${QUORVANE:-$top/build/bin/quorvane}
runs=${1:-3}
seconds=${CLIP_SECONDS:-600}
codec=${CODEC:-aac -b:a 128k}
cores=${CORES:-all 1}

[ -x "$quorvane" ] || { echo "report bench: no $quorvane; run make first" >&2; exit 1; }
for tool in ffmpeg taskset /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "report bench: $tool is not installed (scripts/setup installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=bench/timing.sh
. "$top/bench/timing.sh"

"$quorvane" synth -o "$work/src.mkv" --seconds "$seconds" --size 640x360 --fps 30 --tone 1000 --video-codec ffv1 \
  --quiet -y
# shellcheck disable=SC2086
ffmpeg -nostdin -y -loglevel error -i "$work/src.mkv" -c:v libx264 -preset ultrafast -crf 30 \
  -af "volume=enable='between(t,41,41.05)+between(t,77.5,78.6)':volume=0" -c:a $codec "$work/in.mp4"
rm -f "$work/src.mkv"
extra=()
if [ -n "${CONFIG:-}" ]; then
  "$quorvane" inspect "$work/in.mp4" --write-config "$work/start.toml" >/dev/null 2>&1
  # The first servo channel as the rudder, uncommented and given its deflections.
  awk '/^# servo channel 1:/ { on = 1; print; next } on && /^$/ { on = 0 }
       on { sub(/^# /, ""); sub(/name = ""/, "name = \"rudder\""); sub(/cup = 0/, "cup = -30");
            sub(/cdown = 0/, "cdown = 30") } { print }' "$work/start.toml" > "$work/gauges.toml"
  extra=(--config "$work/gauges.toml")
fi

echo "quorvane report, a $seconds s flight (640x360, 30 fps, $codec)${CONFIG:+ with gauges on the thumbnails};" \
  "median of $runs runs; $(nproc) CPUs usable, machine shared"
echo
echo "| cores | seconds | page MB | peak MB | inspect s | report / inspect | inspect peak MB |"
echo "|---|---|---|---|---|---|---|"
for n in $cores; do
  ts=() is=() ratios=() pk=0 ik=0
  for ((i = 1; i <= runs; i++)); do
    read -r t k < <(measure "$n" "$quorvane" report "$work/in.mp4" -o "$work/flight.html" -y "${extra[@]}")
    ts+=("$t")
    ((k > pk)) && pk=$k
    read -r u k < <(measure "$n" "$quorvane" inspect "$work/in.mp4")
    is+=("$u")
    ((k > ik)) && ik=$k
    ratios+=("$(awk -v t="$t" -v u="$u" 'BEGIN { printf "%.3f", t / u }')")
  done
  label=$([ "$n" = all ] && echo "$(nproc)" || echo "$n")
  printf '| %s | %.2f | %.2f | %d | %.2f | %.2f | %d |\n' "$label" "$(printf '%s\n' "${ts[@]}" | median)" \
    "$(awk -v b="$(stat -c %s "$work/flight.html")" 'BEGIN { print b / 1e6 }')" $((pk / 1024)) \
    "$(printf '%s\n' "${is[@]}" | median)" "$(printf '%s\n' "${ratios[@]}" | median)" $((ik / 1024))
done

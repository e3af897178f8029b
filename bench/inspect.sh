#!/usr/bin/env bash
# `quorvane inspect` against ffmpeg's own decode of the same audio
# (`ffmpeg -i IN -map 0:a -f null -`), in alternating runs, on all cores
# and held to 2 and 1 (taskset). inspect reads the audio alone, so ffmpeg's decode
# is the floor it is measured against. Prints the median of the per-pair
# time ratios (inspect / ffmpeg) with their range, each side's median
# seconds, and both peak memories (RSS).
#
#   bench/inspect.sh [RUNS]     (default 5 pairs a cell)
#   CLIP_SECONDS=300  length of the clip
#   CODEC="aac -b:a 128k"  the audio codec of the copy timed
#   CORES="all 2 1"   the columns
#   QUORVANE=path     the command to time
#
# Input: a flight from `quorvane synth` (320x180, 25 fps, the train on
# channel 1 and a 1 kHz tone on channel 2) copied into an mp4 with libx264
# and the codec above. Time on a shared machine is noisy: read the ranges.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
quorvane=${QUORVANE:-$top/build/bin/quorvane}
runs=${1:-5}
seconds=${CLIP_SECONDS:-300}
codec=${CODEC:-aac -b:a 128k}
cores=${CORES:-all 2 1}

[ -x "$quorvane" ] || { echo "inspect bench: no $quorvane; run make first" >&2; exit 1; }
for tool in ffmpeg taskset /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "inspect bench: $tool is not installed (scripts/setup installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=bench/timing.sh
. "$top/bench/timing.sh"


"$quorvane" synth -o "$work/src.mkv" --seconds "$seconds" --size 320x180 --fps 25 --tone 1000 --video-codec ffv1 \
  --quiet -y
# shellcheck disable=SC2086
ffmpeg -nostdin -y -loglevel error -i "$work/src.mkv" -c:v libx264 -preset ultrafast -c:a $codec "$work/in.mp4"
rm -f "$work/src.mkv"

echo "quorvane inspect / ffmpeg audio decode, $seconds s, $codec; median (range) of $runs alternating pairs;" \
  "$(nproc) CPUs usable, machine shared"
echo
echo "| cores | time ratio | inspect s | ffmpeg s | inspect peak MB | ffmpeg peak MB |"
echo "|---|---|---|---|---|---|"
for n in $cores; do
  ratios=() qs=() fs=() qk=0 fk=0
  for ((i = 1; i <= runs; i++)); do
    read -r q k < <(measure "$n" "$quorvane" inspect "$work/in.mp4")
    qs+=("$q")
    ((k > qk)) && qk=$k
    read -r f k < <(measure "$n" ffmpeg -nostdin -loglevel error -i "$work/in.mp4" -map 0:a -f null -)
    fs+=("$f")
    ((k > fk)) && fk=$k
    ratios+=("$(awk -v q="$q" -v f="$f" 'BEGIN { printf "%.3f", q / f }')")
  done
  med=$(printf '%s\n' "${ratios[@]}" | median)
  lo=$(printf '%s\n' "${ratios[@]}" | sort -g | head -1)
  hi=$(printf '%s\n' "${ratios[@]}" | sort -g | tail -1)
  label=$([ "$n" = all ] && echo "$(nproc)" || echo "$n")
  printf '| %s | %.2f (%.2f–%.2f) | %.2f | %.2f | %d | %d |\n' "$label" "$med" "$lo" "$hi" \
    "$(printf '%s\n' "${qs[@]}" | median)" "$(printf '%s\n' "${fs[@]}" | median)" $((qk / 1024)) $((fk / 1024))
done

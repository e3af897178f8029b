#!/usr/bin/env bash
# End to end: `quorvane gauges` on a 1080p synthetic flight against ffmpeg
# transcoding the same clip with the same codecs (libx264 CRF 18, preset
# medium, yuv420p, AAC), in alternating runs. Prints every run and the median
# of the per-pair ratios; the goal is a ratio of at most 1.10.
#
#   bench/end_to_end.sh [RUNS]       (default 5 pairs; QUORVANE=path overrides the command)
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
quorvane=${QUORVANE:-$top/build/bin/quorvane}
runs=${1:-5}
seconds=${CLIP_SECONDS:-10}

[ -x "$quorvane" ] || { echo "end_to_end: no $quorvane; run make first" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "end_to_end: ffmpeg is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# PCM audio in Matroska keeps the pulse train intact, so the gauges have
# something real to decode.
"$quorvane" synth -o "$work/flight.mkv" --size 1920x1080 --fps 30 --seconds "$seconds" --quiet -y

# The synth's sticks sweep 1000..2000 µs, that is offsets -520..480 around -20.
surfaces=(
  --surface left_aileron=1,-20,-25,25,-520,480 --surface right_aileron=1,-20,-25,25,480,-520
  --surface elevator=2,-20,-20,20,-520,480 --surface rudder=4,-20,-30,30,-520,480
  --surface left_flap=6,-20,-10,40,-520,480 --surface right_flap=6,-20,-10,40,-520,480
)

seconds_of() {  # runs the command, prints its wall-clock seconds
  local TIMEFORMAT=%R
  { time "$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }; } 2>&1
}

q_times=() f_times=()
for ((i = 1; i <= runs; i++)); do
  q=$(seconds_of "$quorvane" gauges "$work/flight.mkv" -o "$work/q.mp4" "${surfaces[@]}" --quiet -y)
  f=$(seconds_of ffmpeg -nostdin -y -loglevel error -i "$work/flight.mkv" \
        -c:v libx264 -crf 18 -preset medium -pix_fmt yuv420p -c:a aac "$work/f.mp4")
  q_times+=("$q") f_times+=("$f")
  echo "run $i: quorvane gauges ${q}s, ffmpeg ${f}s" >&2
done

frames=$(ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "$work/q.mp4")
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio=$(for ((i = 0; i < runs; i++)); do awk -v q="${q_times[i]}" -v f="${f_times[i]}" 'BEGIN { print q / f }'; done | median)
printf 'end to end, %s frames of 1920x1080 on %s cores: quorvane gauges %ss, ffmpeg %ss (medians), ratio %.3f (goal <= 1.10)\n' \
  "$frames" "$(nproc)" "$(printf '%s\n' "${q_times[@]}" | median)" "$(printf '%s\n' "${f_times[@]}" | median)" "$ratio"

#!/usr/bin/env bash
# End to end: `quorvane gauges` (six surfaces) against ffmpeg's own plain
# transcode of the same input with the same encoder, in alternating runs, on
# all cores and held to 2 and 1 (taskset). Prints one table: the median of
# the per-pair time ratios (quorvane / ffmpeg) with their range; then one of
# the peak memory (RSS, /usr/bin/time's %M) of both, as the same ratios.
#
#   bench/end_to_end.sh [RUNS]     (default 3 pairs a cell)
#   CLIP_SECONDS=4    length of the timed clips
#   SIZES=1920x1080   picture sizes, e.g. "1920x1080 3840x2160"
#   CORES="all 2 1"   the columns; "" skips the time table
#   ROWS="rgb ultrafast,camera medium"  its rows, input and output (input:
#                     rgb, h264, camera; output: ultrafast, ffv1, medium);
#                     all seven by default
#   MEMORY_SECONDS=10       clip lengths for the memory tables, e.g. "4 10 60";
#                           "" skips them
#   MEMORY_CORES="all 2"    their columns
#   MEMORY_RUNS=3           alternating pairs a cell of them
#   HUGE_SIZE=8192x8192     one more memory line: 6 frames at this size, with
#                           ffmpeg's own at one thread (its decoder and
#                           encoder alone); "" skips it. x264 holds a picture
#                           per frame thread, so longer clips need more (in
#                           ffmpeg too): 6 frames keep the run near 4 GB.
#   QUORVANE=path     the command to time
#
# Inputs: an RGB FFV1 flight from `quorvane synth`, and the same as H.264
# 4:2:0 (libx264 CRF 18) with its PCM audio; the memory tables take, beside
# the RGB one, a camera's kind of file: H.264 4:2:0 with a sensor's grain and
# AAC audio in mp4 (the time table has it too; its AAC is copied by both).
# "N cores" are the first N CPUs the script may use: run it under
# `taskset -c 2-11` and 2 cores are CPUs 2 and 3. Time on a shared machine is
# noisy: read the ranges, not only the medians.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
quorvane=${QUORVANE:-$top/build/bin/quorvane}
runs=${1:-3}
seconds=${CLIP_SECONDS:-4}
sizes=${SIZES:-1920x1080}
cores=${CORES-all 2 1}
memory_seconds=${MEMORY_SECONDS-10}
memory_cores=${MEMORY_CORES:-all 2}
memory_runs=${MEMORY_RUNS:-3}
huge_size=${HUGE_SIZE-8192x8192}

[ -x "$quorvane" ] || { echo "end_to_end: no $quorvane; run make first" >&2; exit 1; }
for tool in ffmpeg ffprobe taskset /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "end_to_end: $tool is not installed (scripts/setup installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=bench/timing.sh
. "$top/bench/timing.sh"


# Output settings per encoder: quorvane's options, ffmpeg's, the extension.
encoder_q() {
  case $1 in
    ultrafast) echo "--preset ultrafast" ;;
    ffv1) echo "--video-codec ffv1" ;;
    medium) echo "" ;;
  esac
}
encoder_f() {
  case $1 in
    ultrafast) echo "-c:v libx264 -crf 18 -preset ultrafast -pix_fmt yuv420p -c:a copy" ;;
    ffv1) echo "-c:v ffv1 -c:a copy" ;;
    medium) echo "-c:v libx264 -crf 18 -preset medium -pix_fmt yuv420p -c:a aac" ;;
    # A camera's AAC goes into the mp4 as it is, as quorvane keeps it.
    camera-medium) echo "-c:v libx264 -crf 18 -preset medium -pix_fmt yuv420p -c:a copy" ;;
  esac
}
extension() { [ "$1" = medium ] || [ "$1" = camera-medium ] && echo mp4 || echo mkv; }
label() {
  case $1 in
    rgb) printf 'FFV1 RGB' ;;
    h264) printf 'H.264 4:2:0' ;;
    camera) printf 'camera H.264 4:2:0 + AAC (mp4)' ;;
  esac
  case $2 in
    ultrafast) printf ' → x264 ultrafast' ;;
    ffv1) printf ' → FFV1' ;;
    medium) [ "$1" = camera ] && printf ' → x264 medium, AAC copied' || printf ' → x264 medium + AAC' ;;
  esac
}
quorvane_run() {  # cores input encoder
  local out="$work/q.$(extension "$3")"
  # shellcheck disable=SC2046
  measure "$1" "$quorvane" gauges "$2" -o "$out" "${surfaces[@]}" $(encoder_q "$3") --quiet -y
}
ffmpeg_run() {  # cores input encoder [ffmpeg's thread count]
  local out="$work/f.$(extension "$3")" threads=() settings=$3
  [ -n "${4:-}" ] && threads=(-threads "$4")
  [ "$3" = medium ] && [ "${2##*.}" = mp4 ] && settings=camera-medium
  # shellcheck disable=SC2046
  measure "$1" ffmpeg -nostdin -y -loglevel error "${threads[@]}" -i "$2" $(encoder_f "$settings") "${threads[@]}" \
    "$out"
}


make_inputs() {  # size seconds prefix
  "$quorvane" synth -o "$3.rgb.mkv" --size "$1" --fps 30 --seconds "$2" --video-codec ffv1 --quiet -y
  ffmpeg -nostdin -y -loglevel error -i "$3.rgb.mkv" -c:v libx264 -crf 18 -preset fast -pix_fmt yuv420p -c:a copy \
    "$3.h264.mkv"
}
make_camera() {  # prefix: a camera's kind of file from the RGB master, with a sensor's grain
  ffmpeg -nostdin -y -loglevel error -i "$1.rgb.mkv" -vf "noise=alls=10:allf=t+u" -c:v libx264 -crf 18 -preset fast \
    -pix_fmt yuv420p -c:a aac "$1.camera.mp4"
}
input_file() { [ "$2" = camera ] && echo "$1.camera.mp4" || echo "$1.$2.mkv"; }  # prefix input
# A table's header row and rule: one column for each core count given.
table_header() {
  local header="| input → output |" rule="|---|"
  for n in "$@"; do
    if [ "$n" = all ]; then header+=" $(nproc) cores |"; else header+=" $n core$([ "$n" = 1 ] || echo s) |"; fi
    rule+="---|"
  done
  echo "$header"
  echo "$rule"
}
# One column's cell: the median (range) of the per-pair ratios, and the two
# sides' median figures. Reads "quorvane ffmpeg" pairs, one a line.
cell() {
  awk '{ r[NR] = $1 / $2; q[NR] = $1; f[NR] = $2 }
    function med(v, n,   i, j, t) {
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
      return (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    END {
      n = NR; lo = hi = r[1]
      for (i = 2; i <= n; i++) { if (r[i] < lo) lo = r[i]; if (r[i] > hi) hi = r[i] }
      printf "%.2f (%.2f–%.2f), %d / %d MB", med(r, n), lo, hi, med(q, n) / 1024, med(f, n) / 1024
    }'
}

IFS=, read -r -a rows <<<"${ROWS:-rgb ultrafast,rgb ffv1,h264 ultrafast,h264 ffv1,h264 medium,camera ultrafast,camera medium}"
echo "quorvane / ffmpeg, wall-clock time, median (range) of $runs alternating pairs; $(nproc) CPUs usable, machine shared"
for size in $sizes; do
  if [ -n "$cores" ]; then
    make_inputs "$size" "$seconds" "$work/in"
    make_camera "$work/in"
    echo
    printf '%s, %s s at 30 fps\n\n' "$size" "$seconds"
    table_header $cores
    for row in "${rows[@]}"; do
      read -r input encoder <<<"$row"
      line="| $(label "$input" "$encoder") |"
      for n in $cores; do
        ratios=()
        file=$(input_file "$work/in" "$input")
        for ((i = 1; i <= runs; i++)); do
          read -r q _ < <(quorvane_run "$n" "$file" "$encoder")
          read -r f _ < <(ffmpeg_run "$n" "$file" "$encoder")
          ratios+=("$(awk -v q="$q" -v f="$f" 'BEGIN { printf "%.3f", q / f }')")
        done
        med=$(printf '%s\n' "${ratios[@]}" | median)
        lo=$(printf '%s\n' "${ratios[@]}" | sort -g | head -1)
        hi=$(printf '%s\n' "${ratios[@]}" | sort -g | tail -1)
        line+=" $(printf '%.2f (%.2f–%.2f)' "$med" "$lo" "$hi") |"
      done
      echo "$line"
    done
  fi

  for s in $memory_seconds; do
    make_inputs "$size" "$s" "$work/mem"
    make_camera "$work/mem"
    echo
    printf 'peak RSS, %s, %s s at 30 fps: quorvane / ffmpeg, median (range) of %s alternating pairs, then the\n' \
      "$size" "$s" "$memory_runs"
    printf 'median MB of each\n\n'
    table_header $memory_cores
    for row in "rgb ultrafast" "rgb ffv1" "camera ultrafast" "camera ffv1"; do
      read -r input encoder <<<"$row"
      file=$(input_file "$work/mem" "$input")
      line="| $(label "$input" "$encoder") |"
      for n in $memory_cores; do
        pairs=()
        for ((i = 1; i <= memory_runs; i++)); do
          read -r _ qk < <(quorvane_run "$n" "$file" "$encoder")
          read -r _ fk < <(ffmpeg_run "$n" "$file" "$encoder")
          pairs+=("$qk $fk")
        done
        line+=" $(printf '%s\n' "${pairs[@]}" | cell) |"
      done
      echo "$line"
    done
  done
done

if [ -n "$huge_size" ]; then
  "$quorvane" synth -o "$work/huge.rgb.mkv" --size "$huge_size" --fps 30 --seconds 0.2 --video-codec ffv1 --quiet -y
  ffmpeg -nostdin -y -loglevel error -i "$work/huge.rgb.mkv" -c:v libx264 -crf 18 -preset ultrafast -pix_fmt yuv420p \
    -c:a copy "$work/huge.h264.mkv" 2>/dev/null
  echo
  for encoder in ffv1 ultrafast; do
    read -r _ qk < <(quorvane_run all "$work/huge.h264.mkv" "$encoder")
    read -r _ fk < <(ffmpeg_run all "$work/huge.h264.mkv" "$encoder")
    read -r _ ok < <(ffmpeg_run all "$work/huge.h264.mkv" "$encoder" 1)
    printf 'peak RSS, %s, 6 frames, %s: quorvane %d MB, ffmpeg %d MB (%d MB at one thread)\n' "$huge_size" \
      "$(label h264 "$encoder")" $((qk / 1024)) $((fk / 1024)) $((ok / 1024))
  done
fi

#!/usr/bin/env bash
# Rendering to files against FFmpeg encoding alone: for each format the
# demo page is rendered by `tavrel-tool render`, and FFmpeg encodes the same
# frames, read as raw BGRA from a file, to the same codec with the same
# settings and its own threads. Both are timed in the same run, on the same
# machine load; the ratio is ours to FFmpeg's wall time.
#
# Usage: bench/render-vs-ffmpeg.sh [--mode 1080p50] [--seconds 10] [--device cpu|gl|auto]
#                                  [--formats "qtrle prores4444 ffv1 png"] [--runs 3]
#                                  [--build build/release]
# Each format runs --runs times, ours and FFmpeg's taking turns; the table
# gives the medians (shared machines vary by some 10 % from run to run).
# The raw frames (4 GB for 10 s of 1080p50) go to a folder in $TMPDIR (/tmp),
# removed at the end. FFmpeg is installed with apt-get when missing.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=1080p50
seconds=10
device=cpu
formats="qtrle prores4444 ffv1 png"
build=build/release
runs=3
while [ $# -gt 0 ]; do
  case "$1" in
    --mode) mode="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --device) device="$2"; shift 2 ;;
    --formats) formats="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    *) echo "usage: $0 [--mode NAME] [--seconds S] [--device cpu|gl|auto] [--formats LIST] [--runs N] [--build DIR]" >&2; exit 2 ;;
  esac
done

# shellcheck source=bench/ffmpeg-setup.sh
. bench/ffmpeg-setup.sh

work=$(mktemp -d "${TMPDIR:-/tmp}/render-vs-ffmpeg.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$tool" demo --out "$work/page" --mode "$mode" > /dev/null
page=$work/page/demo.tavrel
size=$("$tool" modes | awk -v m="$mode" '$1 == m { print $5 }')
period=$("$tool" modes | awk -v m="$mode" '$1 == m { for (i = 1; i < NF; i++) if ($i == "frame") print $(i + 1) }')
rate=1000000/$period
[[ $mode == *59 ]] && rate=60000/1001
[ -n "$size" ] && [ -n "$period" ] || { echo "unknown mode $mode" >&2; exit 2; }

# The frames once, losslessly, then as raw BGRA for FFmpeg.
"$tool" render "$page" --mode "$mode" --seconds "$seconds" --device "$device" --out "$work/frames.mkv" --quiet
ffmpeg -nostdin -hide_banner -loglevel error -i "$work/frames.mkv" -f rawvideo -pix_fmt bgra "$work/frames.bgra"
rm "$work/frames.mkv"
raw=(-f rawvideo -pix_fmt bgra -s "$size" -r "$rate" -i "$work/frames.bgra")

# Our codec settings, as FFmpeg's command line gives them.
ffmpeg_args() {
  case "$1" in
    qtrle) echo "-c:v qtrle -pix_fmt argb -g 1 $work/ffmpeg.mov" ;;
    prores4444) echo "-vf scale=out_color_matrix=bt709:out_range=tv -c:v prores_ks -profile:v 4444 -vendor apl0
                      -pix_fmt yuva444p10le -color_primaries bt709 -color_trc bt709 -colorspace bt709
                      -movflags +write_colr $work/ffmpeg.mov" ;;
    ffv1) echo "-c:v ffv1 -pix_fmt bgra -g 1 -slices 4 $work/ffmpeg.mkv" ;;
    png) mkdir -p "$work/ffmpeg-png"; echo "-c:v png -pix_fmt rgba $work/ffmpeg-png/frame_%05d.png" ;;
  esac
}
our_out() {
  case "$1" in
    qtrle) echo "--out $work/ours.mov" ;;
    prores4444) echo "--out $work/ours.mov --codec prores4444" ;;
    ffv1) echo "--out $work/ours.mkv" ;;
    png) echo "--out $work/ours-png" ;;
  esac
}

echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) processors, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "$mode, $seconds s of the demo page, device $device; median wall seconds of $runs runs, peak memory"
printf '%-11s %9s %9s %7s %10s %10s\n' format ours ffmpeg ratio "our peak" "ffmpeg pk"
# The middle value of the numbers on stdin.
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for format in $formats; do
  : > "$work/ours.times"
  : > "$work/ffmpeg.times"
  for _ in $(seq "$runs"); do
    # shellcheck disable=SC2046
    /usr/bin/time -f "%e %M" -a -o "$work/ours.times" \
      "$tool" render "$page" --mode "$mode" --seconds "$seconds" --device "$device" --quiet $(our_out "$format")
    # shellcheck disable=SC2046
    /usr/bin/time -f "%e %M" -a -o "$work/ffmpeg.times" \
      ffmpeg -nostdin -hide_banner -loglevel error -y "${raw[@]}" $(ffmpeg_args "$format")
    rm -rf "$work"/ours.mov "$work"/ours.mkv "$work"/ours-png "$work"/ffmpeg.mov "$work"/ffmpeg.mkv "$work"/ffmpeg-png
  done
  ours=$(cut -d' ' -f1 "$work/ours.times" | median)
  theirs=$(cut -d' ' -f1 "$work/ffmpeg.times" | median)
  ours_kb=$(cut -d' ' -f2 "$work/ours.times" | sort -n | tail -1)
  theirs_kb=$(cut -d' ' -f2 "$work/ffmpeg.times" | sort -n | tail -1)
  printf '%-11s %9.1f %9.1f %7.2f %7d MB %7d MB\n' "$format" "$ours" "$theirs" \
    "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { print a / b }')" $((ours_kb / 1024)) $((theirs_kb / 1024))
done

#!/usr/bin/env bash
# Writes sound past the 4 GB a plain WAV file holds, with the real programs, and reads it back:
#   1. lorvane-cli exports 65 minutes of 48 kHz sound at a quarter of its speed: 4 h 20 min of
#      24-bit stereo, 4.49 GB, which must come out as RF64 and read back whole;
#   2. the same export forced into a plain WAV file (LORVANE_WAV_LIMIT_BYTES set past 4 GB) must
#      fail instead of reporting a file that reads back short;
#   3. SIGTERM during that export ends it at once and leaves no file;
#   4. a 90-minute 48 kHz 5.1 soundtrack in a Matroska file is extracted into the sound cache:
#      4.67 GB of WAV, which must be RF64 and read back at 90 minutes.
# Needs about 11 GB of free space in the temporary folder; each of the two long exports renders
# 4 h 20 min of sound, a quarter of an hour of one free core.
# Not a test: run it by hand (scripts/past-4gb.sh), it prints what it measured.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${LORVANE_BUILD_DIR:-$root/build}
if [[ -d "$build_dir" ]]; then
  cmake --build "$build_dir" --target lorvane-cli >/dev/null
else
  "$root/scripts/build.sh" >/dev/null
fi
cli=$build_dir/bin/lorvane-cli

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
free_kb=$(df -Pk "$work" | awk 'NR == 2 { print $4 }')
if (( free_kb < 11 * 1024 * 1024 )); then
  echo "past-4gb: needs 11 GB free in $work, has $((free_kb / 1024 / 1024)) GB" >&2
  exit 1
fi
export HOME=$work XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config
export TMPDIR=$work/tmp LORVANE_AUDIO_OUTPUT=null
mkdir -p "$TMPDIR"

seconds() { ffprobe -v error -show_entries format=duration -of csv=p=0 "$1"; }
magic() { head -c 4 "$1"; }
gigabytes() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.2f GB", b / 1e9 }'; }
elapsed() { awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f s", b - a }'; }

# A beep every second over a steady tone, so that tempo and key have something to find.
song="$work/65 minutes.wav"
ffmpeg -hide_banner -loglevel error -y -f lavfi \
  -i "sine=frequency=440:beep_factor=4:sample_rate=48000:duration=3900" -c:a pcm_s16le "$song"
expected=$((3900 * 4 + 2))

echo "1. RF64 export: 65 min at 25 % speed, 48 kHz stereo 24-bit (expected $expected s)"
start=$(date +%s.%N)
"$cli" export "$song" "$work/practice.wav" --source-bpm 120 --speed 25 --stretcher faster
echo "   took $(elapsed "$start"); $(gigabytes "$work/practice.wav"), header $(magic "$work/practice.wav")"
echo "   reads back: ffprobe $(seconds "$work/practice.wav") s;" \
  "lorvane-cli $("$cli" analyze --json "$work/practice.wav" | awk -F': ' '/"duration"/ { sub(",", "", $2); print $2 }') s"
rm -f "$work/practice.wav"

echo "2. The same export forced into a plain WAV file"
start=$(date +%s.%N)
if LORVANE_WAV_LIMIT_BYTES=100000000000 "$cli" export "$song" "$work/plain.wav" --source-bpm 120 --speed 25 \
  --stretcher faster; then
  echo "   FAULT: reported as exported"
fi
echo "   took $(elapsed "$start"); files left: $(ls -A "$work" | grep -c plain || true)"

echo "3. SIGTERM ten seconds into the export's render"
"$cli" export "$song" "$work/stopped.mp3" --source-bpm 120 --speed 25 --stretcher faster &
pid=$!
while [[ -z "$(ls -A "$TMPDIR")" ]]; do sleep 0.1; done
sleep 10
start=$(date +%s.%N)
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
echo "   ended $(elapsed "$start") after the signal, exit status $status;" \
  "temporary files left: $(ls -A "$TMPDIR" | wc -l), outputs left: $(ls -A "$work" | grep -c stopped || true)"

echo "4. Extracting a 90-minute 48 kHz 5.1 soundtrack (expected 5400 s)"
soundtrack=$work/concert.mka
ffmpeg -hide_banner -loglevel error -y -f lavfi \
  -i "sine=frequency=220:beep_factor=4:sample_rate=48000:duration=5400" \
  -af "pan=5.1|FL=c0|FR=c0|FC=c0|LFE=c0|BL=c0|BR=c0" -c:a flac "$soundtrack"
start=$(date +%s.%N)
analysis=$("$cli" analyze --json "$soundtrack")
sound=$(awk -F'"' '/"soundFile"/ { print $4 }' <<<"$analysis")
echo "   took $(elapsed "$start"); cache entry $(gigabytes "$sound"), header $(magic "$sound")"
echo "   reads back: ffprobe $(seconds "$sound") s;" \
  "lorvane-cli $(awk -F': ' '/"duration"/ { sub(",", "", $2); print $2 }' <<<"$analysis") s"

#!/usr/bin/env bash
# Makes the starting inputs of the media fuzz targets with ffmpeg: tiny sound files in the formats
# libsndfile reads and tiny videos in the containers and codecs users have. Each is a few
# kilobytes, so that the fuzzer's changes reach far into it.
#   make-media-corpus.sh SOUND_FOLDER VIDEO_FOLDER
set -euo pipefail
sound=${1:?"usage: make-media-corpus.sh SOUND_FOLDER VIDEO_FOLDER"}
video=${2:?"usage: make-media-corpus.sh SOUND_FOLDER VIDEO_FOLDER"}
mkdir -p -- "$sound" "$video"

make() {
    ffmpeg -hide_banner -loglevel error -y "$@"
}

# Clicks at 120 BPM over a low tone: long enough for the tempo, key and beats to be analysed.
clicks='aevalsrc=0.4*sin(2*PI*220*t)+0.9*lt(mod(t\,0.5)\,0.01):s=8000:d=4'
make -f lavfi -i "$clicks" -c:a pcm_u8 "$sound/clicks-u8.wav"
make -f lavfi -i "$clicks" -t 1 -c:a pcm_s16le "$sound/clicks-s16.aiff"
make -f lavfi -i "$clicks" -t 1 -c:a flac "$sound/clicks.flac"
make -f lavfi -i "$clicks" -t 1 -c:a libvorbis -q:a 0 "$sound/clicks.ogg"
make -f lavfi -i "$clicks" -t 1 -c:a libmp3lame -b:a 8k "$sound/clicks.mp3"
make -f lavfi -i "sine=f=440:r=8000:d=0.25" -ac 2 -c:a pcm_f32le "$sound/stereo-float.wav"

# Three pictures of 32 × 24 each, with a short sound where the container carries one.
picture='testsrc=size=32x24:rate=10:duration=0.3'
tone='sine=f=330:r=8000:d=0.3'
make -f lavfi -i "$picture" -c:v libx264 -preset ultrafast -g 2 -pix_fmt yuv420p "$video/h264.mp4"
make -f lavfi -i "$picture" -f lavfi -i "$tone" -c:v libx264 -preset ultrafast -bf 2 -pix_fmt yuv420p \
    -c:a aac -b:a 16k -shortest "$video/h264-aac.mkv"
make -f lavfi -i "$picture" -c:v libx264 -preset ultrafast -pix_fmt yuv420p \
    -metadata:s:v rotate=90 "$video/rotated.mov"
make -f lavfi -i "$picture" -c:v libvpx -b:v 20k "$video/vp8.webm"
make -f lavfi -i "$picture" -c:v libvpx-vp9 -b:v 20k "$video/vp9.webm"
make -f lavfi -i "$picture" -c:v mpeg2video -aspect 16:9 "$video/mpeg2.ts"
make -f lavfi -i "$picture" -c:v libx265 -preset ultrafast -x265-params log-level=none "$video/hevc.mp4"
make -f lavfi -i "$picture" -c:v mjpeg -q:v 20 "$video/mjpeg.avi"

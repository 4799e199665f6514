#!/usr/bin/env bash
# Photographs the Lorvane window headless into PNG files: the start screen with recent songs, the
# editor with FILE loaded (a generated 20-second test video when FILE is not given) and the practice
# controls with both groups open and the download sheet over the editor showing a local stand-in for
# the video site, each at 1200 × 900 and 980 × 700.
# Usage: scripts/screenshot.sh [FILE]; the pictures go to $LORVANE_SCREENSHOTS_DIR, by default
# screenshots/ in the build folder. Nothing outside a temporary home is read or written.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${LORVANE_BUILD_DIR:-$root/build}
out_dir=${LORVANE_SCREENSHOTS_DIR:-$build_dir/screenshots}

if [[ -d "$build_dir" ]]; then
  cmake --build "$build_dir" --target lorvane >/dev/null
else
  "$root/scripts/build.sh" >/dev/null
fi

home=$(mktemp -d)
site_pid=
trap 'if [[ -n $site_pid ]]; then kill "$site_pid"; fi; rm -rf "$home"' EXIT
export HOME=$home XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache XDG_CONFIG_HOME=$home/config
export XDG_RUNTIME_DIR=$home/runtime
mkdir -p "$XDG_DATA_HOME/Lorvane" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$home/Music"
chmod 700 "$XDG_RUNTIME_DIR"

song=${1:-}
if [[ -z "$song" ]]; then
  song="$home/Music/Test Pattern.mp4"
  ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc2=size=640x360:rate=30:duration=20" \
    -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=20" -shortest \
    -c:v libx264 -pix_fmt yuv420p -c:a aac "$song"
fi
song=$(realpath "$song")

# Recent songs: files that exist (their contents do not matter here) and one that was deleted.
for name in "Blue Bossa.mp4" "So What (live).mov" "Autumn Leaves.m4a" "Giant Steps.mp4" "Spain.mp3" \
            "All the Things You Are.mkv" "Donna Lee.wav"; do
  : >"$home/Music/$name"
done
stamp() { date -u -d "$1" +%Y-%m-%dT%H:%M:%SZ; }
entry() { # title file when settings-json
  local path=$home/Music/$2
  printf '{"id":"%s","title":"%s","songPath":"%s","lastUsed":"%s","songVolume":0.8,"song":%s}' \
    "$(cat /proc/sys/kernel/random/uuid | tr a-f A-F)" "$1" "$path" "$(stamp "$3")" "$4"
}
settings() { # source target semitones cents loop
  printf '{"sourceBPM":%s,"targetBPM":%s,"semitones":%s,"fineCents":%s,"loopEnabled":%s,"loopStart":32,"loopEnd":48.5,"position":0}' "$@"
}
{
  echo "["
  entry "Blue Bossa" "Blue Bossa.mp4" "-4 min" "$(settings 120 90 0 0 true)"; echo ","
  entry "So What (live)" "So What (live).mov" "-3 hours" "$(settings 136 102 -2 0 false)"; echo ","
  entry "Autumn Leaves" "Autumn Leaves.m4a" "-1 day" "$(settings 112 112 0 -13.7 false)"; echo ","
  entry "Giant Steps" "Giant Steps.mp4" "-3 days" "$(settings 286 143 0 0 true)"; echo ","
  entry "Moved Away" "Moved Away.mp4" "-4 days" "$(settings 100 80 1 0 false)"; echo ","
  entry "Spain" "Spain.mp3" "-5 days" "$(settings 150 120 0 0 false)"; echo ","
  entry "All the Things You Are" "All the Things You Are.mkv" "-9 days" "$(settings 140 140 0 0 false)"; echo ","
  entry "Donna Lee" "Donna Lee.wav" "-20 days" "$(settings 240 160 0 0 true)"
  echo "]"
} >"$XDG_DATA_HOME/Lorvane/recent.json"

# The download sheet's web view shows the stand-in site of the web view tests, and nothing else:
# every host name leads to it.
python3 "$root/tests/ui/search/fake-video-site.py" "$root/tests/ui/search/fake-site" "$home/site" >"$home/site-port" &
site_pid=$!
for _ in $(seq 300); do [[ -s "$home/site-port" ]] && break; sleep 0.1; done
mkdir -p "$XDG_CONFIG_HOME/Lorvane" "$home/Downloads"
cat >"$XDG_CONFIG_HOME/Lorvane/Lorvane.conf" <<EOF
[General]
LorvaneDownloadFolderPath=$home/Downloads

[site]
mainDomain=example.test
shortDomain=short.test
webHost=www.example.test
EOF
export QTWEBENGINE_CHROMIUM_FLAGS="--host-resolver-rules=\"MAP * 127.0.0.1:$(head -1 "$home/site-port")\" \
--ignore-certificate-errors --disable-background-networking --disable-component-update --no-first-run"

mkdir -p "$out_dir"
export QT_QPA_PLATFORM=offscreen LORVANE_AUDIO_OUTPUT=null LORVANE_RESOURCES=$build_dir/bin/resources
# The web engine cannot start its sandbox for root; here it only shows the local stand-in site.
if [[ $(id -u) == 0 ]]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
export LORVANE_SCREENSHOTS=$out_dir
"$build_dir/bin/lorvane" "$song"
echo "Screenshots are in $out_dir"

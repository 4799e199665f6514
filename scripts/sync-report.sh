#!/usr/bin/env bash
# Measures how well picture, drawing and sound line up: runs Lorvane's timing test headless on
# VIDEO (by default a generated 1080p30 video with a click and a white flash every half second)
# and reports, from its two logs:
#   - the headline: the median and 99th percentile of |painted picture − heard| over the pictures
#     the video surface painted (the probe's "P" lines, each with the painted picture's own time),
#     the heard song time at each paint taken from the video log's "V" lines, and how many
#     different pictures were painted per second;
#   - beside it the old clock figure, |video clock − heard| from the "V" lines;
#   - for each click heard (its "C" line plus the output delay of the "D" line), the song time
#     the waveform was drawing at that instant (the "F" lines) minus the click's song time.
# Usage: scripts/sync-report.sh [VIDEO]   (further SCR_SYNC_ variables are passed on, e.g.
# SCR_SYNC_SECONDS=20 SCR_SYNC_NOLOOP=1 scripts/sync-report.sh)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${LORVANE_BUILD_DIR:-$root/build}
if [[ -d "$build_dir" ]]; then
  cmake --build "$build_dir" --target lorvane >/dev/null
else
  "$root/scripts/build.sh" >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

video=${1:-}
click_period=0.5
if [[ -z "$video" ]]; then
  video=$work/clicks-and-flashes-1080p30.mp4
  # A 2 ms click and a white frame every half second, from 0.5 s on.
  ffmpeg -hide_banner -loglevel error -y \
    -f lavfi -i "aevalsrc='0.9*lt(mod(t,$click_period),0.002)*gte(t,$click_period)':s=44100:d=14" \
    -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=14" \
    -f lavfi -i "color=white:size=1920x1080:rate=30:duration=14" \
    -filter_complex "[1:v][2:v]overlay=enable='lt(mod(t,$click_period),1/30)*gte(t,$click_period)'[v]" \
    -map '[v]' -map 0:a -c:v libx264 -preset veryfast -g 30 -pix_fmt yuv420p -c:a aac -b:a 192k -shortest "$video"
fi

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export LORVANE_AUDIO_OUTPUT=${LORVANE_AUDIO_OUTPUT:-null}
export SCR_SYNC_TEST=$video SCR_SYNC_LOG=$work/probe.log SCR_VIDEO_LOG=$work/video.log
"$build_dir/bin/lorvane" >/dev/null 2>&1

loop=""
if [[ -z "${SCR_SYNC_NOLOOP+set}" ]]; then
  loop=${SCR_SYNC_LOOP:-1.0,2.5}
fi
python3 - "$work/video.log" "$work/probe.log" "$click_period" "$loop" <<'PY'
import bisect
import sys

video_log, probe_log, period, loop = sys.argv[1], sys.argv[2], float(sys.argv[3]), sys.argv[4]
loop = tuple(float(bound) for bound in loop.split(",")) if loop.count(",") == 1 else None

def percentile(values, fraction):
    values = sorted(values)
    return values[min(len(values) - 1, int(fraction * len(values)))] if values else float("nan")

def wrapped(difference):
    """Within ± half a loop while looping, as the synchroniser reads it."""
    if not loop or loop[1] <= loop[0]:
        return difference
    length = loop[1] - loop[0]
    return difference - round(difference / length) * length

ticks = []  # (host seconds, heard song time, rate) of every "V" line
differences = []
first = None
for line in open(video_log):
    fields = line.split()
    if fields and fields[0] == "V":
        now = float(fields[1])
        ticks.append((now, float(fields[2]), float(fields[5])))
        first = now if first is None else first
        if now - first > 1.0:  # the first second settles
            differences.append(abs(float(fields[4])))
ticks.sort()
hosts = [tick[0] for tick in ticks]

def heard_at(host):
    """The heard song time at a host instant, between the ticks around it; None outside a run."""
    i = bisect.bisect_right(hosts, host) - 1
    if i < 0 or host - hosts[i] > 0.05:
        return None
    now, heard, rate = ticks[i]
    if i + 1 < len(ticks) and hosts[i + 1] - now < 0.05 and ticks[i + 1][1] >= heard:
        return heard + (ticks[i + 1][1] - heard) * (host - now) / (hosts[i + 1] - now)
    return heard + (host - now) * rate  # the heard time wraps after this tick: no interpolation

painted = []
pictures = 0  # paints of a picture other than the one before
if first is not None:
    previous = None
    for line in open(probe_log):
        fields = line.split()
        if len(fields) == 3 and fields[0] == "P":
            host, time = float(fields[1]), float(fields[2])
            heard = heard_at(host)
            if heard is not None and host - first > 1.0:
                painted.append(abs(wrapped(time - heard)))
                pictures += time != previous
            previous = time
    seconds = max(hosts[-1] - first - 1.0, 1e-9)
    print(f"|painted picture - heard|: median {percentile(painted, 0.5) * 1000:.2f} ms, "
          f"99th percentile {percentile(painted, 0.99) * 1000:.2f} ms over {len(painted)} paints, "
          f"{pictures / seconds:.1f} pictures a second")
print(f"|video clock - heard|: median {percentile(differences, 0.5) * 1000:.2f} ms, "
      f"99th percentile {percentile(differences, 0.99) * 1000:.2f} ms over {len(differences)} ticks")

delay, clicks, frames = 0.0, [], []
for line in open(probe_log):
    fields = line.split()
    if not fields:
        continue
    if fields[0] == "D":
        delay = float(fields[1])
    elif fields[0] == "C":
        clicks.append(float(fields[1]) + delay)
    elif fields[0] == "F":
        frames.append((float(fields[2]), float(fields[3])))  # presented instant, song time shown

frames.sort()
offsets = []
for heard in clicks:
    shown = [f for f in frames if f[0] <= heard]
    if not shown or heard - shown[-1][0] > 0.1:
        continue
    song_time = shown[-1][1]
    nearest_click = round(song_time / period) * period
    offsets.append(song_time - nearest_click)
if offsets:
    worst = max(offsets, key=abs)
    print(f"waveform drawn minus click song time at {len(offsets)} heard clicks: "
          f"median {percentile(offsets, 0.5) * 1000:+.2f} ms, worst {worst * 1000:+.2f} ms "
          f"(one frame interval at 60 Hz is 16.7 ms)")
else:
    print("no click was heard while the waveform drew frames")
PY

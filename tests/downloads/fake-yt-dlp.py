#!/usr/bin/python3
"""A stand-in for yt-dlp, for what the real one cannot be made to do on demand: fail, hang, crash,
print no path, leave more than one new video. It reads the arguments the downloader passes, prints
what yt-dlp prints for them, and writes files into the output template's folder.

As yt-dlp does: --print WHEN:TEMPLATE prints at that stage and makes the run quiet, which leaves
out the log lines ("[download] Destination: …", "[Merger] …") and the progress lines unless
--progress brings those back; --progress-template download:TEMPLATE replaces the progress line.
Errors print whatever the options.

Environment:
  FAKE_YTDLP_ARGUMENTS   file to record the arguments in, one per line
  FAKE_YTDLP_TITLE       the video's title (default "Song Lesson")
  FAKE_YTDLP_SCENARIO    "download" (default), "fail", "hang" or "crash"
  FAKE_YTDLP_PRINT_PATH  "0": the run prints nothing after moving the file
  FAKE_YTDLP_WRITE       "0": write no final file
  FAKE_YTDLP_EXTRA       "1": also write a second new video
  FAKE_YTDLP_TOUCH       name of an existing file in the folder to write into
  FAKE_YTDLP_CHUNKED     "1": write the output a few bytes at a time
  FAKE_YTDLP_ERRORS      "fail": lines to print before exiting with status 1
  FAKE_YTDLP_CHILD_PID   "hang": file to write the pid of the child process in
"""
import os
import re
import signal
import subprocess
import sys
import time

arguments = sys.argv[1:]
environment = os.environ.get
if environment("FAKE_YTDLP_ARGUMENTS"):
    with open(environment("FAKE_YTDLP_ARGUMENTS"), "w", encoding="utf-8") as record:
        record.write("\n".join(arguments) + "\n")


def say(text):
    data = (text + "\n").encode()
    if environment("FAKE_YTDLP_CHUNKED") == "1":
        for start in range(0, len(data), 5):
            sys.stdout.buffer.write(data[start:start + 5])
            sys.stdout.buffer.flush()
            time.sleep(0.003)
    else:
        sys.stdout.buffer.write(data)
        sys.stdout.buffer.flush()


def fail(text, status=2):
    say("ERROR: " + text)
    sys.exit(status)


# The options the downloader uses; any other is refused, as yt-dlp refuses unknown ones.
FLAGS = {"--no-playlist", "--no-overwrites", "--newline", "--progress", "--quiet"}
VALUES = {"-f", "--merge-output-format", "--ffmpeg-location", "--output", "--print", "--progress-template"}
prints = {}
progress_template = None
output = None
link = None
quiet = False
show_progress = None
position = 0
while position < len(arguments):
    option = arguments[position]
    if option == "--":
        if position != len(arguments) - 2:
            fail("expected one link after --")
        link = arguments[position + 1]
        break
    if option in FLAGS:
        quiet = quiet or option == "--quiet"
        show_progress = True if option == "--progress" else show_progress
        position += 1
        continue
    if option not in VALUES or position + 1 >= len(arguments):
        fail("no such option: " + option)
    value = arguments[position + 1]
    if option == "--output":
        output = value
    elif option == "--print":
        when, _, template = value.partition(":")
        if when not in ("before_dl", "post_process", "after_move"):
            fail("the stand-in knows no print stage " + when)
        # A bare field name prints that field.
        prints.setdefault(when, []).append("%(" + template + ")s" if re.fullmatch(r"[\w.]+", template) else template)
        quiet = True
    elif option == "--progress-template":
        kind, _, template = value.partition(":")
        if kind != "download":
            fail("the stand-in knows no progress template " + kind)
        progress_template = template
    position += 2
if link is None or output is None:
    fail("expected --output and -- before the link")
if show_progress is None:
    show_progress = not quiet
title = environment("FAKE_YTDLP_TITLE", "Song Lesson")

# yt-dlp's template language: %(field)s with dotted names, %(field).NB (cut to N bytes), %%.
FIELD = r"%%|%\(([\w.]+)\)(s|\.\d+B)"
if "%" in re.sub(FIELD, "", output):
    fail("invalid output template " + output)


def render(template, fields):
    def field(match):
        if match.group(0) == "%%":
            return "%"
        value = fields
        for key in match.group(1).split("."):
            value = value.get(key) if isinstance(value, dict) else None
        value = "NA" if value is None else str(value)
        if match.group(2).endswith("B"):
            value = value.encode()[:int(match.group(2)[1:-1])].decode(errors="ignore")
        return value
    return re.sub(FIELD, field, template)


def path_for(name, ext):
    return render(output, {"title": name, "ext": ext})


def log(text):
    if not quiet:
        say(text)


def print_stage(when, filepath):
    for template in prints.get(when, []):
        say(render(template, {"title": title, "filepath": filepath}))


def progress(stream, status, downloaded, total=None, estimate=None):
    if not show_progress:
        return
    fields = {"info": stream, "progress": {"status": status, "downloaded_bytes": downloaded,
                                           "total_bytes": total, "total_bytes_estimate": estimate}}
    if progress_template is not None:
        say(render(progress_template, fields))
    elif status == "finished":
        say("[download] 100% of {:8.2f}MiB in 00:00:05 at 2.00MiB/s".format(total / 2**20))
    else:
        percent = 100 * downloaded / (total or estimate)
        size = "{}{:.2f}MiB".format("" if total else "~", (total or estimate) / 2**20)
        say("[download] {:5.1f}% of {:>10} at    1.00MiB/s ETA 00:04".format(percent, size))


def write(path, data=b"video"):
    with open(path, "ab") as file:
        file.write(data)


scenario = environment("FAKE_YTDLP_SCENARIO", "download")
log("[youtube] Extracting URL: " + link)
final = path_for(title, "mp4")
folder = os.path.dirname(final)
picture = path_for(title, "f137.mp4")
picture_stream = {"format_id": "137", "vcodec": "avc1.640028"}
print_stage("before_dl", final)
log("[download] Destination: " + picture)
write(picture + ".part")
progress(picture_stream, "downloading", 1_050_000, total=10_000_000)

if scenario == "fail":
    for line in environment("FAKE_YTDLP_ERRORS", "ERROR: failed").split("\n"):
        say(line)
    sys.exit(1)
if scenario == "crash":
    os.kill(os.getpid(), signal.SIGKILL)
if scenario == "hang":
    child = subprocess.Popen(["sleep", "300"])
    with open(environment("FAKE_YTDLP_CHILD_PID"), "w") as record:
        record.write(str(child.pid))
    child.wait()
    sys.exit(0)

os.rename(picture + ".part", picture)
progress(picture_stream, "finished", 10_000_000, total=10_000_000)
sound = path_for(title, "f140.m4a")
sound_stream = {"format_id": "140", "vcodec": "none"}
log("[download] Destination: " + sound)
write(sound)
progress(sound_stream, "downloading", 1_000_000, estimate=2_000_000.0)
progress(sound_stream, "finished", 2_000_000, total=2_000_000)
print_stage("post_process", final)
log('[Merger] Merging formats into "' + final + '"')
if environment("FAKE_YTDLP_TOUCH"):
    write(os.path.join(folder, environment("FAKE_YTDLP_TOUCH")))
if environment("FAKE_YTDLP_WRITE") != "0":
    write(final)
if environment("FAKE_YTDLP_EXTRA") == "1":
    write(path_for(title + " (extra)", "mp4"))
os.remove(picture)
os.remove(sound)
log("Deleting original file " + picture + " (pass -k to keep)")
if environment("FAKE_YTDLP_PRINT_PATH") != "0":
    print_stage("after_move", final)

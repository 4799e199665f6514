#!/usr/bin/python3
"""A stand-in for yt-dlp in tests: reads the arguments the downloader passes, prints output in
yt-dlp's style and writes files into the output template's folder.

Environment:
  FAKE_YTDLP_ARGUMENTS   file to record the arguments in, one per line
  FAKE_YTDLP_TITLE       the video's title (default "Song Lesson")
  FAKE_YTDLP_SCENARIO    "download" (default), "fail", "hang" or "crash"
  FAKE_YTDLP_PRINT_PATH  "0": do not print the final path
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


if len(arguments) < 2 or arguments[-2] != "--":
    fail("expected -- before the link")
link = arguments[-1]
template = arguments[arguments.index("--output") + 1]
title = environment("FAKE_YTDLP_TITLE", "Song Lesson")

# yt-dlp's template language: %(field)s, %(field).NB (cut to N bytes) and %% for a percent sign.
FIELD = r"%%|%\((\w+)\)(s|\.\d+B)"
if "%" in re.sub(FIELD, "", template):
    fail("invalid output template " + template)


def path_for(name, ext):
    def field(match):
        if match.group(0) == "%%":
            return "%"
        value = {"title": name, "ext": ext}[match.group(1)]
        if match.group(2).endswith("B"):
            value = value.encode()[:int(match.group(2)[1:-1])].decode(errors="ignore")
        return value
    return re.sub(FIELD, field, template)


def write(path, data=b"video"):
    with open(path, "ab") as file:
        file.write(data)


scenario = environment("FAKE_YTDLP_SCENARIO", "download")
say("[youtube] Extracting URL: " + link)
final = path_for(title, "mp4")
folder = os.path.dirname(final)
picture = path_for(title, "f137.mp4")
say("[download] Destination: " + picture)
write(picture + ".part")
say("[download]  10.5% of   10.00MiB at    2.00MiB/s ETA 00:04")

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
say("[download] 100% of   10.00MiB in 00:00:05 at 2.00MiB/s")
sound = path_for(title, "f140.m4a")
say("[download] Destination: " + sound)
write(sound)
say("[download]  50.0% of    2.00MiB at    1.00MiB/s ETA 00:01")
say('[Merger] Merging formats into "' + final + '"')
if environment("FAKE_YTDLP_TOUCH"):
    write(os.path.join(folder, environment("FAKE_YTDLP_TOUCH")))
if environment("FAKE_YTDLP_WRITE") != "0":
    write(final)
if environment("FAKE_YTDLP_EXTRA") == "1":
    write(path_for(title + " (extra)", "mp4"))
os.remove(picture)
os.remove(sound)
say("Deleting original file " + picture + " (pass -k to keep)")
if environment("FAKE_YTDLP_PRINT_PATH") != "0":
    say(final)

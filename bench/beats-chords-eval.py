#!/usr/bin/env python3
"""Accuracy of Lorvane's beats, downbeats and chords on music rendered from MIDI files that Debian
packages ship, in several styles. Not a test: run it by hand (see the README's "Checks beyond the
tests"). It installs nothing; it needs

    apt-get install fluidsynth fluid-soundfont-gm mma openttd-openmsx planetblupi-music-midi

and a built lorvane-cli (build/bin/lorvane-cli, or LORVANE_CLI). Each MIDI file is rendered with
fluidsynth to a WAV file, analysed with `lorvane-cli analyze --json` in a throw-away home (so the
real sound cache is not touched), and compared with the truth read from the MIDI file itself:

- beats: every beat of the tempo map (quarter notes; dotted quarters in 6/8, 9/8 and 12/8), bars
  from its time signatures; a found beat is a hit within 70 ms of a true one. The F-measure is given
  at the written level and at the best of the written, double and half levels.
- chords: for every beat, the notes sounding on the pitched channels (weighted by length and
  velocity) are matched against the same chord vocabulary the analysis uses; beats whose notes fit
  no chord well are left out. The found chord is compared every 10 ms.

Usage: bench/beats-chords-eval.py [--keep DIR] [--limit N] [MIDI…]
"""

import argparse
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
from collections import defaultdict

SOURCES = [
    ("mma examples (jazz, swing, bossa, ballads, folk)", "/usr/share/doc/mma/examples"),
    ("OpenMSX (ragtime, blues, boogie, rock, march)", "/usr/share/games/openttd/baseset/openmsx"),
    ("Planet Blupi (game music)", "/usr/share/planetblupi/music"),
]
SOUNDFONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
TOLERANCE = 0.070

QUALITIES = {
    "maj": (0, 4, 7), "min": (0, 3, 7), "7": (0, 4, 7, 10), "m7": (0, 3, 7, 10),
    "maj7": (0, 4, 7, 11), "dim": (0, 3, 6), "sus4": (0, 5, 7),
}
SUFFIX_TO_QUALITY = {"": "maj", "m": "min", "7": "7", "m7": "m7", "maj7": "maj7", "dim": "dim", "sus4": "sus4"}
NOTE_NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


# --- MIDI -----------------------------------------------------------------------------------------

def read_varlen(data, pos):
    value = 0
    while True:
        byte = data[pos]
        pos += 1
        value = (value << 7) | (byte & 0x7F)
        if not byte & 0x80:
            return value, pos


def parse_midi(path):
    """Notes (start s, end s, pitch, velocity, channel), beat times, bar start times, length."""
    data = open(path, "rb").read()
    if data[:4] != b"MThd":
        raise ValueError("not a MIDI file")
    _, _, tracks, division = struct.unpack(">IHHH", data[4:14])
    if division & 0x8000:
        raise ValueError("SMPTE time division")
    pos = 8 + struct.unpack(">I", data[4:8])[0]
    tempos, signatures, raw_notes = [(0, 500000)], [(0, 4, 4)], []
    for _ in range(tracks):
        if data[pos:pos + 4] != b"MTrk":
            break
        length = struct.unpack(">I", data[pos + 4:pos + 8])[0]
        pos += 8
        end, tick, status, held = pos + length, 0, 0, {}
        while pos < end:
            delta, pos = read_varlen(data, pos)
            tick += delta
            byte = data[pos]
            if byte & 0x80:
                status = byte
                pos += 1
            if status == 0xFF:
                kind = data[pos]
                size, pos = read_varlen(data, pos + 1)
                body = data[pos:pos + size]
                pos += size
                if kind == 0x51 and size == 3:
                    tempos.append((tick, (body[0] << 16) | (body[1] << 8) | body[2]))
                elif kind == 0x58 and size >= 2:
                    signatures.append((tick, body[0], 2 ** body[1]))
                elif kind == 0x2F:
                    break
            elif status in (0xF0, 0xF7):
                size, pos = read_varlen(data, pos)
                pos += size
            else:
                kind, channel = status & 0xF0, status & 0x0F
                if kind in (0xC0, 0xD0):
                    pos += 1
                    continue
                note, velocity = data[pos], data[pos + 1]
                pos += 2
                if kind == 0x90 and velocity > 0:
                    held.setdefault((channel, note), []).append((tick, velocity))
                elif kind in (0x80, 0x90):
                    starts = held.get((channel, note))
                    if starts:
                        start, vel = starts.pop(0)
                        raw_notes.append((start, tick, note, vel, channel))
        pos = end
    tempos.sort()
    signatures.sort()

    def seconds(t):
        total, last_tick, tempo = 0.0, 0, 500000
        for at, value in tempos:
            if at >= t:
                break
            total += (at - last_tick) * tempo / division / 1e6
            last_tick, tempo = at, value
        return total + (t - last_tick) * tempo / division / 1e6

    notes = [(seconds(s), seconds(e), p, v, c) for s, e, p, v, c in raw_notes if e > s]
    if not notes:
        raise ValueError("no notes")
    last_tick = max(e for _, e, _, _, _ in raw_notes)
    beats, bars = [], []
    for index, (at, numerator, denominator) in enumerate(signatures):
        until = signatures[index + 1][0] if index + 1 < len(signatures) else last_tick
        compound = denominator == 8 and numerator in (6, 9, 12)
        beat_ticks = division * 4 // denominator * (3 if compound else 1)
        beats_per_bar = numerator // 3 if compound else numerator
        tick, count = at, 0
        while tick < until:
            beats.append(seconds(tick))
            if count % beats_per_bar == 0:
                bars.append(seconds(tick))
            tick += beat_ticks
            count += 1
    first_note = min(s for s, _, _, _, _ in notes)
    last_note = max(e for _, e, _, _, _ in notes)
    beats = [b for b in beats if first_note - 0.05 <= b <= last_note]
    bars = [b for b in bars if first_note - 0.05 <= b <= last_note]
    return notes, beats, bars, seconds(last_tick)


def chord_truth(notes, beats):
    """One (start, end, root, quality) per beat; quality None where the notes fit no chord."""
    truth = []
    for start, end in zip(beats, beats[1:]):
        weight = [0.0] * 12
        lowest = None
        for s, e, pitch, velocity, channel in notes:
            if channel == 9 or e <= start or s >= end:
                continue
            overlap = min(e, end) - max(s, start)
            weight[pitch % 12] += overlap * velocity
            if lowest is None or pitch < lowest:
                lowest = pitch
        total = sum(weight)
        if total <= 0:
            truth.append((start, end, None, None))
            continue
        best = None
        for quality, intervals in QUALITIES.items():
            for root in range(12):
                tones = {(root + i) % 12 for i in intervals}
                # Every chord tone must really sound; the fewer notes outside the chord the better.
                if min(weight[t] for t in tones) < 0.06 * total:
                    continue
                inside = sum(weight[t] for t in tones)
                score = inside - (total - inside) - 0.04 * total * len(tones)
                if lowest is not None and lowest % 12 == root:
                    score += 0.05 * total
                if best is None or score > best[0]:
                    best = (score, root, quality, inside)
        if best is None or best[3] < 0.8 * total:
            truth.append((start, end, None, None))
        else:
            truth.append((start, end, best[1], best[2]))
    return truth


# --- scoring --------------------------------------------------------------------------------------

def f_measure(found, truth):
    if not found or not truth:
        return 0.0
    used, hits = set(), 0
    for t in truth:
        best = None
        for i, f in enumerate(found):
            if i not in used and abs(f - t) <= TOLERANCE and (best is None or abs(f - t) < abs(found[best] - t)):
                best = i
        if best is not None:
            used.add(best)
            hits += 1
    precision, recall = hits / len(found), hits / len(truth)
    return 0.0 if hits == 0 else 2 * precision * recall / (precision + recall)


def metrical_variants(truth):
    doubled = []
    for a, b in zip(truth, truth[1:]):
        doubled += [a, (a + b) / 2]
    return {"written": truth, "double": doubled + truth[-1:], "half (on)": truth[0::2], "half (off)": truth[1::2]}


def parse_name(name):
    if name == "N.C.":
        return None, None
    root = NOTE_NAMES[name[0]]
    rest = name[1:]
    if rest.startswith("♭"):
        root, rest = (root - 1) % 12, rest[1:]
    elif rest.startswith("♯"):
        root, rest = (root + 1) % 12, rest[1:]
    return root, SUFFIX_TO_QUALITY[rest]


def majmin(quality):
    return {"maj": "maj", "7": "maj", "maj7": "maj", "min": "min", "m7": "min"}.get(quality)


def chord_at(segments, t):
    for start, end, root, quality in segments:
        if start <= t < end:
            return root, quality
    return None, None


# --- running --------------------------------------------------------------------------------------

def find_cli():
    here = os.path.dirname(os.path.abspath(__file__))
    build = os.environ.get("LORVANE_BUILD_DIR", os.path.join(here, "..", "build"))
    cli = os.environ.get("LORVANE_CLI", os.path.join(build, "bin", "lorvane-cli"))
    if not os.access(cli, os.X_OK):
        sys.exit(f"No lorvane-cli at {cli}: build first (scripts/build.sh) or set LORVANE_CLI.")
    return cli


def missing_tools():
    missing = [tool for tool in ("fluidsynth",) if shutil.which(tool) is None]
    if not os.path.exists(SOUNDFONT):
        missing.append("fluid-soundfont-gm")
    return missing


def collect(arguments, limit):
    if arguments:
        return [("given", path) for path in arguments]
    files = []
    for label, folder in SOURCES:
        found = []
        for root, _, names in os.walk(folder):
            found += [os.path.join(root, n) for n in sorted(names) if n.lower().endswith(".mid")]
        files += [(label, path) for path in sorted(found)[:limit]]
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--keep", help="keep the rendered WAV files and results in this folder (a WAV already "
                        "there is used again)")
    parser.add_argument("--limit", type=int, default=1000, help="at most this many files of each source")
    parser.add_argument("midi", nargs="*")
    options = parser.parse_args()
    if missing_tools():
        sys.exit("Missing: " + ", ".join(missing_tools()) +
                 " (apt-get install fluidsynth fluid-soundfont-gm mma openttd-openmsx planetblupi-music-midi)")
    cli = find_cli()
    files = collect(options.midi, options.limit)
    if not files:
        sys.exit("No MIDI files found: install mma, openttd-openmsx and planetblupi-music-midi, or name files.")
    work = options.keep or tempfile.mkdtemp(prefix="lorvane-eval-")
    os.makedirs(work, exist_ok=True)
    home = os.path.join(work, "home")
    environment = dict(os.environ, HOME=home, XDG_CACHE_HOME=os.path.join(home, "cache"),
                       XDG_DATA_HOME=os.path.join(home, "data"), XDG_CONFIG_HOME=os.path.join(home, "config"),
                       LORVANE_AUDIO_OUTPUT="null", QT_QPA_PLATFORM="offscreen")

    by_source = defaultdict(lambda: defaultdict(float))
    classes = defaultdict(lambda: [0, 0])
    totals = defaultdict(float)
    print(f"{'file':44} {'true BPM':>8} {'grid BPM':>8} {'F beat':>6} {'F any':>6} {'F bar':>6} {'chords':>6}")
    for label, midi in files:
        name = os.path.splitext(os.path.basename(midi))[0]
        try:
            notes, beats, bars, length = parse_midi(midi)
        except (ValueError, IndexError, struct.error) as error:
            print(f"{name:44} skipped: {error}")
            continue
        if len(beats) < 8:
            print(f"{name:44} skipped: fewer than 8 beats")
            continue
        wav = os.path.join(work, name + ".wav")
        if not os.path.exists(wav):
            subprocess.run(["fluidsynth", "-ni", "-q", "-g", "0.6", "-r", "44100", "-F", wav, SOUNDFONT, midi],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(home, ignore_errors=True)  # analyse afresh, never from an earlier run's cache
        run = subprocess.run([cli, "analyze", "--json", wav], capture_output=True, text=True, env=environment)
        if run.returncode != 0:
            print(f"{name:44} analysis failed: {run.stderr.strip()}")
            continue
        result = json.loads(run.stdout)
        if options.keep:
            with open(os.path.join(work, name + ".json"), "w") as out:
                out.write(run.stdout)

        found_beats, found_bars = result["beats"], result["downbeats"]
        written = f_measure(found_beats, beats)
        any_level = max(f_measure(found_beats, v) for v in metrical_variants(beats).values())
        bar_f = f_measure(found_bars, bars)
        intervals = sorted(b - a for a, b in zip(beats, beats[1:]))
        true_bpm = 60 / intervals[len(intervals) // 2]

        segments = [(c["start"], c["end"]) + parse_name(c["name"]) for c in result["chords"]]
        right = frames = 0
        for start, end, root, quality in chord_truth(notes, beats):
            if quality is None:
                continue
            t = start
            while t < end:
                found_root, found_quality = chord_at(segments, t)
                exact = found_root == root and found_quality == quality
                classes[quality][0] += exact
                classes[quality][1] += 1
                classes["majmin " + str(majmin(quality) is not None)][0] += (
                    majmin(quality) is not None and found_root == root and majmin(found_quality) == majmin(quality))
                classes["majmin " + str(majmin(quality) is not None)][1] += 1
                classes["root"][0] += found_root == root
                classes["root"][1] += 1
                right += exact
                frames += 1
                t += 0.01
        chords = right / frames if frames else float("nan")
        print(f"{name[:44]:44} {true_bpm:8.1f} {result['gridBPM'] if 'gridBPM' in result else 0:8.1f} "
              f"{written:6.2f} {any_level:6.2f} {bar_f:6.2f} {chords:6.2f}")
        stats = by_source[label]
        stats["files"] += 1
        stats["beat"] += written
        stats["any"] += any_level
        stats["bar"] += bar_f
        stats["seconds"] += length
        totals["files"] += 1
        totals["beat"] += written
        totals["any"] += any_level
        totals["bar"] += bar_f

    print("\nMean beat F-measure (±70 ms): written level / best metrical level / downbeats")
    for label, stats in by_source.items():
        n = stats["files"]
        print(f"  {label:52} {int(n):3} files  {stats['beat'] / n:.2f} / {stats['any'] / n:.2f} / {stats['bar'] / n:.2f}")
    if totals["files"]:
        n = totals["files"]
        print(f"  {'all':52} {int(n):3} files  {totals['beat'] / n:.2f} / {totals['any'] / n:.2f} / {totals['bar'] / n:.2f}")
    print("\nChord accuracy, share of 10 ms frames by the true chord's quality (root and quality both right)")
    for quality in list(QUALITIES) + ["majmin True", "root"]:
        right, all_frames = classes[quality]
        if all_frames:
            label = {"majmin True": "major/minor reduction", "root": "root only"}.get(quality, quality)
            print(f"  {label:24} {right / all_frames:6.1%}  of {all_frames / 100:7.0f} s")
    if not options.keep:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()

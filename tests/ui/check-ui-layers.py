#!/usr/bin/env python3
"""Usage: check-ui-layers.py SRC_UI

Fails, naming the files, when a file of the window's code includes a ui folder it may not, or when
ui units (X.h with X.cpp) include each other in a circle. A folder includes its own files and those
of lower ranks; the view folders, which share a rank, do not include each other."""
import pathlib
import re
import sys

RANKS = {"theme": 0, "widgets": 1, "controls": 2, "waveform": 2, "video": 2, "search": 2, "shell": 3}
INCLUDE = re.compile(r'^\s*#\s*include\s+"ui/([^"]+)\.h"', re.MULTILINE)


def folder_of(unit):
    return unit.split("/")[0] if "/" in unit else None


def find_circle(includes):
    """Units that include each other in a circle, the first repeated at the end; None if there are none."""
    done, path = set(), []

    def visit(unit):
        path.append(unit)
        for other in sorted(includes.get(unit, ())):
            if other in path:
                return path[path.index(other):] + [other]
            if other not in done and (circle := visit(other)):
                return circle
        done.add(path.pop())
        return None

    for unit in sorted(includes):
        if unit not in done and (circle := visit(unit)):
            return circle
    return None


root = pathlib.Path(sys.argv[1])
problems, includes = [], {}
files = sorted(p for p in root.rglob("*") if p.suffix in (".h", ".cpp"))
for path in files:
    unit = path.relative_to(root).with_suffix("").as_posix()
    folder = folder_of(unit)
    if folder not in RANKS:
        problems.append(f"{path}: outside the ui folders {', '.join(RANKS)}")
        continue
    for included in INCLUDE.findall(path.read_text()):
        other = folder_of(included)
        if other not in RANKS:
            problems.append(f"{path}: includes ui/{included}.h, outside the ui folders")
        elif other != folder and RANKS[other] >= RANKS[folder]:
            problems.append(f"{path}: {folder}/ may not include {other}/ (ui/{included}.h)")
        elif included != unit:
            includes.setdefault(unit, set()).add(included)

if circle := find_circle(includes):
    problems.append("include circle: " + " -> ".join(circle))
print("\n".join(problems) or f"{len(files)} ui files keep to their folders' order, without include circles")
sys.exit(1 if problems else 0)

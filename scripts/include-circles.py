#!/usr/bin/env python3
"""Lists the circles among the station's window files: a .h and its .cpp count as one file, and a file reaches
another by including its header. Exits 1 when there is a circle."""
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parent.parent
folder = root / "src/station/ui"
edges = {}
for path in list(folder.glob("*.h")) + list(folder.glob("*.cpp")):
    text = path.read_text(encoding="utf-8")
    for target in re.findall(r'#include "station/ui/(\w+)\.h"', text):
        if target != path.stem:
            edges.setdefault(path.stem, set()).add(target)

circles = set()


def walk(node, trail):
    for nxt in sorted(edges.get(node, ())):
        if nxt in trail:
            circle = trail[trail.index(nxt):]
            start = circle.index(min(circle))
            circles.add(tuple(circle[start:] + circle[:start]))
        else:
            walk(nxt, trail + [nxt])


for start in sorted(edges):
    walk(start, [start])
for circle in sorted(circles):
    print(" -> ".join(circle + (circle[0],)))
sys.exit(1 if circles else 0)

#!/usr/bin/env python3
"""Checks on window grabs of quiltmap for the fast-drag test (see paint_check.py).

Commands (exit status 1 with a message when a check fails):
  fast PATH          prints the "x y" points of a fast drag along the path (a 300-pixel
                     stretch of it at least) in moves of about 75 pixels
  band BEFORE AFTER DRAG  every pixel of the straight segments of the drag points that
                     lies well inside the model (BEFORE) turned to the brush blue (AFTER):
                     no unpainted gap along the path
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from paint_check import Grab, blue, fail, read_points  # noqa: E402


def cmd_fast(points):
    if points[-1][0] - points[0][0] < 300:
        fail(f"the path is {points[-1][0] - points[0][0]} pixels long, not 300")
    picked = [points[0]]
    for p in points:
        if p[0] - picked[-1][0] >= 75:
            picked.append(p)
    for x, y in picked:
        print(x, y)


def inside(grab, x, y, margin):
    return all(grab.model(x + dx, y + dy)
               for dx in range(-margin, margin + 1, margin)
               for dy in range(-margin, margin + 1, margin))


def cmd_band(before, after, drag):
    checked = painted = 0
    gaps = []
    for (x0, y0), (x1, y1) in zip(drag, drag[1:]):
        n = max(abs(x1 - x0), abs(y1 - y0))
        for i in range(n + 1):
            x, y = x0 + (x1 - x0) * i // n, y0 + (y1 - y0) * i // n
            if not inside(before, x, y, 6):
                continue
            checked += 1
            if blue(after.rgb(x, y)):
                painted += 1
            else:
                gaps.append((x, y))
    print(f"drag pixels on the model: {checked}, painted blue: {painted}")
    if checked < 150:
        fail("the drag crosses too little of the model")
    if gaps:
        fail(f"unpainted along the drag at {gaps[:10]}")


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    cmd, files = argv[1], argv[2:]
    if cmd == "fast":
        cmd_fast(read_points(files[0]))
    elif cmd == "band":
        cmd_band(Grab(files[0]), Grab(files[1]), read_points(files[2]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)

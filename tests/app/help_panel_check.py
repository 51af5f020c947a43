"""Checks the grabs of help_panel.sh: in every grab the frame rate at the top right and
the brush status at the top left, and in every grab taken 4 seconds later the help lines at the lower left, are drawn in
white with dark pixels around them, whatever the background. Usage: help_panel_check.py
<folder>."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from paint_check import read_ppm  # noqa: E402


def text_pixels(image, x0, y0, x1, y1):
    """(white, dark) pixel counts in the rectangle: near-white and near-black."""
    width, _, rgb = image
    white = dark = 0
    for y in range(y0, y1):
        for x in range(x0, x1):
            r, g, b = rgb[3 * (y * width + x):3 * (y * width + x) + 3]
            if min(r, g, b) >= 235:
                white += 1
            elif max(r, g, b) <= 60:
                dark += 1
    return white, dark


def main():
    folder = sys.argv[1]
    failures = []
    for background in ("white", "key1", "key2", "key3"):
        for moment in ("start", "later"):
            name = f"{background}_{moment}"
            image = read_ppm(f"{folder}/{name}.ppm")
            width, height, _ = image
            regions = [("frame rate", int(0.9 * width), 0, width, int(0.06 * height)),
                       ("brush status", 0, 0, width // 2, int(0.08 * height))]
            if moment == "later":
                regions.append(("help panel", 0, int(0.78 * height), width // 2, height))
            for what, x0, y0, x1, y1 in regions:
                white, dark = text_pixels(image, x0, y0, x1, y1)
                # On white the text shows by its outline, on black by its white.
                print(f"{name}: {what}: {white} white, {dark} dark pixels")
                if white < 20 or dark < 20:
                    failures.append(f"{name}: no outlined text for the {what}")
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

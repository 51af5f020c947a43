#!/usr/bin/env python3
"""Checks on window grabs (binary PPM files) of quiltmap for the painter's-view tests.

Commands (exit status 1 with a message when a check fails):
  ring GRAB X Y           the brush outline shows around window point (X, Y): light core
                          pixels and dark edge pixels within 30 pixels of it
  light-ring GRAB X Y     the light core alone (over dark paint, where the dark edge
                          does not stand out)
  no-ring GRAB X Y        no light core pixel within 30 pixels of (X, Y)
  message GRAB            a message band at the bottom right: dark pixels with light text
  blue-model GRAB N       more than N pixels of the model are the brush blue
  no-blue-model GRAB N    at most N pixels of the model are the brush blue
  black-png IN OUT        writes OUT: a black RGB PNG of the size of the PNG IN
"""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from paint_check import Grab, blue, fail  # noqa: E402


def core(rgb):
    r, g, b = rgb
    return r >= 235 and g >= 235 and 170 <= b <= 235


def dark(rgb):
    return max(rgb) < 40


def around(grab, x, y, test, reach=30):
    return sum(test(grab.rgb(i, j))
               for j in range(max(0, y - reach), min(grab.h, y + reach + 1))
               for i in range(max(0, x - reach), min(grab.w, x + reach + 1))
               if (i - x) ** 2 + (j - y) ** 2 <= reach * reach)


def cmd_ring(grab, x, y, need_dark):
    light, edge = around(grab, x, y, core), around(grab, x, y, dark)
    print(f"around ({x}, {y}): {light} light outline pixels, {edge} dark ones")
    if light < 20 or (need_dark and edge < 20):
        fail("no brush outline at the pointer")


def cmd_no_ring(grab, x, y):
    light = around(grab, x, y, core)
    print(f"around ({x}, {y}): {light} light outline pixels")
    if light > 2:
        fail("a brush outline shows where the pointer is not")


def cmd_message(grab):
    x0, x1 = int(0.6 * grab.w), grab.w - 4
    y0, y1 = int(0.95 * grab.h), int(0.99 * grab.h)
    pixels = [grab.rgb(x, y) for y in range(y0, y1) for x in range(x0, x1)]
    darker = sum(max(p) < 140 for p in pixels)
    light = sum(min(p) > 200 for p in pixels)
    print(f"bottom right: {darker} dark and {light} light pixels of {len(pixels)}")
    if darker < 0.2 * len(pixels) or light < 50:
        fail("no message at the bottom right")


def model_blue(grab):
    return sum(blue(grab.rgb(x, y)) for y in range(grab.h) for x in range(grab.w)
               if grab.model(x, y))


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24])


def cmd_black_png(source, target):
    w, h = png_size(source)
    row = b"\0" + bytes(3 * w)
    data = zlib.compress(row * h)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff))
    with open(target, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", data) + chunk(b"IEND", b""))


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    cmd, args = argv[1], argv[2:]
    if cmd in ("ring", "light-ring"):
        cmd_ring(Grab(args[0]), int(args[1]), int(args[2]), cmd == "ring")
    elif cmd == "no-ring":
        cmd_no_ring(Grab(args[0]), int(args[1]), int(args[2]))
    elif cmd == "message":
        cmd_message(Grab(args[0]))
    elif cmd in ("blue-model", "no-blue-model"):
        n = model_blue(Grab(args[0]))
        print(f"blue model pixels: {n}")
        if cmd == "blue-model" and n <= int(args[1]):
            fail("the model is not painted there")
        if cmd == "no-blue-model" and n > int(args[1]):
            fail("paint reached a surface it should not")
    elif cmd == "black-png":
        cmd_black_png(args[0], args[1])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)

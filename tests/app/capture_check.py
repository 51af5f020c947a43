#!/usr/bin/env python3
"""Checks on the files that quiltmap's capture keys write, for the capture test.

Commands (exit status 1 with a message when a check fails):
  shot SHOT.png GRAB.ppm       the shot shows what a grab of the window shows
  stroke MAP0.png MAP1.png     the maps differ exactly in texels turned brush blue
  paintmap MAP.png PAINT.png   the paint map file is RGBA, its colours those of MAP,
                               its alpha kept (both 0 and 255 occur)
  crop FILE.ppm X Y W H S OUT.png   a crop of a grab, scaled up S times, as RGB PNG
  same-crop A.ppm B.ppm X Y W H     prints how many pixels of the crop differ
"""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from paint_check import Grab, in_text  # noqa: E402


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def read_png(path):
    """(width, height, channels, bytes): 8-bit grey, RGB or RGBA, not interlaced."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail(f"{path}: not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    w, h, depth, colour, _, _, interlace = header
    channels = {0: 1, 2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        fail(f"{path}: not an 8-bit grey, RGB or RGBA PNG")
    raw = zlib.decompress(idat)
    stride = w * channels
    out = bytearray()
    prev = bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = row[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 1:
                row[i] = (row[i] + a) & 255
            elif f == 2:
                row[i] = (row[i] + b) & 255
            elif f == 3:
                row[i] = (row[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                row[i] = (row[i] + pred) & 255
        out += row
        prev = row
    return w, h, channels, bytes(out)


def write_png(path, w, h, rgb):
    rows = b"".join(b"\x00" + rgb[y * w * 3:(y + 1) * w * 3] for y in range(h))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(
            ">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def pixel(img, x, y):
    w, _, c, data = img
    i = (y * w + x) * c
    return tuple(data[i:i + c])


def cmd_shot(shot_path, grab_path):
    shot, grab = read_png(shot_path), Grab(grab_path)
    w, h, c, _ = shot
    if c != 3 or (w, h) != (grab.w, grab.h):
        fail(f"shot is {w}x{h} with {c} channels, the grab {grab.w}x{grab.h}")
    differ = 0
    # The on-screen text moves between the grab and the shot's frame.
    for y in range(h):
        for x in range(w):
            if in_text(w, h, x, y):
                continue
            s, g = pixel(shot, x, y), grab.rgb(x, y)
            differ += max(abs(s[k] - g[k]) for k in range(3)) > 8
    print(f"shot {w}x{h}: {differ} of {w * h} pixels differ from the grab, the text aside")
    if differ > w * h * 0.002:
        fail("the shot is not what the window shows")


def cmd_stroke(before_path, after_path):
    a, b = read_png(before_path), read_png(after_path)
    if a[:3] != b[:3] or a[2] != 3:
        fail("the maps are not RGB images of one size")
    w, h = a[0], a[1]
    changed = other = 0
    for y in range(h):
        for x in range(w):
            p, q = pixel(a, x, y), pixel(b, x, y)
            if p != q:
                changed += 1
                other += q != (0, 0, 255)
    print(f"map {w}x{h}: {changed} texels changed, {other} of them not brush blue")
    if changed < 50 or other:
        fail("the map does not hold the stroke")


def cmd_paintmap(map_path, paint_path):
    m, p = read_png(map_path), read_png(paint_path)
    if p[2] != 4 or m[:2] != p[:2]:
        fail("the paint map file is not an RGBA image of the map's size")
    alphas = set()
    for y in range(m[1]):
        for x in range(m[0]):
            q = pixel(p, x, y)
            if q[:3] != pixel(m, x, y):
                fail(f"texel {x},{y}: paint map {q}, map {pixel(m, x, y)}")
            alphas.add(q[3])
    print(f"paint map {p[0]}x{p[1]} RGBA, colours of the map, alpha values {sorted(alphas)[:4]}...")
    if 0 not in alphas or 255 not in alphas:
        fail("the paint map lost its alpha")


def crop(grab, x0, y0, w, h):
    return [grab.rgb(x, y) for y in range(y0, y0 + h) for x in range(x0, x0 + w)]


def cmd_crop(grab_path, x0, y0, w, h, scale, out):
    grab = Grab(grab_path)
    pixels = crop(grab, x0, y0, w, h)
    rgb = bytearray()
    for y in range(h * scale):
        for x in range(w * scale):
            rgb += bytes(pixels[(y // scale) * w + x // scale])
    write_png(out, w * scale, h * scale, bytes(rgb))


def cmd_same_crop(a_path, b_path, x0, y0, w, h):
    a, b = crop(Grab(a_path), x0, y0, w, h), crop(Grab(b_path), x0, y0, w, h)
    differ = sum(p != q for p, q in zip(a, b))
    print(f"{differ} of {w * h} pixels of the crop differ")


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    cmd, args = argv[1], argv[2:]
    if cmd == "shot":
        cmd_shot(*args)
    elif cmd == "stroke":
        cmd_stroke(*args)
    elif cmd == "paintmap":
        cmd_paintmap(*args)
    elif cmd == "crop":
        cmd_crop(args[0], *map(int, args[1:6]), args[6])
    elif cmd == "same-crop":
        cmd_same_crop(args[0], args[1], *map(int, args[2:6]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)

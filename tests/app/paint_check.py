#!/usr/bin/env python3
"""Checks on window grabs (binary PPM files) of quiltmap for the painting test.

Commands (exit status 1 with a message when a check fails):
  path GRAB                 prints "x y" lines: a path along the model to paint
  background GRAB           prints "x0 x1 y": a run on the background, far from the model
  painted BEFORE AFTER PATH the points of the path file turned to the brush blue
  still BEFORE AFTER PATH   the model did not move (rows near the path left out)
  turned BEFORE AFTER       the model moved
  overlay-changed O1 O2     the tile-map overlay (top left) differs
  overlay-same O1 O2        the tile-map overlay is unchanged
  tree NORMAL TREE          the tree view shows many grey cell edges the normal view lacks
  same GRAB1 GRAB2          the two grabs are equal to the pixel, the on-screen text aside
"""
import sys


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    if fields[0] != b"P6" or int(fields[3]) != 255:
        sys.exit(f"{path}: not an 8-bit binary PPM")
    w, h = int(fields[1]), int(fields[2])
    pixels = data[pos + 1:pos + 1 + 3 * w * h]
    if len(pixels) != 3 * w * h:
        sys.exit(f"{path}: truncated")
    return w, h, pixels


# Bytes below 235 map to 1: a pixel with such a channel is not the white background.
DARK = bytes(int(v < 235) for v in range(256))


def in_text(w, h, x, y):
    """The on-screen text of the normal view: the help panel in the lowest quarter, the
    brush status at the top left and the frame rate at the top right (grab_window
    --settle leaves out the same places)."""
    return y >= 0.75 * h or (y < 0.08 * h and (x < 0.5 * w or x >= 0.8 * w))


class Grab:
    def __init__(self, path):
        self.w, self.h, self.p = read_ppm(path)
        dark = self.p.translate(DARK)
        # One byte a pixel, 1 where the model (anything but the white clear colour) is;
        # the on-screen text, which changes from frame to frame, is no part of it.
        mask = bytearray(map(max, dark[0::3], dark[1::3], dark[2::3]))
        for y in range(self.h):
            for x in range(self.w):
                if in_text(self.w, self.h, x, y):
                    mask[y * self.w + x] = 0
        self.mask = bytes(mask)

    def rgb(self, x, y):
        i = 3 * (y * self.w + x)
        return self.p[i], self.p[i + 1], self.p[i + 2]

    def model(self, x, y):
        return self.mask[y * self.w + x] == 1


def blue(rgb):
    r, g, b = rgb
    return b > 140 and r < 90 and g < 90


def fail(message):
    print("FAIL:", message)
    sys.exit(1)




def cmd_path(grab):
    # The longest horizontal run of model pixels in the middle of the window...
    best = (0, 0, 0)
    for y in range(grab.h // 4, 3 * grab.h // 4):
        x = 0
        while x < grab.w:
            if grab.model(x, y):
                start = x
                while x < grab.w and grab.model(x, y):
                    x += 1
                if x - start > best[1] - best[0]:
                    best = (start, x, y)
            x += 1
    x0, x1, y = best
    if x1 - x0 < 60:
        fail(f"no run of model pixels long enough to paint along (longest {x1 - x0})")
    # ...followed along the middle of the tube, away from the grazing silhouette: one
    # point every 4 columns, each in the middle of the model's span of its column.
    for x in range(x0 + 12, x1 - 12, 4):
        top = bottom = y
        while top > 0 and grab.model(x, top - 1):
            top -= 1
        while bottom + 1 < grab.h and grab.model(x, bottom + 1):
            bottom += 1
        print(x, (top + bottom) // 2)


def cmd_background(grab):
    # A run at the bottom right, at least 60 pixels away from every model pixel.
    margin = 60
    for y in range(grab.h - 20, grab.h // 2, -10):
        x1 = grab.w - 20
        x0 = x1 - 160
        lo = max(0, x0 - margin)
        clear = not any(1 in grab.mask[yy * grab.w + lo:yy * grab.w + x1]
                        for yy in range(max(0, y - margin), min(grab.h, y + margin)))
        if clear:
            print(x1, x0, y)
            return
    fail("no background far enough from the model")


def cmd_painted(before, after, points):
    was = sum(blue(before.rgb(x, y)) for x, y in points) / len(points)
    now = sum(blue(after.rgb(x, y)) for x, y in points) / len(points)
    print(f"blue along the path: {was:.2f} before, {now:.2f} after")
    if was > 0.1:
        fail("the path was blue before painting")
    if now < 0.8:
        fail("the path did not turn blue")


def read_points(path):
    with open(path) as f:
        return [tuple(map(int, line.split())) for line in f if line.strip()]


def mask_difference(before, after, skip=lambda y: False):
    changed = model = 0
    w = before.w
    for y in range(before.h):
        if skip(y):
            continue
        a, b = before.mask[y * w:(y + 1) * w], after.mask[y * w:(y + 1) * w]
        model += a.count(1)
        changed += sum(map(int.__ne__, a, b))
    return changed, model


def cmd_still(before, after, points):
    ys = [y for _, y in points]
    lo, hi = min(ys) - 30, max(ys) + 30
    changed, model = mask_difference(before, after, lambda y: lo <= y <= hi)
    print(f"silhouette pixels changed away from the path: {changed} of {model}")
    if changed > model * 0.005:
        fail("the view turned during the paint drag")


def cmd_turned(before, after):
    changed, model = mask_difference(before, after)
    print(f"silhouette pixels changed: {changed} of {model}")
    if changed < model * 0.05:
        fail("the background drag did not turn the view")


def overlay_box(grab):
    # 0.4 of the window wide; as high as the map's rows, below which the left edge (past
    # the border column) is the white background again.
    width = int(grab.w * 0.4) - 2
    height = 0
    while height < grab.h and any(grab.rgb(x, height) != (255, 255, 255) for x in range(3, 13)):
        height += 1
    if height < 20:
        fail("no tile-map overlay in the top left corner")
    return width, height - 1


def overlay_difference(o1, o2):
    w, h = overlay_box(o1)
    if overlay_box(o2) != (w, h):
        fail("the overlay changed its size")
    changed = sum(o1.rgb(x, y) != o2.rgb(x, y) for y in range(h) for x in range(w))
    turned_blue = sum(not blue(o1.rgb(x, y)) and blue(o2.rgb(x, y))
                      for y in range(h) for x in range(w))
    print(f"overlay {w}x{h}: {changed} pixels changed, {turned_blue} turned blue")
    return changed, turned_blue


def grey(r, g, b):
    return abs(r - g) < 10 and abs(g - b) < 10 and 60 < r < 200


def grey_count(grab):
    p = grab.p
    return sum(map(grey, p[0::3], p[1::3], p[2::3]))


def cmd_tree(normal, tree):
    n, t = grey_count(normal), grey_count(tree)
    print(f"grey pixels: {n} in the normal view, {t} in the tree view")
    if t < n + 2000:
        fail("the tree view shows no cell edges")


def cmd_same(before, after):
    if (before.w, before.h) != (after.w, after.h):
        fail("the window changed its size")
    changed = sum(before.rgb(x, y) != after.rgb(x, y) for y in range(before.h)
                  for x in range(before.w) if not in_text(before.w, before.h, x, y))
    print(f"pixels changed, the on-screen text aside: {changed}")
    if changed:
        fail("the view differs from the one it should be back to")


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    cmd, files = argv[1], argv[2:]
    if cmd == "path":
        cmd_path(Grab(files[0]))
    elif cmd == "background":
        cmd_background(Grab(files[0]))
    elif cmd == "painted":
        cmd_painted(Grab(files[0]), Grab(files[1]), read_points(files[2]))
    elif cmd == "still":
        cmd_still(Grab(files[0]), Grab(files[1]), read_points(files[2]))
    elif cmd == "turned":
        cmd_turned(Grab(files[0]), Grab(files[1]))
    elif cmd == "overlay-changed":
        changed, turned_blue = overlay_difference(Grab(files[0]), Grab(files[1]))
        if turned_blue < 20:
            fail("no paint appeared in the tile-map overlay")
    elif cmd == "overlay-same":
        changed, _ = overlay_difference(Grab(files[0]), Grab(files[1]))
        if changed > 0:
            fail("the paint map changed outside the model")
    elif cmd == "tree":
        cmd_tree(Grab(files[0]), Grab(files[1]))
    elif cmd == "same":
        cmd_same(Grab(files[0]), Grab(files[1]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)

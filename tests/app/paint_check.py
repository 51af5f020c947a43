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


class Grab:
    def __init__(self, path):
        self.w, self.h, self.p = read_ppm(path)

    def rgb(self, x, y):
        i = 3 * (y * self.w + x)
        return self.p[i], self.p[i + 1], self.p[i + 2]

    def model(self, x, y):
        # The background is the white clear colour; the on-screen text, which changes
        # from frame to frame (the help panel in the lowest fifth, the frame rate at the
        # top right), is no part of the model.
        if y >= 0.78 * self.h or (x >= 0.85 * self.w and y < 0.06 * self.h):
            return False
        return min(self.rgb(x, y)) < 235


def blue(rgb):
    r, g, b = rgb
    return b > 140 and r < 90 and g < 90


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def model_mask(grab):
    return [[grab.model(x, y) for x in range(grab.w)] for y in range(grab.h)]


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
    mask = model_mask(grab)
    margin = 60
    for y in range(grab.h - 20, grab.h // 2, -10):
        x1 = grab.w - 20
        x0 = x1 - 160
        clear = all(not mask[yy][xx]
                    for yy in range(max(0, y - margin), min(grab.h, y + margin))
                    for xx in range(max(0, x0 - margin), x1))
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
    a, b = model_mask(before), model_mask(after)
    changed = model = 0
    for y in range(before.h):
        if skip(y):
            continue
        for x in range(before.w):
            model += a[y][x]
            changed += a[y][x] != b[y][x]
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


def grey(rgb):
    r, g, b = rgb
    return abs(r - g) < 10 and abs(g - b) < 10 and 60 < r < 200


def cmd_tree(normal, tree):
    n = sum(grey(normal.rgb(x, y)) for y in range(normal.h) for x in range(normal.w))
    t = sum(grey(tree.rgb(x, y)) for y in range(tree.h) for x in range(tree.w))
    print(f"grey pixels: {n} in the normal view, {t} in the tree view")
    if t < n + 2000:
        fail("the tree view shows no cell edges")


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
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)

#!/usr/bin/env python3
"""Draws the two hand pictures of the finger guide.

    python3 tools/make_hands.py [OUTPUT_DIR] [--preview DIR] [--outline FILE]

writes lefthand.bmp and righthand.bmp (default: resources/ beside this
folder) and the outline they are drawn from as C++ data (default:
keyboard/src/hand_outline.h), from which the smooth drawing renders the hand
at the size it is shown: 192 x 240, 8 bits per pixel, uncompressed, a 256-entry palette, and
only two colours, white and skin (255, 191, 127). Each is a flat silhouette of
a hand seen from the back with the fingers up; the left hand has its thumb on
the right, the right hand on the left. --preview also writes each picture as
a PNG scaled up four times, for looking at.

The guide places the picture so that one fingertip rests on the key to type,
so every fingertip has to be exactly where the placement table expects it:
the topmost skin row of the finger, and the finger's columns ten rows below
that tip. Each finger is a tapered capsule (a round cone) whose size and
sideways position are fitted until those rows come out exactly; the fingers,
the thumb and the palm are then joined with a smooth union, which rounds the
webs between them, and the picture is checked against the expected rows and
spans before it is written.

Only the standard library is used.
"""

import math
import struct
import sys
import zlib
from pathlib import Path

WIDTH, HEIGHT = 192, 240
WHITE = (255, 255, 255)
SKIN = (255, 191, 127)
TOP_WHITE_ROWS = 16  # rows 0..15 stay white
LAST_SKIN_ROW = 226  # rows 227..239 stay white: the wrist is cut here
WEB_ROUNDING = 7.0  # radius of the smooth union that rounds the webs

# The shape of the left hand (thumb on the right): where each finger leans
# to (its base's centre and radius, inside the palm), little finger first, and
# the palm's outline. The right hand is its mirror image.
LEFT_BASES = [(40.0, 140.0, 9.5), (65.0, 130.0, 11.0), (92.0, 130.0, 11.0), (119.0, 130.0, 10.5), (122.0, 182.0, 13.0)]
# Convex outline of the palm before it is rounded by PALM_ROUNDING; the
# bottom lies below the picture and is cut off at the wrist.
LEFT_PALM = [(40, 118), (124, 116), (130, 150), (126, 190), (112, 240), (64, 240), (44, 200), (38, 150)]

# Per picture, left to right: each finger's tip row and its columns ten rows
# below the tip, which the placement table of the guide was measured on, and
# the columns all the skin lies in.
LEFT_HAND = {
    "name": "lefthand",
    "fingers": [("little", 65, 23, 37), ("ring", 31, 53, 70), ("middle", 16, 82, 99), ("index", 28, 119, 135),
                ("thumb", 98, 155, 173)],
    "bases": LEFT_BASES,
    "palm": LEFT_PALM,
    "columns": (23, 173),
}

RIGHT_HAND = {
    "name": "righthand",
    "fingers": [("thumb", 98, 17, 35), ("index", 29, 54, 71), ("middle", 16, 90, 109), ("ring", 32, 120, 137),
                ("little", 66, 154, 167)],
    "bases": [(WIDTH - x, y, r) for x, y, r in reversed(LEFT_BASES)],
    "palm": [(WIDTH - x, y) for x, y in LEFT_PALM],
    "columns": (17, 167),
}

PALM_ROUNDING = 12.0
# How far inside its allowed half-pixel window a fitted edge is placed; the
# outermost edges (little finger, thumb) sit further in, because the round
# tip of a leaning finger bulges a little beyond the measured row.
EDGE_TARGET = 0.0
OUTER_EDGE_TARGET = 0.3
TIP_DEPTH = 0.2  # the tip circle's top lies this far below the tip row's top


# ---------------------------------------------------------------------------
# Distance fields (negative inside)
# ---------------------------------------------------------------------------


def round_cone(base, r_base, tip, r_tip):
    """A capsule from base (radius r_base) to tip (radius r_tip)."""
    bx, by = base
    dx, dy = tip[0] - bx, tip[1] - by
    h = math.hypot(dx, dy)
    ux, uy = dx / h, dy / h  # along the axis, towards the tip
    vx, vy = -uy, ux
    b = (r_base - r_tip) / h
    a = math.sqrt(1.0 - b * b)

    def field(x, y):
        px, py = x - bx, y - by
        lx = abs(px * vx + py * vy)
        ly = px * ux + py * uy
        k = -b * lx + a * ly
        if k < 0.0:
            return math.hypot(lx, ly) - r_base
        if k > a * h:
            return math.hypot(lx, ly - h) - r_tip
        return a * lx + b * ly - r_base

    return field


def rounded_polygon(points, radius):
    """A convex polygon grown by radius, so its corners come out round."""
    edges = list(zip(points, points[1:] + points[:1]))

    def inside(x, y):
        sign = None
        for (x0, y0), (x1, y1) in edges:
            cross = (x1 - x0) * (y - y0) - (y1 - y0) * (x - x0)
            if cross != 0:
                if sign is None:
                    sign = cross > 0
                elif (cross > 0) != sign:
                    return False
        return True

    def segment_distance(x, y, x0, y0, x1, y1):
        ex, ey = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * ex + (y - y0) * ey) / (ex * ex + ey * ey)))
        return math.hypot(x - x0 - t * ex, y - y0 - t * ey)

    def field(x, y):
        d = min(segment_distance(x, y, *p, *q) for p, q in edges)
        return (-d if inside(x, y) else d) - radius

    return field


def smooth_union(a, b, k):
    h = max(k - abs(a - b), 0.0) / k
    return min(a, b) - h * h * k / 4.0


# ---------------------------------------------------------------------------
# Fitting a finger to its tip row and span
# ---------------------------------------------------------------------------


def row_edges(field, y, x_from, x_to):
    """Where the shape crosses the line at height y (continuous), by bisection
    from a point inside towards each side."""
    inside_x = min((x_from + i * 0.25 for i in range(int((x_to - x_from) * 4))), key=lambda x: field(x, y))

    def crossing(outside_x):
        lo, hi = inside_x, outside_x
        for _ in range(60):
            mid = (lo + hi) / 2
            if field(mid, y) < 0:
                lo = mid
            else:
                hi = mid
        return lo

    return crossing(x_from), crossing(x_to)


def fit_finger(tip_row, first, last, base, r_base, outer_left, outer_right):
    """The round cone whose tip row is tip_row and whose pixel span ten rows
    below is first..last (pixel centres at x + 0.5), with its tip and tip
    radius."""
    target_left = first + (OUTER_EDGE_TARGET if outer_left else EDGE_TARGET)
    target_right = last + 1 - (OUTER_EDGE_TARGET if outer_right else EDGE_TARGET)
    centre = (first + last + 1) / 2
    r_tip = (last + 1 - first) / 2 - 0.5
    y_measured = tip_row + 10 + 0.5
    for _ in range(40):
        tip = (centre, tip_row + TIP_DEPTH + r_tip)
        field = round_cone(base, r_base, tip, r_tip)
        left, right = row_edges(field, y_measured, first - 15, last + 15)
        error_mid = (target_left + target_right) / 2 - (left + right) / 2
        error_width = (target_right - target_left) - (right - left)
        if abs(error_mid) < 1e-4 and abs(error_width) < 1e-4:
            break
        centre += error_mid
        r_tip += error_width / 2
    return field, tip, r_tip


# ---------------------------------------------------------------------------
# Drawing and checking a picture
# ---------------------------------------------------------------------------


def fitted_fingers(hand):
    """Each finger's round cone: (base, r_base, tip, r_tip)."""
    fingers = hand["fingers"]
    cones = []
    for i, ((_, tip_row, first, last), (base_x, base_y, r_base)) in enumerate(zip(fingers, hand["bases"])):
        _, tip, r_tip = fit_finger(tip_row, first, last, (base_x, base_y), r_base, i == 0, i == len(fingers) - 1)
        cones.append(((base_x, base_y), r_base, tip, r_tip))
    return cones


def draw(hand):
    fields = [round_cone(*cone) for cone in fitted_fingers(hand)]
    palm = rounded_polygon(hand["palm"], PALM_ROUNDING)
    low, high = hand["columns"]
    pixels = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            skin = False
            if TOP_WHITE_ROWS <= y <= LAST_SKIN_ROW and low <= x <= high:
                px, py = x + 0.5, y + 0.5
                d = palm(px, py)
                for field in fields:
                    d = smooth_union(d, field(px, py), WEB_ROUNDING)
                skin = d < 0
            row.append(1 if skin else 0)
        pixels.append(row)
    return pixels


def check(hand, pixels):
    """The rows and spans the finger guide's placement relies on."""
    problems = []
    for name, tip_row, first, last in hand["fingers"]:
        # The finger's run on the measured row is the skin run that contains
        # its middle column.
        row = pixels[tip_row + 10]
        middle = (first + last) // 2
        a = b = middle
        while a > 0 and row[a - 1]:
            a -= 1
        while b < WIDTH - 1 and row[b + 1]:
            b += 1
        if (a, b) != (first, last) or not row[middle]:
            problems.append(f"{name}: columns {a}-{b} on row {tip_row + 10}, want {first}-{last}")
        top = next((y for y in range(HEIGHT) if any(pixels[y][first : last + 1])), None)
        if top != tip_row:
            problems.append(f"{name}: tip row {top}, want {tip_row}")
    rows = [y for y in range(HEIGHT) if any(pixels[y])]
    cols = [x for x in range(WIDTH) if any(pixels[y][x] for y in range(HEIGHT))]
    want_cols = hand["columns"]
    if (rows[0], rows[-1]) != (16, LAST_SKIN_ROW):
        problems.append(f"skin rows {rows[0]}-{rows[-1]}")
    if (cols[0], cols[-1]) != want_cols:
        problems.append(f"skin columns {cols[0]}-{cols[-1]}, want {want_cols[0]}-{want_cols[1]}")
    return problems


def bmp_bytes(pixels):
    palette = bytearray(256 * 4)
    for index, (r, g, b) in enumerate((WHITE, SKIN)):
        palette[index * 4 : index * 4 + 4] = bytes((b, g, r, 0))
    image = bytearray()
    for row in reversed(pixels):  # bottom-up, rows already a multiple of 4 bytes
        image += bytes(row)
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(image), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 8, 0, len(image), 2835, 2835, 256, 0)
    return header + info + bytes(palette) + bytes(image)


def png_bytes(pixels, scale):
    colours = (WHITE, SKIN)
    raw = bytearray()
    for row in pixels:
        line = bytearray(b"\x00")
        for value in row:
            line += bytes(colours[value]) * scale
        raw += bytes(line) * scale

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    ihdr = struct.pack(">IIBBBBB", WIDTH * scale, HEIGHT * scale, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(bytes(raw))) + chunk(b"IEND", b"")


def outline_header(hands):
    """The outline of both hands as C++ data for keyboard/src/hand.cpp."""
    lines = [
        "// The outline the two hand pictures are drawn from, written by",
        "// tools/make_hands.py: do not edit. Coordinates are the pictures' pixels,",
        "// whose centres lie at x + 0.5, y + 0.5; a distance below zero is inside.",
        "#pragma once",
        "",
        '#include "keyboard/hand_shape.h"',
        "",
    ]

    def number(v):
        return f"{v:.9g}"

    for hand in hands:
        lines.append(f"constexpr hand_outline {hand['name']}_outline = {{")
        lines.append("    {")
        for (bx, by), r_base, (tx, ty), r_tip in fitted_fingers(hand):
            lines.append(f"        {{{number(bx)}, {number(by)}, {number(r_base)}, {number(tx)}, {number(ty)}, {number(r_tip)}}},")
        lines.append("    },")
        points = ", ".join(f"{{{x}, {y}}}" for x, y in hand["palm"])
        lines.append(f"    {{{points}}},")
        low, high = hand["columns"]
        lines.append(f"    {number(PALM_ROUNDING)}, {number(WEB_ROUNDING)}, {TOP_WHITE_ROWS}, {LAST_SKIN_ROW + 1}, {low}, {high + 1},")
        lines.append(f"    {SKIN[0]}, {SKIN[1]}, {SKIN[2]},")
        lines.append("};")
        lines.append("")
    return "\n".join(lines)


def main(argv):
    args = list(argv)
    preview = None
    outline = Path(__file__).resolve().parent.parent / "keyboard" / "src" / "hand_outline.h"
    for flag in ("--preview", "--outline"):
        if flag in args:
            i = args.index(flag)
            if flag == "--preview":
                preview = Path(args[i + 1])
            else:
                outline = Path(args[i + 1])
            del args[i : i + 2]
    out = Path(args[0]) if args else Path(__file__).resolve().parent.parent / "resources"
    failed = False
    for hand in (LEFT_HAND, RIGHT_HAND):
        pixels = draw(hand)
        problems = check(hand, pixels)
        for problem in problems:
            print(f"{hand['name']}: {problem}", file=sys.stderr)
        failed |= bool(problems)
        (out / f"{hand['name']}.bmp").write_bytes(bmp_bytes(pixels))
        if preview is not None:
            (preview / f"{hand['name']}.png").write_bytes(png_bytes(pixels, 4))
    outline.write_text(outline_header((LEFT_HAND, RIGHT_HAND)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

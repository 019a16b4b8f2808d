#!/usr/bin/env python3
"""Draws the program's icons, cursors and start-up picture as PNG files (a cursor's
hot spot goes beside it in <name>.txt as "x y")."""
import os
import struct
import sys
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def write_png(path, pixels, palette, hotspot=None):
    h = len(pixels)
    w = len(pixels[0])
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for key in row:
            colour = palette[key]
            if colour == "None":
                raw += bytes((0, 0, 0, 0))
            else:
                raw += bytes((int(colour[1:3], 16), int(colour[3:5], 16), int(colour[5:7], 16), 255))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)
    if hotspot:
        with open(path[:-4] + ".txt", "w") as f:
            f.write(f"{hotspot[0]} {hotspot[1]}\n")


def canvas(w, h, fill):
    return [[fill] * w for _ in range(h)]


def rect(c, x1, y1, x2, y2, v):
    for y in range(max(0, y1), min(len(c), y2 + 1)):
        for x in range(max(0, x1), min(len(c[0]), x2 + 1)):
            c[y][x] = v


def disc(c, cx, cy, r, v):
    for y in range(cy - r, cy + r + 1):
        for x in range(cx - r, cx + r + 1):
            if 0 <= y < len(c) and 0 <= x < len(c[0]) and (x - cx) ** 2 + (y - cy) ** 2 <= r * r + r:
                c[y][x] = v


def board_icon(small):
    # A green board with gold tracks and pads; the board window's icon adds a
    # document corner so the two stay apart in the window list.
    pal = {" ": "None", "g": "#0B5D1E", "d": "#073B13", "y": "#D9A520", "w": "#F4F4F4", "k": "#101010"}
    c = canvas(32, 32, " ")
    rect(c, 1, 3, 30, 28, "d")
    rect(c, 2, 4, 29, 27, "g")
    rect(c, 6, 9, 24, 10, "y")
    rect(c, 23, 9, 24, 22, "y")
    rect(c, 6, 21, 18, 22, "y")
    rect(c, 6, 14, 14, 15, "y")
    for (x, y) in [(6, 9), (24, 22), (6, 21), (14, 14), (18, 21)]:
        disc(c, x, y, 2, "y")
        c[y][x] = "k"
    rect(c, 16, 13, 20, 17, "w")
    if small:
        for i in range(8):
            rect(c, 30 - i, 3, 30, 3 + i - 1 if i else 3, " ")
        for i in range(8):
            c[3 + i][22 + i] = "d"
    return c, pal


def cross(diagonal):
    pal = {" ": "None", "w": "#FFFFFF", "k": "#000000"}
    c = canvas(32, 32, " ")
    mid = 15
    for i in range(31):
        if diagonal:
            pts = [(i, i), (i, 30 - i)]
        else:
            pts = [(i, mid), (mid, i)]
        for (x, y) in pts:
            if abs(x - mid) <= 1 and abs(y - mid) <= 1 and (x, y) != (mid, mid):
                continue  # an open centre shows the point under the cursor
            c[y][x] = "w"
    # A dark edge keeps the white lines visible on light backgrounds.
    out = [row[:] for row in c]
    for y in range(32):
        for x in range(32):
            if c[y][x] == " ":
                near = any(0 <= y + dy < 32 and 0 <= x + dx < 32 and c[y + dy][x + dx] == "w"
                           for dx, dy in [(1, 0), (-1, 0), (0, 1), (0, -1)])
                if near:
                    out[y][x] = "k"
    out[mid][mid] = "w"
    return out, pal


FONT = {
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "C": ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "a": ["00000", "00000", "01110", "00001", "01111", "10001", "01111"],
    "y": ["00000", "00000", "10001", "10001", "01111", "00001", "01110"],
    "o": ["00000", "00000", "01110", "10001", "10001", "10001", "01110"],
    "u": ["00000", "00000", "10001", "10001", "10001", "10011", "01101"],
    "t": ["01000", "01000", "11100", "01000", "01000", "01001", "00110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "d": ["00001", "00001", "01101", "10011", "10001", "10001", "01111"],
    "i": ["00100", "00000", "01100", "00100", "00100", "00100", "01110"],
    "r": ["00000", "00000", "10110", "11001", "10000", "10000", "10000"],
    " ": ["00000"] * 7,
}


def text(c, s, x, y, scale, v):
    for ch in s:
        glyph = FONT[ch]
        for gy, row in enumerate(glyph):
            for gx, bit in enumerate(row):
                if bit == "1":
                    rect(c, x + gx * scale, y + gy * scale, x + gx * scale + scale - 1, y + gy * scale + scale - 1, v)
        x += 6 * scale
    return x


def startup():
    pal = {"b": "#0A2A1A", "g": "#12452B", "y": "#D9A520", "w": "#F4F4F4", "s": "#9FB8A8"}
    w, h = 400, 240
    c = canvas(w, h, "b")
    rect(c, 0, 0, w - 1, 3, "y")
    rect(c, 0, h - 4, w - 1, h - 1, "y")
    # A few traces and pads behind the name, like a board seen from above.
    for y0 in (40, 200):
        rect(c, 20, y0, 380, y0 + 1, "g")
    for x0 in (40, 360):
        rect(c, x0, 40, x0 + 1, 200, "g")
    for (x, y) in [(40, 40), (360, 40), (40, 200), (360, 200)]:
        disc(c, x, y, 5, "g")
    scale = 12
    width = 3 * 6 * scale - scale
    text(c, "KDX", (w - width) // 2, 52, scale, "w")
    sub = "PCB Layout Editor"
    sscale = 2
    swidth = len(sub) * 6 * sscale - sscale
    text(c, sub, (w - swidth) // 2, 160, sscale, "s")
    return c, pal


def main():
    icon, pal = board_icon(False)
    write_png(os.path.join(ROOT, "icons", "PCB.png"), icon, pal)
    icon, pal = board_icon(True)
    write_png(os.path.join(ROOT, "icons", "PCB_MIN.png"), icon, pal)
    cur, pal = cross(True)
    write_png(os.path.join(ROOT, "cursors", "Cross45.png"), cur, pal, (15, 15))
    cur, pal = cross(False)
    write_png(os.path.join(ROOT, "cursors", "Cross90.png"), cur, pal, (15, 15))
    pic, pal = startup()
    write_png(os.path.join(ROOT, "bitmaps", "STARTUP.png"), pic, pal)
    return 0


if __name__ == "__main__":
    sys.exit(main())

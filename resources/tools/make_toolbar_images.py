#!/usr/bin/env python3
"""Draws the toolbox's 28 button pictures (18 x 18, the 16 classic colours on the button face) as
resources/bitmaps/<name>.png."""
import math
import os
import struct
import sys
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
SIZE = 18

# The 16 colours of the classic display; "." is the button face.
PAL = {
    ".": (192, 192, 192), "k": (0, 0, 0), "m": (128, 0, 0), "g": (0, 128, 0), "o": (128, 128, 0),
    "n": (0, 0, 128), "p": (128, 0, 128), "t": (0, 128, 128), "s": (192, 192, 192), "d": (128, 128, 128),
    "r": (255, 0, 0), "G": (0, 255, 0), "y": (255, 255, 0), "b": (0, 0, 255), "M": (255, 0, 255),
    "c": (0, 255, 255), "w": (255, 255, 255),
}


def write_png(path, c):
    raw = bytearray()
    for row in c:
        raw.append(0)
        for key in row:
            raw += bytes(PAL[key])

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


class Pic:
    def __init__(self):
        self.c = [["."] * SIZE for _ in range(SIZE)]

    def px(self, x, y, v):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.c[y][x] = v

    def fill(self, x1, y1, x2, y2, v):
        for y in range(y1, y2 + 1):
            for x in range(x1, x2 + 1):
                self.px(x, y, v)

    def frame(self, x1, y1, x2, y2, v):
        self.line(x1, y1, x2, y1, v)
        self.line(x1, y2, x2, y2, v)
        self.line(x1, y1, x1, y2, v)
        self.line(x2, y1, x2, y2, v)

    def box(self, x1, y1, x2, y2, inside, edge="k"):
        self.fill(x1, y1, x2, y2, inside)
        self.frame(x1, y1, x2, y2, edge)

    def dashed(self, x1, y1, x2, y2, v):
        for x in range(x1, x2 + 1):
            if (x - x1) % 2 == 0:
                self.px(x, y1, v)
                self.px(x, y2, v)
        for y in range(y1, y2 + 1):
            if (y - y1) % 2 == 0:
                self.px(x1, y, v)
                self.px(x2, y, v)

    def line(self, x1, y1, x2, y2, v, width=1):
        dx, dy = abs(x2 - x1), abs(y2 - y1)
        sx, sy = (1 if x2 > x1 else -1), (1 if y2 > y1 else -1)
        err = dx - dy
        x, y = x1, y1
        while True:
            for ox in range(width):
                for oy in range(width):
                    self.px(x + ox, y + oy, v)
            if x == x2 and y == y2:
                break
            e2 = 2 * err
            if e2 > -dy:
                err -= dy
                x += sx
            if e2 < dx:
                err += dx
                y += sy

    def disc(self, cx, cy, r, v):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r + r * 0.8:
                    self.px(x, y, v)

    def ring(self, cx, cy, r, v):
        for a in range(0, 360, 3):
            self.px(round(cx + r * math.cos(math.radians(a))), round(cy + r * math.sin(math.radians(a))), v)

    def arc(self, cx, cy, r, a1, a2, v, width=1):
        a = a1
        while a <= a2:
            x = cx + r * math.cos(math.radians(a))
            y = cy - r * math.sin(math.radians(a))
            for ox in range(width):
                for oy in range(width):
                    self.px(round(x) + ox, round(y) + oy, v)
            a += 2

    def bits(self, x, y, rows, v):
        for j, row in enumerate(rows):
            for i, ch in enumerate(row):
                if ch == "#":
                    self.px(x + i, y + j, v)


def magnifier(p):
    p.ring(6, 6, 5, "k")
    p.disc(6, 6, 4, "w")
    p.line(10, 10, 15, 15, "n", 2)
    p.line(10, 10, 14, 14, "k")


def file_open():
    p = Pic()
    p.box(1, 5, 13, 15, "o")
    p.fill(2, 3, 6, 4, "o")
    p.frame(1, 3, 6, 5, "k")
    p.fill(2, 4, 5, 4, "o")
    # The lid tilts open over the folder.
    p.line(4, 8, 16, 8, "k")
    p.line(4, 8, 1, 15, "k")
    p.line(16, 8, 13, 15, "k")
    p.line(1, 15, 13, 15, "k")
    p.fill(5, 9, 14, 14, "y")
    return p


def file_save():
    p = Pic()
    p.box(1, 1, 16, 16, "n")
    p.box(4, 1, 13, 7, "w")
    p.fill(10, 2, 12, 6, "d")
    p.box(3, 10, 14, 16, "s")
    p.line(5, 12, 12, 12, "k")
    p.line(5, 14, 12, 14, "k")
    return p


def file_print():
    p = Pic()
    p.box(4, 1, 13, 7, "w")
    p.line(6, 3, 11, 3, "k")
    p.line(6, 5, 11, 5, "k")
    p.box(1, 7, 16, 13, "s")
    p.fill(2, 8, 15, 9, "w")
    p.px(14, 11, "G")
    p.box(4, 12, 13, 16, "w")
    p.line(6, 14, 11, 14, "k")
    return p


def zoom_all():
    p = Pic()
    magnifier(p)
    p.fill(4, 4, 8, 8, "G")
    p.frame(4, 4, 8, 8, "g")
    p.bits(12, 0, ["#####", "#...#", "#...#", "#...#", "#####"], "r")
    return p


def zoom_window():
    p = Pic()
    p.dashed(0, 0, 11, 11, "k")
    magnifier(p)
    p.bits(4, 4, ["#####", "#...#", "#...#", "#...#", "#####"], "r")
    return p


def zoom_redraw():
    p = Pic()
    p.box(1, 1, 16, 16, "k", "d")
    p.arc(8, 8, 5, 30, 330, "G", 2)
    p.bits(11, 1, ["#####", ".###.", "..#.."], "G")
    return p


def selection_cut():
    p = Pic()
    p.line(5, 0, 10, 10, "d", 1)
    p.line(12, 0, 7, 10, "d", 1)
    p.line(6, 0, 10, 9, "k")
    p.line(11, 0, 7, 9, "k")
    p.ring(5, 13, 3, "k")
    p.ring(12, 13, 3, "k")
    p.disc(5, 13, 2, "n")
    p.disc(12, 13, 2, "n")
    p.disc(5, 13, 1, ".")
    p.disc(12, 13, 1, ".")
    return p


def selection_paste():
    p = Pic()
    p.box(1, 2, 12, 16, "o")
    p.box(4, 0, 9, 3, "s")
    p.box(7, 6, 16, 17, "w")
    for y in (9, 11, 13, 15):
        p.line(9, y, 14, y, "n")
    return p


def select_inside():
    p = Pic()
    p.dashed(0, 0, 17, 17, "k")
    p.fill(3, 4, 13, 5, "y")
    p.disc(4, 12, 2, "y")
    p.disc(12, 12, 2, "y")
    p.line(4, 12, 12, 12, "y")
    return p


def deselect_all():
    p = Pic()
    p.dashed(0, 0, 17, 17, "d")
    p.fill(3, 4, 13, 5, "r")
    p.disc(4, 12, 2, "r")
    p.disc(12, 12, 2, "r")
    p.line(3, 3, 14, 14, "k", 2)
    p.line(14, 3, 3, 14, "k", 2)
    return p


def selection_move():
    p = Pic()
    p.line(8, 1, 8, 16, "k", 2)
    p.line(1, 8, 16, 8, "k", 2)
    p.bits(5, 0, ["...##...", "..####..", ".######."], "k")
    p.bits(5, 15, [".######.", "..####..", "...##..."], "k")
    p.bits(0, 5, ["..#", ".##", "###", "###", ".##", "..#"], "k")
    p.bits(15, 5, ["#..", "##.", "###", "###", "##.", "#.."], "k")
    p.fill(6, 6, 11, 11, "y")
    p.frame(6, 6, 11, 11, "k")
    return p


def snap_grid():
    p = Pic()
    for y in range(1, 18, 4):
        for x in range(1, 18, 4):
            p.px(x, y, "n")
    p.line(9, 5, 9, 13, "r")
    p.line(5, 9, 13, 9, "r")
    p.disc(9, 9, 1, "r")
    return p


def place_arc():
    p = Pic()
    p.arc(9, 14, 8, 0, 180, "r", 2)
    p.px(9, 14, "k")
    p.line(9, 14, 17, 14, "d")
    return p


def place_component():
    p = Pic()
    p.box(4, 2, 13, 15, "k", "k")
    for y in range(3, 15, 3):
        p.line(1, y, 3, y, "d")
        p.line(14, y, 16, y, "d")
    p.disc(6, 4, 1, "w")
    return p


def place_fill():
    p = Pic()
    p.box(2, 3, 15, 14, "r", "m")
    return p


def place_pad():
    p = Pic()
    p.disc(9, 9, 7, "d")
    p.disc(9, 9, 6, "s")
    p.disc(9, 9, 3, "k")
    p.ring(9, 9, 7, "k")
    return p


def place_string():
    p = Pic()
    p.bits(2, 2, [
        "##############",
        "##############",
        "##....##....##",
        "#.....##.....#",
        "......##......",
        "......##......",
        "......##......",
        "......##......",
        "......##......",
        "......##......",
        "......##......",
        "....######....",
        "....######....",
    ], "y")
    p.line(1, 16, 16, 16, "k")
    return p


def place_track():
    p = Pic()
    p.line(0, 14, 6, 14, "r", 3)
    p.line(6, 14, 12, 8, "r", 3)
    p.line(12, 8, 12, 1, "r", 3)
    return p


def place_via():
    p = Pic()
    p.disc(9, 9, 6, "o")
    p.ring(9, 9, 6, "k")
    p.disc(9, 9, 2, "w")
    p.ring(9, 9, 2, "k")
    return p


def place_array():
    p = Pic()
    for y in (3, 9, 15):
        for x in (3, 9, 15):
            p.disc(x, y, 2, "d")
            p.px(x, y, "k")
    return p


def auto_manual():
    p = Pic()
    p.disc(3, 14, 2, "d")
    p.disc(14, 3, 2, "d")
    p.line(3, 14, 8, 14, "r", 2)
    p.line(8, 14, 14, 8, "r", 2)
    p.line(14, 8, 14, 3, "r", 2)
    p.px(3, 14, "k")
    p.px(14, 3, "k")
    # A pen: the route laid by hand.
    p.line(2, 9, 7, 4, "b", 2)
    p.px(1, 10, "k")
    return p


def add_connects():
    p = Pic()
    p.disc(3, 14, 2, "d")
    p.disc(14, 3, 2, "d")
    p.px(3, 14, "k")
    p.px(14, 3, "k")
    for i in range(0, 12, 2):
        p.px(4 + i, 13 - i, "t")
        p.px(5 + i, 12 - i, "t")
    p.line(13, 13, 17, 13, "k")
    p.line(15, 11, 15, 15, "k")
    return p


def align_components():
    p = Pic()
    p.line(1, 0, 1, 17, "r")
    p.box(2, 2, 9, 5, "k", "k")
    p.box(2, 8, 14, 11, "k", "k")
    p.box(2, 14, 6, 16, "k", "k")
    return p


def library_list():
    p = Pic()
    p.box(1, 3, 4, 16, "m")
    p.box(5, 1, 8, 16, "n")
    p.box(9, 4, 12, 16, "g")
    p.line(12, 5, 16, 16, "k")
    p.line(13, 4, 17, 15, "o")
    p.line(1, 17, 17, 17, "k")
    return p


def run_schematic():
    p = Pic()
    p.line(0, 9, 3, 9, "n")
    zig = [(3, 9), (4, 5), (6, 13), (8, 5), (10, 13), (12, 5), (14, 13), (15, 9)]
    for a, b in zip(zig, zig[1:]):
        p.line(a[0], a[1], b[0], b[1], "n")
    p.line(15, 9, 17, 9, "n")
    p.disc(1, 9, 1, "k")
    p.disc(16, 9, 1, "k")
    return p


def curved_arrow(mirror):
    p = Pic()
    p.arc(9, 11, 5, -90, 180, "n", 2)
    p.bits(1, 7, ["#####", ".###.", "..#.."], "n")
    if mirror:
        p.c = [row[::-1] for row in p.c]
    return p


def help_help():
    p = Pic()
    p.bits(5, 2, [
        "..####..",
        ".##..##.",
        ".##..##.",
        ".....##.",
        "....##..",
        "...##...",
        "...##...",
        "........",
        "...##...",
        "...##...",
    ], "n")
    p.ring(8, 8, 8, "b")
    return p


PICTURES = [
    ("File_Open", file_open), ("File_Save", file_save), ("File_Print", file_print), ("Zoom_All", zoom_all),
    ("Zoom_Window", zoom_window), ("Zoom_Redraw", zoom_redraw), ("Selection_Cut", selection_cut),
    ("Selection_Paste", selection_paste), ("Select_Inside", select_inside), ("De_Select_All", deselect_all),
    ("Selection_Move", selection_move), ("Snap_Grid", snap_grid), ("Place_Arc", place_arc),
    ("Place_Component", place_component), ("Place_Fill", place_fill), ("Place_Pad", place_pad),
    ("Place_String", place_string), ("Place_Track", place_track), ("Place_Via", place_via),
    ("Place_Array", place_array), ("AUTO_MANUAL", auto_manual), ("ADD_CONNECTS", add_connects),
    ("ALIGN_COMPONENTS", align_components), ("Library_List", library_list), ("Run_Schematic", run_schematic),
    ("Edit_Undo", lambda: curved_arrow(False)), ("Edit_Redo", lambda: curved_arrow(True)), ("Help_Help", help_help),
]


def main():
    out = os.path.join(ROOT, "bitmaps")
    os.makedirs(out, exist_ok=True)
    for name, draw in PICTURES:
        write_png(os.path.join(out, name + ".png"), draw().c)
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
# Builds the three BGI stroked fonts in resources/fonts/ from the Hershey fonts here.
#
# Run by hand after changing the inputs:  python3 resources/tools/make_stroke_fonts.py
#
# LITT.CHR ("Default") is a small font of our own drawn on its six-unit cap height
# (below): the program scales it by the height over 6, and a Hershey glyph brought
# down that far would lose its shapes to rounding. SIMP.CHR ("Sans Serif") is the
# simplex roman and LCOM.CHR ("Serif") the complex serif roman (timesr.jhf; the
# package's rowmand is a sans duplex), both at their own 21-unit cap height; their
# characters 32..126 come straight from the Hershey glyphs and 128..254 are composed
# from letters, accents and marks below. All three follow the Windows ANSI code page;
# its undefined code points (and 127) get an empty glyph one letter wide.

import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "fonts")
BASELINE = 9  # Hershey y of the baseline; y grows downwards there
FIRST, LAST = 32, 254
MAX_WORDS = 200  # the reader stops after 201 words per glyph, end word included


class Glyph:
    def __init__(self, left, right, strokes):
        self.left = left
        self.right = right
        self.strokes = [list(s) for s in strokes]

    def moved(self, dx=0.0, dy=0.0):
        return Glyph(self.left + dx, self.right + dx,
                     [[(x + dx, y + dy) for x, y in s] for s in self.strokes])

    def scaled(self, sx, sy=None):
        # About the glyph's horizontal centre and the baseline, so marks stay seated.
        sy = sx if sy is None else sy
        c = (self.left + self.right) / 2
        f = lambda x, y: (c + (x - c) * sx, BASELINE + (y - BASELINE) * sy)
        return Glyph(c + (self.left - c) * sx, c + (self.right - c) * sx,
                     [[f(x, y) for x, y in s] for s in self.strokes])

    def turned(self):
        # Half a turn about the centre of the letter box (for inverted marks).
        c = (self.left + self.right) / 2
        m = (BASELINE - 12) / 2  # halfway between the cap top and the baseline
        return Glyph(self.left, self.right,
                     [[(2 * c - x, 2 * m - y) for x, y in s] for s in self.strokes])

    def without(self, keep):
        return Glyph(self.left, self.right, [s for s in self.strokes if keep(s)])

    def width(self):
        return self.right - self.left


def over(base, *marks):
    # Marks drawn over the base, centred on it; the base keeps its advance.
    c = (base.left + base.right) / 2
    strokes = list(base.strokes)
    for m in marks:
        strokes += m.moved(c - (m.left + m.right) / 2).strokes
    return Glyph(base.left, base.right, strokes)


def beside(*glyphs, overlap=0.0):
    left = glyphs[0].left
    x = glyphs[0].right
    strokes = list(glyphs[0].strokes)
    for g in glyphs[1:]:
        g = g.moved(x - overlap - g.left)
        strokes += g.strokes
        x = g.right
    return Glyph(left, x, strokes)


# The "Default" font: a small stroke font drawn on its own grid of whole font units (cap height 6,
# x-height 4, descenders to -2), so no coordinate is rounded. Each glyph is (advance, strokes) with
# x from the glyph's left edge and y up from the baseline.

SMALL_CAP, SMALL_DESCENT = 6, -2


def _p(text):
    # "0,0 4,6; 0,6 4,0" -> [[(0, 0), (4, 6)], [(0, 6), (4, 0)]]
    return [[tuple(int(v) for v in pt.split(",")) for pt in s.split()] for s in text.split(";") if s.strip()]


def _g(advance, text=""):
    return (advance, _p(text))


O_RING = "1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,1 1,0"
SMALL_ASCII = {
    " ": _g(6),
    "!": _g(2, "0,6 0,2; 0,0 0,0"),
    '"': _g(4, "0,6 0,5; 2,6 2,5"),
    "#": _g(6, "1,0 1,6; 3,0 3,6; 0,2 4,2; 0,4 4,4"),
    "$": _g(6, "4,5 3,6 1,6 0,5 0,4 1,3 3,3 4,2 4,1 3,0 1,0 0,1; 2,7 2,-1"),
    "%": _g(6, "0,0 4,6; 0,6 0,5 1,5 1,6 0,6; 3,0 4,0 4,1 3,1 3,0"),
    "&": _g(6, "4,0 1,4 1,5 2,6 3,5 3,4 0,2 0,1 1,0 2,0 4,2"),
    "'": _g(2, "0,6 0,5"),
    "(": _g(3, "1,6 0,5 0,1 1,0"),
    ")": _g(3, "0,6 1,5 1,1 0,0"),
    "*": _g(6, "2,1 2,5; 0,2 4,4; 0,4 4,2"),
    "+": _g(6, "2,1 2,5; 0,3 4,3"),
    ",": _g(3, "1,1 1,0 0,-1"),
    "-": _g(6, "0,3 4,3"),
    ".": _g(2, "0,0 0,0"),
    "/": _g(6, "0,0 4,6"),
    "0": _g(6, O_RING + "; 1,1 3,5"),
    "1": _g(6, "1,5 2,6 2,0; 1,0 3,0"),
    "2": _g(6, "0,5 1,6 3,6 4,5 4,4 0,0 4,0"),
    "3": _g(6, "0,5 1,6 3,6 4,5 4,4 3,3 1,3; 3,3 4,2 4,1 3,0 1,0 0,1"),
    "4": _g(6, "3,0 3,6 0,2 4,2"),
    "5": _g(6, "4,6 0,6 0,3 3,3 4,2 4,1 3,0 1,0 0,1"),
    "6": _g(6, "3,6 1,6 0,5 0,1 1,0 3,0 4,1 4,2 3,3 0,3"),
    "7": _g(6, "0,6 4,6 4,5 1,0"),
    "8": _g(6, "1,3 0,4 0,5 1,6 3,6 4,5 4,4 3,3 1,3 0,2 0,1 1,0 3,0 4,1 4,2 3,3"),
    "9": _g(6, "4,3 1,3 0,4 0,5 1,6 3,6 4,5 4,1 3,0 1,0"),
    ":": _g(2, "0,4 0,4; 0,1 0,1"),
    ";": _g(3, "1,4 1,4; 1,1 1,0 0,-1"),
    "<": _g(5, "3,5 0,3 3,1"),
    "=": _g(6, "0,2 4,2; 0,4 4,4"),
    ">": _g(5, "0,5 3,3 0,1"),
    "?": _g(6, "0,5 1,6 3,6 4,5 4,4 2,2; 2,0 2,0"),
    "@": _g(6, "4,1 4,5 3,6 1,6 0,5 0,1 1,0 4,0; 4,2 2,2 2,4 4,4"),
    "A": _g(6, "0,0 0,4 2,6 4,4 4,0; 0,3 4,3"),
    "B": _g(6, "0,0 0,6 3,6 4,5 4,4 3,3 0,3; 3,3 4,2 4,1 3,0 0,0"),
    "C": _g(6, "4,5 3,6 1,6 0,5 0,1 1,0 3,0 4,1"),
    "D": _g(6, "0,0 0,6 2,6 4,4 4,2 2,0 0,0"),
    "E": _g(6, "4,6 0,6 0,0 4,0; 0,3 3,3"),
    "F": _g(6, "4,6 0,6 0,0; 0,3 3,3"),
    "G": _g(6, "4,5 3,6 1,6 0,5 0,1 1,0 3,0 4,1 4,3 2,3"),
    "H": _g(6, "0,0 0,6; 4,0 4,6; 0,3 4,3"),
    "I": _g(6, "1,6 3,6; 2,6 2,0; 1,0 3,0"),
    "J": _g(6, "2,6 4,6; 4,6 4,1 3,0 1,0 0,1"),
    "K": _g(6, "0,0 0,6; 4,6 0,2; 1,3 4,0"),
    "L": _g(6, "0,6 0,0 4,0"),
    "M": _g(6, "0,0 0,6 2,3 4,6 4,0"),
    "N": _g(6, "0,0 0,6 4,0 4,6"),
    "O": _g(6, O_RING),
    "P": _g(6, "0,0 0,6 3,6 4,5 4,4 3,3 0,3"),
    "Q": _g(6, O_RING + "; 2,2 4,0"),
    "R": _g(6, "0,0 0,6 3,6 4,5 4,4 3,3 0,3; 2,3 4,0"),
    "S": _g(6, "4,5 3,6 1,6 0,5 0,4 1,3 3,3 4,2 4,1 3,0 1,0 0,1"),
    "T": _g(6, "0,6 4,6; 2,6 2,0"),
    "U": _g(6, "0,6 0,1 1,0 3,0 4,1 4,6"),
    "V": _g(6, "0,6 2,0 4,6"),
    "W": _g(6, "0,6 1,0 2,4 3,0 4,6"),
    "X": _g(6, "0,0 4,6; 0,6 4,0"),
    "Y": _g(6, "0,6 2,3 4,6; 2,3 2,0"),
    "Z": _g(6, "0,6 4,6 0,0 4,0"),
    "[": _g(4, "2,6 0,6 0,0 2,0"),
    "\\": _g(6, "0,6 4,0"),
    "]": _g(4, "0,6 2,6 2,0 0,0"),
    "^": _g(6, "0,4 2,6 4,4"),
    "_": _g(6, "0,-1 4,-1"),
    "`": _g(3, "0,6 1,5"),
    "a": _g(6, "4,4 4,0; 4,3 3,4 1,4 0,3 0,1 1,0 3,0 4,1"),
    "b": _g(6, "0,6 0,0; 0,3 1,4 3,4 4,3 4,1 3,0 1,0 0,1"),
    "c": _g(6, "4,3 3,4 1,4 0,3 0,1 1,0 3,0 4,1"),
    "d": _g(6, "4,6 4,0; 4,3 3,4 1,4 0,3 0,1 1,0 3,0 4,1"),
    "e": _g(6, "0,2 4,2 4,3 3,4 1,4 0,3 0,1 1,0 4,0"),
    "f": _g(5, "3,6 2,6 1,5 1,0; 0,4 3,4"),
    "g": _g(6, "4,4 4,-1 3,-2 1,-2 0,-1; 4,3 3,4 1,4 0,3 0,1 1,0 3,0 4,1"),
    "h": _g(6, "0,6 0,0; 0,3 1,4 3,4 4,3 4,0"),
    "i": _g(2, "0,4 0,0; 0,6 0,6"),
    "j": _g(4, "2,4 2,-1 1,-2 0,-2; 2,6 2,6"),
    "k": _g(5, "0,6 0,0; 3,4 0,1; 1,2 3,0"),
    "l": _g(3, "0,6 0,1 1,0"),
    "m": _g(6, "0,4 0,0; 0,3 1,4 2,3 2,0; 2,3 3,4 4,3 4,0"),
    "n": _g(6, "0,4 0,0; 0,3 1,4 3,4 4,3 4,0"),
    "o": _g(6, "1,0 3,0 4,1 4,3 3,4 1,4 0,3 0,1 1,0"),
    "p": _g(6, "0,4 0,-2; 0,3 1,4 3,4 4,3 4,1 3,0 1,0 0,1"),
    "q": _g(6, "4,4 4,-2; 4,3 3,4 1,4 0,3 0,1 1,0 3,0 4,1"),
    "r": _g(5, "0,4 0,0; 0,3 1,4 3,4"),
    "s": _g(6, "4,3 3,4 1,4 0,3 1,2 3,2 4,1 3,0 1,0 0,1"),
    "t": _g(5, "1,6 1,1 2,0 3,0; 0,4 3,4"),
    "u": _g(6, "0,4 0,1 1,0 3,0 4,1; 4,4 4,0"),
    "v": _g(6, "0,4 2,0 4,4"),
    "w": _g(6, "0,4 1,0 2,3 3,0 4,4"),
    "x": _g(6, "0,0 4,4; 0,4 4,0"),
    "y": _g(6, "0,4 2,0; 4,4 1,-2 0,-2"),
    "z": _g(6, "0,4 4,4 0,0 4,0"),
    "{": _g(4, "2,6 1,5 1,4 0,3 1,2 1,1 2,0"),
    "|": _g(2, "0,7 0,-1"),
    "}": _g(4, "0,6 1,5 1,4 2,3 1,2 1,1 0,0"),
    "~": _g(6, "0,3 1,4 3,2 4,3"),
}


def _mark(kind, cx, b, hw=2):
    # An accent centred on cx with its lowest point at b; hw is its half width (1 over a narrow i).
    if kind == "grave":
        return [[(cx - 1, b + 2), (cx + 1, b)]]
    if kind == "acute":
        return [[(cx + 1, b + 2), (cx - 1, b)]]
    if kind == "circ":
        return [[(cx - hw, b), (cx, b + hw), (cx + hw, b)]]
    if kind == "caron":
        return [[(cx - hw, b + hw), (cx, b), (cx + hw, b + hw)]]
    if kind == "tilde":
        return [[(cx - 2, b), (cx - 1, b + 1), (cx + 1, b), (cx + 2, b + 1)]]
    if kind == "diaer":
        return [[(cx - hw + (hw == 2), b + 1)] * 2, [(cx + hw - (hw == 2), b + 1)] * 2]
    if kind == "ring":
        return [[(cx, b), (cx + 1, b + 1), (cx, b + 2), (cx - 1, b + 1), (cx, b)]]
    if kind == "macron":
        return [[(cx - 2, b + 1), (cx + 2, b + 1)]]
    raise KeyError(kind)


def _top(strokes):
    return max((y for s in strokes for _, y in s), default=0)


def small_glyphs():
    h = SMALL_ASCII
    g = {ord(k): v for k, v in h.items()}

    def acc(base, kind):
        adv, strokes = h[base]
        strokes = [list(s) for s in strokes]
        hw = 2
        if base == "i":
            # The stem moves to the middle of a wider cell; the accent takes the place of the dot.
            strokes, adv, hw = [[(1, 4), (1, 0)]], 4, 1
        xs = [x for s in strokes for x, _ in s]
        cx = (min(xs) + max(xs)) // 2
        top = _top(strokes)
        return adv, strokes + _mark(kind, cx, top + 1, hw)

    def plus(base, text):
        adv, strokes = h[base]
        return adv, [list(s) for s in strokes] + _p(text)

    for code, (base, kind) in {
        138: ("S", "caron"), 142: ("Z", "caron"), 154: ("s", "caron"), 158: ("z", "caron"), 159: ("Y", "diaer"),
        192: ("A", "grave"), 193: ("A", "acute"), 194: ("A", "circ"), 195: ("A", "tilde"), 196: ("A", "diaer"),
        197: ("A", "ring"), 200: ("E", "grave"), 201: ("E", "acute"), 202: ("E", "circ"), 203: ("E", "diaer"),
        204: ("I", "grave"), 205: ("I", "acute"), 206: ("I", "circ"), 207: ("I", "diaer"), 209: ("N", "tilde"),
        210: ("O", "grave"), 211: ("O", "acute"), 212: ("O", "circ"), 213: ("O", "tilde"), 214: ("O", "diaer"),
        217: ("U", "grave"), 218: ("U", "acute"), 219: ("U", "circ"), 220: ("U", "diaer"), 221: ("Y", "acute"),
        224: ("a", "grave"), 225: ("a", "acute"), 226: ("a", "circ"), 227: ("a", "tilde"), 228: ("a", "diaer"),
        229: ("a", "ring"), 232: ("e", "grave"), 233: ("e", "acute"), 234: ("e", "circ"), 235: ("e", "diaer"),
        236: ("i", "grave"), 237: ("i", "acute"), 238: ("i", "circ"), 239: ("i", "diaer"), 241: ("n", "tilde"),
        242: ("o", "grave"), 243: ("o", "acute"), 244: ("o", "circ"), 245: ("o", "tilde"), 246: ("o", "diaer"),
        249: ("u", "grave"), 250: ("u", "acute"), 251: ("u", "circ"), 252: ("u", "diaer"), 253: ("y", "acute"),
        255: ("y", "diaer"),
    }.items():
        g[code] = acc(base, kind)

    lone = lambda kind, b=5: (6, _mark(kind, 2, b))
    g.update({
        128: _g(7, "5,5 4,6 2,6 1,5 1,1 2,0 4,0 5,1; 0,2 3,2; 0,4 3,4"),
        130: h[","],
        131: _g(5, "3,6 2,6 1,5 1,-1 0,-2; 0,3 2,3"),
        132: _g(5, "1,1 1,0 0,-1; 3,1 3,0 2,-1"),
        133: _g(6, "0,0 0,0; 2,0 2,0; 4,0 4,0"),
        134: _g(6, "2,6 2,-1; 0,4 4,4"),
        135: _g(6, "2,6 2,-1; 0,4 4,4; 0,1 4,1"),
        136: lone("circ"),
        137: _g(9, "0,0 4,6; 0,6 0,5 1,5 1,6 0,6; 3,0 4,0 4,1 3,1 3,0; 6,0 7,0 7,1 6,1 6,0"),
        139: _g(4, "2,4 0,2 2,0"),
        140: _g(9, "3,0 1,0 0,1 0,5 1,6 3,6; 7,6 3,6 3,0 7,0; 3,3 6,3"),
        145: _g(3, "1,6 0,5 0,4"),
        146: _g(3, "1,6 1,5 0,4"),
        147: _g(5, "1,6 0,5 0,4; 3,6 2,5 2,4"),
        148: _g(5, "1,6 1,5 0,4; 3,6 3,5 2,4"),
        149: _g(6, "1,2 3,2 3,4 1,4 1,2; 2,2 2,4"),
        150: _g(6, "0,3 4,3"),
        151: _g(8, "0,3 6,3"),
        152: lone("tilde"),
        153: _g(8, "0,6 2,6; 1,6 1,4; 3,4 3,6 4,5 5,6 5,4"),
        155: _g(4, "0,4 2,2 0,0"),
        156: _g(9, "1,0 0,1 0,3 1,4 2,4 3,3 3,1 2,0 1,0; 3,2 7,2 7,3 6,4 4,4 3,3; 3,1 4,0 7,0"),
        160: _g(6),
        161: _g(2, "0,4 0,4; 0,2 0,-2"),
        162: plus("c", "2,5 2,-1"),
        163: _g(6, "4,5 3,6 2,6 1,5 1,0; 0,3 3,3; 0,0 4,0"),
        164: _g(6, "1,1 3,1 3,3 1,3 1,1; 0,0 1,1; 4,0 3,1; 0,4 1,3; 4,4 3,3"),
        165: _g(6, "0,6 2,3 4,6; 2,3 2,0; 0,2 4,2; 0,1 4,1"),
        166: _g(2, "0,6 0,4; 0,2 0,-1"),
        167: _g(6, "4,6 1,6 0,5 1,4 3,4 4,3 3,2 1,2 0,1 1,0 4,0"),
        168: lone("diaer"),
        169: _g(6, O_RING + "; 3,4 1,4 1,2 3,2"),
        170: _g(4, "2,6 2,4 0,4 0,5 2,5; 0,3 2,3"),
        171: _g(6, "2,4 0,2 2,0; 4,4 2,2 4,0"),
        172: _g(6, "0,3 4,3 4,1"),
        173: _g(4, "0,3 2,3"),
        174: _g(6, O_RING + "; 1,2 1,4 3,4 3,3 1,3; 2,3 3,2"),
        175: _g(6, "0,7 4,7"),
        176: _g(4, "0,5 1,6 2,5 1,4 0,5"),
        177: _g(6, "2,2 2,6; 0,4 4,4; 0,0 4,0"),
        178: _g(4, "0,7 2,7 2,6 0,4 2,4"),
        179: _g(4, "0,7 2,7 1,6 2,5 1,4 0,4"),
        180: lone("acute"),
        181: _g(6, "0,4 0,-2; 0,1 1,0 3,0 4,1; 4,4 4,0"),
        182: _g(6, "2,0 2,6 4,6 4,0; 2,6 1,6 0,5 0,4 1,3 2,3"),
        183: _g(2, "0,3 0,3"),
        184: _g(3, "1,0 1,-1 0,-2"),
        185: _g(3, "0,6 1,7 1,4"),
        186: _g(4, "0,4 2,4 2,6 0,6 0,4; 0,3 2,3"),
        187: _g(6, "0,4 2,2 0,0; 2,4 4,2 2,0"),
        188: _g(9, "0,5 1,6 1,3; 0,0 6,6; 6,0 6,3 4,1 7,1"),
        189: _g(9, "0,5 1,6 1,3; 0,0 6,6; 4,3 6,3 6,2 4,0 6,0"),
        190: _g(9, "0,6 2,6 1,5 2,4 1,3 0,3; 0,0 6,6; 6,0 6,3 4,1 7,1"),
        191: _g(6, "4,-1 3,-2 1,-2 0,-1 0,0 2,2; 2,4 2,4"),
        198: _g(9, "0,0 0,4 2,6 7,6; 3,6 3,0 7,0; 0,3 6,3"),
        199: plus("C", "2,0 2,-1 1,-2"),
        208: _g(7, "1,0 1,6 3,6 5,4 5,2 3,0 1,0; 0,3 2,3"),
        215: _g(5, "0,1 3,4; 0,4 3,1"),
        216: plus("O", "0,0 4,6"),
        222: _g(6, "0,0 0,6; 0,5 3,5 4,4 4,3 3,2 0,2"),
        223: _g(6, "0,0 0,5 1,6 3,6 4,5 4,4 3,3 2,3; 3,3 4,2 4,1 3,0 2,0"),
        230: _g(9, "0,4 3,4 3,0 1,0 0,1 0,2 3,2; 3,2 7,2 7,3 6,4 4,4 3,3; 3,1 4,0 7,0"),
        231: plus("c", "2,0 2,-1 1,-2"),
        240: plus("o", "4,3 4,5 3,6; 2,6 4,4"),
        247: _g(6, "0,3 4,3; 2,5 2,5; 2,1 2,1"),
        248: plus("o", "0,0 4,4"),
        254: _g(6, "0,6 0,-2; 0,3 1,4 3,4 4,3 4,1 3,0 1,0 0,1"),
    })
    return g


def parse_jhf(path):
    glyphs = []
    with open(path, encoding="ascii") as f:
        text = f.read().split("\n")
    i = 0
    while i < len(text):
        line = text[i].rstrip("\r")
        i += 1
        if not line.strip():
            continue
        count = int(line[5:8])
        body = line[8:]
        while len(body) < 2 * count and i < len(text):  # wrapped records
            body += text[i].rstrip("\r")
            i += 1
        pairs = [body[k:k + 2] for k in range(0, 2 * count, 2)]
        left, right = ord(pairs[0][0]) - 82, ord(pairs[0][1]) - 82
        strokes, cur = [], []
        for p in pairs[1:]:
            if p == " R":
                if cur:
                    strokes.append(cur)
                cur = []
            else:
                cur.append((ord(p[0]) - 82, ord(p[1]) - 82))
        if cur:
            strokes.append(cur)
        glyphs.append(Glyph(left, right, strokes))
    if len(glyphs) < 95:
        sys.exit(f"{path}: expected the 95 printable ASCII glyphs, found {len(glyphs)}")
    # A 96th record, where there is one, is the file's own extra glyph; it is not used.
    return {chr(32 + k): g for k, g in enumerate(glyphs[:95])}


def marks():
    # Accents with their lowest point at y = 0, centred on x = 0 (Hershey units).
    def dot(x, y):
        return [(x, y - 1), (x - 1, y), (x, y + 1), (x + 1, y), (x, y - 1)]

    ring = [(2 * math.cos(a * math.pi / 4), -2 - 2 * math.sin(a * math.pi / 4)) for a in range(9)]
    m = {
        "grave": [[(-2, -4), (1, 0)]],
        "acute": [[(2, -4), (-1, 0)]],
        "circ": [[(-3, 0), (0, -3), (3, 0)]],
        "caron": [[(-3, -3), (0, 0), (3, -3)]],
        "tilde": [[(-4, 0), (-3, -2), (-1, -2), (1, 0), (3, 0), (4, -2)]],
        "diaer": [dot(-3, -1), dot(3, -1)],
        "ring": [ring],
        "macron": [[(-4, 0), (4, 0)]],
    }
    return {k: Glyph(-4, 4, v) for k, v in m.items()}


def compose(h):
    mk = marks()
    cap_top, small_top = -12, -5

    def acc(base_char, mark):
        base = h[base_char]
        if base_char == "i":  # the accent takes the place of the dot
            base = base.without(lambda s: min(y for _, y in s) > -8)
        top = min((y for s in base.strokes for _, y in s), default=cap_top)
        lift = (-14 if top <= cap_top else -7) if mark != "ring" else (-13 if top <= cap_top else -6)
        return over(base, mk[mark].moved(0, lift))

    def cedilla(base_char):
        base = h[base_char]
        c = (base.left + base.right) / 2
        return Glyph(base.left, base.right, base.strokes + [[(c, 9), (c + 1, 11), (c + 2, 12), (c - 1, 14)]])

    def slashed(base_char):
        base = h[base_char]
        top = min(y for s in base.strokes for _, y in s)
        c = (base.left + base.right) / 2
        w = base.width() / 2 - 2
        return Glyph(base.left, base.right, base.strokes + [[(c + w, top - 1), (c - w, 10)]])

    def barred(base_char, y, x1, x2):
        base = h[base_char]
        return Glyph(base.left, base.right, base.strokes + [[(x1, y), (x2, y)]])

    def small(g, f=0.55, lift=0):
        return g.scaled(f).moved(0, lift)

    def sup(ch):
        return small(h[ch], 0.55, -9)

    def frac(a, b):
        bar = Glyph(-5, 5, [[(5, -12), (-5, 9)]])
        return beside(small(h[a], 0.5, -8), bar, small(h[b], 0.5), overlap=4)

    def stroke_glyph(left, right, *strokes):
        return Glyph(left, right, strokes)

    c = {}
    c[128] = Glyph(h["C"].left, h["C"].right, h["C"].strokes + [[(-9, -5), (3, -5)], [(-9, -1), (1, -1)]])
    c[130] = h[","]
    c[131] = h["f"].moved(0, 3)
    c[132] = beside(h[","], h[","], overlap=3)
    c[133] = beside(h["."], h["."], h["."])
    c[134] = stroke_glyph(-5, 5, [(0, -12), (0, 9)], [(-4, -6), (4, -6)])
    c[135] = stroke_glyph(-5, 5, [(0, -12), (0, 9)], [(-4, -7), (4, -7)], [(-4, 3), (4, 3)])
    c[136] = over(Glyph(-5, 5, []), mk["circ"].moved(0, -9))
    c[137] = beside(h["%"], small(h["o"], 0.8), overlap=2)
    c[138] = acc("S", "caron")
    c[139] = small(h["<"], 0.6, -3)
    c[140] = beside(h["O"], h["E"], overlap=7)
    c[142] = acc("Z", "caron")
    c[145] = h["`"]
    c[146] = h["'"]
    c[147] = beside(h["`"], h["`"], overlap=4)
    c[148] = h['"']
    c[149] = stroke_glyph(-4, 4, [(-1, -5), (-2, -4), (-2, -2), (-1, -1), (1, -1), (2, -2), (2, -4), (1, -5),
                                  (-1, -5)])
    c[150] = stroke_glyph(-6, 6, [(-5, 0), (5, 0)])
    c[151] = stroke_glyph(-10, 10, [(-9, 0), (9, 0)])
    c[152] = over(Glyph(-5, 5, []), mk["tilde"].moved(0, -9))
    c[153] = beside(small(h["T"], 0.5, -7), small(h["M"], 0.5, -7), overlap=3)
    c[154] = acc("s", "caron")
    c[155] = small(h[">"], 0.6, -3)
    c[156] = beside(h["o"], h["e"], overlap=4)
    c[158] = acc("z", "caron")
    c[159] = acc("Y", "diaer")
    c[160] = h[" "]
    c[161] = h["!"].turned().moved(0, 4)
    c[162] = Glyph(h["c"].left, h["c"].right, h["c"].strokes + [[(0, -8), (0, 12)]])
    c[163] = stroke_glyph(-9, 9, [(4, -10), (2, -12), (-1, -12), (-3, -10), (-3, 6), (-5, 9), (6, 9)],
                          [(-7, -2), (3, -2)])
    c[164] = over(small(h["o"], 0.9, -2), stroke_glyph(-7, 7, [(-6, -9), (-4, -7)], [(6, -9), (4, -7)],
                                                     [(-6, 3), (-4, 1)], [(6, 3), (4, 1)]))
    c[165] = Glyph(h["Y"].left, h["Y"].right, h["Y"].strokes + [[(-5, -1), (5, -1)], [(-5, 3), (5, 3)]])
    c[166] = stroke_glyph(-4, 4, [(0, -14), (0, -3)], [(0, 2), (0, 13)])
    c[167] = Glyph(h["S"].left, h["S"].right, small(h["S"], 0.6, -6).strokes + small(h["S"], 0.6, 3).strokes)
    c[168] = over(Glyph(-5, 5, []), mk["diaer"].moved(0, -9))
    c[169] = over(h["O"].scaled(1.1).moved(0, 1), small(h["C"], 0.55, -5))
    c[170] = over(Glyph(-6, 6, []), small(h["a"], 0.6, -9), stroke_glyph(-4, 4, [(-4, -2), (4, -2)]))
    c[171] = beside(small(h["<"], 0.6, -3), small(h["<"], 0.6, -3), overlap=6)
    c[172] = stroke_glyph(-9, 9, [(-8, -3), (8, -3), (8, 2)])
    c[173] = h["-"]
    c[174] = over(h["O"].scaled(1.1).moved(0, 1), small(h["R"], 0.55, -5))
    c[175] = over(Glyph(-5, 5, []), mk["macron"].moved(0, -12))
    c[176] = over(Glyph(-4, 4, []), mk["ring"].moved(0, -8))
    c[177] = Glyph(h["+"].left, h["+"].right, [[(x, y - 2) for x, y in s] for s in h["+"].strokes]
                   + [[(-9, 9), (9, 9)]])
    c[178] = sup("2")
    c[179] = sup("3")
    c[180] = over(Glyph(-5, 5, []), mk["acute"].moved(0, -10))
    c[181] = Glyph(h["u"].left, h["u"].right, h["u"].strokes + [[(h["u"].left + 4, -5), (h["u"].left + 4, 16)]])
    c[182] = stroke_glyph(-8, 8, [(1, -12), (1, 12)], [(5, -12), (5, 12)],
                          [(6, -12), (-2, -12), (-5, -11), (-6, -9), (-6, -6), (-5, -4), (-2, -3), (1, -3)])
    c[183] = h["."].moved(0, -9)
    c[184] = over(Glyph(-5, 5, []), Glyph(-2, 2, [[(0, 9), (1, 11), (2, 12), (-1, 14)]]))
    c[185] = sup("1")
    c[186] = over(Glyph(-6, 6, []), small(h["o"], 0.6, -9), stroke_glyph(-4, 4, [(-4, -2), (4, -2)]))
    c[187] = beside(small(h[">"], 0.6, -3), small(h[">"], 0.6, -3), overlap=6)
    c[188] = frac("1", "4")
    c[189] = frac("1", "2")
    c[190] = frac("3", "4")
    c[191] = h["?"].turned().moved(0, 4)
    for code, (base, mark) in {
        192: ("A", "grave"), 193: ("A", "acute"), 194: ("A", "circ"), 195: ("A", "tilde"),
        196: ("A", "diaer"), 197: ("A", "ring"), 200: ("E", "grave"), 201: ("E", "acute"),
        202: ("E", "circ"), 203: ("E", "diaer"), 204: ("I", "grave"), 205: ("I", "acute"),
        206: ("I", "circ"), 207: ("I", "diaer"), 209: ("N", "tilde"), 210: ("O", "grave"),
        211: ("O", "acute"), 212: ("O", "circ"), 213: ("O", "tilde"), 214: ("O", "diaer"),
        217: ("U", "grave"), 218: ("U", "acute"), 219: ("U", "circ"), 220: ("U", "diaer"),
        221: ("Y", "acute"), 224: ("a", "grave"), 225: ("a", "acute"), 226: ("a", "circ"),
        227: ("a", "tilde"), 228: ("a", "diaer"), 229: ("a", "ring"), 232: ("e", "grave"),
        233: ("e", "acute"), 234: ("e", "circ"), 235: ("e", "diaer"), 236: ("i", "grave"),
        237: ("i", "acute"), 238: ("i", "circ"), 239: ("i", "diaer"), 241: ("n", "tilde"),
        242: ("o", "grave"), 243: ("o", "acute"), 244: ("o", "circ"), 245: ("o", "tilde"),
        246: ("o", "diaer"), 249: ("u", "grave"), 250: ("u", "acute"), 251: ("u", "circ"),
        252: ("u", "diaer"), 253: ("y", "acute"),
    }.items():
        c[code] = acc(base, mark)
    c[198] = beside(h["A"], h["E"], overlap=7)
    c[199] = cedilla("C")
    c[208] = barred("D", -2, h["D"].left + 1, h["D"].left + 8)
    c[215] = h["x"].scaled(0.8).moved(0, -2)
    c[216] = slashed("O")
    c[222] = stroke_glyph(-10, 9, [(-6, -12), (-6, 9)],
                          [(-6, -7), (2, -7), (5, -6), (6, -5), (7, -3), (7, 0), (6, 2), (5, 3), (2, 4), (-6, 4)])
    c[223] = stroke_glyph(-10, 9, [(-6, 9), (-6, -7), (-5, -10), (-3, -12), (0, -12), (2, -10), (2, -7), (0, -4),
                                   (-2, -3)],
                          [(-2, -3), (2, -3), (4, -1), (5, 1), (5, 5), (3, 8), (1, 9), (-2, 9)])
    c[230] = beside(h["a"], h["e"], overlap=5)
    c[231] = cedilla("c")
    c[240] = Glyph(h["o"].left, h["o"].right, h["o"].strokes + [[(-3, -12), (5, -8)], [(0, -12), (6, -12), (6, -4)]])
    c[247] = over(h["-"], stroke_glyph(-2, 2, *[[(x, y - 6) for x, y in s] for s in h["."].strokes]),
                  stroke_glyph(-2, 2, *[[(x, y - 15) for x, y in s] for s in h["."].strokes]))
    c[248] = slashed("o")
    c[254] = Glyph(h["p"].left, h["p"].right, h["p"].strokes + [[(h["p"].left + 4, -12), (h["p"].left + 4, -5)]])
    return c


def build_glyphs(h):
    composed = compose(h)
    blank = Glyph(0, h["E"].width(), [])
    out = []
    for code in range(FIRST, LAST + 1):
        if code < 127:
            out.append(h[chr(code)])
        else:
            out.append(composed.get(code, blank))
    return out


def encode(glyph, k):
    # BGI coordinates: x from the glyph's left edge, y up from the baseline.
    def pt(x, y):
        return round((x - glyph.left) * k), round((BASELINE - y) * k)

    words = []
    for s in glyph.strokes:
        pts = []
        for x, y in s:
            p = pt(x, y)
            if not pts or pts[-1] != p:
                pts.append(p)
        # Drop interior points that a coarse grid has put on a straight line.
        i = 1
        while i + 1 < len(pts):
            (ax, ay), (bx, by), (cx, cy) = pts[i - 1], pts[i], pts[i + 1]
            if (bx - ax) * (cy - ay) == (by - ay) * (cx - ax) and min(ax, cx) <= bx <= max(ax, cx) \
                    and min(ay, cy) <= by <= max(ay, cy):
                del pts[i]
            else:
                i += 1
        if len(pts) == 1:
            pts.append(pts[0])  # a dot still makes a mark
        for n, (x, y) in enumerate(pts):
            if not -64 <= x <= 63 or not -64 <= y <= 63:
                sys.exit(f"coordinate out of range: {(x, y)}")
            op = 0x8000 | 0x80 if n else 0x80
            words.append(op | ((y & 0x7F) << 8) | (x & 0x7F))
    words.append(0)
    if len(words) > MAX_WORDS:
        sys.exit(f"glyph has {len(words)} stroke words, more than {MAX_WORDS}")
    return words, max(0, min(255, round(glyph.width() * k)))


def small_font_glyphs():
    # In the Hershey form encode() takes: y down from the baseline, the left edge at 0.
    g = small_glyphs()
    blank = (6, [])
    out = []
    for code in range(FIRST, LAST + 1):
        advance, strokes = g.get(code, blank)
        out.append(Glyph(0, advance, [[(x, BASELINE - y) for x, y in st] for st in strokes]))
    return out


def write_font(path, name, glyphs, k, description, cap=None, desc=None):
    n = len(glyphs)
    offsets, widths, data = [], [], b""
    for g in glyphs:
        words, width = encode(g, k)
        offsets.append(len(data))
        widths.append(width)
        data += b"".join(struct.pack("<H", w) for w in words)
    if len(data) > 0xFFFF:
        sys.exit(f"{name}: stroke data too large")
    cap = round(21 * k) if cap is None else cap
    desc = -round(7 * k) if desc is None else desc
    header = struct.pack("<cHBBHBbbb5x", b"+", n, 0, FIRST, 0x10 + 3 * n, 0, cap, 0, desc)
    body = header + b"".join(struct.pack("<H", o) for o in offsets) + bytes(widths) + data
    text = b"PK\x08\x08BGI Stroked Font V1.1 - " + description.encode("ascii") + b"\r\n\x1a"
    prefix = text + struct.pack("<H4sHBBBB", 0x80, name.encode("ascii"), len(body), 1, 0, 1, 0)
    if len(prefix) > 0x80:
        sys.exit("description too long")
    image = prefix + b"\0" * (0x80 - len(prefix)) + body
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(image)
    os.replace(tmp, path)
    print(f"{os.path.relpath(path)}: {n} glyphs, {len(image)} bytes")


def main():
    simplex = parse_jhf(os.path.join(HERE, "hershey", "rowmans.jhf"))
    complex_ = parse_jhf(os.path.join(HERE, "hershey", "timesr.jhf"))
    os.makedirs(OUT, exist_ok=True)
    write_font(os.path.join(OUT, "LITT.CHR"), "LITT", small_font_glyphs(), 1.0,
               "small font on its own grid", SMALL_CAP, SMALL_DESCENT)
    write_font(os.path.join(OUT, "SIMP.CHR"), "SIMP", build_glyphs(simplex), 1.0,
               "Hershey simplex roman")
    write_font(os.path.join(OUT, "LCOM.CHR"), "LCOM", build_glyphs(complex_), 1.0,
               "Hershey complex serif roman")


if __name__ == "__main__":
    main()

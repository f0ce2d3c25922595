#!/usr/bin/env python3
"""Makes Brennik's generated artwork and cue sounds. Needs only Python 3.

    python3 assets/make_assets.py

writes assets/art/*.bmp|png and assets/sounds/*.wav; the results are committed.
"""
import math
import os
import struct
import wave
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ART = os.path.join(HERE, "art")
SOUNDS = os.path.join(HERE, "sounds")
CLEAR = None  # a transparent pixel


class Canvas:
    def __init__(self, width, height, fill):
        self.width, self.height = width, height
        self.pixels = [[fill] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, colour)

    def frame(self, x0, y0, x1, y1, light, dark):
        for x in range(x0, x1 + 1):
            self.put(x, y0, light)
            self.put(x, y1, dark)
        for y in range(y0, y1 + 1):
            self.put(x0, y, light)
            self.put(x1, y, dark)

    def disc(self, cx, cy, r, colour):
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.put(x, y, colour)

    def ring(self, cx, cy, r0, r1, colour):
        for y in range(int(cy - r1) - 1, int(cy + r1) + 2):
            for x in range(int(cx - r1) - 1, int(cx + r1) + 2):
                d = math.hypot(x - cx, y - cy)
                if r0 <= d <= r1:
                    self.put(x, y, colour)

    def line(self, x0, y0, x1, y1, colour, width=1):
        steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        for i in range(steps + 1):
            t = i / steps
            x, y = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
            self.disc(x, y, width / 2, colour)


def shade(colour, factor):
    return tuple(max(0, min(255, int(c * factor))) for c in colour)


def safe_picture():
    """The safe: body, door, dial, handle and hinges, 134 x 143 pixels."""
    back = (224, 224, 224)
    c = Canvas(134, 143, back)
    steel = (88, 96, 110)
    # feet
    c.rect(14, 133, 30, 140, (40, 42, 48))
    c.rect(103, 133, 119, 140, (40, 42, 48))
    # body with a soft vertical gradient
    for y in range(4, 134):
        colour = shade(steel, 1.15 - 0.35 * (y - 4) / 130)
        c.rect(6, y, 127, y, colour)
    c.frame(6, 4, 127, 133, (150, 158, 172), (36, 38, 44))
    # door
    door = (120, 128, 144)
    for y in range(14, 124):
        c.rect(18, y, 115, y, shade(door, 1.1 - 0.3 * (y - 14) / 110))
    c.frame(18, 14, 115, 123, (40, 42, 50), (178, 186, 200))
    c.frame(21, 17, 112, 120, (176, 184, 198), (56, 60, 70))
    # hinges on the door's left edge
    for top in (28, 98):
        c.rect(11, top, 20, top + 12, (60, 62, 70))
        c.rect(12, top + 1, 19, top + 11, (168, 160, 120))
        c.rect(12, top + 1, 19, top + 2, (220, 210, 160))
        c.rect(15, top - 2, 16, top + 14, (90, 84, 60))
    # dial: a ring of ticks around a knob
    cx, cy = 66, 50
    c.disc(cx, cy, 23, (30, 32, 36))
    c.disc(cx, cy, 21, (200, 204, 210))
    c.ring(cx, cy, 19, 21, (230, 232, 236))
    for i in range(40):
        a = 2 * math.pi * i / 40
        inner = 15 if i % 5 == 0 else 17
        c.line(cx + inner * math.sin(a), cy - inner * math.cos(a),
               cx + 20 * math.sin(a), cy - 20 * math.cos(a), (30, 30, 34))
    c.disc(cx, cy, 10, (70, 74, 84))
    c.disc(cx - 2, cy - 2, 7, (120, 126, 140))
    c.disc(cx - 3, cy - 3, 3, (190, 196, 206))
    c.rect(cx - 1, cy - 25, cx + 1, cy - 22, (200, 30, 30))  # index mark
    # handle: a three-spoke wheel
    hx, hy = 66, 95
    for i in range(3):
        a = 2 * math.pi * i / 3 + 0.3
        c.line(hx, hy, hx + 15 * math.cos(a), hy + 15 * math.sin(a), (40, 40, 44), 4)
        c.line(hx, hy, hx + 15 * math.cos(a), hy + 15 * math.sin(a), (196, 190, 160), 2)
        c.disc(hx + 16 * math.cos(a), hy + 16 * math.sin(a), 3.5, (40, 40, 44))
        c.disc(hx + 16 * math.cos(a), hy + 16 * math.sin(a), 2.5, (230, 220, 170))
    c.disc(hx, hy, 6, (40, 40, 44))
    c.disc(hx, hy, 4.5, (200, 192, 150))
    c.disc(hx - 1, hy - 1, 2, (250, 244, 210))
    # keyhole plate to the right of the handle
    c.rect(95, 86, 104, 104, (60, 62, 70))
    c.rect(96, 87, 103, 103, (168, 160, 120))
    c.disc(99.5, 92, 2, (20, 20, 20))
    c.rect(99, 92, 100, 99, (20, 20, 20))
    return c


def small_safe(size=32):
    """The window icon: the safe in 16 colours."""
    c = Canvas(size, size, CLEAR)
    c.rect(5, 29, 9, 31, (0, 0, 0))
    c.rect(22, 29, 26, 31, (0, 0, 0))
    c.rect(2, 1, 29, 29, (0, 0, 0))
    c.rect(3, 2, 28, 28, (128, 128, 128))
    c.rect(6, 5, 25, 25, (192, 192, 192))
    c.frame(6, 5, 25, 25, (255, 255, 255), (0, 0, 0))
    c.rect(3, 8, 5, 11, (128, 128, 0))
    c.rect(3, 19, 5, 22, (128, 128, 0))
    c.disc(15.5, 12, 4.5, (0, 0, 0))
    c.disc(15.5, 12, 3.5, (255, 255, 255))
    c.disc(15.5, 12, 1.5, (128, 0, 0))
    c.rect(10, 20, 21, 21, (0, 0, 0))
    c.rect(20, 18, 21, 23, (0, 0, 0))
    c.rect(10, 18, 11, 23, (0, 0, 0))
    return c


# The window icon's drawing on its 32-unit grid, as rectangles (inclusive corners) and discs, so
# that every size and the scalable icon are drawn from one description.
ICON_RECTS = [
    ((5, 29, 9, 31), (0, 0, 0)),
    ((22, 29, 26, 31), (0, 0, 0)),
    ((2, 1, 29, 29), (0, 0, 0)),
    ((3, 2, 28, 28), (128, 128, 128)),
    ((6, 5, 25, 25), (192, 192, 192)),
    ((6, 5, 25, 5), (255, 255, 255)),
    ((6, 5, 6, 25), (255, 255, 255)),
    ((6, 25, 25, 25), (0, 0, 0)),
    ((25, 5, 25, 25), (0, 0, 0)),
    ((3, 8, 5, 11), (128, 128, 0)),
    ((3, 19, 5, 22), (128, 128, 0)),
    ((10, 20, 21, 21), (0, 0, 0)),
    ((20, 18, 21, 23), (0, 0, 0)),
    ((10, 18, 11, 23), (0, 0, 0)),
]
ICON_DISCS = [
    ((15.5, 12, 4.5), (0, 0, 0)),
    ((15.5, 12, 3.5), (255, 255, 255)),
    ((15.5, 12, 1.5), (128, 0, 0)),
]
ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]


def draw_safe(c, unit, ox=0.0, oy=0.0, scale=1.0):
    """The window icon's drawing on c, its 32-unit grid starting at (ox, oy) and scaled."""
    def box(x0, y0, x1, y1, colour):
        c.rect(round((ox + x0 * scale) * unit), round((oy + y0 * scale) * unit),
               round((ox + (x1 + 1) * scale) * unit) - 1, round((oy + (y1 + 1) * scale) * unit) - 1,
               colour)

    # The discs go over the plate and under the handle, as in the window icon.
    for rect, colour in ICON_RECTS[:9]:
        box(*rect, colour)
    for (cx, cy, r), colour in ICON_DISCS:
        c.disc((ox + (cx + 0.5) * scale) * unit - 0.5, (oy + (cy + 0.5) * scale) * unit - 0.5,
               r * scale * unit, colour)
    for rect, colour in ICON_RECTS[9:]:
        box(*rect, colour)


def svg_fill(colour):
    return "#%02x%02x%02x" % colour


def svg_rects(rects):
    return ['<rect x="%g" y="%g" width="%g" height="%g" fill="%s"/>'
            % (x0, y0, x1 - x0 + 1, y1 - y0 + 1, svg_fill(colour))
            for (x0, y0, x1, y1), colour in rects]


def safe_svg_shapes():
    """The window icon's drawing as SVG shapes on its 32-unit grid."""
    discs = ['<circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (cx + 0.5, cy + 0.5, r, svg_fill(colour))
             for (cx, cy, r), colour in ICON_DISCS]
    return svg_rects(ICON_RECTS[:9]) + discs + svg_rects(ICON_RECTS[9:])


def svg_document(shapes):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">\n  '
            + "\n  ".join(shapes) + "\n</svg>\n")


def desktop_icon(size):
    """The desktop's icon at size pixels: the window icon's drawing, scaled."""
    c = Canvas(size, size, CLEAR)
    draw_safe(c, size / 32)
    return c


def desktop_icon_svg():
    return svg_document(safe_svg_shapes())


# The safe file's type icon: a sheet with a folded corner and the program's safe on it, drawn
# from the same description at 0.62 of its size.
SHEET_RECTS = [
    ((5, 0, 26, 31), (64, 64, 64)),
    ((6, 1, 25, 30), (255, 255, 255)),
    ((20, 1, 25, 6), (64, 64, 64)),
    ((20, 1, 24, 5), (224, 224, 224)),
]
SAFE_ON_SHEET = (6.0, 9.5, 0.62)  # where the safe's 32-unit grid starts, and its scale


def safe_file_icon(size):
    """The type icon of safe files at size pixels."""
    c = Canvas(size, size, CLEAR)
    unit = size / 32
    for (x0, y0, x1, y1), colour in SHEET_RECTS:
        c.rect(round(x0 * unit), round(y0 * unit), round((x1 + 1) * unit) - 1,
               round((y1 + 1) * unit) - 1, colour)
    draw_safe(c, unit, *SAFE_ON_SHEET)
    return c


def safe_file_icon_svg():
    ox, oy, scale = SAFE_ON_SHEET
    shapes = (svg_rects(SHEET_RECTS) + ['<g transform="translate(%g %g) scale(%g)">' % (ox, oy, scale)]
              + ["  " + shape for shape in safe_svg_shapes()] + ["</g>"])
    return svg_document(shapes)


def list_cursor():
    """The lists' pointer: an arrow whose tip is the hot spot (8, 4), with a sheet of paper."""
    c = Canvas(32, 32, CLEAR)
    arrow = [(0, 0), (0, 14), (3, 11), (6, 17), (8, 16), (5, 10), (10, 10)]
    ox, oy = 8, 4
    inside = []
    for y in range(0, 18):
        for x in range(0, 11):
            if point_in_polygon(x + 0.5, y + 0.5, arrow):
                inside.append((x, y))
    for x, y in inside:
        c.put(ox + x, oy + y, (255, 255, 255))
    for x, y in inside:
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            if (x + dx, y + dy) not in inside:
                c.put(ox + x, oy + y, (0, 0, 0))
                break
    c.put(ox, oy, (0, 0, 0))
    # a sheet below right of the arrow
    c.rect(19, 18, 28, 30, (0, 0, 0))
    c.rect(20, 19, 27, 29, (255, 255, 255))
    for y in (22, 24, 26):
        c.rect(21, y, 26, y, (0, 0, 0))
    return c


def point_in_polygon(x, y, polygon):
    inside = False
    j = len(polygon) - 1
    for i in range(len(polygon)):
        xi, yi = polygon[i]
        xj, yj = polygon[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def file_drag_icon():
    """Dragging a file: a sheet with a folded corner."""
    c = Canvas(32, 32, CLEAR)
    c.rect(6, 2, 25, 29, (0, 0, 0))
    c.rect(7, 3, 24, 28, (255, 255, 255))
    for y in range(2, 9):
        for x in range(19 + (y - 2), 26):
            c.put(x, y, CLEAR)
    c.line(19, 2, 25, 8, (0, 0, 0))
    c.rect(19, 2, 19, 8, (0, 0, 0))
    c.rect(19, 8, 25, 8, (0, 0, 0))
    for y in range(12, 26, 3):
        c.rect(10, y, 21, y, (0, 0, 160))
    return c


def entry_drag_icon():
    """Dragging a safe entry: a key."""
    c = Canvas(32, 32, CLEAR)
    c.disc(10, 10, 7.5, (0, 0, 0))
    c.disc(10, 10, 6, (220, 180, 40))
    c.disc(10, 10, 2.5, CLEAR)
    c.line(15, 15, 27, 27, (0, 0, 0), 4)
    c.line(15, 15, 27, 27, (220, 180, 40), 2)
    c.line(22, 22, 25, 19, (0, 0, 0), 3)
    c.line(25, 25, 28, 22, (0, 0, 0), 3)
    return c


def ok_picture():
    """The help window's OK button, 101 x 34 pixels."""
    c = Canvas(101, 34, (192, 192, 192))
    c.frame(0, 0, 100, 33, (255, 255, 255), (0, 0, 0))
    c.frame(1, 1, 99, 32, (223, 223, 223), (128, 128, 128))
    ink = (0, 0, 0)
    c.ring(40, 16.5, 6.5, 9, ink)  # O
    c.rect(54, 8, 56, 25, ink)  # K
    c.line(57, 17, 65, 8, ink, 2.5)
    c.line(58, 15, 66, 25, ink, 2.5)
    return c


def ok_pointer():
    """The pointer over the OK picture: a hand's finger pointing up, hot spot at its tip."""
    c = Canvas(32, 32, CLEAR)
    c.rect(11, 2, 15, 18, (0, 0, 0))
    c.rect(12, 3, 14, 18, (255, 255, 255))
    c.rect(7, 12, 25, 27, (0, 0, 0))
    c.rect(8, 13, 24, 26, (255, 255, 255))
    for x in (16, 20):
        c.rect(x, 13, x, 18, (0, 0, 0))
    c.rect(12, 12, 14, 13, (255, 255, 255))
    return c


def palette_of(canvas, limit):
    colours = []
    for row in canvas.pixels:
        for p in row:
            if p not in colours:
                colours.append(p)
    if len(colours) > limit:
        raise SystemExit("too many colours: %d > %d" % (len(colours), limit))
    return colours


def write_bmp8(canvas, path):
    """An uncompressed 8-bit palette BMP (256 colours)."""
    palette = palette_of(canvas, 256)
    palette += [(0, 0, 0)] * (256 - len(palette))
    row_size = (canvas.width + 3) // 4 * 4
    rows = b""
    for y in range(canvas.height - 1, -1, -1):
        row = bytes(palette.index(p) for p in canvas.pixels[y])
        rows += row + b"\0" * (row_size - canvas.width)
    offset = 14 + 40 + 256 * 4
    header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, canvas.width, canvas.height, 1, 8, 0, len(rows),
                       3780, 3780, 256, 0)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    with open(path, "wb") as f:
        f.write(header + info + table + rows)


def write_png(canvas, path, limit=256):
    """A palette PNG; transparent pixels get palette entry 0 with alpha 0."""
    colours = palette_of(canvas, limit)
    if CLEAR in colours:
        colours.remove(CLEAR)
        colours.insert(0, CLEAR)
    palette = b"".join(bytes(p if p is not None else (0, 0, 0)) for p in colours)
    raw = b"".join(b"\0" + bytes(colours.index(p) for p in row) for row in canvas.pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", canvas.width, canvas.height, 8, 3, 0, 0, 0))
    png += chunk(b"PLTE", palette)
    if colours and colours[0] is CLEAR:
        png += chunk(b"tRNS", b"\0")
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


RATE = 22050


def write_wav(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s)) * 26000))
                               for s in samples))


def tone(freq_at, seconds, attack=0.005, release=0.05, volume=0.8):
    n = int(RATE * seconds)
    phase = 0.0
    out = []
    for i in range(n):
        t = i / RATE
        phase += 2 * math.pi * freq_at(t) / RATE
        envelope = min(1.0, t / attack, (seconds - t) / release)
        out.append(volume * envelope * math.sin(phase))
    return out


def cues():
    grab = tone(lambda t: 500 + 4000 * t, 0.09, release=0.03, volume=0.6)
    drop = [s * math.exp(-i / 900) for i, s in
            enumerate(tone(lambda t: 180 - 300 * t, 0.16, attack=0.002, release=0.08))]
    alarm = []
    for k in range(4):
        alarm += tone(lambda t: 880 if k % 2 == 0 else 660, 0.16, release=0.02, volume=0.7)
    goodbye = []
    for freq in (784, 659, 523):
        goodbye += tone(lambda t, f=freq: f, 0.28, release=0.15, volume=0.6)
    return {"grab.wav": grab, "drop.wav": drop, "alarm.wav": alarm, "goodbye.wav": goodbye}


def write_icon_set(icons, context, name, draw, svg_text):
    """One icon in every size of the hicolor theme and scalable."""
    for size in ICON_SIZES:
        folder = os.path.join(icons, "%dx%d" % (size, size), context)
        os.makedirs(folder, exist_ok=True)
        write_png(draw(size), os.path.join(folder, name + ".png"))
    scalable = os.path.join(icons, "scalable", context)
    os.makedirs(scalable, exist_ok=True)
    with open(os.path.join(scalable, name + ".svg"), "w") as svg:
        svg.write(svg_text)


def main():
    os.makedirs(ART, exist_ok=True)
    os.makedirs(SOUNDS, exist_ok=True)
    write_bmp8(safe_picture(), os.path.join(ART, "safe.bmp"))
    write_png(small_safe(), os.path.join(ART, "brennik.png"), limit=17)
    write_png(list_cursor(), os.path.join(ART, "list_cursor.png"), limit=3)
    write_png(file_drag_icon(), os.path.join(ART, "drag_file.png"))
    write_png(entry_drag_icon(), os.path.join(ART, "drag_entry.png"))
    write_png(ok_picture(), os.path.join(ART, "ok.png"))
    write_png(ok_pointer(), os.path.join(ART, "ok_pointer.png"), limit=3)
    icons = os.path.join(HERE, "icons", "hicolor")
    write_icon_set(icons, "apps", "brennik", desktop_icon, desktop_icon_svg())
    write_icon_set(icons, "mimetypes", "application-x-brennik-safe", safe_file_icon,
                   safe_file_icon_svg())
    for name, samples in cues().items():
        write_wav(os.path.join(SOUNDS, name), samples)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Draws the editor's five images into gui/ (Debian's python3-cairo; fonts from
fonts-liberation and fonts-dejavu-core).

    scripts/make_artwork.py                  rewrite gui/*.png
    scripts/make_artwork.py --preview DIR    also write DIR/preview.png and
                                             DIR/preview_bypass.png: the panel at
                                             the parameters' defaults, and with the
                                             bypass on (controls at a quarter)

The preview's version label shows project(VERSION) of the root CMakeLists.txt
(--version overrides it); the five images themselves carry no version.

Every image is written as 8-bit RGBA (colour type 6), not interlaced, by our
own encoder below: cairo's writer would store the opaque background as RGB.
Frames are stacked vertically, frame 1 at the top showing the lowest value.
The drawing is deterministic (fixed random seeds), so a rerun gives the same
pixels.
"""

import argparse
import math
import os
import random
import re
import struct
import zlib

import cairo

PANEL_W, PANEL_H = 560, 285

# Control rectangles (L, T, R, B) of the editor.
GAIN_KNOBS = {"LOW": (47, 35, 115, 123), "MID": (246, 35, 314, 123), "HIGH": (452, 35, 520, 123)}
FREQ_KNOBS = {"LOW": (147, 110, 215, 198), "HIGH": (350, 110, 418, 198)}
DRYWET_KNOB = (190, 203, 254, 267)
SLOPE_SWITCHES = {"LOW": (150, 34, 207, 59), "HIGH": (352, 34, 409, 59)}
OUT_SWITCHES = {"LOW": (52, 144, 109, 169), "MID": (249, 144, 306, 169), "HIGH": (456, 144, 513, 169)}
ON_BUTTONS = {"LOW": (79, 180, 111, 212), "MID": (277, 180, 309, 212), "HIGH": (486, 180, 518, 212)}
BYPASS_BUTTON = (411, 219, 443, 251)
VERSION_LABEL = (503, 264, 553, 284)
VALUE_STRIP_H = 20  # the knobs' value text: bottom 20 rows of their rectangle
READOUT_TOP, READOUT_BOTTOM = -2, 14  # flat readout rows, relative to the strip's top

KNOB = 64
KNOB_FRAMES = 64
KNOB_SWEEP = math.radians(270.0)
SWITCH_W, SWITCH_H = 57, 25
SLOPE_EDGES = [28]          # click-zone boundaries (columns that select nothing)
OUT_EDGES = [14, 28, 42]
BUTTON = 32

# Colours (0..1)
PANEL = (0.118, 0.122, 0.133)
CARD_TOP = (0.176, 0.180, 0.196)
CARD_BOTTOM = (0.149, 0.153, 0.167)
READOUT = (0.078, 0.082, 0.090)
GOLD_TEXT = (0.878, 0.725, 0.431)
LABEL = (0.600, 0.612, 0.639)
LABEL_DIM = (0.431, 0.443, 0.471)
TICK = (0.510, 0.522, 0.545)
AMBER_HI = (1.000, 0.835, 0.450)
AMBER_LO = (0.855, 0.560, 0.150)

SANS = "Liberation Sans"
LIGHT = "DejaVu Sans Light"


# ---------------------------------------------------------------- PNG output

def surface_to_rgba(surface):
    """cairo ARGB32 (premultiplied, native-endian words) to straight RGBA rows."""
    surface.flush()
    w, h, stride = surface.get_width(), surface.get_height(), surface.get_stride()
    data = bytes(surface.get_data())
    rows = []
    for y in range(h):
        row = bytearray()
        words = struct.unpack_from("<%dI" % w, data, y * stride)
        for p in words:
            a = p >> 24
            if a == 0:
                row += b"\0\0\0\0"
                continue
            r, g, b = (p >> 16) & 255, (p >> 8) & 255, p & 255
            if a != 255:
                r = min(255, (r * 255 + a // 2) // a)
                g = min(255, (g * 255 + a // 2) // a)
                b = min(255, (b * 255 + a // 2) // a)
            row += bytes((r, g, b, a))
        rows.append(bytes(row))
    return w, h, rows


def write_png_rgba(path, surface):
    w, h, rows = surface_to_rgba(surface)
    raw = b"".join(b"\0" + r for r in rows)  # filter type 0 on every row

    def chunk(tag, body):
        return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body))

    ihdr = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)  # 8 bits, RGBA, no interlace
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


# ---------------------------------------------------------------- helpers

def new_surface(w, h):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    ctx = cairo.Context(s)
    opts = cairo.FontOptions()
    opts.set_antialias(cairo.ANTIALIAS_GRAY)
    opts.set_hint_style(cairo.HINT_STYLE_SLIGHT)
    opts.set_hint_metrics(cairo.HINT_METRICS_ON)
    ctx.set_font_options(opts)
    return s, ctx


def rounded_rect(ctx, x, y, w, h, r):
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 1.5 * math.pi)
    ctx.close_path()


def set_font(ctx, size, bold=False, family=SANS):
    ctx.select_font_face(family, cairo.FONT_SLANT_NORMAL,
                         cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    ctx.set_font_size(size)


def text_width(ctx, text, tracking=0.0):
    return sum(ctx.text_extents(ch).x_advance for ch in text) + tracking * max(0, len(text) - 1)


def draw_text(ctx, text, x, baseline, colour, align="centre", tracking=0.0, alpha=1.0):
    """Text with letter spacing; x is the left edge, centre or right edge."""
    w = text_width(ctx, text, tracking)
    if align == "centre":
        x -= w / 2.0
    elif align == "right":
        x -= w
    ctx.set_source_rgba(*colour, alpha)
    for ch in text:
        ctx.move_to(x, baseline)
        ctx.show_text(ch)
        x += ctx.text_extents(ch).x_advance + tracking


def polar(cx, cy, r, angle):
    """Angle in radians clockwise from twelve o'clock."""
    return cx + r * math.sin(angle), cy - r * math.cos(angle)


def knob_angle(frame, frames=KNOB_FRAMES):
    return -KNOB_SWEEP / 2 + KNOB_SWEEP * frame / (frames - 1)


# ---------------------------------------------------------------- gold knob

def draw_knob(ctx, angle, cx=32.0, cy=32.0):
    """One frame: knurled gold skirt, brushed cap, engraved pointer at angle.
    The light falls from straight above, so frame k mirrors frame 65 - k."""
    # soft contact shadow, kept inside the frame's inscribed circle
    g = cairo.RadialGradient(cx, cy + 1.5, 22.0, cx, cy + 1.5, 30.0)
    g.add_color_stop_rgba(0.0, 0, 0, 0, 0.55)
    g.add_color_stop_rgba(1.0, 0, 0, 0, 0.0)
    ctx.set_source(g)
    ctx.arc(cx, cy + 1.5, 30.0, 0, 2 * math.pi)
    ctx.fill()

    # skirt
    r_skirt = 25.5
    g = cairo.LinearGradient(0, cy - r_skirt, 0, cy + r_skirt)
    g.add_color_stop_rgb(0.0, 0.96, 0.82, 0.50)
    g.add_color_stop_rgb(0.5, 0.72, 0.53, 0.22)
    g.add_color_stop_rgb(1.0, 0.38, 0.25, 0.08)
    ctx.set_source(g)
    ctx.arc(cx, cy, r_skirt, 0, 2 * math.pi)
    ctx.fill()

    # knurling: ridges that turn with the knob
    ridges = 36
    ctx.save()
    ctx.arc(cx, cy, r_skirt - 0.3, 0, 2 * math.pi)
    ctx.clip()
    ctx.set_line_cap(cairo.LINE_CAP_BUTT)
    for k in range(ridges):
        a = angle + 2 * math.pi * k / ridges
        for offset, colour, alpha, width in ((0.0, (0.20, 0.12, 0.02), 0.55, 1.3),
                                             (math.pi / ridges, (1.0, 0.95, 0.78), 0.30, 1.0)):
            ctx.set_source_rgba(*colour, alpha)
            ctx.set_line_width(width)
            ctx.move_to(*polar(cx, cy, 21.2, a + offset))
            ctx.line_to(*polar(cx, cy, 26.0, a + offset))
            ctx.stroke()
    ctx.restore()
    ctx.set_line_width(1.0)
    ctx.set_source_rgba(0.10, 0.06, 0.0, 0.75)
    ctx.arc(cx, cy, r_skirt - 0.5, 0, 2 * math.pi)
    ctx.stroke()

    # step between skirt and cap
    r_cap = 19.5
    ctx.set_source_rgba(0.12, 0.07, 0.0, 0.70)
    ctx.arc(cx, cy + 0.6, r_cap + 1.3, 0, 2 * math.pi)
    ctx.fill()

    # cap: warm gold, lit from above
    g = cairo.RadialGradient(cx, cy - 9.0, 1.0, cx, cy - 2.0, 24.0)
    g.add_color_stop_rgb(0.0, 1.00, 0.95, 0.74)
    g.add_color_stop_rgb(0.45, 0.90, 0.72, 0.36)
    g.add_color_stop_rgb(1.0, 0.56, 0.39, 0.13)
    ctx.set_source(g)
    ctx.arc(cx, cy, r_cap, 0, 2 * math.pi)
    ctx.fill()

    # concentric brushing (fixed, round: the same in every frame)
    rng = random.Random(7)
    ctx.set_line_width(0.6)
    r = 1.0
    while r < r_cap - 0.5:
        light = rng.random() < 0.5
        ctx.set_source_rgba(*((1, 1, 0.9) if light else (0.3, 0.2, 0.05)), rng.uniform(0.03, 0.09))
        ctx.arc(cx, cy, r, 0, 2 * math.pi)
        ctx.stroke()
        r += rng.uniform(0.5, 1.1)

    # rim light on the cap edge
    g = cairo.LinearGradient(0, cy - r_cap, 0, cy + r_cap)
    g.add_color_stop_rgba(0.0, 1, 0.97, 0.85, 0.85)
    g.add_color_stop_rgba(0.5, 1, 0.97, 0.85, 0.0)
    g.add_color_stop_rgba(1.0, 0.2, 0.12, 0.0, 0.5)
    ctx.set_source(g)
    ctx.set_line_width(1.0)
    ctx.arc(cx, cy, r_cap - 0.5, 0, 2 * math.pi)
    ctx.stroke()

    # pointer: a dark engraved line with a lit lower lip, running onto the skirt
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    x0, y0 = polar(cx, cy, 6.5, angle)
    x1, y1 = polar(cx, cy, 23.5, angle)
    ctx.set_source_rgba(1.0, 0.96, 0.82, 0.35)
    ctx.set_line_width(3.2)
    ctx.move_to(x0, y0 + 0.6)
    ctx.line_to(x1, y1 + 0.6)
    ctx.stroke()
    ctx.set_source_rgba(0.13, 0.07, 0.01, 0.95)
    ctx.set_line_width(3.0)
    ctx.move_to(x0, y0)
    ctx.line_to(x1, y1)
    ctx.stroke()


def make_knob_strip(path):
    s, ctx = new_surface(KNOB, KNOB * KNOB_FRAMES)
    for f in range(KNOB_FRAMES):
        ctx.save()
        ctx.translate(0, KNOB * f)
        ctx.rectangle(0, 0, KNOB, KNOB)
        ctx.clip()
        draw_knob(ctx, knob_angle(f))
        ctx.restore()
    write_png_rgba(path, s)


# ---------------------------------------------------------------- buttons

def draw_button(ctx, lit, cx=16.0, cy=16.0):
    # shadow
    g = cairo.RadialGradient(cx, cy + 1.5, 11.0, cx, cy + 1.5, 16.0)
    g.add_color_stop_rgba(0, 0, 0, 0, 0.6)
    g.add_color_stop_rgba(1, 0, 0, 0, 0)
    ctx.set_source(g)
    ctx.arc(cx, cy + 1.5, 16.0, 0, 2 * math.pi)
    ctx.fill()
    # gold bezel
    g = cairo.LinearGradient(0, cy - 13, 0, cy + 13)
    g.add_color_stop_rgb(0.0, 0.98, 0.87, 0.58)
    g.add_color_stop_rgb(0.5, 0.74, 0.55, 0.23)
    g.add_color_stop_rgb(1.0, 0.40, 0.27, 0.09)
    ctx.set_source(g)
    ctx.arc(cx, cy, 13.0, 0, 2 * math.pi)
    ctx.fill()
    ctx.set_source_rgba(0.10, 0.06, 0.0, 0.8)
    ctx.set_line_width(1.0)
    ctx.arc(cx, cy, 12.5, 0, 2 * math.pi)
    ctx.stroke()
    # socket
    g = cairo.LinearGradient(0, cy - 9, 0, cy + 9)
    g.add_color_stop_rgb(0, 0.05, 0.05, 0.05)
    g.add_color_stop_rgb(1, 0.16, 0.15, 0.13)
    ctx.set_source(g)
    ctx.arc(cx, cy, 9.2, 0, 2 * math.pi)
    ctx.fill()
    # lens
    g = cairo.RadialGradient(cx, cy - 1.0, 0.5, cx, cy, 7.6)
    if lit:
        g.add_color_stop_rgb(0.0, 1.00, 0.98, 0.82)
        g.add_color_stop_rgb(0.35, 1.00, 0.86, 0.44)
        g.add_color_stop_rgb(1.0, 0.86, 0.50, 0.08)
    else:
        g.add_color_stop_rgb(0.0, 0.36, 0.27, 0.12)
        g.add_color_stop_rgb(1.0, 0.14, 0.10, 0.04)
    ctx.set_source(g)
    ctx.arc(cx, cy, 7.6, 0, 2 * math.pi)
    ctx.fill()
    if lit:  # glow spilling into the socket
        g = cairo.RadialGradient(cx, cy, 7.0, cx, cy, 10.0)
        g.add_color_stop_rgba(0, 1.0, 0.75, 0.25, 0.55)
        g.add_color_stop_rgba(1, 1.0, 0.75, 0.25, 0.0)
        ctx.set_source(g)
        ctx.arc(cx, cy, 10.0, 0, 2 * math.pi)
        ctx.arc_negative(cx, cy, 7.6, 2 * math.pi, 0)
        ctx.fill()
    # specular highlight on the lens
    g = cairo.LinearGradient(0, cy - 7, 0, cy)
    g.add_color_stop_rgba(0, 1, 1, 1, 0.55 if lit else 0.28)
    g.add_color_stop_rgba(1, 1, 1, 1, 0.0)
    ctx.set_source(g)
    ctx.save()
    ctx.translate(cx, cy - 3.2)
    ctx.scale(5.2, 3.3)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.fill()


def make_button_strip(path):
    s, ctx = new_surface(BUTTON, BUTTON * 2)
    for f, lit in enumerate((False, True)):
        ctx.save()
        ctx.translate(0, BUTTON * f)
        draw_button(ctx, lit)
        ctx.restore()
    write_png_rgba(path, s)


# ---------------------------------------------------------------- switches

def segments(edges, width=SWITCH_W):
    """Pixel spans [a, b) of the zones between boundary columns."""
    bounds = [-1] + edges + [width]
    return [(bounds[i] + 1, bounds[i + 1]) for i in range(len(bounds) - 1)]


def draw_switch(ctx, edges, labels, selected, font_size):
    w, h = SWITCH_W, SWITCH_H
    # recessed track
    rounded_rect(ctx, 0.5, 0.5, w - 1, h - 1, 4.0)
    g = cairo.LinearGradient(0, 0, 0, h)
    g.add_color_stop_rgb(0, 0.045, 0.047, 0.052)
    g.add_color_stop_rgb(1, 0.095, 0.098, 0.106)
    ctx.set_source(g)
    ctx.fill_preserve()
    ctx.set_source_rgba(0, 0, 0, 0.9)
    ctx.set_line_width(1.0)
    ctx.stroke()
    # dividers on the boundary columns
    for e in edges:
        ctx.set_source_rgba(0, 0, 0, 1.0)
        ctx.rectangle(e, 2, 1, h - 4)
        ctx.fill()
        ctx.set_source_rgba(1, 1, 1, 0.06)
        ctx.rectangle(e + 1, 3, 1, h - 6)
        ctx.fill()
    set_font(ctx, font_size, bold=True)
    for i, (a, b) in enumerate(segments(edges)):
        cx = (a + b) / 2.0
        if i == selected:
            x0, x1 = a + 1.5, b - 1.5
            rounded_rect(ctx, x0, 2.5, x1 - x0, h - 5, 2.5)
            g = cairo.LinearGradient(0, 2.5, 0, h - 2.5)
            g.add_color_stop_rgb(0, *AMBER_HI)
            g.add_color_stop_rgb(1, *AMBER_LO)
            ctx.set_source(g)
            ctx.fill_preserve()
            ctx.set_source_rgba(0.35, 0.20, 0.02, 0.9)
            ctx.set_line_width(1.0)
            ctx.stroke()
            ctx.set_source_rgba(1, 1, 0.9, 0.6)  # top lip
            ctx.rectangle(x0 + 1.5, 3.0, x1 - x0 - 3, 1)
            ctx.fill()
            draw_text(ctx, labels[i], cx, 16.5, (0.20, 0.11, 0.01))
        else:
            draw_text(ctx, labels[i], cx, 16.5, LABEL_DIM)


def make_switch_strip(path, edges, labels, font_size):
    n = len(labels)
    s, ctx = new_surface(SWITCH_W, SWITCH_H * n)
    for f in range(n):
        ctx.save()
        ctx.translate(0, SWITCH_H * f)
        draw_switch(ctx, edges, labels, f, font_size)
        ctx.restore()
    write_png_rgba(path, s)


# ---------------------------------------------------------------- background

def add_grain(surface, amount, seed):
    """Fine matte grain over an opaque surface."""
    surface.flush()
    data = surface.get_data()
    rng = random.Random(seed)
    for i in range(0, len(data), 4):
        d = rng.randint(-amount, amount)
        for c in range(3):
            data[i + c] = max(0, min(255, data[i + c] + d))
    surface.mark_dirty()


def card(ctx, l, t, r, b):
    w, h = r - l, b - t
    # drop shadow
    for i, a in ((3, 0.10), (2, 0.15), (1, 0.25)):
        rounded_rect(ctx, l - i + 0.5, t - i + 1.5, w + 2 * i - 1, h + 2 * i - 1, 6 + i)
        ctx.set_source_rgba(0, 0, 0, a)
        ctx.fill()
    rounded_rect(ctx, l + 0.5, t + 0.5, w - 1, h - 1, 6)
    g = cairo.LinearGradient(0, t, 0, b)
    g.add_color_stop_rgb(0, *CARD_TOP)
    g.add_color_stop_rgb(1, *CARD_BOTTOM)
    ctx.set_source(g)
    ctx.fill_preserve()
    ctx.set_source_rgba(0, 0, 0, 0.8)
    ctx.set_line_width(1.0)
    ctx.stroke()
    # top highlight
    rounded_rect(ctx, l + 1.5, t + 1.5, w - 3, h - 3, 5)
    g = cairo.LinearGradient(0, t, 0, t + 30)
    g.add_color_stop_rgba(0, 1, 1, 1, 0.10)
    g.add_color_stop_rgba(1, 1, 1, 1, 0.0)
    ctx.set_source(g)
    ctx.stroke()


def knob_well(ctx, cx, cy):
    """What shows under a knob: a dark socket, so that a knob faded to a
    quarter still reads as a knob."""
    g = cairo.RadialGradient(cx, cy, 20.0, cx, cy, 27.5)
    g.add_color_stop_rgba(0, 0, 0, 0, 0.55)
    g.add_color_stop_rgba(1, 0, 0, 0, 0.0)
    ctx.set_source(g)
    ctx.arc(cx, cy, 27.5, 0, 2 * math.pi)
    ctx.fill()


def knob_scale(ctx, cx, cy, low_label, high_label, ticks=11):
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for i in range(ticks):
        a = -KNOB_SWEEP / 2 + KNOB_SWEEP * i / (ticks - 1)
        major = i in (0, ticks // 2, ticks - 1)
        ctx.set_source_rgba(*TICK, 1.0 if major else 0.7)
        ctx.set_line_width(1.3 if major else 1.0)
        ctx.move_to(*polar(cx, cy, 28.3, a))
        ctx.line_to(*polar(cx, cy, 31.3 if major else 30.3, a))
        ctx.stroke()
    set_font(ctx, 8.0)
    lx, ly = polar(cx, cy, 30.0, -KNOB_SWEEP / 2)
    hx, hy = polar(cx, cy, 30.0, KNOB_SWEEP / 2)
    draw_text(ctx, low_label, lx - 1.5, ly + 9.5, LABEL_DIM, align="centre")
    draw_text(ctx, high_label, hx + 1.5, hy + 9.5, LABEL_DIM, align="centre")


def value_readout(ctx, rect):
    """The value text's ground: a flat dark box in the 20-row strip, centred on
    the ink of 12 px text that hangs from the strip's top (cap rows 2 to 9),
    so it reads well. The strip has no other drawing."""
    l, r = rect[0], rect[2]
    t = rect[3] - VALUE_STRIP_H + READOUT_TOP
    b = rect[3] - VALUE_STRIP_H + READOUT_BOTTOM
    rounded_rect(ctx, l - 0.5, t - 0.5, r - l + 1, b - t + 1, 2.5)
    ctx.set_source_rgba(0, 0, 0, 0.9)
    ctx.set_line_width(1.0)
    ctx.stroke()
    ctx.set_source_rgba(1, 1, 1, 0.06)  # lower lip catches the light
    ctx.rectangle(l + 2, b + 0.5, r - l - 4, 1)
    ctx.fill()
    ctx.set_source_rgb(*READOUT)
    ctx.rectangle(l, t, r - l, b - t)
    ctx.fill()


def switch_bed(ctx, rect, edges, labels, font_size):
    """The switch with nothing selected, under the real one: seen when the
    switch is faded to a quarter."""
    ctx.save()
    ctx.translate(rect[0], rect[1])
    draw_switch(ctx, edges, labels, -1, font_size)
    ctx.restore()


def button_bed(ctx, rect):
    cx, cy = (rect[0] + rect[2]) / 2.0, (rect[1] + rect[3]) / 2.0
    g = cairo.RadialGradient(cx, cy, 11.0, cx, cy, 16.0)
    g.add_color_stop_rgba(0, 0, 0, 0, 0.6)
    g.add_color_stop_rgba(1, 0, 0, 0, 0)
    ctx.set_source(g)
    ctx.arc(cx, cy, 16.0, 0, 2 * math.pi)
    ctx.fill()


def caption(ctx, text, x, baseline, colour=LABEL, size=8.5, bold=True, tracking=1.0, align="centre"):
    ctx.save()
    opts = ctx.get_font_options()
    opts.set_hint_metrics(cairo.HINT_METRICS_OFF)  # even letter spacing
    ctx.set_font_options(opts)
    set_font(ctx, size, bold=bold)
    draw_text(ctx, text, x, baseline, colour, align=align, tracking=tracking)
    ctx.restore()


def centre_x(rect):
    return (rect[0] + rect[2]) / 2.0


def make_background(path):
    s, ctx = new_surface(PANEL_W, PANEL_H)

    # base panel: a little lighter at the top
    g = cairo.LinearGradient(0, 0, 0, PANEL_H)
    g.add_color_stop_rgb(0, 0.140, 0.145, 0.158)
    g.add_color_stop_rgb(1, *PANEL)
    ctx.set_source(g)
    ctx.paint()
    s.flush()
    add_grain(s, 2, 11)

    # band cards and crossover cards
    cards = {"LOW": (41, 6, 121, 216), "MID": (240, 6, 320, 216), "HIGH": (446, 6, 526, 216)}
    xcards = {"LOW": (135, 6, 227, 203), "HIGH": (334, 6, 432, 203)}
    for rect in list(cards.values()) + list(xcards.values()):
        card(ctx, *rect)

    # titles
    for band, rect in cards.items():
        set_font(ctx, 12.5, bold=True)
        draw_text(ctx, band, centre_x(rect), 21.5, GOLD_TEXT, tracking=2.0)
    for band, rect in xcards.items():
        caption(ctx, band + " X-OVER", centre_x(rect), 20.5, GOLD_TEXT, size=8.5, tracking=1.0)
    # thin rule under the titles
    for rect in list(cards.values()) + list(xcards.values()):
        ctx.set_source_rgba(0, 0, 0, 0.5)
        ctx.rectangle(rect[0] + 8, 26, rect[2] - rect[0] - 16, 1)
        ctx.fill()
        ctx.set_source_rgba(1, 1, 1, 0.05)
        ctx.rectangle(rect[0] + 8, 27, rect[2] - rect[0] - 16, 1)
        ctx.fill()

    # knobs with a value text: well, scale, caption, readout
    for rect in GAIN_KNOBS.values():
        cx, cy = rect[0] + KNOB / 2.0, rect[1] + KNOB / 2.0
        knob_well(ctx, cx, cy)
        knob_scale(ctx, cx, cy, "-60", "+20")
        value_readout(ctx, rect)
        caption(ctx, "GAIN", cx, rect[1] + 2.0, size=7.5)
    for band, rect in FREQ_KNOBS.items():
        cx, cy = rect[0] + KNOB / 2.0, rect[1] + KNOB / 2.0
        knob_well(ctx, cx, cy)
        lo, hi = ("50", "5k") if band == "LOW" else ("200", "18k")
        knob_scale(ctx, cx, cy, lo, hi)
        value_readout(ctx, rect)
        caption(ctx, "FREQUENCY", cx, rect[1] - 6.0)

    # slope switches
    for band, rect in SLOPE_SWITCHES.items():
        switch_bed(ctx, rect, SLOPE_EDGES, ["24", "48"], 10.0)
        caption(ctx, "SLOPE  dB/OCT", centre_x(rect), rect[3] + 10.5, size=7.0, tracking=0.8)

    # outputs
    for band, rect in OUT_SWITCHES.items():
        switch_bed(ctx, rect, OUT_EDGES, ["M", "1", "2", "3"], 9.5)
        caption(ctx, "OUTPUT", centre_x(rect), rect[1] - 5.0)

    # band on buttons
    for band, rect in ON_BUTTONS.items():
        button_bed(ctx, rect)
        caption(ctx, "ON", rect[0] - 4.0, (rect[1] + rect[3]) / 2.0 + 3.0, align="right")

    # dry/wet
    cx, cy = DRYWET_KNOB[0] + KNOB / 2.0, DRYWET_KNOB[1] + KNOB / 2.0
    knob_well(ctx, cx, cy)
    knob_scale(ctx, cx, cy, "0", "100")
    caption(ctx, "DRY/WET", cx, DRYWET_KNOB[3] + 12.0, tracking=0.6)

    # bypass
    button_bed(ctx, BYPASS_BUTTON)
    caption(ctx, "BYPASS", centre_x(BYPASS_BUTTON), BYPASS_BUTTON[3] + 11.0)

    # product name, bottom left
    set_font(ctx, 22.0, bold=False, family=LIGHT)
    x = 44.0
    w1 = text_width(ctx, "Talvor")
    draw_text(ctx, "Talvor", x, 252.0, (0.85, 0.86, 0.88), align="left")
    set_font(ctx, 22.0, bold=True)
    draw_text(ctx, "Veskar", x + w1 + 1.0, 252.0, GOLD_TEXT, align="left")
    caption(ctx, "THREE-BAND CROSSOVER", x + 1.0, 266.0, LABEL_DIM, size=7.0, tracking=1.6,
            align="left")

    write_png_rgba(path, s)


# ---------------------------------------------------------------- preview

def frame_of(value, frames):
    i = 1 + int(0.5 + value * (frames - 1))
    return min(max(i, 1), frames)


def project_version(cmake_lists):
    """The version of project() in the given CMakeLists.txt."""
    with open(cmake_lists) as f:
        m = re.search(r"project\(\s*\w+\s+VERSION\s+([0-9.]+)", f.read())
    if not m:
        raise SystemExit("no project(... VERSION x.y.z) in " + cmake_lists)
    return m.group(1)


def preview(gui, out_dir, version):
    """The panel as the editor draws it at the parameters' defaults."""
    bg = cairo.ImageSurface.create_from_png(os.path.join(gui, "background.png"))
    knob = cairo.ImageSurface.create_from_png(os.path.join(gui, "goldknob.png"))
    button = cairo.ImageSurface.create_from_png(os.path.join(gui, "goldbutton.png"))
    slope = cairo.ImageSurface.create_from_png(os.path.join(gui, "slopeswitch.png"))
    out = cairo.ImageSurface.create_from_png(os.path.join(gui, "outswitch.png"))

    def draw(path, bypass):
        s, ctx = new_surface(PANEL_W, PANEL_H)
        ctx.set_source_surface(bg, 0, 0)
        ctx.paint()
        weight = 0.25 if bypass else 1.0

        def blit(img, frames, value, x, y, w=weight):
            h = img.get_height() // frames
            f = frame_of(value, frames)
            ctx.save()
            ctx.rectangle(x, y, img.get_width(), h)
            ctx.clip()
            ctx.set_source_surface(img, x, y - (f - 1) * h)
            ctx.paint_with_alpha(w)
            ctx.restore()

        values = [("0.0 dB", 0.75, r) for r in GAIN_KNOBS.values()]
        values += [("250 Hz", 0.39979, FREQ_KNOBS["LOW"]), ("2500 Hz", 0.55730, FREQ_KNOBS["HIGH"])]
        set_font(ctx, 10.7)  # 12 px text box
        for text, v, rect in values:
            blit(knob, KNOB_FRAMES, v, rect[0], rect[1])
            draw_text(ctx, text, (rect[0] + rect[2]) / 2.0, rect[3] - VALUE_STRIP_H + 10.0,
                      (170 / 255.0,) * 3)
        blit(knob, KNOB_FRAMES, 1.0, DRYWET_KNOB[0], DRYWET_KNOB[1])
        for rect in SLOPE_SWITCHES.values():
            blit(slope, 2, 0.0, rect[0], rect[1])
        for rect in OUT_SWITCHES.values():
            blit(out, 4, 0.0, rect[0], rect[1])
        for rect in ON_BUTTONS.values():
            blit(button, 2, 1.0, rect[0], rect[1])
        blit(button, 2, 1.0 if bypass else 0.0, BYPASS_BUTTON[0], BYPASS_BUTTON[1], 1.0)
        draw_text(ctx, "v" + version, (VERSION_LABEL[0] + VERSION_LABEL[2]) / 2.0, VERSION_LABEL[1] + 10.0,
                  (170 / 255.0,) * 3)
        s.write_to_png(path)

    os.makedirs(out_dir, exist_ok=True)
    draw(os.path.join(out_dir, "preview.png"), False)
    draw(os.path.join(out_dir, "preview_bypass.png"), True)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--out", default=os.path.join(here, "..", "gui"), help="folder of the five PNGs")
    ap.add_argument("--preview", metavar="DIR", help="also write preview composites into DIR")
    ap.add_argument("--version", help="the preview's version label (default: the project's version)")
    args = ap.parse_args()

    os.makedirs(args.out, exist_ok=True)
    make_background(os.path.join(args.out, "background.png"))
    make_knob_strip(os.path.join(args.out, "goldknob.png"))
    make_button_strip(os.path.join(args.out, "goldbutton.png"))
    make_switch_strip(os.path.join(args.out, "slopeswitch.png"), SLOPE_EDGES, ["24", "48"], 10.0)
    make_switch_strip(os.path.join(args.out, "outswitch.png"), OUT_EDGES, ["M", "1", "2", "3"], 9.5)
    if args.preview:
        version = args.version or project_version(os.path.join(here, "..", "CMakeLists.txt"))
        preview(args.out, args.preview, version)


if __name__ == "__main__":
    main()

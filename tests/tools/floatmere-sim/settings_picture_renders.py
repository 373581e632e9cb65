#!/usr/bin/env python3
"""The settings picture as librsvg draws it: the window's body is there.

Plays a script that draws the settings window with floatmere-sim, converts
the picture with rsvg-convert and reads two pixels of the PNG: one inside
the window's body (its left margin, halfway down) must be the body's grey,
one in the picture's corner the backdrop's blue. A filter the converter does
not draw (it drops the element it applies to) leaves the backdrop inside.

usage: settings_picture_renders.py FLOATMERE_SIM RSVG_CONVERT WORK_DIR
"""
import os
import shutil
import struct
import subprocess
import sys
import zlib

BODY = (0xEC, 0xEC, 0xEC)
BACKDROP = (0xB8, 0xC4, 0xD6)
MARGIN = 30  # around the window, as the picture draws it


def read_png(path):
    """Width, height and rows of (r, g, b, a) of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and colour in (2, 6) and interlace == 0, f"unexpected PNG form {header}"
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            up_left = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - up_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - up_left)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else up_left
                line[i] = (line[i] + predictor) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


def pixel(png, x, y):
    _, _, channels, rows = png
    return tuple(rows[y][x * channels:x * channels + 3])


def near(a, b):
    return all(abs(p - q) <= 3 for p, q in zip(a, b))


def main():
    sim, rsvg, work = (os.path.abspath(a) for a in sys.argv[1:4])
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    script = os.path.join(work, "settings.scenario")
    with open(script, "w") as f:
        f.write("launch\nwait 0.5\npicture settings settings.svg\n")
    subprocess.run([sim, "--home", os.path.join(work, "home"), script], cwd=work, check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run([rsvg, os.path.join(work, "settings.svg"), "-o", os.path.join(work, "settings.png")], check=True)
    png = read_png(os.path.join(work, "settings.png"))
    width, height = png[0], png[1]
    failures = []
    inside = pixel(png, MARGIN + 8, height // 2)
    if not near(inside, BODY):
        failures.append(f"inside the window body: {inside}, expected {BODY}")
    outside = pixel(png, 4, 4)
    if not near(outside, BACKDROP):
        failures.append(f"outside the window: {outside}, expected {BACKDROP}")
    if failures:
        sys.exit("settings picture as rsvg-convert draws it (%dx%d): %s" % (width, height, "; ".join(failures)))
    print(f"the window's body and the backdrop are drawn ({width}x{height})")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""The html form of quorvin-render in a real browser.

Renders the showcase template as html and as a cell dump, lets headless Chromium take a
screenshot of the page and checks it against the dump: every blank cell is filled with the VGA
colour of its background, every full-block cell shows its foreground colour, and the screen
covers exactly 80 by 25 cells of 10 by 20 pixels at the top left, the rest being the page's
surround. Exits 77 (skipped) when Chromium is not installed.

Usage: render_html_browser_test.py <quorvin-render> <template>
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

AT = "2024-03-21 09:05"
COLUMNS, ROWS = 80, 25
CELL_WIDTH, CELL_HEIGHT = 10, 20  # the cell box of the page, in CSS pixels
WINDOW_WIDTH, WINDOW_HEIGHT = 880, 560
SKIP = 77

# The 16 console colours of the VGA palette.
PALETTE = [
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
]
FULL_BLOCK = "\u2588"


def rgb(value):
    return (value >> 16, (value >> 8) & 0xFF, value & 0xFF)


def find_chromium():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    return "/usr/bin/chromium" if os.access("/usr/bin/chromium", os.X_OK) else None


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def decode_png(data):
    """Rows of (r, g, b) tuples of an 8-bit, non-interlaced RGB or RGBA PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    position, idat, header = 8, bytearray(), None
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        position += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    width, height, depth, colour_type, _, _, interlace = header
    if depth != 8 or colour_type not in (2, 6) or interlace != 0:
        raise ValueError(f"unsupported PNG: depth {depth}, colour type {colour_type}, interlace {interlace}")
    channels = 4 if colour_type == 6 else 3
    stride = width * channels
    raw = zlib.decompress(bytes(idat))
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + ((left + up) >> 1)) & 0xFF
            elif kind == 4:
                upper_left = previous[i - channels] if i >= channels else 0
                line[i] = (line[i] + paeth(left, up, upper_left)) & 0xFF
        rows.append([tuple(line[x:x + 3]) for x in range(0, stride, channels)])
        previous = line
    return rows


def run_render(render, arguments):
    result = subprocess.run([render, "--at", AT, *arguments], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    if result.returncode != 0:
        sys.exit(f"FAIL: quorvin-render {' '.join(arguments)} ended with {result.returncode}: {result.stderr.decode()}")
    return result.stdout


def read_cells(dump):
    lines = dump.decode("utf-8").split("\n")
    if len(lines) != 2 * ROWS + 1 or lines[-1] != "":
        sys.exit(f"FAIL: the cell dump has {len(lines) - 1} lines, not {2 * ROWS}")
    glyphs = [line.ljust(COLUMNS) for line in lines[:ROWS]]
    attributes = [[int(pair, 16) for pair in line.split(" ")] for line in lines[ROWS:2 * ROWS]]
    return glyphs, attributes


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    render, template = sys.argv[1], sys.argv[2]
    chromium = find_chromium()
    if chromium is None:
        print("SKIP: chromium is not installed (Debian package chromium)")
        return SKIP

    glyphs, attributes = read_cells(run_render(render, ["--format", "cells", template]))
    with tempfile.TemporaryDirectory(prefix="quorvin-browser-") as folder:
        page = os.path.join(folder, "showcase.html")
        with open(page, "wb") as file:
            file.write(run_render(render, ["--format", "html", template]))
        profile = os.path.join(folder, "profile")
        os.mkdir(profile)
        shot = os.path.join(folder, "shot.png")
        command = [chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                   "--disable-background-networking", "--disable-component-update", "--disable-sync",
                   "--hide-scrollbars", "--force-device-scale-factor=1", f"--user-data-dir={profile}",
                   f"--screenshot={shot}", f"--window-size={WINDOW_WIDTH},{WINDOW_HEIGHT}"]
        if os.geteuid() == 0:
            command.append("--no-sandbox")
        command.append("file://" + page)
        browser = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=90)
        if browser.returncode != 0 or not os.path.exists(shot):
            sys.exit(f"FAIL: chromium ended with {browser.returncode} and no screenshot:\n{browser.stdout.decode(errors='replace')[-2000:]}")
        with open(shot, "rb") as file:
            pixels = decode_png(file.read())

    failures = []

    def expect(condition, message):
        if not condition and len(failures) < 20:
            failures.append(message)

    if len(pixels) != WINDOW_HEIGHT or len(pixels[0]) != WINDOW_WIDTH:
        sys.exit(f"FAIL: the screenshot is {len(pixels[0])}x{len(pixels)}, not {WINDOW_WIDTH}x{WINDOW_HEIGHT}")
    screen_width, screen_height = COLUMNS * CELL_WIDTH, ROWS * CELL_HEIGHT

    surround = pixels[WINDOW_HEIGHT - 1][WINDOW_WIDTH - 1]
    expect(surround not in [rgb(colour) for colour in PALETTE], f"the surround {surround} is a palette colour")
    for y in range(WINDOW_HEIGHT):
        for x in range(WINDOW_WIDTH):
            if x >= screen_width or y >= screen_height:
                expect(pixels[y][x] == surround, f"pixel ({x},{y}) outside the 80x25 cells is {pixels[y][x]}")

    blank_cells = block_cells = 0
    edge_cells = set()  # "right" and "bottom" once a blank cell there is checked
    for row in range(ROWS):
        for column in range(COLUMNS):
            attribute = attributes[row][column]
            left, top = column * CELL_WIDTH, row * CELL_HEIGHT
            glyph = glyphs[row][column]
            if glyph == " ":
                blank_cells += 1
                if column == COLUMNS - 1:
                    edge_cells.add("right")
                if row == ROWS - 1:
                    edge_cells.add("bottom")
                background = rgb(PALETTE[(attribute >> 4) & 0x07])
                for y in range(top, top + CELL_HEIGHT):
                    for x in range(left, left + CELL_WIDTH):
                        expect(pixels[y][x] == background,
                               f"blank cell ({column + 1},{row + 1}), attribute {attribute:02X}: pixel ({x},{y}) is "
                               f"{pixels[y][x]}, not {background}")
            elif glyph == FULL_BLOCK and not attribute & 0x80:
                block_cells += 1
                centre = pixels[top + CELL_HEIGHT // 2][left + CELL_WIDTH // 2]
                foreground = rgb(PALETTE[attribute & 0x0F])
                expect(centre == foreground, f"full block at ({column + 1},{row + 1}): centre {centre}, not {foreground}")

    # A blank cell checked in the last column and in the last row shows that the screen reaches them.
    expect(edge_cells == {"right", "bottom"}, f"no blank cell to check in column 80 or row 25: {edge_cells}")
    expect(block_cells > 0, "the showcase has no full-block cell to check a foreground colour")
    if failures:
        print("FAIL:\n  " + "\n  ".join(failures))
        return 1
    print(f"PASS: {blank_cells} blank cells and {block_cells} full-block cells match the palette; "
          f"the screen is {COLUMNS}x{ROWS} cells of {CELL_WIDTH}x{CELL_HEIGHT} pixels")
    return 0


if __name__ == "__main__":
    sys.exit(main())

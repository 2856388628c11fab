#!/usr/bin/env python3
"""The html form of quorvin-render in a real browser.

Renders the showcase template as html, as a png picture and as a cell dump, lets headless
Chromium take a screenshot of the page and checks it pixel by pixel against the picture: the page
draws the same glyph bitmaps in the same colours, so every pixel of the 80x25 cells matches (a
blinking cell may also be caught in its dark phase, showing its background only), and the rest of
the window is the page's surround. Checked at the default geometry and at --cell-width 9
--scale 2. The page's text is what a reader selects and searches: in a copy of the page with a
probe script, the browser finds a word of the screen, and selecting the whole screen gives the 25
rows of the text form. Exits 77 (skipped) when Chromium is not installed.

Usage: render_html_browser_test.py [--text-only] <quorvin-render> <template>
"""

import json
import html
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

from png_reader import decode_png

AT = pathlib.Path(__file__).with_name("test_clock.txt").read_text().strip()  # the tests' clock
COLUMNS, ROWS = 80, 25
# Cell width, scale and the browser window for each geometry checked.
GEOMETRIES = [(8, 1, 700, 460), (9, 2, 1500, 860)]
SKIP = 77

# The 16 console colours of the VGA palette.
PALETTE = [
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
]


def rgb(value):
    return (value >> 16, (value >> 8) & 0xFF, value & 0xFF)


def find_chromium():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    return "/usr/bin/chromium" if os.access("/usr/bin/chromium", os.X_OK) else None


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


def screenshot(chromium, page, folder, window_width, window_height):
    shot = os.path.join(folder, "shot.png")
    if os.path.exists(shot):
        os.remove(shot)
    command = [*browser_command(chromium, folder), "--hide-scrollbars", "--force-device-scale-factor=1",
               f"--screenshot={shot}", f"--window-size={window_width},{window_height}", "file://" + page]
    browser = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=90)
    if browser.returncode != 0 or not os.path.exists(shot):
        sys.exit(f"FAIL: chromium ended with {browser.returncode} and no screenshot:\n{browser.stdout.decode(errors='replace')[-2000:]}")
    with open(shot, "rb") as file:
        return decode_png(file.read())


# Searches the page for a word, selects the whole screen and leaves what it found on the body.
PROBE = """<script>
const found = window.find(%s);
const range = document.createRange();
range.selectNodeContents(document.querySelector(".screen"));
const selection = window.getSelection();
selection.removeAllRanges();
selection.addRange(range);
document.body.setAttribute("data-probe", JSON.stringify({found: found, text: selection.toString()}));
</script>"""


def browser_command(chromium, folder):
    profile = os.path.join(folder, "profile")
    os.makedirs(profile, exist_ok=True)
    command = [chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               f"--user-data-dir={profile}"]
    if os.geteuid() == 0:
        command.append("--no-sandbox")
    return command


def check_text(render, template, chromium):
    """The failures of the page's text: search and selection against the text form."""
    rows = run_render(render, ["--format", "text", template]).decode("utf-8").split("\n")[:ROWS]
    word = next(part for row in rows for part in row.split("  ") if len(part.strip()) > 8).strip()
    page = run_render(render, ["--format", "html", template]).decode("utf-8")
    with tempfile.TemporaryDirectory(prefix="quorvin-browser-") as folder:
        probed = os.path.join(folder, "probe.html")
        with open(probed, "w", encoding="utf-8") as file:
            file.write(page.replace("</body>", PROBE % json.dumps(word) + "</body>"))
        browser = subprocess.run([*browser_command(chromium, folder), "--dump-dom", "file://" + probed],
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=90)
    found = re.search(r'data-probe="([^"]*)"', browser.stdout.decode("utf-8", errors="replace"))
    if not found:
        return ["the probe left no result in the page"]
    probe = json.loads(html.unescape(found.group(1)))
    failures = []
    if not probe["found"]:
        failures.append(f"searching the page for {word!r} finds nothing")
    # Blank rows at the top and the bottom aside, which selection leaves or adds at its edges.
    selected = probe["text"].strip("\n").split("\n")
    rows = "\n".join(rows).strip("\n").split("\n")
    if selected != rows:
        failures.append(f"the selected screen is {len(selected)} lines, starting {selected[:3]!r}, "
                        f"not the text form's rows {rows[:3]!r}")
    return failures


def check_geometry(render, template, chromium, attributes, cell_width, scale, window_width, window_height):
    """The failures of one geometry, and the number of pixels compared."""
    geometry = ["--cell-width", str(cell_width), "--scale", str(scale)]
    picture = decode_png(run_render(render, ["--format", "png", *geometry, template]))
    with tempfile.TemporaryDirectory(prefix="quorvin-browser-") as folder:
        page = os.path.join(folder, "showcase.html")
        with open(page, "wb") as file:
            file.write(run_render(render, ["--format", "html", *geometry, template]))
        pixels = screenshot(chromium, page, folder, window_width, window_height)

    failures = []

    def expect(condition, message):
        if not condition and len(failures) < 20:
            failures.append(f"cell width {cell_width}, scale {scale}: {message}")

    if len(pixels) != window_height or len(pixels[0]) != window_width:
        return [f"the screenshot is {len(pixels[0])}x{len(pixels)}, not {window_width}x{window_height}"], 0
    cell_w, cell_h = cell_width * scale, 16 * scale
    screen_width, screen_height = COLUMNS * cell_w, ROWS * cell_h
    if len(picture) != screen_height or len(picture[0]) != screen_width:
        return [f"the png picture is {len(picture[0])}x{len(picture)}, not {screen_width}x{screen_height}"], 0

    surround = pixels[window_height - 1][window_width - 1]
    expect(surround not in [rgb(colour) for colour in PALETTE], f"the surround {surround} is a palette colour")
    for y in range(window_height):
        for x in range(window_width):
            if x >= screen_width or y >= screen_height:
                expect(pixels[y][x] == surround, f"pixel ({x},{y}) outside the 80x25 cells is {pixels[y][x]}")
                continue
            if pixels[y][x] == picture[y][x]:
                continue
            attribute = attributes[y // cell_h][x // cell_w]
            dark_phase = attribute & 0x80 and pixels[y][x] == rgb(PALETTE[(attribute >> 4) & 0x07])
            expect(dark_phase, f"pixel ({x},{y}) of cell ({x // cell_w + 1},{y // cell_h + 1}) is {pixels[y][x]} in "
                               f"the page, {picture[y][x]} in the png picture")
    return failures, screen_width * screen_height


def main():
    arguments = sys.argv[1:]
    text_only = arguments[:1] == ["--text-only"]
    arguments = arguments[1:] if text_only else arguments
    if len(arguments) != 2:
        sys.exit(__doc__)
    render, template = arguments
    chromium = find_chromium()
    if chromium is None:
        print("SKIP: chromium is not installed (Debian package chromium)")
        return SKIP

    _, attributes = read_cells(run_render(render, ["--format", "cells", template]))
    failures, compared = check_text(render, template, chromium), 0
    for cell_width, scale, window_width, window_height in [] if text_only else GEOMETRIES:
        found, count = check_geometry(render, template, chromium, attributes, cell_width, scale,
                                      window_width, window_height)
        failures += found
        compared += count
    if failures:
        print("FAIL:\n  " + "\n  ".join(failures))
        return 1
    print(f"PASS: search and selection see the rows; {compared} pixels of the page match the png picture")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""--format ans against the peer renderer, pixel for pixel, and back through --import-art.

For every example, the imported art example and generated screens (ESC's glyph, a full row 25,
blinking and bright cells), writes the screen as an ANSI art file (--format ans) and the same
screen's cells (--format cells) as a .bin file of character and attribute pairs. ansilove draws
both with the same font and palette, so the two pictures must be equal pixel for pixel: every
differing pixel is a cell the art file gets wrong. Then the art file goes back through
--import-art: the template's screen must hold the art's cells on the rows it imports, and the art
file of that screen must draw those rows as the first one does. Exits 77 when ansilove is missing.

Usage: ans_ansilove_test.py <quorvin-render> <source folder> [folder to keep the files in]
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

from art_import_ansilove_test import AT, COLUMNS, CELL_HEIGHT, ROWS, ansilove, rows_of, run

SKIP = 77
# The glyphs no ANSI file can hold as themselves, and the stand-ins the art file draws instead.
STAND_INS = {0x1A: 0x10, 0x1B: 0x11}


def glyph_bytes(source):
    """The screen byte of each glyph the cell dump shows, read from the glyph table itself (the
    conversion refuses the pictures of the bytes the board acts on, which a screen can hold)."""
    table = open(os.path.join(source, "terminal", "glyphs.h")).read()
    body = table[table.index("Cp437Glyphs = {"):table.index("};")]
    points = [int(value, 16) for value in re.findall(r"0x([0-9A-F]{4})", body)]
    assert len(points) == 256
    reverse = {}
    for byte, point in enumerate(points):
        reverse.setdefault(chr(point), byte)
    reverse[" "] = 0x20  # bytes 0 and 255 show as blanks too; a blank is read back as the space
    return reverse


def board_cells(render, template, reverse):
    """The previewed screen: 25 rows of (glyph byte, attribute) pairs."""
    dump = run(render, ["--at", AT, "--format", "cells", template])
    lines = dump.stdout.decode("utf-8").split("\n")
    glyphs = [[reverse[ch] for ch in line.ljust(COLUMNS)] for line in lines[:ROWS]]
    attributes = [[int(value, 16) for value in line.split()] for line in lines[ROWS:2 * ROWS]]
    return [[(glyphs[r][c], attributes[r][c]) for c in range(COLUMNS)] for r in range(ROWS)]


def generated(folder):
    """Templates whose screens use what an art file finds hard: the last cell, ESC's glyph, blinking."""
    full = b"".join(bytes([0x41 + column % 26]) for column in range(80))
    shapes = {
        "last-cell": [b"\x1b[44;2J\x1b[1;33;5m" + full, b"\x1b[25;1H\x1b[0;31;47m" + full[:79] + b"\x1b[1;5m\xdb"],
        "escape-glyph": [b"\x1b[2Jbefore \x1bz after, \x1b[1;32mbright\x1b[0;5;35;46m blinking \x1b[0m\xb0\xb1\xb2"],
        "every-colour": [b"".join(b"\x1b[0;%s%s3%d;4%dm%c" % (b"1;" if f & 8 else b"", b"5;" if b & 8 else b"",
                                                             f & 7, b & 7, 0x30 + f)
                                  for f in range(16)) for b in range(16)],
    }
    paths = []
    for name, lines in shapes.items():
        path = os.path.join(folder, name + ".frm")
        body = b"[HEADER_BEGIN]\r\n" + b"".join(line + b"\r\n" for line in lines) + b"[USER]\r\n[HEADER_END]\r\n"
        open(path, "wb").write(body)
        paths.append(path)
    return paths


def picture_rows(picture, rows):
    return picture[2][:rows * CELL_HEIGHT]


def bin_file(screen, path):
    # A still picture shows no blinking, and ansilove draws blinking cells on black wrongly in
    # .bin files: the blink bit stays out, as ansilove leaves it out of the art file without iCE.
    open(path, "wb").write(b"".join(bytes([STAND_INS.get(glyph, glyph), attribute & 0x7F])
                                    for row in screen for glyph, attribute in row))


def check(render, template, folder, reverse, failures):
    name = os.path.splitext(os.path.basename(template))[0]
    art = os.path.join(folder, name + ".ans")
    written = run(render, ["--at", AT, "--format", "ans", "--output", art, template])
    if written.returncode not in (0, 11, 200):
        failures.append("%s: --format ans exit %d: %s" % (name, written.returncode, written.stderr))
        return
    screen = board_cells(render, template, reverse)
    bin_file(screen, os.path.join(folder, name + ".bin"))
    theirs = ansilove(art, os.path.join(folder, name + "-ans.png"), [])
    ours = ansilove(os.path.join(folder, name + ".bin"), os.path.join(folder, name + "-bin.png"), ["-c", str(COLUMNS)])
    if theirs[:2] != ours[:2] or theirs[2] != ours[2]:
        size = "%dx%d against %dx%d" % (theirs[0], theirs[1], ours[0], ours[1])
        row = next((y // CELL_HEIGHT + 1 for y in range(min(theirs[1], ours[1])) if theirs[2][y] != ours[2][y]), None)
        failures.append("%s: the art file's picture differs (%s), first at screen row %s" % (name, size, row))
    # Art, then template, then the screen, then art again.
    again = os.path.join(folder, name + "-imported.frm")
    imported = run(render, ["--import-art", art, "--output", again])
    if imported.returncode != 0:
        failures.append("%s: --import-art of the art file: exit %d: %s" % (name, imported.returncode, imported.stderr))
        return
    rows = rows_of(again, imported.stderr.decode("utf-8", "replace"))
    back = board_cells(render, again, reverse)
    stand_in = [[(STAND_INS.get(glyph, glyph), attribute) for glyph, attribute in row] for row in screen]
    for row in range(rows):
        if back[row] != stand_in[row]:
            column = next(c for c in range(COLUMNS) if back[row][c] != stand_in[row][c])
            failures.append("%s: the imported template's screen differs at row %d, column %d: %r against %r"
                            % (name, row + 1, column + 1, back[row][column], stand_in[row][column]))
            break
    art_again = os.path.join(folder, name + "-again.ans")
    run(render, ["--at", AT, "--format", "ans", "--output", art_again, again])
    second = ansilove(art_again, os.path.join(folder, name + "-again.png"), [])
    if picture_rows(second, rows) != picture_rows(theirs, rows):
        failures.append("%s: the art file of the imported template draws its %d rows otherwise" % (name, rows))
    print("%-20s art file drawn as its cells; %2d rows back through --import-art" % (name, rows))


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    if shutil.which("ansilove") is None:
        print("ansilove is not installed: skipped")
        return SKIP
    render = os.path.abspath(sys.argv[1])
    source = sys.argv[2]
    examples = os.path.join(source, "examples")
    reverse = glyph_bytes(source)
    keep = sys.argv[3] if len(sys.argv) > 3 else None
    folder = keep or tempfile.mkdtemp(prefix="quorvin-ans-")
    os.makedirs(folder, exist_ok=True)
    failures = []
    try:
        templates = sorted(os.path.join(examples, entry) for entry in os.listdir(examples) if entry.endswith(".frm"))
        for template in templates + generated(folder):
            check(render, template, folder, reverse, failures)
    finally:
        if keep is None:
            shutil.rmtree(folder, ignore_errors=True)
    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

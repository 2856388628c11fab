#!/usr/bin/env python3
"""Imported art against the peer renderer, cell by cell.

Draws art fixtures (every colour pair, shading, long wrapped rows, three-digit moves, ESC[?7h,
SAUCE records, a screen with text the board would take as macros, a screen too rich for the
template, a framed design with live macros, whose frame cells alone are compared), imports each
with `quorvin-render --import-art`, previews the template as a cell dump
and writes the dump's imported rows as a .bin file of character and attribute pairs. ansilove
renders the art and the .bin; the two pictures are compared cell by cell (8 by 16 pixels each).
Prints the share of equal cells for every fixture and fails unless every imported cell is equal
and the left-out rows are the expected ones. Exits 77 (skipped) when ansilove is not installed.

Usage: art_import_ansilove_test.py <quorvin-render> [folder to keep the files in]
"""

import os
import pathlib
import re
import shutil
import struct
import subprocess
import sys
import tempfile

from png_reader import decode_png

SKIP = 77
AT = pathlib.Path(__file__).with_name("test_clock.txt").read_text().strip()  # the tests' clock
COLUMNS, ROWS = 80, 25
CELL_WIDTH, CELL_HEIGHT = 8, 16
ESC = b"\x1b"


def csi(text):
    return ESC + b"[" + text.encode()


def sauce(columns, rows, comments=(), ice=False):
    """A SAUCE record for character data of the ANSi type, with its comment block and the EOF byte."""
    block = b""
    if comments:
        block = b"COMNT" + b"".join(c.encode().ljust(64) for c in comments)
    record = b"SAUCE00" + b"Fixture".ljust(35) + b"QuorvinOutput tests".ljust(20) + b"".ljust(20)
    record += b"20240321" + struct.pack("<IBBHHHHBB", 0, 1, 1, columns, rows, 0, 0, len(comments), 1 if ice else 0)
    record += b"IBM VGA".ljust(22, b"\0")
    assert len(record) == 128
    return b"\x1a" + block + record


def colour_pairs():
    """Every foreground on every background, plain and blinking, one background to a row."""
    art = b""
    for background in range(8):
        for blink in (0, 1):
            for foreground in range(16):
                bold = "1;" if foreground >= 8 else ""
                art += csi("0;%s%s3%d;4%dm" % (bold, "5;" if blink else "", foreground % 8, background))
                art += bytes([0x41 + foreground, 0xDB if blink else 0xB1])
        art += csi("0m") + b"\r\n"
    return art


def shading():
    """Gradients of the shade blocks in colours, LF line ends only."""
    art = b""
    shades = [0x20, 0xB0, 0xB1, 0xB2, 0xDB]
    for row in range(20):
        art += csi("%d;3%d;4%dm" % (row % 2, row % 8, (row + 3) % 8))
        for column in range(79):
            art += bytes([shades[(column + row) * len(shades) // 80 % len(shades)]])
        art += csi("0m") + b"\n"
    return art


def wrapped():
    """Rows that fill 80 columns with no line end, one of 160 characters, one full row with CR LF."""
    art = csi("0;1;37;44m")
    for row in range(6):
        art += bytes([0x30 + (row + column) % 43 for column in range(80)])
    art += csi("0;32m") + bytes([0xC4] * 160)
    art += csi("0;33m") + b"=" * 80 + b"\r\n" + b"after a full row and its line end"
    return art


def moves():
    """Cursor moves and positions with three-digit parameters, save and restore."""
    art = csi("0m") + csi("2J")
    art += csi("003;010H") + csi("1;31m") + b"row 3, column 10"
    art += csi("005;001H") + csi("0;36m") + b"left" + csi("010C") + b"ten on" + csi("003D") + b"BACK"
    art += csi("002A") + b"up two" + csi("004B") + csi("012D") + b"down four"
    art += csi("s") + csi("001;070H") + csi("1;33;41m") + b"corner" + csi("u") + csi("0m") + b"<restored"
    art += csi("008;075f") + csi("34;47m") + b"edge!" + csi("0m")
    art += csi("012;040H") + b"\xfe"
    return art


def wrap_mode():
    """ESC[?7h before rows that wrap, with SGR codes of many parameters."""
    art = csi("?7h") + csi("0;1;5;35;40m")
    art += bytes([0xB2] * 100) + csi("0;0;0;36;1;44m") + b" wrapped on " + csi("0m") + b" plain"
    return art


def with_sauce():
    """An 80-column screen followed by a SAUCE record with a comment line."""
    art = csi("0;1;37;42m") + b" SAUCE ".center(80, b"\xcd") + csi("0m")
    art += b"the record and its comment are no part of the picture\r\n"
    return art + sauce(80, 3, ["drawn for the import tests"])


def narrow_sauce():
    """A SAUCE record of 40 columns: rows wrap at column 40."""
    art = csi("0;30;43m") + b"forty columns wide, so this wraps at forty" + csi("0m") + b"." * 40
    return art + sauce(40, 3)


def lookalikes():
    """A screen whose text the board would take as macros, directives and markers, 24+ rows."""
    lines = [
        b"@NAME(20) @name(5) $PERCENT(1,2) $percent(3,4) @@TOTAL_USERS(3)",
        b"SHOW=12", b"  bull=news", b"Online users: 3", b"[USER]", b"[ header_end ]", b"@",
        b"\x0e Ctrl-N \x01\x02\x03 glyphs \x7f\xff\x00 end",
    ]
    art = csi("0;1;36m") + b"\xc9" + b"\xcd" * 78 + b"\xbb"
    for row in range(30):
        text = lines[row % len(lines)]
        art += csi("0;1;36m") + b"\xba" + csi("0;37m") + text
        art += csi("%d;80H" % (row + 2)) + csi("1;36m") + b"\xba"
    return art


def rich():
    """Every cell its own colour: more than the template's 50 lines can draw."""
    art = b""
    for row in range(24):
        for column in range(80):
            art += csi("0;%s3%d;4%dm" % ("1;" if (row + column) % 3 else "", (row * 7 + column) % 8, (row + column * 5) % 8))
            art += bytes([0xB0 + (row + column) % 3])
    return art


def ice_colours():
    """Bright backgrounds by blink under the SAUCE iCE flag: blanks, full and half blocks, which the
    board draws exactly with block glyphs, on every background."""
    art = b""
    glyphs = [0x20, 0xDB, 0xDC, 0xDF, 0xDD, 0xDE, 0x00, 0xFF]
    for background in range(8):
        for foreground in range(8):
            glyph = glyphs[(foreground + background) % 8]
            # A bright foreground on a half block has no exact drawing: the dark counterpart stands in.
            bold = "1;" if foreground % 2 and glyph not in (0xDC, 0xDF, 0xDD, 0xDE) else ""
            art += csi("0;5;%s3%d;4%dm" % (bold, foreground, background)) + bytes([glyph]) * 2
        art += csi("0m") + b"\r\n"
    return art + sauce(80, 8, ice=True)


def viewer_differences():
    """Sequences where ansilove departs from the terminal rules the import follows: tab stops (it
    moves 8 columns), ESC[K (it ignores it), ESC[m and codes 22-49 and 90-107 (it ignores them)."""
    art = csi("0;44m") + b"tab:\tstop" + csi("0m") + b"\r\n"
    art += b"erase me" + csi("5D") + csi("41m") + csi("K") + csi("0m") + b"\r\n"
    art += csi("1;33;44m") + b"reset by ESC[m:" + csi("m") + b" grey\r\n"
    art += csi("1;5;33m") + b"bold" + csi("22m") + b" off" + csi("0;91m") + b" bright red\r\n"
    return art


def framed_live():
    """A framed design whose fields touch the frame on both sides, with a percent bar in the title,
    a caller block and a footer; imported with its macros live, its frames must stay as drawn."""
    def row(text):
        return csi("0;36m") + b"\xba" + csi("1;33m") + text.ljust(78) + csi("0;36m") + b"\xba"
    art = csi("0;36m") + b"\xc9" + b"\xcd" * 78 + b"\xbb"
    art += row(b"@HOUR:@MIN $PERCENT(@TOTAL_USERS(3),@NEW_USERS(3),219,176,20)")
    art += row(b"@NEWU(42,32)@NAME(18)")
    for _ in range(4):
        art += row(b"")
    art += row(b"callers @TOTAL_USERS(3)")
    art += csi("0;36m") + b"\xc8" + b"\xcd" * 78 + b"\xbc" + csi("0m")
    return art


# name: (art, ansilove options, expected left-out message or None[, import options])
FIXTURES = {
    "colour_pairs": (colour_pairs(), [], None),
    "shading": (shading(), [], None),
    "wrapped": (wrapped(), [], None),
    "moves": (moves(), [], None),
    "wrap_mode": (wrap_mode(), [], None),
    "sauce": (with_sauce(), ["-S"], None),
    "ice": (ice_colours(), ["-S", "-i"], "cells have a bright background, which the board cannot show"),
    "narrow_sauce": (narrow_sauce(), ["-S"], None),
    "lookalikes": (lookalikes(), [], "rows 25 to 31 left out: the screen shows 24 rows of art without scrolling"),
    "rich": (rich(), [], "left out: drawing them would take more than the template's 50 lines of 255 characters"),
    "differences": (viewer_differences(), [], None),
    "framed_live": (framed_live(), [], "the caller block's line takes", ["--keep-macros"]),
}
# Fixtures imported with live macros: their fields show values, so only the cells the art draws
# with a frame glyph (0xB0 to 0xDF) are compared, which must stay exactly where they are drawn.
FRAMES_ONLY = {"framed_live"}
# Fixtures whose share is shown but not required: the viewers' rules differ there on purpose.
INFORMATIONAL = {"differences"}


def read_png(path):
    """Width, height and rows of RGB triples of a PNG file."""
    with open(path, "rb") as file:
        rows = decode_png(file.read())
    return len(rows[0]), len(rows), rows


def cell(picture, row, column):
    _, _, pixels = picture
    return tuple(tuple(pixels[row * CELL_HEIGHT + y][column * CELL_WIDTH:(column + 1) * CELL_WIDTH])
                 for y in range(CELL_HEIGHT))


def ansilove(source, target, options):
    subprocess.run(["ansilove", "-q", *options, "-o", target, source], check=True, stdout=subprocess.DEVNULL)
    return read_png(target)


def run(render, arguments, stdin=None):
    return subprocess.run([render, *arguments], input=stdin, capture_output=True)


def board_cells(render, template, folder):
    """The previewed screen: 25 rows of (glyph byte, attribute) pairs."""
    dump = run(render, ["--at", AT, "--format", "cells", template])
    assert dump.returncode == 0, dump.stderr
    lines = dump.stdout.decode("utf-8").split("\n")
    text = "\n".join(line.ljust(COLUMNS) for line in lines[:ROWS]) + "\n"
    glyphs = run(render, ["--convert", "-"], stdin=text.encode("utf-8"))
    assert glyphs.returncode == 0, glyphs.stderr
    glyph_rows = glyphs.stdout.split(b"\r\n")
    attributes = [[int(value, 16) for value in line.split()] for line in lines[ROWS:2 * ROWS]]
    return [[(glyph_rows[r][c], attributes[r][c]) for c in range(COLUMNS)] for r in range(ROWS)]


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    if shutil.which("ansilove") is None:
        print("ansilove is not installed: skipped")
        return SKIP
    render = os.path.abspath(sys.argv[1])
    keep = sys.argv[2] if len(sys.argv) > 2 else None
    folder = keep or tempfile.mkdtemp(prefix="quorvin-art-")
    os.makedirs(folder, exist_ok=True)
    failures = []
    try:
        for name, (art, options, left_out, *import_options) in FIXTURES.items():
            source = os.path.join(folder, name + ".ans")
            template = os.path.join(folder, name + ".frm")
            open(source, "wb").write(art)
            imported = run(render, ["--import-art", source, *(import_options[0] if import_options else []),
                                    "--output", template])
            messages = imported.stderr.decode("utf-8", "replace")
            if imported.returncode != 0:
                failures.append("%s: --import-art exit %d: %s" % (name, imported.returncode, messages))
                continue
            if (left_out is None) != (messages == "") or (left_out is not None and left_out not in messages):
                failures.append("%s: expected %r on standard error, got %r" % (name, left_out, messages))

            screen = board_cells(render, template, folder)
            peer = ansilove(source, os.path.join(folder, name + ".png"), options)
            width = peer[0] // CELL_WIDTH
            imported_rows = rows_of(template, messages)
            # A still picture shows no blinking, and ansilove draws blinking cells on black wrongly
            # in .bin files: the blink bit stays out; the import's self-check compares it.
            binary = b"".join(bytes([glyph, attribute & 0x7F]) for row in screen[:imported_rows] for glyph, attribute in row)
            bin_path = os.path.join(folder, name + ".bin")
            open(bin_path, "wb").write(binary)
            ours = ansilove(bin_path, os.path.join(folder, name + "-imported.png"), ["-c", str(COLUMNS)])
            frames = None
            if name in FRAMES_ONLY:
                plain = os.path.join(folder, name + "-plain.frm")
                assert run(render, ["--import-art", source, "--output", plain]).returncode == 0
                frames = [[0xB0 <= glyph <= 0xDF for glyph, _ in row] for row in board_cells(render, plain, folder)]
            equal = total = 0
            first_difference = None
            for r in range(imported_rows):
                for c in range(COLUMNS):
                    if frames is not None and not frames[r][c]:
                        continue
                    total += 1
                    theirs = cell(peer, r, c) if c < width and (r + 1) * CELL_HEIGHT <= peer[1] else None
                    same = cell(ours, r, c) == theirs if theirs is not None else screen[r][c] == (32, 7)
                    equal += same
                    if not same and first_difference is None:
                        first_difference = (r + 1, c + 1)
            share = 100.0 * equal / total if total else 0.0
            print("%-13s %2d rows imported, %4d of %4d cells equal to ansilove's rendering: %6.2f %%%s"
                  % (name, imported_rows, equal, total, share, " (shown only)" if name in INFORMATIONAL else ""))
            if equal != total and name not in INFORMATIONAL:
                failures.append("%s: first different cell at row %d, column %d" % ((name,) + first_difference))
    finally:
        if keep is None:
            shutil.rmtree(folder, ignore_errors=True)
    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


def rows_of(template, messages):
    """How many rows the template draws: from its first note, "drawn rows 1 to N: ..." or "drawn row
    1: ...", or, where art too rich for the lines gave the note up, from the rows left out."""
    first = open(template, "rb").read().split(b"\r\n", 1)[0]
    if first.startswith(b"drawn "):
        return int(first.split(b":", 1)[0].rsplit(b" ", 1)[1])
    left_out = re.search(r"rows? (\d+)(?: to \d+)? left out: drawing", messages)
    return int(left_out.group(1)) - 1 if left_out else ROWS - 1

if __name__ == "__main__":
    sys.exit(main())

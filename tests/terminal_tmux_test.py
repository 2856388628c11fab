#!/usr/bin/env python3
"""--terminal xterm against a real VT terminal: tmux at 80x24, cell for cell.

For every example and generated templates (text, colours, moves, full rows, row 25, save and
restore, erase, controls), writes the stream a caller receives (--format stream), turns its
code-page-437 bytes 0x80-0xFF into UTF-8 glyphs and leaves every other byte as it is, draws it in
a tmux pane of 80x24 on a private server, and compares `capture-pane -e` (glyphs, colours, bold as
xterm's bright colours, blink, reverse) with the cell dump of `--terminal xterm`, row by row.
Exits 77 (skipped) when tmux is not installed.

Usage: terminal_tmux_test.py <quorvin-render> <source folder> [folder to keep the files in]
"""

import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
AT = pathlib.Path(__file__).with_name("test_clock.txt").read_text().strip()  # the tests' clock
COLUMNS, ROWS = 80, 24
# The console's colour of each ANSI colour number (black, red, green, yellow, blue, magenta, cyan, white).
CONSOLE_OF_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]


def glyph_table(source):
    table = open(os.path.join(source, "terminal", "glyphs.h")).read()
    body = table[table.index("Cp437Glyphs = {"):]
    points = [int(value, 16) for value in re.findall(r"0x([0-9A-F]{4})", body)[:256]]
    reverse = {}
    for byte, point in enumerate(points):
        reverse.setdefault(chr(point), byte)
    reverse[" "] = 0x20  # bytes 0 and 255 show as blanks too; a blank is read back as the space
    return points, reverse


def generated(folder):
    """Templates that use what terminals draw differently, each a header of these lines.

    They keep away from the edits at a wrap owed at column 80, where tmux parts from xterm's own
    source (cursor.c, util.c): tmux keeps the wrap across a line feed and an erase, where xterm
    drops it; a backspace leaves tmux on column 80, xterm on 79; a save and restore forgets it in
    tmux and brings it back in xterm."""
    full = "".join(chr(0x41 + column % 26) for column in range(80))
    shapes = {
        "text-and-colours": ["plain", "\x1b[1;31mbright red\x1b[0;32;44m green on blue\x1b[0m back",
                             "\x1b[5;33mblinking\x1b[0m \x1b[7mreverse\x1b[0m", "\xc9\xcd\xcd\xbb \xb0\xb1\xb2\xdb"],
        "moves": ["\x1b[2J\x1b[1;1Htop", "\x1b[10;20Hmiddle\x1b[3Aup\x1b[5Bdown\x1b[4Dback\x1b[6Cfwd",
                  "\x1b[99Cedge\x1b[99Bbottom", "\x1b[12;70H1234567890more"],
        "full-rows": [full, full + full, "after", "\x1b[20;1H" + full, "next"],
        "row-25": ["\x1b[2Jhome", "\x1b[25;1Hrow twenty-five\x1b[25;80HZ", "\x1b[24;1Hrow 24"],
        "save-restore": ["\x1b[10;10H\x1b[s\x1b[1;35mcolour\x1b[uback\x1b[5;5Hx\x1b[uagain",
                         "\x1b[u\x1b[33mrestored without a fresh save"],
        "erase": ["\x1b[44;2Jblue?", "\x1b[44m\x1b[2Jerased blue", "\x1b[5;10Hcut here\x1b[5;14H\x1b[K",
                  "\x1b[41m\x1b[8;1H" + full[:40] + "\x1b[8;20H\x1b[1K", "\x1b[0m\x1b[12;1H\x1b[J"],
        "controls": ["tab\tstop\tand\ttab", "bs\x08\x08X ff\x0cafter ff", "vt\x0bdown del\x7fx one\x01two",
                     "\x1b[1;74Htabs\t\tend"],
        "scroll": ["line %d of thirty" % n for n in range(30)],
    }
    paths = []
    for name, lines in shapes.items():
        path = os.path.join(folder, name + ".frm")
        body = "[HEADER_BEGIN]\r\n" + "".join(line + "\r\n" for line in lines) + "[USER]\r\n[HEADER_END]\r\n"
        open(path, "wb").write(body.encode("latin-1"))
        paths.append(path)
    return paths


def render(program, arguments):
    done = subprocess.run([program, "--at", AT, *arguments], capture_output=True)
    return done.stdout


def model_cells(program, template, reverse):
    dump = render(program, ["--terminal", "xterm", "--format", "cells", template]).decode("utf-8").split("\n")
    glyphs = [[reverse[ch] for ch in line.ljust(COLUMNS)] for line in dump[:ROWS]]
    attributes = [[int(value, 16) for value in line.split()] for line in dump[25:25 + ROWS]]
    return [[(glyphs[r][c], attributes[r][c]) for c in range(COLUMNS)] for r in range(ROWS)]


class Pen:
    def __init__(self):
        self.reset()

    def reset(self):
        self.fg, self.bg, self.bold, self.blink, self.reverse = 7, 0, False, False, False

    def apply(self, codes):
        codes = codes or [0]
        i = 0
        while i < len(codes):
            code = codes[i]
            if code == 0: self.reset()
            elif code == 1: self.bold = True
            elif code == 5: self.blink = True
            elif code == 7: self.reverse = True
            elif code == 22: self.bold = False
            elif code == 25: self.blink = False
            elif code == 27: self.reverse = False
            elif 30 <= code <= 37: self.fg = code - 30
            elif code == 39: self.fg = 7
            elif 40 <= code <= 47: self.bg = code - 40
            elif code == 49: self.bg = 0
            elif 90 <= code <= 97: self.fg = code - 90 + 8
            elif 100 <= code <= 107: self.bg = code - 100
            elif code in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
                value = codes[i + 2]
                if code == 38: self.fg = value if value < 16 else 7
                else: self.bg = value & 7
                i += 2
            i += 1

    def attribute(self):
        """As xterm draws it: bold brightens the colour (boldColors), reverse swaps the two."""
        fg = self.fg | (8 if self.bold else 0)
        fg = CONSOLE_OF_ANSI[fg & 7] | (fg & 8)
        bg = CONSOLE_OF_ANSI[self.bg & 7]
        if self.reverse:
            fg, bg = bg, fg
        return (bg & 7) << 4 | (fg & 15) | (0x80 if self.blink else 0)


def tmux_cells(capture, reverse):
    rows = []
    pen = Pen()
    for line in capture.split("\n")[:ROWS]:
        cells = []
        for piece in re.split(r"(\x1b\[[0-9;:]*m)", line):
            if piece.startswith("\x1b["):
                pen.apply([int(p) if p else 0 for p in re.split(r"[;:]", piece[2:-1])] if piece[2:-1] else [])
                continue
            for ch in piece:
                cells.append((reverse.get(ch, ord("?")), pen.attribute()))
        # capture-pane ends a row at its last written cell: the cells an erase left in a colour are
        # not in it, so past the end only a blank is known.
        cells += [None] * (COLUMNS - len(cells))
        rows.append(cells[:COLUMNS])
    rows += [[None] * COLUMNS] * (ROWS - len(rows))
    return rows


def same(theirs, ours):
    if theirs is None:
        return ours[0] == 32 and ours[1] & 0x8F == 0x07
    return theirs == ours


def draw_in_tmux(tmux, session, stream_file, done_file):
    # The pty passes every byte as it is: no LF turned into CR LF on the way (stty -opost).
    command = "stty -opost; cat '%s'; touch '%s'; exec sleep 600" % (stream_file, done_file)
    subprocess.run(tmux + ["new-session", "-d", "-s", session, "-x", str(COLUMNS), "-y", str(ROWS), command],
                   check=True)
    for _ in range(500):
        if os.path.exists(done_file):
            break
        time.sleep(0.02)
    previous = None
    for _ in range(50):  # until tmux has drawn every byte: two captures alike
        time.sleep(0.1)
        capture = subprocess.run(tmux + ["capture-pane", "-p", "-e", "-N", "-t", session], capture_output=True,
                                 check=True).stdout.decode("utf-8")
        if capture == previous:
            break
        previous = capture
    subprocess.run(tmux + ["kill-session", "-t", session], check=True)
    return capture


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    if shutil.which("tmux") is None:
        print("tmux is not installed: skipped")
        return SKIP
    program, source = os.path.abspath(sys.argv[1]), sys.argv[2]
    keep = sys.argv[3] if len(sys.argv) > 3 else None
    folder = keep or tempfile.mkdtemp(prefix="quorvin-tmux-")
    os.makedirs(folder, exist_ok=True)
    points, reverse = glyph_table(source)
    config = os.path.join(folder, "tmux.conf")
    open(config, "w").write("set -g default-shell /bin/sh\nset -g status off\nset -g default-terminal screen\n")
    tmux = ["tmux", "-L", "quorvin-terminals-%d" % os.getpid(), "-f", config]
    examples = os.path.join(source, "examples")
    templates = sorted(os.path.join(examples, e) for e in os.listdir(examples) if e.endswith(".frm"))
    failures = []
    try:
        for index, template in enumerate(templates + generated(folder)):
            name = os.path.splitext(os.path.basename(template))[0]
            stream = render(program, ["--format", "stream", template])
            utf8 = "".join(chr(points[b]) if b >= 0x80 else chr(b) for b in stream).encode("utf-8")
            stream_file = os.path.join(folder, name + ".stream")
            open(stream_file, "wb").write(utf8)
            capture = draw_in_tmux(tmux, "s%d" % index, stream_file, os.path.join(folder, name + ".done"))
            theirs = tmux_cells(capture, reverse)
            ours = model_cells(program, template, reverse)
            different = [(r, c) for r in range(ROWS) for c in range(COLUMNS) if not same(theirs[r][c], ours[r][c])]
            if different:
                r, c = different[0]
                failures.append("%s: %d cells differ, first at row %d, column %d: tmux %r, --terminal xterm %r"
                                % (name, len(different), r + 1, c + 1, theirs[r][c], ours[r][c]))
            print("%-20s %4d of %d cells as tmux draws them" % (name, ROWS * COLUMNS - len(different), ROWS * COLUMNS))
    finally:
        subprocess.run(tmux + ["kill-server"], capture_output=True)
        if keep is None:
            shutil.rmtree(folder, ignore_errors=True)
    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

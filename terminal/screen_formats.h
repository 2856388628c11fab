#pragma once
// Two further forms of the final screen for quorvin-render: a self-contained web page and a
// line-per-row dump of glyphs and attributes that diffs well.

#include <string>

#include "terminal/console.h"

// Every cell of the page is a box of this many CSS pixels, so the screen is 800 by 500.
inline constexpr int HtmlCellWidth = 10;
inline constexpr int HtmlCellHeight = 20;

// One HTML page without script or external resource: the 80x25 cells at fixed size in the VGA
// palette, glyphs in a monospace font, blinking cells blinking by CSS animation. The screen sits
// at the top left of the page, on a surround colour that is not in the palette.
std::string PresentHtml(const ConsoleScreen& screen);
// The 25 rows of the plain-text screen, then 25 rows of 80 attributes as two upper-case
// hexadecimal digits separated by blanks.
std::string PresentCells(const ConsoleScreen& screen);

#pragma once
// A further form of the final screen for quorvin-render: a line-per-row dump of glyphs and
// attributes that diffs well.

#include <string>

#include "terminal/console.h"

// The 25 rows of the plain-text screen, then 25 rows of 80 attributes as two upper-case
// hexadecimal digits separated by blanks.
std::string PresentCells(const ConsoleScreen& screen);

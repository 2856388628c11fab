#pragma once
// The finished screen as an ANSI art file, as drawing programs and art viewers read one: code page
// 437 bytes, SGR colours and positions, and a SAUCE record. It depends on no wrap at column 80 and
// never scrolls: autowrap is turned off, every row is placed by its own "ESC[row;1H" and written
// whole, so the last cell of row 25 is written like any other.

#include <cstdint>
#include <string>
#include <string_view>

#include "terminal/console.h"

inline constexpr std::string_view AnsiArtTitle = "Recent callers";

// A glyph that an ANSI file cannot hold as itself: the end-of-file mark ends the art for every
// reader, ESC starts a sequence. Such a cell is written as its stand-in, the glyph that looks most like it.
constexpr uint8_t AnsiArtGlyph(uint8_t glyph) {
    if (glyph == ControlByte::EndOfFileMark) return 0x10;  // the right arrow as the right-pointing triangle
    if (glyph == ControlByte::Escape) return 0x11;         // the left arrow as the left-pointing triangle
    return glyph;
}

// The art file; `date` ("CCYYMMDD", the run's day) goes into its record.
std::string PresentAnsiArt(const ConsoleScreen& screen, std::string_view date);
// How many cells PresentAnsiArt writes as a stand-in.
int32_t AnsiArtStandIns(const ConsoleScreen& screen);

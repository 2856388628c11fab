#pragma once
// Turns the final screen into the bytes a host shows: 24-bit colour for a terminal, plain text
// for a pipe or file. Every cell goes out through the glyph table, never as its raw byte.

#include <string>

#include "terminal/console.h"

enum class PresentationMode : uint8_t { PlainText, Terminal };

// Appends the UTF-8 encoding of the screen byte's glyph.
void AppendGlyph(std::string& out, uint8_t glyph);

// 25 rows, trailing blanks removed, each ended by "\n".
std::string PresentPlainText(const ConsoleScreen& screen);
// 25 rows of 80 cells with SGR colour only where the attribute changes, a reset ending each row,
// and one BEL after the frame when the bell rang.
std::string PresentTerminal(const ConsoleScreen& screen);
std::string PresentScreen(const ConsoleScreen& screen, PresentationMode mode);

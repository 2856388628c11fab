#pragma once
// Helpers shared by the test files: running a template in-process, screen rows, byte strings.

#include <string>
#include <string_view>

#include "driver/program_run.h"

inline constexpr ClockReading FixedClock{2024, 3, 21, 9, 5};

// The template bytes run in-process with the fixed clock, presented as plain text.
RunOutput RunTemplate(std::string_view templateBytes, PresentationMode mode = PresentationMode::PlainText);
// Row 1..25 of a screen as its glyph bytes, trailing blanks removed.
std::string ScreenRow(const ConsoleScreen& screen, int row);
// Joins lines with CR LF, the template's line end.
std::string CrLf(std::initializer_list<std::string_view> lines);

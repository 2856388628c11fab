#pragma once
// The control bytes the program acts on, by name. Every other byte below 32 is drawn as its glyph.

#include <cstdint>

namespace ControlByte {
inline constexpr uint8_t Bell = 7;
inline constexpr uint8_t Backspace = 8;
inline constexpr uint8_t Tab = 9;
inline constexpr uint8_t LineFeed = 10;
inline constexpr uint8_t FormFeed = 12;
inline constexpr uint8_t CarriageReturn = 13;
inline constexpr uint8_t ShiftOut = 14;       // Ctrl-N
inline constexpr uint8_t EndOfFileMark = 26;  // Ctrl-Z
inline constexpr uint8_t Escape = 27;
}  // namespace ControlByte

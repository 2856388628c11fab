#pragma once
// The control bytes the program acts on, by name. Every other byte below 32 is drawn as its glyph.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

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

// The one list of the bytes the board acts on instead of drawing their glyph, somewhere on the
// way from the reader (the end-of-file mark, CR) through the writer (tab, form feed, ESC) to the
// console (bell, backspace, line feed, carriage return); with what each is called in messages.
struct ActedOnByte {
    uint8_t byte;
    std::string_view meaning;
};
inline constexpr std::array<ActedOnByte, 8> ActedOnBytes = {{
    {ControlByte::Bell, "the bell"},
    {ControlByte::Backspace, "the backspace"},
    {ControlByte::Tab, "the tab"},
    {ControlByte::LineFeed, "the line feed"},
    {ControlByte::FormFeed, "the form feed"},
    {ControlByte::CarriageReturn, "the carriage return"},
    {ControlByte::EndOfFileMark, "the end of file"},
    {ControlByte::Escape, "the escape"},
}};
constexpr bool IsActedOnByte(uint8_t byte) {
    for (const ActedOnByte& acted : ActedOnBytes)
        if (acted.byte == byte) return true;
    return false;
}
// Whether a table names exactly the bytes of ActedOnBytes, one row each and in their order: every
// other table of them is checked against the one list with this.
template <typename Table, typename Row>
constexpr bool ListsActedOnBytes(const Table& table, uint8_t Row::*byte) {
    if (std::size(table) != ActedOnBytes.size()) return false;
    size_t i = 0;
    for (const Row& row : table)
        if (row.*byte != ActedOnBytes[i++].byte) return false;
    return true;
}
constexpr bool ListsActedOnBytes(const auto& bytes) {
    if (std::size(bytes) != ActedOnBytes.size()) return false;
    size_t i = 0;
    for (const uint8_t byte : bytes)
        if (byte != ActedOnBytes[i++].byte) return false;
    return true;
}

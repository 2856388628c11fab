/*
 * Maps a character back to its code-page-437 byte and words the error when there is none. The
 * reverse table is built and sorted at compile time from the header's forward mapping, so the two
 * directions stay in step. A lookup returns ASCII unchanged and binary-searches the table for the
 * rest.
 */
#include "terminal/glyph_characters.h"

#include <array>
#include <cstdio>

#include "text/utf8.h"

namespace {
using ControlByte::CarriageReturn;
using ControlByte::LineFeed;

struct Reverse {
    char32_t character;
    uint8_t byte;
};
// The pictures of CR and LF stand for those bytes outside a line end.
constexpr bool HasPicture(uint8_t byte) {
    return Cp437CharacterOfByte(byte) >= 0x80 || byte == LineFeed || byte == CarriageReturn;
}
constexpr size_t PictureCount = [] {
    size_t count = 0;
    for (int byte = 0; byte < 256; ++byte) count += HasPicture(static_cast<uint8_t>(byte)) ? 1u : 0u;
    return count;
}();
// Every non-ASCII character that stands for a byte, sorted by character for the lookup.
constexpr auto ReverseTable = [] {
    std::array<Reverse, PictureCount> table{};
    size_t count = 0;
    for (int byte = 0; byte < 256; ++byte) {
        const auto b = static_cast<uint8_t>(byte);
        // CR and LF map to themselves, so their pictures come from the raw glyph table; byte 255
        // must not, as its glyph there is a plain space, not U+00A0.
        if (HasPicture(b)) table[count++] = {IsControlByte(b) ? Cp437Glyphs[b] : Cp437CharacterOfByte(b), b};
    }
    for (size_t i = 1; i < count; ++i)
        for (size_t j = i; j > 0 && table[j - 1].character > table[j].character; --j) {
            const Reverse swap = table[j];
            table[j] = table[j - 1];
            table[j - 1] = swap;
        }
    return table;
}();
// Sorting puts equal characters side by side, so comparing neighbours finds every duplicate.
static_assert(
    [] {
        for (size_t i = 1; i < ReverseTable.size(); ++i)
            if (ReverseTable[i - 1].character == ReverseTable[i].character) return false;
        return true;
    }(),
    "every picture stands for one byte");
}  // namespace

std::string NoCp437ByteMessage(char32_t character) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
    std::string name = code;
    // Below U+00A0 only the number is given, as in "U+0085", so a control character never lands
    // raw in the message.
    if (character >= NoBreakSpace) {
        name += " '";
        AppendUtf8(name, character);
        name += "'";
    }
    for (const ActedOnByte& control : ActedOnBytes) {
        if (Cp437Glyphs[control.byte] == character && character != ' ') {
            return name + " is the picture of byte " + std::to_string(control.byte) + ", " +
                   std::string(control.meaning) + ", which the board never shows as a character";
        }
    }
    return name + " has no code-page-437 character";
}

std::optional<uint8_t> Cp437ByteOfCharacter(char32_t character) {
    if (character < 0x80) return static_cast<uint8_t>(character);
    const Reverse* low = ReverseTable.begin();
    const Reverse* high = ReverseTable.end();
    while (low < high) {
        const Reverse* middle = low + (high - low) / 2;
        if (middle->character < character) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    // The search stops at the first entry not below the character, which may be the end, so that
    // is tested before the entry is read.
    if (low != ReverseTable.end() && low->character == character) return low->byte;
    return std::nullopt;
}

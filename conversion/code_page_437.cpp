#include "conversion/code_page_437.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

#include "terminal/glyphs.h"
#include "text/control_bytes.h"
#include "text/utf8.h"

namespace {
using ControlByte::CarriageReturn;
using ControlByte::LineFeed;
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr char32_t NoBreakSpace = 0x00A0;  // byte 255, which the screen shows as a blank
constexpr uint8_t NoBreakSpaceByte = 255;

// The bytes the board acts on rather than shows (ActedOnBytes), and the null byte, whose picture
// is a blank: they stay bytes in both directions, and their pictures stand for nothing the board
// can show. A CR or LF outside a CR LF line end is written as its picture instead, so that the
// conversion back is exact.
constexpr bool IsControlByte(uint8_t byte) { return byte == 0 || IsActedOnByte(byte); }

// The UTF-8 character a template byte stands for, apart from CR and LF.
constexpr char32_t CharacterOfByte(uint8_t byte) {
    if (byte == NoBreakSpaceByte) return NoBreakSpace;
    if (byte >= 0x20 && byte < 0x7F) return byte;
    if (IsControlByte(byte)) return byte;
    return Cp437Glyphs[byte];
}

struct Reverse {
    char32_t character;
    uint8_t byte;
};
// The pictures of CR and LF stand for those bytes outside a line end.
constexpr bool HasPicture(uint8_t byte) {
    return CharacterOfByte(byte) >= 0x80 || byte == LineFeed || byte == CarriageReturn;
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
        if (HasPicture(b)) table[count++] = {IsControlByte(b) ? Cp437Glyphs[b] : CharacterOfByte(b), b};
    }
    for (size_t i = 1; i < count; ++i)
        for (size_t j = i; j > 0 && table[j - 1].character > table[j].character; --j) {
            const Reverse swap = table[j];
            table[j] = table[j - 1];
            table[j - 1] = swap;
        }
    return table;
}();
static_assert(
    [] {
        for (size_t i = 1; i < ReverseTable.size(); ++i)
            if (ReverseTable[i - 1].character == ReverseTable[i].character) return false;
        return true;
    }(),
    "every picture stands for one byte");

std::optional<uint8_t> ByteOfCharacter(char32_t character) {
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
    if (low != ReverseTable.end() && low->character == character) return low->byte;
    return std::nullopt;
}

std::string CharacterName(char32_t character) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
    std::string name = code;
    if (character >= 0xA0) {
        name += " '";
        AppendUtf8(name, character);
        name += "'";
    }
    return name;
}

std::string NoByteMessage(char32_t character) {
    for (const ActedOnByte& control : ActedOnBytes) {
        if (Cp437Glyphs[control.byte] == character && character != ' ') {
            return CharacterName(character) + " is the picture of byte " + std::to_string(control.byte) + ", " +
                   std::string(control.meaning) + ", which the board never shows as a character";
        }
    }
    return CharacterName(character) + " has no code-page-437 character";
}

void AddFault(Cp437Conversion& result, ConversionFault fault) {
    if (result.faults.size() < KeptConversionFaults) result.faults.push_back(std::move(fault));
    else ++result.faultsLeftOut;
}

Cp437Conversion Convert(std::string_view utf8, bool lineEnds) {
    Cp437Conversion result;
    int32_t line = 1;
    int32_t column = 1;
    size_t at = 0;
    bool afterCarriageReturn = false;  // the character before was a CR itself, not its picture
    if (lineEnds && utf8.starts_with(ByteOrderMark)) at = ByteOrderMark.size();
    // At most a byte per byte, and a CR before each line feed: one allocation, never a doubling.
    result.bytes.reserve(utf8.size() +
                         (lineEnds ? static_cast<size_t>(std::count(utf8.begin(), utf8.end(), '\n')) : 0));
    while (at < utf8.size()) {
        const Utf8Character decoded = DecodeUtf8(utf8, at);
        if (decoded.length == 0) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned>(static_cast<uint8_t>(utf8[at])));
            AddFault(result, {line, column, "not UTF-8 (byte " + std::string(byte) + ")"});
            ++at, ++column;
            afterCarriageReturn = false;
            continue;
        }
        const char32_t character = decoded.code;
        at += decoded.length;
        if (lineEnds && character == LineFeed) {
            if (!afterCarriageReturn) result.bytes += '\r';
            result.bytes += '\n';
            afterCarriageReturn = false;
            ++line;
            column = 1;
            continue;
        }
        afterCarriageReturn = character == CarriageReturn;
        const std::optional<uint8_t> byte = ByteOfCharacter(character);
        if (byte) result.bytes += static_cast<char>(*byte);
        else AddFault(result, {line, column, NoByteMessage(character)});
        ++column;
    }
    return result;
}
}  // namespace

std::optional<uint8_t> Cp437ByteOfCharacter(char32_t character) { return ByteOfCharacter(character); }

Cp437Conversion Utf8ToTemplate(std::string_view utf8) { return Convert(utf8, true); }

Cp437Conversion Utf8TextToCp437(std::string_view utf8) { return Convert(utf8, false); }

std::string TemplateToUtf8(std::string_view template437) {
    // The exact length first, so that the text takes one allocation of its size.
    size_t length = 0;
    for (const char ch : template437) {
        const auto byte = static_cast<uint8_t>(ch);
        const char32_t character =
            byte == LineFeed || byte == CarriageReturn ? Cp437Glyphs[byte] : CharacterOfByte(byte);
        length += character < 0x80 ? 1 : character < 0x800 ? 2 : 3;
    }
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < template437.size(); ++i) {
        const auto byte = static_cast<uint8_t>(template437[i]);
        if (byte == CarriageReturn && i + 1 < template437.size() && template437[i + 1] == '\n') {
            out += '\n';
            ++i;
        } else if (byte == CarriageReturn || byte == LineFeed) {
            AppendUtf8(out, Cp437Glyphs[byte]);
        } else {
            AppendUtf8(out, CharacterOfByte(byte));
        }
    }
    return out;
}

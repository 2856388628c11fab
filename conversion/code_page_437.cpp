/*
 * Converts between UTF-8 and code page 437 bytes. Both conversions from UTF-8 share one loop,
 * where a flag turns on the treatment of line ends and the byte-order mark. What cannot be
 * converted adds a fault and no byte, and the loop goes on to the end of the text. The way back
 * reports no faults and writes a CR or LF outside a CR LF pair as its picture character, so that
 * it stays distinct from a line end.
 */
#include "conversion/code_page_437.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

#include "terminal/glyph_characters.h"
#include "text/control_bytes.h"
#include "text/utf8.h"

namespace {
using ControlByte::CarriageReturn;
using ControlByte::LineFeed;
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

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
            // Decoding resumes at the very next byte, so a broken sequence can give several
            // faults, each taking one column.
            ++at;
            ++column;
            afterCarriageReturn = false;
            continue;
        }
        const char32_t character = decoded.code;
        at += decoded.length;
        if (lineEnds && character == LineFeed) {
            // "a\nb" gains a CR, while "a\r\nb" already has one and keeps its length.
            if (!afterCarriageReturn) result.bytes += '\r';
            result.bytes += '\n';
            afterCarriageReturn = false;
            ++line;
            column = 1;
            continue;
        }
        // The picture of CR also becomes byte 0D but leaves this false, so picture and LF give 0D
        // 0D 0A, the bytes TemplateToUtf8 made them from.
        afterCarriageReturn = character == CarriageReturn;
        const std::optional<uint8_t> byte = Cp437ByteOfCharacter(character);
        if (byte) result.bytes += static_cast<char>(*byte);
        else AddFault(result, {line, column, NoCp437ByteMessage(character)});
        ++column;
    }
    return result;
}
}  // namespace

Cp437Conversion Utf8ToTemplate(std::string_view utf8) { return Convert(utf8, true); }

Cp437Conversion Utf8TextToCp437(std::string_view utf8) { return Convert(utf8, false); }

std::string TemplateToUtf8(std::string_view template437) {
    // The exact length first, so that the text takes one allocation of its size.
    size_t length = 0;
    for (const char ch : template437) {
        const auto byte = static_cast<uint8_t>(ch);
        const char32_t character =
            byte == LineFeed || byte == CarriageReturn ? Cp437Glyphs[byte] : Cp437CharacterOfByte(byte);
        // Three bytes are the most needed, since the code page's characters all lie below U+10000.
        length += character < 0x80 ? 1 : character < 0x800 ? 2 : 3;
    }
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < template437.size(); ++i) {
        const auto byte = static_cast<uint8_t>(template437[i]);
        // A CR as the last byte has no partner and falls through to its picture.
        if (byte == CarriageReturn && i + 1 < template437.size() && template437[i + 1] == '\n') {
            out += '\n';
            ++i;
        } else if (byte == CarriageReturn || byte == LineFeed) {
            AppendUtf8(out, Cp437Glyphs[byte]);
        } else {
            AppendUtf8(out, Cp437CharacterOfByte(byte));
        }
    }
    return out;
}

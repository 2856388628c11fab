#pragma once
// The one mapping between the screen's bytes and the characters an editor types for them, for the
// conversion, the checks, the importer and the editor server alike. Byte 255 and the no-break
// space U+00A0 stand for each other, as byte 0 and 32 stand for themselves.

#include <cstdint>
#include <optional>
#include <string>

#include "terminal/glyphs.h"
#include "text/control_bytes.h"

// Bytes 0, 32 and 255: the screen shows them as a blank.
constexpr bool IsBlankGlyph(uint8_t glyph) { return Cp437Glyphs[glyph] == ' '; }
static_assert(IsBlankGlyph(0) && IsBlankGlyph(' ') && IsBlankGlyph(0xFF) && !IsBlankGlyph(0xDB));

inline constexpr char32_t NoBreakSpace = 0x00A0;
inline constexpr uint8_t NoBreakSpaceByte = 0xFF;

// The byte 0 and the bytes the board acts on (ActedOnBytes) stay bytes in both directions, and
// their pictures stand for nothing the board can show.
constexpr bool IsControlByte(uint8_t byte) { return byte == 0 || IsActedOnByte(byte); }

// The character a template byte stands for in an editor, CR and LF as themselves (a caller that
// writes them outside a line end takes their pictures, Cp437Glyphs).
constexpr char32_t Cp437CharacterOfByte(uint8_t byte) {
    if (byte == NoBreakSpaceByte) return NoBreakSpace;
    if ((byte >= 0x20 && byte < 0x7F) || IsControlByte(byte)) return byte;
    return Cp437Glyphs[byte];
}

// The template byte one character stands for: ASCII and the control bytes as themselves, every
// glyph and picture as its byte (the pictures of CR and LF as those bytes); empty for a character
// code page 437 lacks, and for the picture of a byte the board acts on.
std::optional<uint8_t> Cp437ByteOfCharacter(char32_t character);
// Why a character has no byte: code page 437 lacks it, or it is the picture of a byte the board
// acts on ("U+2022 '•' is the picture of byte 7, the bell, ...").
std::string NoCp437ByteMessage(char32_t character);
// The same for a character that is no ASCII: a byte of the high half only, as a fix may write it
// into a line without making a control of it; empty otherwise.
inline std::optional<uint8_t> Cp437HighByteOfCharacter(char32_t character) {
    const std::optional<uint8_t> byte = Cp437ByteOfCharacter(character);
    return byte && *byte >= 0x80 ? byte : std::nullopt;
}

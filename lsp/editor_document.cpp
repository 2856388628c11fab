/*
 * Converts an editor's UTF-8 text once, on construction, into the template bytes and an offset
 * table with one entry per byte, and answers every later question about places from these. A
 * position goes to a text offset by walking its line character by character, then to a byte by
 * searching the table; the way back reads the table and walks the line again. The table never
 * decreases, and bytes of one character share an entry, which the search and the
 * character-boundary methods rely on. Nothing changes the text after construction, so a changed
 * text needs a new document.
 */
#include "lsp/editor_document.h"

#include <algorithm>

#include "conversion/code_page_437.h"
#include "terminal/glyph_characters.h"
#include "text/control_bytes.h"
#include "text/utf8.h"

namespace {
// The code units of one character in an encoding.
int64_t UnitsOf(char32_t code, size_t utf8Length, PositionEncoding encoding) {
    switch (encoding) {
        case PositionEncoding::Utf8: return static_cast<int64_t>(utf8Length);
        // UTF-16 writes a character from U+10000 up as a surrogate pair, hence two units.
        case PositionEncoding::Utf16: return code >= 0x10000 ? 2 : 1;
        case PositionEncoding::Utf32: break;
    }
    return 1;
}

// One character of the text at `at`; a byte that begins no well-formed character counts as one.
Utf8Character CharacterAt(std::string_view text, size_t at) {
    const Utf8Character decoded = DecodeUtf8(text, at);
    // Length 1 for a malformed byte keeps every walk moving forward; the cast keeps bytes from
    // 0x80 up from turning negative.
    return decoded.length == 0 ? Utf8Character{static_cast<uint8_t>(text[at]), 1} : decoded;
}
}  // namespace

EditorDocument::EditorDocument(std::string editorText) : text(std::move(editorText)) {
    // Enough for any text: a character adds either one byte or its own UTF-8 bytes, never more.
    bytes.reserve(text.size());
    textOffsets.reserve(text.size() + 1);
    for (size_t at = 0; at < text.size();) {
        const Utf8Character character = CharacterAt(text, at);
        const auto offset = static_cast<uint32_t>(at);
        // A byte that is no UTF-8 (which JSON never delivers) stays itself.
        const bool wellFormed = DecodeUtf8(text, at).length != 0;
        const std::optional<uint8_t> byte =
            wellFormed ? Cp437ByteOfCharacter(character.code) : static_cast<uint8_t>(text[at]);
        if (byte) {
            bytes += static_cast<char>(*byte);
            textOffsets.push_back(offset);
        } else {
            // Taken before the append, so it is the index of the character's first byte.
            unmapped.push_back(bytes.size());
            bytes.append(text, at, character.length);
            // For "é€x" the bytes number 1 + 3 + 1 and the table is 0, 2, 2, 2, 5, 6, the last
            // entry being the end.
            textOffsets.insert(textOffsets.end(), character.length, offset);
        }
        at += character.length;
    }
    textOffsets.push_back(static_cast<uint32_t>(text.size()));
    editorLines = EditorLines(text);
    boardLines = ReadLines(bytes).lines;
}

namespace {
// The offset of a character position in a line of `text`.
size_t OffsetInLine(std::string_view text, const LineSpan& line, EditorPosition position, PositionEncoding encoding) {
    int64_t units = 0;
    size_t at = line.start;
    while (at < line.contentEnd) {
        const Utf8Character character = CharacterAt(text, at);
        units += UnitsOf(character.code, character.length, encoding);
        // A position inside a character (half of a surrogate pair) falls on the character's start.
        if (units > position.character) break;
        at += character.length;
    }
    return at;
}

size_t OffsetOfPosition(std::string_view text, std::span<const LineSpan> lines, EditorPosition position,
                        PositionEncoding encoding) {
    if (position.line < 0) return 0;
    // The unsigned comparison is right only because negative lines have already returned.
    if (static_cast<uint64_t>(position.line) >= lines.size()) return text.size();
    return OffsetInLine(text, lines[static_cast<size_t>(position.line)], position, encoding);
}
}  // namespace

size_t EditorDocument::TextOffsetOf(EditorPosition position, PositionEncoding encoding) const {
    return OffsetOfPosition(text, editorLines, position, encoding);
}

size_t TextOffsetIn(std::string_view text, EditorPosition position, PositionEncoding encoding) {
    return OffsetOfPosition(text, EditorLines(text), position, encoding);
}

EditorPosition EditorDocument::PositionOfTextOffset(size_t offset, PositionEncoding encoding) const {
    offset = std::min(offset, text.size());
    // The editor's columns count code units of the encoding from the line's start in the index.
    const size_t line = LineIndex(editorLines).LinesBeginningBy(offset) - 1;
    EditorPosition position{static_cast<int64_t>(line), 0};
    // An offset inside a character counts that whole character, so the column falls after it.
    for (size_t at = editorLines[line].start; at < offset;) {
        const Utf8Character character = CharacterAt(text, at);
        position.character += UnitsOf(character.code, character.length, encoding);
        at += character.length;
    }
    return position;
}

size_t EditorDocument::ByteOf(EditorPosition position, PositionEncoding encoding) const {
    const auto offset = static_cast<uint32_t>(TextOffsetOf(position, encoding));
    // The first of equal entries is the character's first byte. The end entry makes the search
    // succeed even at the end of the text: in "é€x" offset 2 gives byte 1, offset 6 gives byte 5.
    return static_cast<size_t>(std::lower_bound(textOffsets.begin(), textOffsets.end(), offset) - textOffsets.begin());
}

EditorPosition EditorDocument::PositionOfByte(size_t byte, PositionEncoding encoding) const {
    return PositionOfTextOffset(textOffsets[std::min(byte, bytes.size())], encoding);
}

size_t EditorDocument::NextCharacterByte(size_t byte) const {
    if (byte >= bytes.size()) return bytes.size();
    size_t next = byte + 1;
    while (next < bytes.size() && textOffsets[next] == textOffsets[byte]) ++next;
    return next;
}

size_t EditorDocument::CharacterStart(size_t byte) const {
    byte = std::min(byte, bytes.size());
    while (byte > 0 && byte < bytes.size() && textOffsets[byte - 1] == textOffsets[byte]) --byte;
    return byte;
}

size_t EditorDocument::CharacterEnd(size_t byte) const {
    byte = std::min(byte, bytes.size());
    // An end already on a boundary must stay, or a range would grow by a character: with "€"
    // alone, 0 and 3 stay, while 1 and 2 become 3.
    return byte > 0 && byte < bytes.size() && textOffsets[byte - 1] == textOffsets[byte] ? NextCharacterByte(byte)
                                                                                         : byte;
}

int32_t EditorDocument::BoardLineOfByte(size_t byte) const {
    // The count of lines begun so far is itself the number of the last one, counted from 1.
    return static_cast<int32_t>(LineIndex(boardLines).LinesBeginningBy(byte));
}

std::string EditorTextOfBytes(std::string_view templateBytes) {
    std::string out;
    for (const char ch : templateBytes) {
        // Each byte is converted by itself, so the input is read as code page 437 and never as
        // UTF-8 sequences.
        if (ch == '\r' || ch == '\n') out += ch;
        else out += TemplateToUtf8(std::string_view(&ch, 1));
    }
    return out;
}

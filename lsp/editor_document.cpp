#include "lsp/editor_document.h"

#include <algorithm>

#include "conversion/code_page_437.h"
#include "terminal/glyph_characters.h"
#include "text/control_bytes.h"
#include "text/utf8.h"

namespace {
using ControlByte::CarriageReturn;
using ControlByte::LineFeed;

// The code units of one character in an encoding.
int64_t UnitsOf(char32_t code, size_t utf8Length, PositionEncoding encoding) {
    switch (encoding) {
        case PositionEncoding::Utf8: return static_cast<int64_t>(utf8Length);
        case PositionEncoding::Utf16: return code >= 0x10000 ? 2 : 1;
        case PositionEncoding::Utf32: break;
    }
    return 1;
}

// One character of the text at `at`; a byte that begins no well-formed character counts as one.
Utf8Character CharacterAt(std::string_view text, size_t at) {
    const Utf8Character decoded = DecodeUtf8(text, at);
    return decoded.length == 0 ? Utf8Character{static_cast<uint8_t>(text[at]), 1} : decoded;
}
}  // namespace

EditorDocument::EditorDocument(std::string editorText) : text(std::move(editorText)) {
    bytes.reserve(text.size());
    textOffsets.reserve(text.size() + 1);
    lineStarts.push_back(0);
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
            unmapped.push_back(bytes.size());
            bytes.append(text, at, character.length);
            textOffsets.insert(textOffsets.end(), character.length, offset);
        }
        at += character.length;
        const bool lineEnd =
            character.code == LineFeed || (character.code == CarriageReturn && (at == text.size() || text[at] != '\n'));
        if (lineEnd) lineStarts.push_back(static_cast<uint32_t>(at));
    }
    textOffsets.push_back(static_cast<uint32_t>(text.size()));
    const FileLines read = ReadLines(bytes);
    boardLines.reserve(read.lines.size());
    for (const RawLine& line : read.lines) boardLines.push_back({line.start, line.contentEnd});
}

namespace {
// The offset of a character position in the line of `text` that begins at `at`.
size_t OffsetInLine(std::string_view text, size_t at, EditorPosition position, PositionEncoding encoding) {
    int64_t units = 0;
    while (at < text.size() && text[at] != '\r' && text[at] != '\n') {
        const Utf8Character character = CharacterAt(text, at);
        units += UnitsOf(character.code, character.length, encoding);
        // A position inside a character (half of a surrogate pair) falls on the character's start.
        if (units > position.character) break;
        at += character.length;
    }
    return at;
}
}  // namespace

size_t EditorDocument::TextOffsetOf(EditorPosition position, PositionEncoding encoding) const {
    if (position.line < 0) return 0;
    if (static_cast<uint64_t>(position.line) >= lineStarts.size()) return text.size();
    return OffsetInLine(text, lineStarts[static_cast<size_t>(position.line)], position, encoding);
}

size_t TextOffsetIn(std::string_view text, EditorPosition position, PositionEncoding encoding) {
    if (position.line < 0) return 0;
    size_t at = 0;
    for (int64_t line = 0; line < position.line; ++line) {
        at = text.find_first_of("\r\n", at);
        if (at == std::string_view::npos) return text.size();
        at += text.substr(at).starts_with("\r\n") ? size_t{2} : size_t{1};
    }
    return OffsetInLine(text, at, position, encoding);
}

EditorPosition EditorDocument::PositionOfTextOffset(size_t offset, PositionEncoding encoding) const {
    offset = std::min(offset, text.size());
    const auto line = std::upper_bound(lineStarts.begin(), lineStarts.end(), offset) - lineStarts.begin() - 1;
    EditorPosition position{line, 0};
    for (size_t at = lineStarts[static_cast<size_t>(line)]; at < offset;) {
        const Utf8Character character = CharacterAt(text, at);
        position.character += UnitsOf(character.code, character.length, encoding);
        at += character.length;
    }
    return position;
}

size_t EditorDocument::ByteOf(EditorPosition position, PositionEncoding encoding) const {
    const auto offset = static_cast<uint32_t>(TextOffsetOf(position, encoding));
    return static_cast<size_t>(std::lower_bound(textOffsets.begin(), textOffsets.end(), offset) - textOffsets.begin());
}

EditorPosition EditorDocument::PositionOfByte(size_t byte, PositionEncoding encoding) const {
    return PositionOfTextOffset(textOffsets[std::min(byte, bytes.size())], encoding);
}

size_t EditorDocument::ByteOfBoardPlace(int32_t line, int32_t column) const {
    if (line < 1 || boardLines.empty()) return 0;
    if (static_cast<size_t>(line) > boardLines.size()) return bytes.size();
    const BoardLineSpan& board = boardLines[static_cast<size_t>(line) - 1];
    if (column < 1) return board.start;
    return std::min(board.start + static_cast<size_t>(column) - 1, board.contentEnd);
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
    return byte > 0 && byte < bytes.size() && textOffsets[byte - 1] == textOffsets[byte] ? NextCharacterByte(byte)
                                                                                         : byte;
}

int32_t EditorDocument::BoardLineOfByte(size_t byte) const {
    const auto after = std::upper_bound(boardLines.begin(), boardLines.end(), byte,
                                        [](size_t b, const BoardLineSpan& line) { return b < line.start; });
    return static_cast<int32_t>(after - boardLines.begin());
}

std::string EditorTextOfBytes(std::string_view templateBytes) {
    std::string out;
    for (const char ch : templateBytes) {
        if (ch == '\r' || ch == '\n') out += ch;
        else out += TemplateToUtf8(std::string_view(&ch, 1));
    }
    return out;
}

#pragma once
// A template as an editor holds it, Unicode text in the code-page-437 reading, beside the bytes
// the board reads: each character its byte through the conversion table, CR and LF as they are,
// a character without a byte as its UTF-8 bytes (which the encoding check then names). Places go
// both ways between the board's lines and columns, template bytes and the editor's positions in
// the negotiated encoding.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "run/template_model.h"
#include "text/line_index.h"

enum class PositionEncoding : uint8_t { Utf8, Utf16, Utf32 };
inline constexpr std::array<std::string_view, 3> PositionEncodingNames = {"utf-8", "utf-16", "utf-32"};

struct EditorPosition {
    int64_t line = 0;       // from 0
    int64_t character = 0;  // from 0, in code units of the encoding
};

class EditorDocument {
public:
    explicit EditorDocument(std::string text);

    const std::string& Text() const { return text; }
    const std::string& TemplateBytes() const { return bytes; }
    // The board's lines in the template bytes, as the checks' reader finds them.
    const std::vector<LineSpan>& BoardLines() const { return boardLines; }

    // The offset in Text() of a position; one past a line's end, or past the last line, clamps.
    size_t TextOffsetOf(EditorPosition position, PositionEncoding encoding) const;
    EditorPosition PositionOfTextOffset(size_t offset, PositionEncoding encoding) const;
    // The first template byte at or after the position, and the position of a byte (bytes().size() too).
    size_t ByteOf(EditorPosition position, PositionEncoding encoding) const;
    EditorPosition PositionOfByte(size_t byte, PositionEncoding encoding) const;
    // The byte after the editor character that `byte` belongs to.
    size_t NextCharacterByte(size_t byte) const;
    // A byte inside the bytes of one editor character (one without a code-page-437 byte) moved to
    // the character's first byte, or past its last; any other byte stays.
    size_t CharacterStart(size_t byte) const;
    size_t CharacterEnd(size_t byte) const;
    // Where each character without a code-page-437 byte begins in the bytes.
    const std::vector<size_t>& UnmappedCharacters() const { return unmapped; }
    // The last board line that begins at or before a byte, from 1; 0 when there is none.
    int32_t BoardLineOfByte(size_t byte) const;

private:
    std::string text;
    std::string bytes;
    std::vector<uint32_t> textOffsets;  // for each byte, where its character begins in `text`; one more for the end
    std::vector<LineSpan> editorLines;  // the editor's lines in `text`: after LF, CR LF or a lone CR
    std::vector<LineSpan> boardLines;
    std::vector<size_t> unmapped;
};

// TextOffsetOf in a text that no document holds, for a change of the editor's text: one walk
// up to the position's line.
size_t TextOffsetIn(std::string_view text, EditorPosition position, PositionEncoding encoding);

// The editor's text for template bytes that replace others: CR and LF as themselves, every other
// byte as the character the conversion table gives it.
std::string EditorTextOfBytes(std::string_view templateBytes);

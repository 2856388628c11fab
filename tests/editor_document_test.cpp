// The editor server's documents in-process: every byte through the editor's text and back, the
// board's lines against the editor's (long lines, lone LF, CR LF), positions in each encoding at
// their edges; and each macro's rule for the hover.

#include <gtest/gtest.h>

#include <string>

#include "lsp/editor_document.h"
#include "lsp/macro_texts.h"

namespace {
TEST(EditorDocument, EveryByteComesBackFromTheEditorsText) {
    std::string bytes;
    for (int byte = 0; byte < 256; ++byte) bytes += static_cast<char>(byte);
    const EditorDocument document(EditorTextOfBytes(bytes));
    EXPECT_EQ(document.TemplateBytes(), bytes);
    EXPECT_TRUE(document.UnmappedCharacters().empty());
    // Each byte is one character of the editor: the byte after byte b is b + 1.
    for (size_t byte = 0; byte < bytes.size(); ++byte) EXPECT_EQ(document.NextCharacterByte(byte), byte + 1);
}

TEST(EditorDocument, CharactersWithoutAByteStayUtf8AndCountAsOne) {
    const EditorDocument document(
        "a\xE2\x82\xAC"
        "b");  // "a€b": code page 437 has no euro sign
    EXPECT_EQ(document.TemplateBytes(),
              "a\xE2\x82\xAC"
              "b");
    EXPECT_EQ(document.UnmappedCharacters(), std::vector<size_t>{1});
    EXPECT_EQ(document.NextCharacterByte(1), 4u);
    EXPECT_EQ(document.PositionOfByte(4, PositionEncoding::Utf16).character, 2);
    EXPECT_EQ(document.ByteOf({0, 2}, PositionEncoding::Utf16), 4u);
    EXPECT_EQ(document.ByteOf({0, 4}, PositionEncoding::Utf8), 4u);
}

TEST(EditorDocument, BoardLinesAreTheReadersLines) {
    const std::string longLine(300, 'x');
    // A line over 255 bytes, a lone LF inside a line (the board's line goes on), CR LF, a lone CR.
    const EditorDocument document(longLine + "\r\nab\ncd\r\nef\rgh");
    const std::vector<LineSpan>& lines = document.BoardLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].start, 0u);
    EXPECT_EQ(lines[0].contentEnd, 300u);  // the bytes the board cuts off still belong to the line
    EXPECT_EQ(lines[1].start, 302u);
    EXPECT_EQ(lines[1].contentEnd, 307u);  // "ab\ncd"
    EXPECT_EQ(lines[2].start, 309u);
    EXPECT_EQ(lines[3].start, 312u);

    const LineIndex board(lines);
    const size_t size = document.TemplateBytes().size();
    EXPECT_EQ(board.OffsetOf(2, 4, size), 305u);   // "c", on the editor's third line
    EXPECT_EQ(board.OffsetOf(2, 99, size), 307u);  // past the content: its end
    EXPECT_EQ(board.OffsetOf(2, 0, size), 302u);
    EXPECT_EQ(board.OffsetOf(9, 1, size), size);
    const EditorPosition c = document.PositionOfByte(305, PositionEncoding::Utf16);
    EXPECT_EQ(c.line, 2);
    EXPECT_EQ(c.character, 0);
    EXPECT_EQ(document.PositionOfByte(312, PositionEncoding::Utf16).line, 4);  // after the lone CR
    EXPECT_EQ(document.BoardLineOfByte(305), 2);
    EXPECT_EQ(document.BoardLineOfByte(0), 1);
}

TEST(EditorDocument, PositionsAtTheirEdges) {
    // "─😀x": one byte of the board, one character without a byte (two UTF-16 units), ASCII.
    const EditorDocument document("\xE2\x94\x80\xF0\x9F\x98\x80x\r\nz");
    struct PositionCase {
        PositionEncoding encoding;
        int64_t line;
        int64_t character;
        size_t byte;  // the template byte the position names
    };
    const PositionCase cases[] = {
        {PositionEncoding::Utf16, 0, 0, 0},  {PositionEncoding::Utf16, 0, 1, 1},
        {PositionEncoding::Utf16, 0, 2, 1},  // inside the surrogate pair: the character's start
        {PositionEncoding::Utf16, 0, 3, 5},  {PositionEncoding::Utf16, 0, 99, 6},  // past the line: its end
        {PositionEncoding::Utf8, 0, 3, 1},   {PositionEncoding::Utf8, 0, 7, 5},
        {PositionEncoding::Utf8, 0, 2, 0},  // inside the box character's bytes
        {PositionEncoding::Utf32, 0, 2, 5},  {PositionEncoding::Utf16, 1, 0, 8},
        {PositionEncoding::Utf16, 5, 0, 9},  // past the last line: the end
        {PositionEncoding::Utf16, -1, 3, 0},
    };
    for (const PositionCase& place : cases) {
        EXPECT_EQ(document.ByteOf({place.line, place.character}, place.encoding), place.byte)
            << place.line << ":" << place.character << " in "
            << PositionEncodingNames[static_cast<size_t>(place.encoding)];
    }
    EXPECT_EQ(document.PositionOfByte(5, PositionEncoding::Utf16).character, 3);
    EXPECT_EQ(document.PositionOfByte(5, PositionEncoding::Utf8).character, 7);
    EXPECT_EQ(document.PositionOfByte(5, PositionEncoding::Utf32).character, 2);
}

// Every macro of the catalogue has its own text, and each use of an argument its words.
TEST(EditorDocument, EveryMacroHasItsText) {
    for (const MacroEntry& entry : MacroCatalogue) {
        EXPECT_FALSE(PrintsOf(entry).empty()) << entry.token;
        EXPECT_EQ(ArgumentUseText(entry.use).starts_with("no argument"), entry.argument == ArgumentKind::None)
            << entry.token;
    }
}
}  // namespace

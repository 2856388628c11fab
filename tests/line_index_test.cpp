// The one line index: offsets to places and back, in the board's lines (the reader's, ended by
// CR) and in an editor's (ended by LF, CR LF or a lone CR) of the same text, and the editor
// server's UTF-16 columns counted from the index's line starts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lsp/editor_document.h"
#include "run/template_model.h"
#include "text/line_index.h"

namespace {
struct Place {
    int32_t line;
    int32_t column;
    bool operator==(const Place&) const = default;
};
Place Of(LinePlace place) { return {place.line, place.column}; }

TEST(LineIndex, OffsetsToPlacesInBothKindsOfLines) {
    // a CR b CR LF c LF d é 😀 z: a lone CR, CR LF, a lone LF, two and four UTF-8 bytes.
    const std::string text = "a\rb\r\nc\nd\xC3\xA9\xF0\x9F\x98\x80z";
    struct Case {
        size_t offset;
        Place board;    // line from 1, byte column from 1
        Place editor;   // the same, in the editor's lines
        int64_t utf16;  // the editor protocol's column, from 0
        size_t back;    // the offset of the board's place: inside a line end, the content's end
    };
    const Case cases[] = {
        {0, {1, 1}, {1, 1}, 0, 0},    {1, {1, 2}, {1, 2}, 1, 1},     // the lone CR ends both lines
        {2, {2, 1}, {2, 1}, 0, 2},    {4, {2, 3}, {2, 3}, 2, 3},     // the LF of CR LF belongs to its line end
        {5, {3, 1}, {3, 1}, 0, 5},    {6, {3, 2}, {3, 2}, 1, 6},     // a lone LF: the board's line goes on
        {7, {3, 3}, {4, 1}, 0, 7},    {8, {3, 4}, {4, 2}, 1, 8},     // é
        {10, {3, 6}, {4, 4}, 2, 10},  {14, {3, 10}, {4, 8}, 4, 14},  // 😀 takes two UTF-16 units
        {15, {3, 11}, {4, 9}, 5, 15},                                // the end of the text
    };
    const FileLines board = ReadLines(text);
    const std::vector<LineSpan> editor = EditorLines(text);
    const EditorDocument document(text);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(Of(board.Index().PlaceOf(c.offset)), c.board);
        EXPECT_EQ(Of(LineIndex(editor).PlaceOf(c.offset)), c.editor);
        const EditorPosition position = document.PositionOfTextOffset(c.offset, PositionEncoding::Utf16);
        EXPECT_EQ(position.line, c.editor.line - 1);
        EXPECT_EQ(position.character, c.utf16);
        EXPECT_EQ(board.Index().OffsetOf(c.board.line, c.board.column, text.size()), c.back);
    }
    // Places that lie past what is there clamp; a column of 0 is the line's start.
    const LineIndex index = board.Index();
    EXPECT_EQ(index.OffsetOf(2, 0, text.size()), 2u);
    EXPECT_EQ(index.OffsetOf(2, 99, text.size()), 3u);
    EXPECT_EQ(index.OffsetOf(0, 5, text.size()), 0u);
    EXPECT_EQ(index.OffsetOf(9, 1, text.size()), text.size());
}

// A final line end: the board reads no line after it, an editor shows an empty one; no text at
// all is one empty line to an editor and none to the board, and every offset lies in line 1.
TEST(LineIndex, TheEndsOfATextAsEachCountsThem) {
    const std::string ended = "x\r\n";
    EXPECT_EQ(ReadLines(ended).lines.size(), 1u);
    EXPECT_EQ(Of(ReadLines(ended).Index().PlaceOf(3)), (Place{1, 4}));
    EXPECT_EQ(Of(LineIndex(EditorLines(ended)).PlaceOf(3)), (Place{2, 1}));
    const FileLines none = ReadLines("");
    EXPECT_TRUE(none.lines.empty());
    EXPECT_EQ(Of(none.Index().PlaceOf(0)), (Place{1, 1}));
    EXPECT_EQ(none.Index().OffsetOf(1, 1, 0), 0u);
    EXPECT_EQ(EditorLines("").size(), 1u);
    EXPECT_EQ(LineIndex(EditorLines("\r\r")).LinesBeginningBy(2), 3u);
}
}  // namespace

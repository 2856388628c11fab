// The cell dump of a screen: text rows, then attribute rows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/presenter.h"
#include "terminal/screen_formats.h"
#include "test_support.h"

namespace {
// Column and row count from 1, as on the screen, while the cells array counts from 0. The column
// advances once a byte and never wraps, so the glyphs must fit in the row.
void Paint(ConsoleScreen& screen, int column, int row, std::string_view glyphs, TextAttribute attribute) {
    for (char ch : glyphs) screen.cells[row - 1][column++ - 1] = {static_cast<uint8_t>(ch), attribute};
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    // Text after the last line feed never reaches the vector, so a missing final line end has to
    // be caught here.
    EXPECT_EQ(start, text.size()) << "the last line has no line end";
    return lines;
}
}  // namespace

TEST(ScreenFormats, CellsAreTheTextRowsThenTheAttributeRows) {
    ConsoleScreen screen = BlankScreen();
    Paint(screen, 1, 1, "\x01 A\xdb", 0x1E);
    Paint(screen, 79, 25, "z\xff", 0xCF);
    screen.cells[12][39].attribute = 0x00;
    screen.bellRang = true;

    const std::string cells = PresentCells(screen);
    const std::vector<std::string> lines = Lines(cells);
    ASSERT_EQ(lines.size(), 50u);
    EXPECT_EQ(cells.substr(0, PresentPlainText(screen).size()), PresentPlainText(screen));
    EXPECT_EQ(lines[0], "\u263A A\u2588");
    // The 0xFF painted in column 80 reads as a blank and is trimmed with the trailing blanks, so
    // the row ends at the z of column 79.
    EXPECT_EQ(lines[24], std::string(78, ' ') + "z");

    std::string greyRow;
    for (int column = 0; column < 80; ++column) greyRow += column == 0 ? "07" : " 07";
    // Four attributes take 4 * 3 - 1 = 11 characters; the grey row resumes at the separator before
    // the fifth.
    EXPECT_EQ(lines[25], "1E 1E 1E 1E" + greyRow.substr(11));
    EXPECT_EQ(lines[25 + 12], greyRow.substr(0, 39 * 3) + "00" + greyRow.substr(39 * 3 + 2));
    EXPECT_EQ(lines[49], greyRow.substr(0, 78 * 3) + "CF CF");
    for (size_t row = 26; row < 49; ++row) {
        if (row == 25 + 12) continue;
        EXPECT_EQ(lines[row], greyRow) << "row " << row;
    }
}

// The web page and the cell dump of a screen: structure, colours, blink, escaping.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/presenter.h"
#include "test_support.h"
#include "terminal/screen_formats.h"

namespace {
void Paint(ConsoleScreen& screen, int column, int row, std::string_view glyphs, TextAttribute attribute) {
    for (char ch : glyphs) screen.cells[row - 1][column++ - 1] = {static_cast<uint8_t>(ch), attribute};
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "the last line has no line end";
    return lines;
}

size_t Count(const std::string& text, std::string_view part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// The markup of screen row 1..25.
std::string HtmlRow(const std::string& page, int row) {
    size_t at = page.find("<div class=\"screen\">");
    for (int i = 0; i < row && at != std::string::npos; ++i) at = page.find("<div>", at + 1);
    if (at == std::string::npos) return {};
    return page.substr(at, page.find("</div>", at) - at);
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
    EXPECT_EQ(lines[24], std::string(78, ' ') + "z");

    std::string greyRow;
    for (int column = 0; column < 80; ++column) greyRow += column == 0 ? "07" : " 07";
    EXPECT_EQ(lines[25], "1E 1E 1E 1E" + greyRow.substr(11));
    EXPECT_EQ(lines[25 + 12], greyRow.substr(0, 39 * 3) + "00" + greyRow.substr(39 * 3 + 2));
    EXPECT_EQ(lines[49], greyRow.substr(0, 78 * 3) + "CF CF");
    for (size_t row = 26; row < 49; ++row) {
        if (row == 25 + 12) continue;
        EXPECT_EQ(lines[row], greyRow) << "row " << row;
    }
}

TEST(ScreenFormats, HtmlPage) {
    ConsoleScreen screen = BlankScreen();
    Paint(screen, 1, 1, "<a href=\"x\">&'", 0x1E);
    Paint(screen, 1, 2, "ON", 0x9A);
    Paint(screen, 3, 2, std::string("\0\x1b\xdb", 3), 0xF0);

    const std::string page = PresentHtml(screen);
    EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n"));
    EXPECT_TRUE(page.ends_with("</html>\n"));
    EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
    for (std::string_view outside : {"<script", "<link", "<img", "url(", "http:", "https:", "@import", "src="})
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;
    EXPECT_NE(page.find("width:800px;height:500px"), std::string::npos);
    EXPECT_NE(page.find("width:10px;height:20px"), std::string::npos);

    for (int row = 1; row <= 25; ++row) EXPECT_EQ(Count(HtmlRow(page, row), "<span>"), 80u) << "row " << row;
    EXPECT_EQ(HtmlRow(page, 26), "");

    EXPECT_TRUE(HtmlRow(page, 1).starts_with(
        "<div><span class=\"a1E\"><span>&lt;</span><span>a</span><span> </span><span>h</span><span>r</span>"
        "<span>e</span><span>f</span><span>=</span><span>&quot;</span><span>x</span><span>&quot;</span>"
        "<span>&gt;</span><span>&amp;</span>"));
    EXPECT_NE(HtmlRow(page, 1).find("<span>&#39;</span></span><span class=\"a07\"><span> </span>"), std::string::npos);
    EXPECT_TRUE(HtmlRow(page, 2).starts_with(
        "<div><span class=\"a9A\"><span>O</span><span>N</span></span><span class=\"aF0\"><span> </span>"
        "<span>\u2190</span><span>\u2588</span></span>"));

    // Only the attributes on the screen get a rule; the background takes bits 4-6, blink bit 7.
    EXPECT_NE(page.find(".a07{color:#AAAAAA;background:#000000}\n"), std::string::npos);
    EXPECT_NE(page.find(".a1E{color:#FFFF55;background:#0000AA}\n"), std::string::npos);
    EXPECT_NE(page.find(".a9A{color:#55FF55;background:#0000AA;animation:blink "), std::string::npos);
    EXPECT_NE(page.find(".aF0{color:#000000;background:#AAAAAA;animation:blink "), std::string::npos);
    EXPECT_NE(page.find("@keyframes blink{"), std::string::npos);
    EXPECT_EQ(Count(page, "{color:#"), 4u);
    EXPECT_EQ(Count(page, "animation:blink "), 2u);
}

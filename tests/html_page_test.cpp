// The web page of a screen: structure, the embedded glyph strip, colours, blink, escaping, and
// each row's text as one run over its cells.

#include <gtest/gtest.h>

#include <string>

#include "picture/html_page.h"
#include "test_support.h"

namespace {
void Paint(ConsoleScreen& screen, int column, int row, std::string_view glyphs, TextAttribute attribute) {
    for (char ch : glyphs) screen.cells[row - 1][column++ - 1] = {static_cast<uint8_t>(ch), attribute};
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

TEST(HtmlPage, StructureColoursAndEscaping) {
    ConsoleScreen screen = BlankScreen();
    Paint(screen, 1, 1, "<a href=\"x\">&'", 0x1E);
    Paint(screen, 1, 2, "ON", 0x9A);
    Paint(screen, 3, 2, std::string("\0\x1b\xdb", 3), 0xF0);

    const std::string page = PresentHtml(screen);
    EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n"));
    EXPECT_TRUE(page.ends_with("</html>\n"));
    EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
    for (std::string_view outside : {"<script", "<link", "<img", "http:", "https:", "@import", "src=", "@font-face"})
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;
    // The one font is the viewer's own monospace, for the text that is never drawn.
    EXPECT_EQ(Count(page, "font-family:"), 1u);
    EXPECT_NE(page.find("color:transparent;font-size:16px;line-height:16px;font-family:monospace;"
                        "letter-spacing:calc(8px - 1ch)}"),
              std::string::npos);
    // The one resource is the glyph strip, inside the page.
    EXPECT_EQ(Count(page, "url("), 1u);
    EXPECT_NE(page.find("--glyphs:url(\"data:image/png;base64,iVBORw0KGgo"), std::string::npos);
    EXPECT_NE(page.find(".screen{width:640px;height:400px;"), std::string::npos);
    EXPECT_NE(page.find("{flex:none;width:8px;height:16px;"), std::string::npos);

    for (int row = 1; row <= 25; ++row) EXPECT_EQ(Count(HtmlRow(page, row), "<span class=\"g"), 80u) << "row " << row;
    EXPECT_EQ(HtmlRow(page, 26), "");
    EXPECT_TRUE(HtmlRow(page, 1).starts_with(
        "<div><span class=\"a1E\"><span class=\"g3C\"></span><span class=\"g61\"></span><span class=\"g20\">"
        "</span><span class=\"g68\"></span>"));
    EXPECT_NE(HtmlRow(page, 1).find("<span class=\"g22\"></span><span class=\"g3E\"></span>"
                                    "<span class=\"g26\"></span><span class=\"g27\"></span></span>"
                                    "<span class=\"a07\"><span class=\"g20\"></span>"),
              std::string::npos);
    EXPECT_TRUE(HtmlRow(page, 2).starts_with(
        "<div><span class=\"a9A\"><span class=\"g4F\"></span><span class=\"g4E\"></span></span>"
        "<span class=\"aF0\"><span class=\"g00\"></span><span class=\"g1B\"></span>"
        "<span class=\"gDB\"></span></span>"));
    // Each row's text, escaped, as one run after its cells; trailing blanks left out, a blank row
    // still a line.
    EXPECT_TRUE(HtmlRow(page, 1).ends_with("</span><p>&lt;a href=&quot;x&quot;&gt;&amp;&#39;</p>"));
    EXPECT_TRUE(HtmlRow(page, 2).ends_with("</span><p>ON \u2190\u2588</p>"));
    EXPECT_TRUE(HtmlRow(page, 3).ends_with("</span><p><br></p>"));

    // Only the attributes on the screen get a rule: the ink of bits 0-3, the background of bits
    // 4-6, and for bit 7 a blinking ink.
    EXPECT_NE(page.find(".a07{--ink:#AAAAAA;background:#000000}\n"), std::string::npos);
    EXPECT_NE(page.find(".a1E{--ink:#FFFF55;background:#0000AA}\n"), std::string::npos);
    EXPECT_NE(page.find(".a9A{--ink:#55FF55;background:#0000AA}\n.a9A>span{animation:blink "), std::string::npos);
    EXPECT_NE(page.find(".aF0{--ink:#000000;background:#AAAAAA}\n.aF0>span{animation:blink "), std::string::npos);
    EXPECT_NE(page.find("@keyframes blink{"), std::string::npos);
    EXPECT_EQ(Count(page, "{--ink:#"), 4u);
    EXPECT_EQ(Count(page, "{animation:blink "), 2u);
    // Only the glyphs on the screen get a place in the strip, 8 pixels a byte.
    EXPECT_NE(page.find(".g00{-webkit-mask-position:0 0;mask-position:0 0}\n"), std::string::npos);
    EXPECT_NE(page.find(".gDB{-webkit-mask-position:-1752px 0;mask-position:-1752px 0}\n"), std::string::npos);
    EXPECT_EQ(Count(page, "{-webkit-mask-position:"), 18u);
}

TEST(HtmlPage, CellsTakeThePictureGeometry) {
    const std::string page = PresentHtml(BlankScreen(), {VgaCellWidth, 2});
    EXPECT_NE(page.find(".screen{width:1440px;height:800px;"), std::string::npos);
    EXPECT_NE(page.find("{flex:none;width:18px;height:32px;"), std::string::npos);
    EXPECT_NE(page.find("font-size:32px;line-height:32px;font-family:monospace;letter-spacing:calc(18px - 1ch)}"),
              std::string::npos);
    EXPECT_NE(page.find(".g20{-webkit-mask-position:-576px 0;"), std::string::npos);
}

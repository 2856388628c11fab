#include "picture/html_page.h"

#include <array>
#include <string_view>

#include "picture/screen_png.h"
#include "terminal/glyphs.h"
#include "terminal/presenter.h"
#include "text/hex_text.h"

namespace {
constexpr std::string_view Base64Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t HtmlPageReserve = 96 * 1024;

// The parts of the page around the generated rules. White space in the markup between rows
// collapses, so only the cells take room.
constexpr std::string_view PageStart =
    "<!DOCTYPE html>\n"
    "<html lang=\"en\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<title>QuorvinOutput screen preview</title>\n"
    "<style>\n"
    "html,body{margin:0;padding:0;background:#303030}\n";
constexpr std::string_view CellRule =
    "overflow:hidden;white-space:pre;color:transparent;background-color:var(--ink);"
    "-webkit-mask-image:var(--glyphs);mask-image:var(--glyphs);-webkit-mask-repeat:no-repeat;mask-repeat:no-repeat";
constexpr std::string_view BlinkRules =
    "@keyframes blink{50%{background-color:transparent}}\n"
    "@media (prefers-reduced-motion:reduce){.screen span{animation:none}}\n";
constexpr std::string_view PageMiddle =
    "</style>\n"
    "</head>\n"
    "<body>\n"
    "<div class=\"screen\">\n";
constexpr std::string_view PageEnd =
    "</div>\n"
    "</body>\n"
    "</html>\n";

void AppendBase64(std::string& out, std::string_view bytes) {
    size_t at = 0;
    for (; at + 3 <= bytes.size(); at += 3) {
        const uint32_t group =
            static_cast<uint32_t>(static_cast<uint8_t>(bytes[at]) << 16 | static_cast<uint8_t>(bytes[at + 1]) << 8 |
                                  static_cast<uint8_t>(bytes[at + 2]));
        for (int shift = 18; shift >= 0; shift -= 6) out += Base64Digits[group >> shift & 0x3F];
    }
    if (at == bytes.size()) return;
    const bool two = at + 2 == bytes.size();
    const uint32_t group = static_cast<uint32_t>(static_cast<uint8_t>(bytes[at]) << 16 |
                                                 (two ? static_cast<uint8_t>(bytes[at + 1]) << 8 : 0));
    out += Base64Digits[group >> 18 & 0x3F];
    out += Base64Digits[group >> 12 & 0x3F];
    out += two ? Base64Digits[group >> 6 & 0x3F] : '=';
    out += '=';
}

void AppendCssColour(std::string& out, uint32_t rgb) {
    out += '#';
    AppendHex(out, rgb, 6);
}

void AppendPixels(std::string& out, const char* property, uint32_t pixels) {
    out += property;
    out += ':';
    out += std::to_string(pixels);
    out += "px";
}

// The mask position that shows the strip from `left` on.
void AppendStripOffset(std::string& out, uint32_t left) {
    if (left == 0) {
        out += "0 0";
        return;
    }
    out += '-';
    out += std::to_string(left);
    out += "px 0";
}

// Fixed cell boxes of the picture's size, each masked by its glyph of the strip.
void AppendLayoutRules(std::string& out, PictureOptions options) {
    const uint32_t cellWidth = CellPixelWidth(options);
    const uint32_t cellHeight = CellPixelHeight(options);
    out += ".screen{";
    AppendPixels(out, "width", ScreenColumns * cellWidth);
    AppendPixels(out, ";height", ScreenRows * cellHeight);
    out += ";overflow:hidden;--glyphs:url(\"data:image/png;base64,";
    AppendBase64(out, GlyphStripPng(options));
    out += "\")}\n.screen>div{display:flex;position:relative;";
    AppendPixels(out, "height", cellHeight);
    out += "}\n.screen>div>span{display:flex}\n.screen>div>span>span{flex:none;";
    AppendPixels(out, "width", cellWidth);
    AppendPixels(out, ";height", cellHeight);
    AppendPixels(out, ";font-size", cellHeight);
    AppendPixels(out, ";line-height", cellHeight);
    out += ';';
    out += CellRule;
    out += "}\n";
    // The row's text over its cells, unseen, each character one cell wide: what selection, copy
    // and search see. The look is the cells' alone.
    out += ".screen>div>p{position:absolute;left:0;top:0;margin:0;white-space:pre;color:transparent;";
    AppendPixels(out, "font-size", cellHeight);
    AppendPixels(out, ";line-height", cellHeight);
    out += ";font-family:monospace;letter-spacing:calc(";
    out += std::to_string(cellWidth);
    out += "px - 1ch)}\n";
    out += BlinkRules;
}

// One rule per attribute on the screen: the ink of the foreground, the background of bits 4-6,
// blink by bit 7; and one per glyph on the screen: where its bitmap lies in the strip.
void AppendCellRules(std::string& out, const ConsoleScreen& screen, PictureOptions options) {
    std::array<bool, 256> attributes{};
    std::array<bool, 256> glyphs{};
    for (const auto& row : screen.cells) {
        for (const ScreenCell& cell : row) {
            attributes[cell.attribute] = true;
            glyphs[cell.glyph] = true;
        }
    }
    for (uint32_t attribute = 0; attribute < 256; ++attribute) {
        if (!attributes[attribute]) continue;
        out += ".a";
        AppendHex(out, static_cast<uint8_t>(attribute), 2);
        out += "{--ink:";
        AppendCssColour(out, options.palette[ForegroundOf(static_cast<TextAttribute>(attribute))]);
        out += ";background:";
        AppendCssColour(out, options.palette[PictureBackground(static_cast<TextAttribute>(attribute), options)]);
        out += "}\n";
        if (!(attribute & BlinkBit) || options.blinkIsBrightBackground) continue;
        out += ".a";
        AppendHex(out, static_cast<uint8_t>(attribute), 2);
        out += ">span{animation:blink 1s steps(1,end) infinite}\n";
    }
    const uint32_t cellWidth = CellPixelWidth(options);
    for (uint32_t glyph = 0; glyph < 256; ++glyph) {
        if (!glyphs[glyph]) continue;
        out += ".g";
        AppendHex(out, static_cast<uint8_t>(glyph), 2);
        out += "{-webkit-mask-position:";
        AppendStripOffset(out, glyph * cellWidth);
        out += ";mask-position:";
        AppendStripOffset(out, glyph * cellWidth);
        out += "}\n";
    }
}

void AppendHtmlGlyph(std::string& out, uint8_t glyph) {
    switch (Cp437Glyphs[glyph]) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: AppendGlyph(out, glyph);
    }
}

// A row is a run of spans, one per stretch of equal attribute, each holding one empty span per
// cell, and then the row's text as one run, its trailing blanks left out.
void AppendHtmlRow(std::string& out, const ScreenCell (&row)[ScreenColumns]) {
    out += "<div>";
    for (int column = 0; column < ScreenColumns; ++column) {
        const ScreenCell& cell = row[column];
        if (column == 0 || cell.attribute != row[column - 1].attribute) {
            if (column != 0) out += "</span>";
            out += "<span class=\"a";
            AppendHex(out, cell.attribute, 2);
            out += "\">";
        }
        out += "<span class=\"g";
        AppendHex(out, cell.glyph, 2);
        out += "\"></span>";
    }
    out += "</span><p>";
    int end = ScreenColumns;
    while (end > 0 && Cp437Glyphs[row[end - 1].glyph] == ' ') --end;
    for (int column = 0; column < end; ++column) AppendHtmlGlyph(out, row[column].glyph);
    if (end == 0) out += "<br>";  // a blank row is still a line of the text
    out += "</p></div>\n";
}
}  // namespace

std::string PresentHtml(const ConsoleScreen& screen, PictureOptions options) {
    std::string out;
    out.reserve(HtmlPageReserve);
    out += PageStart;
    AppendLayoutRules(out, options);
    AppendCellRules(out, screen, options);
    out += PageMiddle;
    for (const auto& row : screen.cells) AppendHtmlRow(out, row);
    out += PageEnd;
    return out;
}

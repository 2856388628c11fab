#include "terminal/screen_formats.h"

#include <array>
#include <string>
#include <string_view>

#include "terminal/glyphs.h"
#include "terminal/presenter.h"

namespace {
constexpr std::string_view HexDigits = "0123456789ABCDEF";
constexpr size_t HtmlPageReserve = 64 * 1024;
constexpr size_t CellsReserve = ScreenRows * (ScreenColumns * 3 + 1) * 2;

// The parts of the page around the attribute rules. White space in the markup between rows
// collapses, so only the cells take room.
constexpr std::string_view PageStart =
    "<!DOCTYPE html>\n"
    "<html lang=\"en\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<title>QuorvinOutput screen preview</title>\n"
    "<style>\n"
    "html,body{margin:0;padding:0;background:#303030}\n";
constexpr std::string_view FontRule =
    "font-family:\"DejaVu Sans Mono\",\"Liberation Mono\",Consolas,Menlo,monospace;font-size:17px";
constexpr std::string_view BlinkRules =
    "@keyframes blink{50%{color:transparent}}\n"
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

void AppendHex(std::string& out, uint8_t value) {
    out += HexDigits[value >> 4];
    out += HexDigits[value & 0x0F];
}

void AppendCssColour(std::string& out, uint32_t rgb) {
    out += '#';
    AppendHex(out, static_cast<uint8_t>(rgb >> 16));
    AppendHex(out, static_cast<uint8_t>(rgb >> 8 & 0xFF));
    AppendHex(out, static_cast<uint8_t>(rgb & 0xFF));
}

void AppendClassName(std::string& out, TextAttribute attribute) {
    out += 'a';
    AppendHex(out, attribute);
}

void AppendPixels(std::string& out, const char* property, int pixels) {
    out += property;
    out += ':';
    out += std::to_string(pixels);
    out += "px";
}

// Fixed cell boxes, so that the page has the screen's size whatever the font's advance.
void AppendLayoutRules(std::string& out) {
    out += ".screen{";
    AppendPixels(out, "width", ScreenColumns * HtmlCellWidth);
    AppendPixels(out, ";height", ScreenRows * HtmlCellHeight);
    out += ";overflow:hidden;";
    out += FontRule;
    AppendPixels(out, ";line-height", HtmlCellHeight);
    out += "}\n.screen>div{display:flex;";
    AppendPixels(out, "height", HtmlCellHeight);
    out += "}\n.screen>div>span{display:flex}\n.screen>div>span>span{flex:none;";
    AppendPixels(out, "width", HtmlCellWidth);
    AppendPixels(out, ";height", HtmlCellHeight);
    out += ";overflow:hidden;white-space:pre;text-align:center}\n";
    out += BlinkRules;
}

// One rule per attribute on the screen: foreground, background of bits 4-6, blink by bit 7.
void AppendAttributeRules(std::string& out, const ConsoleScreen& screen) {
    std::array<bool, 256> used{};
    for (const auto& row : screen.cells)
        for (const ScreenCell& cell : row) used[cell.attribute] = true;
    for (int value = 0; value < 256; ++value) {
        const auto attribute = static_cast<TextAttribute>(value);
        if (!used[attribute]) continue;
        out += '.';
        AppendClassName(out, attribute);
        out += "{color:";
        AppendCssColour(out, VgaPalette[ForegroundOf(attribute)]);
        out += ";background:";
        AppendCssColour(out, VgaPalette[BackgroundOf(attribute)]);
        if (attribute & BlinkBit) out += ";animation:blink 1s steps(1,end) infinite";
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

// A row is a run of spans, one per stretch of equal attribute, each holding one span per cell.
void AppendHtmlRow(std::string& out, const ScreenCell (&row)[ScreenColumns]) {
    out += "<div>";
    for (int column = 0; column < ScreenColumns; ++column) {
        const TextAttribute attribute = row[column].attribute;
        if (column == 0 || attribute != row[column - 1].attribute) {
            if (column != 0) out += "</span>";
            out += "<span class=\"";
            AppendClassName(out, attribute);
            out += "\">";
        }
        out += "<span>";
        AppendHtmlGlyph(out, row[column].glyph);
        out += "</span>";
    }
    out += "</span></div>\n";
}
}  // namespace

std::string PresentHtml(const ConsoleScreen& screen) {
    std::string out;
    out.reserve(HtmlPageReserve);
    out += PageStart;
    AppendLayoutRules(out);
    AppendAttributeRules(out, screen);
    out += PageMiddle;
    for (const auto& row : screen.cells) AppendHtmlRow(out, row);
    out += PageEnd;
    return out;
}

std::string PresentCells(const ConsoleScreen& screen) {
    std::string out;
    out.reserve(CellsReserve);
    out += PresentPlainText(screen);
    for (const auto& row : screen.cells) {
        for (int column = 0; column < ScreenColumns; ++column) {
            if (column != 0) out += ' ';
            AppendHex(out, row[column].attribute);
        }
        out += '\n';
    }
    return out;
}

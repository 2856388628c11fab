#include "terminal/presenter.h"

#include "terminal/glyphs.h"

namespace {
constexpr size_t PlainFrameReserve = ScreenRows * (ScreenColumns * 3 + 1);
constexpr size_t TerminalFrameReserve = 64 * 1024;

bool ShowsAsBlank(uint8_t glyph) { return Cp437Glyphs[glyph] == ' '; }

void AppendNumber(std::string& out, uint32_t value) {
    char digits[10];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) out += digits[--count];
}

void AppendRgb(std::string& out, const char* selector, uint32_t rgb) {
    out += selector;
    AppendNumber(out, rgb >> 16);
    out += ';';
    AppendNumber(out, rgb >> 8 & 0xFF);
    out += ';';
    AppendNumber(out, rgb & 0xFF);
}

// SGR for the parts of the attribute that differ from `previous`; a full one when `fresh`.
void AppendAttributeChange(std::string& out, TextAttribute previous, TextAttribute next, bool fresh) {
    out += "\x1b[";
    bool first = true;
    auto separate = [&] {
        if (!first) out += ';';
        first = false;
    };
    if (fresh) {
        out += '0';
        first = false;
    }
    if (fresh || (previous & 0x0F) != (next & 0x0F)) {
        separate();
        AppendRgb(out, "38;2;", VgaPalette[next & 0x0F]);
    }
    if (fresh || (previous & 0x70) != (next & 0x70)) {
        separate();
        AppendRgb(out, "48;2;", VgaPalette[(next >> 4) & 0x07]);
    }
    if ((next & BlinkBit) && (fresh || !(previous & BlinkBit))) {
        separate();
        out += '5';
    } else if (!fresh && (previous & BlinkBit) && !(next & BlinkBit)) {
        separate();
        out += "25";
    }
    out += 'm';
}
}  // namespace

void AppendGlyph(std::string& out, uint8_t glyph) {
    const uint32_t point = Cp437Glyphs[glyph];
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | point >> 6);
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | point >> 12);
        out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

std::string PresentPlainText(const ConsoleScreen& screen) {
    std::string out;
    out.reserve(PlainFrameReserve);
    for (const auto& row : screen.cells) {
        int used = ScreenColumns;
        while (used > 0 && ShowsAsBlank(row[used - 1].glyph)) --used;
        for (int column = 0; column < used; ++column) AppendGlyph(out, row[column].glyph);
        out += '\n';
    }
    return out;
}

std::string PresentTerminal(const ConsoleScreen& screen) {
    std::string out;
    out.reserve(TerminalFrameReserve);
    for (const auto& row : screen.cells) {
        TextAttribute previous = 0;
        for (int column = 0; column < ScreenColumns; ++column) {
            const TextAttribute attribute = row[column].attribute;
            if (column == 0 || attribute != previous) AppendAttributeChange(out, previous, attribute, column == 0);
            previous = attribute;
            AppendGlyph(out, row[column].glyph);
        }
        out += "\x1b[0m\n";
    }
    if (screen.bellRang) out += '\a';
    return out;
}

std::string PresentScreen(const ConsoleScreen& screen, PresentationMode mode) {
    return mode == PresentationMode::Terminal ? PresentTerminal(screen) : PresentPlainText(screen);
}

#include "terminal/presenter.h"

#include <array>
#include <cstring>

#include "terminal/escape_interpreter.h"
#include "terminal/glyph_characters.h"
#include "terminal/glyphs.h"

namespace {
constexpr size_t PlainFrameReserve = ScreenRows * (ScreenColumns * 3 + 1);
constexpr size_t TerminalFrameReserve = 64 * 1024;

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

// The SGR colour numbers: foreground 30-37 (bright 90-97), background 40-47 (bright 100-107), in the terminal's
// order black, red, green, yellow, blue, magenta, cyan, white.
constexpr uint32_t SgrForeground = static_cast<uint32_t>(GraphicsCode::ForegroundBlack);
constexpr uint32_t SgrBrightForeground = static_cast<uint32_t>(VtGraphics::BrightForeground);
constexpr uint32_t SgrBackground = static_cast<uint32_t>(GraphicsCode::BackgroundBlack);
constexpr uint32_t SgrBrightBackground = static_cast<uint32_t>(VtGraphics::BrightBackground);
// The terminal's colour number of each of the eight VGA colours (VGA order: black, blue, green,
// cyan, red, magenta, brown, light grey), the interpreter's table read backwards; bit 3 of a VGA
// colour is the bright half.
constexpr std::array<uint8_t, 8> TerminalColourOfVga = [] {
    std::array<uint8_t, 8> terminal{};
    for (size_t ansi = 0; ansi < NormalColours.size(); ++ansi)
        terminal[NormalColours[ansi]] = static_cast<uint8_t>(ansi);
    return terminal;
}();
constexpr uint8_t VgaBright = 0x08;

// How a frame writes colours: 24-bit from the palette, or the 16 standard colours.
struct ColourWriting {
    const ScreenColours& colours;
    bool sixteenColours;
};

void AppendForeground(std::string& out, uint8_t colour, const ColourWriting& writing) {
    if (!writing.sixteenColours) return AppendRgb(out, "38;2;", writing.colours.palette[colour]);
    AppendNumber(out,
                 ((colour & VgaBright) ? SgrBrightForeground : SgrForeground) + TerminalColourOfVga[colour & 0x07]);
}

void AppendBackground(std::string& out, uint8_t colour, const ColourWriting& writing) {
    if (!writing.sixteenColours) return AppendRgb(out, "48;2;", writing.colours.palette[colour]);
    AppendNumber(out,
                 ((colour & VgaBright) ? SgrBrightBackground : SgrBackground) + TerminalColourOfVga[colour & 0x07]);
}

// The background shown: the blink bit as its bright half on a terminal that shows blink that way.
uint8_t ShownBackground(TextAttribute attribute, const ColourWriting& writing) {
    const bool bright = writing.colours.blinkIsBrightBackground && (attribute & BlinkBit) != 0;
    return static_cast<uint8_t>(BackgroundOf(attribute) | (bright ? VgaBright : 0));
}
bool ShownBlink(TextAttribute attribute, const ColourWriting& writing) {
    return !writing.colours.blinkIsBrightBackground && (attribute & BlinkBit) != 0;
}

// SGR for the parts of the attribute that differ from `previous`; a full one when `fresh`.
void AppendAttributeChange(std::string& out, TextAttribute previous, TextAttribute next, bool fresh,
                           const ColourWriting& writing) {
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
    if (fresh || ForegroundOf(previous) != ForegroundOf(next)) {
        separate();
        AppendForeground(out, ForegroundOf(next), writing);
    }
    const uint8_t background = ShownBackground(next, writing);
    if (fresh || ShownBackground(previous, writing) != background) {
        separate();
        AppendBackground(out, background, writing);
    }
    const bool blinks = ShownBlink(next, writing);
    if (blinks && (fresh || !ShownBlink(previous, writing))) {
        separate();
        out += '5';
    } else if (!fresh && ShownBlink(previous, writing) && !blinks) {
        separate();
        out += "25";
    }
    out += 'm';
}
}  // namespace

namespace {
constexpr size_t GlyphBytesMax = 3;

struct GlyphBytes {
    uint8_t size;
    char bytes[GlyphBytesMax];
};

// The UTF-8 encoding of every glyph, worked out at compile time.
constexpr std::array<GlyphBytes, 256> Utf8Glyphs = [] {
    std::array<GlyphBytes, 256> table{};
    for (size_t glyph = 0; glyph < table.size(); ++glyph) {
        const uint32_t point = Cp437Glyphs[glyph];
        GlyphBytes& out = table[glyph];
        if (point < 0x80) {
            out = {1, {static_cast<char>(point), 0, 0}};
        } else if (point < 0x800) {
            out = {2, {static_cast<char>(0xC0 | point >> 6), static_cast<char>(0x80 | (point & 0x3F)), 0}};
        } else {
            out = {3,
                   {static_cast<char>(0xE0 | point >> 12), static_cast<char>(0x80 | (point >> 6 & 0x3F)),
                    static_cast<char>(0x80 | (point & 0x3F))}};
        }
    }
    return table;
}();

// Writes the glyph's UTF-8 bytes at `at`, which must have room for GlyphBytesMax; returns the end.
char* EncodeGlyph(char* at, uint8_t glyph) {
    if (glyph >= ' ' && glyph < 0x7F) {  // printable ASCII stands for itself
        *at = static_cast<char>(glyph);
        return at + 1;
    }
    const GlyphBytes& encoded = Utf8Glyphs[glyph];
    std::memcpy(at, encoded.bytes, GlyphBytesMax);
    return at + encoded.size;
}
}  // namespace

void AppendGlyph(std::string& out, uint8_t glyph) {
    char bytes[GlyphBytesMax];
    out.append(bytes, static_cast<size_t>(EncodeGlyph(bytes, glyph) - bytes));
}

// Both presenters encode glyphs into a local buffer and append it in one piece, not byte by byte.
std::string PresentPlainText(const ConsoleScreen& screen) {
    std::string out(PlainFrameReserve, '\0');
    char* at = out.data();
    for (const auto& row : screen.cells) {
        int used = ScreenColumns;
        while (used > 0 && IsBlankGlyph(row[used - 1].glyph)) --used;
        for (int column = 0; column < used; ++column) at = EncodeGlyph(at, row[column].glyph);
        *at++ = '\n';
    }
    out.resize(static_cast<size_t>(at - out.data()));
    return out;
}

std::string PresentTerminal(const ConsoleScreen& screen, bool sixteenColours, const ScreenColours& colours) {
    const ColourWriting writing{colours, sixteenColours};
    std::string out;
    out.reserve(TerminalFrameReserve);
    char glyphs[ScreenColumns * GlyphBytesMax];
    for (const auto& row : screen.cells) {
        TextAttribute previous = 0;
        // Run by run of cells in one attribute: its change, then its glyphs.
        for (int column = 0; column < ScreenColumns;) {
            const TextAttribute attribute = row[column].attribute;
            AppendAttributeChange(out, previous, attribute, column == 0, writing);
            int end = column + 1;
            while (end < ScreenColumns && row[end].attribute == attribute) ++end;
            char* at = glyphs;
            for (; column < end; ++column) at = EncodeGlyph(at, row[column].glyph);
            out.append(glyphs, static_cast<size_t>(at - glyphs));
            previous = attribute;
        }
        out += "\x1b[0m\n";
    }
    if (screen.bellRang) out += '\a';
    return out;
}

std::string PresentScreen(const ConsoleScreen& screen, PresentationMode mode, const ScreenColours& colours) {
    switch (mode) {
        case PresentationMode::Terminal: return PresentTerminal(screen, false, colours);
        case PresentationMode::Terminal16: return PresentTerminal(screen, true, colours);
        case PresentationMode::PlainText: break;
    }
    return PresentPlainText(screen);
}

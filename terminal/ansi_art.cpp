#include "terminal/ansi_art.h"

#include "terminal/escape_interpreter.h"
#include "text/sauce_record.h"

namespace {
// Autowrap off for the whole file and on again after it ("ESC[?7l", "ESC[?7h"): a terminal then
// keeps the cursor on column 80 when the last cell of a row is written.
constexpr std::string_view AutowrapOff = "\x1b[?7l";
constexpr std::string_view AutowrapOn = "\x1b[?7h";

// The ANSI colour number of each console colour's low three bits, the interpreter's table read backwards.
constexpr std::array<uint8_t, 8> AnsiColourOfConsole = [] {
    std::array<uint8_t, 8> ansi{};
    for (size_t colour = 0; colour < NormalColours.size(); ++colour)
        ansi[NormalColours[colour]] = static_cast<uint8_t>(colour);
    return ansi;
}();

void AppendNumber(std::string& out, int32_t value) { out += std::to_string(value); }

// Every attribute is set whole from a reset, as art viewers add bold to the colour already set.
void AppendAttribute(std::string& out, TextAttribute attribute) {
    out += "\x1b[";
    AppendNumber(out, static_cast<int16_t>(GraphicsCode::Reset));
    if (ForegroundOf(attribute) & 0x08) {
        out += ';';
        AppendNumber(out, static_cast<int16_t>(GraphicsCode::Bold));
    }
    if (attribute & BlinkBit) {
        out += ';';
        AppendNumber(out, static_cast<int16_t>(GraphicsCode::Blink));
    }
    out += ';';
    AppendNumber(out, static_cast<int16_t>(GraphicsCode::ForegroundBlack) + AnsiColourOfConsole[attribute & 0x07]);
    out += ';';
    AppendNumber(out,
                 static_cast<int16_t>(GraphicsCode::BackgroundBlack) + AnsiColourOfConsole[BackgroundOf(attribute)]);
    out += static_cast<char>(FinalCharacter::Graphics);
}
}  // namespace

std::string PresentAnsiArt(const ConsoleScreen& screen, std::string_view date) {
    std::string out(AutowrapOff);
    bool attributeSet = false;
    TextAttribute current = 0;
    for (int32_t row = 0; row < ScreenRows; ++row) {
        out += "\x1b[";
        AppendNumber(out, row + 1);
        out += ";1";
        out += static_cast<char>(FinalCharacter::CursorPosition);
        for (const ScreenCell& cell : screen.cells[row]) {
            if (!attributeSet || cell.attribute != current) AppendAttribute(out, cell.attribute);
            attributeSet = true;
            current = cell.attribute;
            out += static_cast<char>(AnsiArtGlyph(cell.glyph));
        }
    }
    out += "\x1b[0m";
    out += AutowrapOn;
    out += SauceRecordBytes({AnsiArtTitle, date, static_cast<uint32_t>(out.size()), ScreenColumns, ScreenRows, false});
    return out;
}

int32_t AnsiArtStandIns(const ConsoleScreen& screen) {
    int32_t count = 0;
    for (const auto& row : screen.cells)
        for (const ScreenCell& cell : row) count += AnsiArtGlyph(cell.glyph) != cell.glyph;
    return count;
}

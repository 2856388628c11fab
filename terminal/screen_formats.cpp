#include "terminal/screen_formats.h"

#include <string>
#include <string_view>

#include "terminal/presenter.h"

namespace {
constexpr std::string_view HexDigits = "0123456789ABCDEF";
constexpr size_t CellsReserve = ScreenRows * (ScreenColumns * 3 + 1) * 2;

void AppendHex(std::string& out, uint8_t value) {
    out += HexDigits[value >> 4];
    out += HexDigits[value & 0x0F];
}
}  // namespace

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

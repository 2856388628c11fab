#include "test_support.h"

RunOutput RunTemplate(std::string_view templateBytes, PresentationMode mode) {
    RunInput input;
    input.templateBytes = templateBytes;
    input.clock = FixedClock;
    input.mode = mode;
    return RunQuorvin(input);
}

std::string ScreenRow(const ConsoleScreen& screen, int row) {
    std::string text;
    for (const ScreenCell& cell : screen.cells[row - 1]) text += static_cast<char>(cell.glyph);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string CrLf(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (std::string_view line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

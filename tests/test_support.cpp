#include "test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <system_error>

#include <stdlib.h>

#include "driver/sample_callers.h"
#include "macros/run_records.h"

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

void LoadCaller(SampleCaller caller) {
    ResetProgramState();
    runTotals.onlineInSlots = true;
    SetRunFigures();
    ComputeClockValues(FixedClock);
    if (caller != SampleCaller::Empty) FillSampleCaller(0);
    if (caller == SampleCaller::Online) FillSampleOnlineCaller(0);
}

ConsoleScreen BlankScreen() {
    ConsoleScreen screen{};
    for (auto& row : screen.cells)
        for (ScreenCell& cell : row) cell = {BlankGlyph, StartAttribute};
    screen.column = 1;
    screen.row = 1;
    screen.attribute = StartAttribute;
    return screen;
}

void ExpectScreenRows(const ConsoleScreen& screen, const std::map<int, std::string>& rows) {
    for (int row = 1; row <= ScreenRows; ++row) {
        const auto expected = rows.find(row);
        EXPECT_EQ(ScreenRow(screen, row), expected == rows.end() ? "" : expected->second) << "row " << row;
    }
}

TemporaryFolder::TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvin-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    path = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

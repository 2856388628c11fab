// The templates of examples/ previewed in-process at the fixed clock, compared with the screens
// checked in beside them in examples/expected/: the plain text and the cell dump with the colours.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <vector>

#include "terminal/screen_formats.h"
#include "test_support.h"

namespace {
// Every template in examples/, so that a new or rewritten example cannot go unchecked. Each ends
// normally: a template error is a normal end on the board too.
std::vector<std::string> ExampleNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(QUORVIN_SOURCE_DIR) + "/examples"))
        if (entry.path().extension() == ".frm") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// getline drops the line feed but keeps a carriage return, and a final line end adds no empty row.
std::vector<std::string> SplitRows(const std::string& text) {
    std::vector<std::string> rows;
    std::istringstream stream(text);
    for (std::string row; std::getline(stream, row);) rows.push_back(row);
    return rows;
}

// The first row that differs, both versions, and how to bring the expected file up to date.
std::string DiffHint(const std::string& name, const std::string& expected, const std::string& actual) {
    const std::vector<std::string> want = SplitRows(expected);
    const std::vector<std::string> got = SplitRows(actual);
    std::ostringstream hint;
    // Running to the longer of the two texts lets a missing or extra row at the end show up as
    // "<no row>". If the texts differ only in their final line end, no row differs and the hint
    // holds just the advice below.
    for (size_t row = 0; row < std::max(want.size(), got.size()); ++row) {
        const std::string wantRow = row < want.size() ? want[row] : "<no row>";
        const std::string gotRow = row < got.size() ? got[row] : "<no row>";
        if (wantRow == gotRow) continue;
        hint << "first difference in row " << row + 1 << "\n  expected: \"" << wantRow << "\"\n  previewed: \""
             << gotRow << "\"\n";
        break;
    }
    hint << "If the new screen of " << name << " is right, rewrite the expected screens with\n"
         << "  examples/expected/regenerate.sh <build>/quorvin-render\nand read the diff before checking it in.";
    return hint.str();
}

void ExpectExampleScreen(const std::string& name) {
    const std::string folder = std::string(QUORVIN_SOURCE_DIR) + "/examples/";
    const std::string templateBytes = ReadWholeFile(folder + name + ".frm");
    const std::string expected = ReadWholeFile(folder + "expected/" + name + ".txt");
    const std::string expectedCells = ReadWholeFile(folder + "expected/" + name + ".cells");
    ASSERT_FALSE(templateBytes.empty()) << "missing " << folder << name << ".frm";
    ASSERT_FALSE(expected.empty()) << "missing " << folder << "expected/" << name << ".txt";
    ASSERT_FALSE(expectedCells.empty()) << "missing " << folder << "expected/" << name << ".cells";

    const RunOutput out = RunTemplate(templateBytes);
    EXPECT_EQ(out.exitCode, 0) << name;
    EXPECT_EQ(out.presented, expected) << name << ".frm: " << DiffHint(name, expected, out.presented);
    const std::string cells = PresentCells(out.screen);
    EXPECT_EQ(cells, expectedCells) << name << ".frm: " << DiffHint(name, expectedCells, cells);
}
}  // namespace

TEST(Examples, EveryExamplePreviewsItsExpectedScreen) {
    const std::vector<std::string> names = ExampleNames();
    ASSERT_GE(names.size(), 8u) << "the examples folder was not found";
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ExpectExampleScreen(name);
    }
}

// Template lines end in CR LF: a file with LF alone would read as one line.
TEST(Examples, TemplatesUseCrLfLineEndsAndFitTheLoader) {
    for (const std::string& name : ExampleNames()) {
        SCOPED_TRACE(name);
        const std::string bytes = ReadWholeFile(std::string(QUORVIN_SOURCE_DIR) + "/examples/" + name + ".frm");
        size_t lines = 0;
        size_t lineStart = 0;
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\n') {
                ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "LF without CR at byte " << i;
                EXPECT_LE(i - 1 - lineStart, 255u) << "line " << lines + 1 << " is longer than 255 characters";
                lineStart = i + 1;
                ++lines;
            }
        }
        EXPECT_EQ(lineStart, bytes.size()) << "the last line has no CR LF";
        EXPECT_LE(lines, 50u);
    }
}

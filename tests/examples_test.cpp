// The templates of examples/ previewed in-process at the fixed clock, compared with the screens
// checked in beside them in examples/expected/: the plain text and the cell dump with the colours.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "terminal/screen_formats.h"
#include "test_support.h"

namespace {
// The name leads to three files, the template, its text screen and its cell dump, so renaming an
// example means renaming all of them.
struct ExampleCase {
    const char* name;
    uint8_t exitCode;
};

// Both tests walk this list and not the folder, so a new example is checked only once its name
// stands here.
constexpr ExampleCase ExampleCases[] = {
    {"quorvin", 0},     {"colours-and-boxes", 0}, {"bar-graphs", 0},
    {"width-rules", 0}, {"sections", 0},          {"template-error", 0},
};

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

// A failed ASSERT leaves only this function, so the loop in the calling test goes on with the next
// example. An empty file counts as missing, since two empty screens would otherwise agree.
void ExpectExampleScreen(const ExampleCase& example) {
    const std::string folder = std::string(QUORVIN_SOURCE_DIR) + "/examples/";
    const std::string templateBytes = ReadWholeFile(folder + example.name + ".frm");
    const std::string expected = ReadWholeFile(folder + "expected/" + example.name + ".txt");
    const std::string expectedCells = ReadWholeFile(folder + "expected/" + example.name + ".cells");
    ASSERT_FALSE(templateBytes.empty()) << "missing " << folder << example.name << ".frm";
    ASSERT_FALSE(expected.empty()) << "missing " << folder << "expected/" << example.name << ".txt";
    ASSERT_FALSE(expectedCells.empty()) << "missing " << folder << "expected/" << example.name << ".cells";

    // One run supplies both the text and the cell dump, so a colour error shows in the second
    // comparison even when the text agrees.
    const RunOutput out = RunTemplate(templateBytes);
    EXPECT_EQ(out.exitCode, example.exitCode) << example.name;
    EXPECT_EQ(out.presented, expected) << example.name << ".frm: " << DiffHint(example.name, expected, out.presented);
    const std::string cells = PresentCells(out.screen);
    EXPECT_EQ(cells, expectedCells) << example.name << ".frm: " << DiffHint(example.name, expectedCells, cells);
}
}  // namespace

TEST(Examples, EveryExamplePreviewsItsExpectedScreen) {
    for (const ExampleCase& example : ExampleCases) {
        SCOPED_TRACE(example.name);
        ExpectExampleScreen(example);
    }
}

// Template lines end in CR LF: a file with LF alone would read as one line.
TEST(Examples, TemplatesUseCrLfLineEndsAndFitTheLoader) {
    for (const ExampleCase& example : ExampleCases) {
        SCOPED_TRACE(example.name);
        const std::string bytes = ReadWholeFile(std::string(QUORVIN_SOURCE_DIR) + "/examples/" + example.name + ".frm");
        size_t lines = 0;
        size_t lineStart = 0;
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\n') {
                ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "LF without CR at byte " << i;
                // At the line feed, i - 1 is the place of the carriage return, so the difference
                // is the length without the line end: "Hello\r\n" from 0 has its line feed at 6
                // and gives 6 - 1 - 0 = 5.
                EXPECT_LE(i - 1 - lineStart, 255u) << "line " << lines + 1 << " is longer than 255 characters";
                lineStart = i + 1;
                ++lines;
            }
        }
        // lineStart moves just past each line feed, so it equals the file's size only when nothing
        // follows the last one.
        EXPECT_EQ(lineStart, bytes.size()) << "the last line has no CR LF";
        EXPECT_LE(lines, 50u);
    }
}

// One frame of the watch mode at terminal sizes from roomy to tiny: it never moves the terminal
// (no line feed, no row past the last but one, nothing drawn into the last column), shows the
// preview rows that fit and the findings under the status row.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "test_support.h"
#include "watch/watch_frame.h"

namespace {
struct Drawn {
    int row;
    std::string text;  // what follows the positioning, up to the next one
};

std::vector<Drawn> Rows(const std::string& frame) {
    std::vector<Drawn> rows;
    const std::regex move("\x1b\\[([0-9]+);1H");
    for (std::sregex_iterator at(frame.begin(), frame.end(), move), end; at != end; ++at) {
        rows.push_back({std::stoi((*at)[1]), frame.substr(static_cast<size_t>(at->position() + at->length()))});
    }
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        const size_t cut = rows[i].text.find("\x1b[" + std::to_string(rows[i + 1].row) + ";1H");
        if (cut != std::string::npos) rows[i].text.resize(cut);
    }
    return rows;
}

// Characters a row shows: UTF-8 characters outside escape sequences.
size_t ShownWidth(const std::string& text) {
    const std::string plain = std::regex_replace(text, std::regex("\x1b\\[[0-9;?]*[A-Za-z]"), "");
    size_t width = 0;
    for (const char ch : plain) width += (static_cast<uint8_t>(ch) & 0xC0) != 0x80;
    return width;
}
}  // namespace

TEST(WatchFrame, NeverMovesTheTerminal) {
    TemporaryFolder temporary;
    const std::string path = (temporary.Path() / "t.frm").string();
    std::ofstream(path, std::ios::binary)
        << CrLf({"[HEADER_BEGIN]", "\x1b[2JTop row @NAEM(20)", "[USER]", "@NAME(20)", "[HEADER_END]", "Bulletins"});
    WatchOptions options;
    options.templatePath = path;
    options.clock = FixedClock;
    struct SizeCase {
        uint16_t rows;
        uint16_t columns;
        int previewRows;  // rows of the preview shown
    };
    for (const SizeCase size :
         {SizeCase{40, 120, 25}, {32, 100, 25}, {27, 80, 25}, {24, 80, 22}, {10, 40, 8}, {2, 20, 0}, {1, 10, 0}}) {
        SCOPED_TRACE(std::to_string(size.rows) + "x" + std::to_string(size.columns));
        const std::string frame = ComposeWatchFrame({options, "t.frm", {size.rows, size.columns}, "09:05:00"});
        EXPECT_EQ(frame.find('\n'), std::string::npos);
        EXPECT_EQ(frame.find('\r'), std::string::npos);
        int preview = 0;
        bool statusSeen = false;
        for (const Drawn& drawn : Rows(frame)) {
            EXPECT_GE(drawn.row, 1);
            // The last row may be cleared, never written: a character there could scroll.
            if (ShownWidth(drawn.text) > 0) {
                EXPECT_LE(drawn.row, std::max<int>(1, size.rows - 1)) << drawn.text;
            }
            const bool status = drawn.text.find(WatchStatusEnd) != std::string::npos;
            statusSeen = statusSeen || status;
            if (size.columns >= ScreenColumns && drawn.row <= size.previewRows && !status) {
                ++preview;
                EXPECT_EQ(ShownWidth(drawn.text), ScreenColumns);
            } else {
                EXPECT_LT(ShownWidth(drawn.text), size.columns) << drawn.text;
            }
        }
        if (size.columns >= ScreenColumns) {
            EXPECT_EQ(preview, size.previewRows);
            EXPECT_TRUE(statusSeen) << frame;
        }
    }
    // The findings of --check sit under the status row, the status row counts them.
    const std::string frame = ComposeWatchFrame({options, "t.frm", {32, 100}, "09:05:00"});
    EXPECT_NE(frame.find(" t.frm - saved 09:05:00 - 1 error, 1 warning - q ends "), std::string::npos) << frame;
    EXPECT_NE(frame.find("\x1b[27;1H\x1b[0m" + path + ":2:13: warning: \"@NAEM(\" is no macro"), std::string::npos)
        << frame;
}

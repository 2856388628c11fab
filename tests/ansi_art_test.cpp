// The art file (--format ans) as the programs that read one take it: drawn by a 25-row terminal
// that obeys the autowrap mode, it shows the screen cell for cell (ESC and the end-of-file mark
// as their stand-ins) and leaves the terminal as it found it; its record, read by the one reader
// and byte by byte where the other readers look, says what it holds.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "terminal/ansi_art.h"
#include "terminal/caller_terminal.h"
#include "text/sauce_record.h"

namespace {
void Paint(ConsoleScreen& screen, int row, int column, std::string_view glyphs, TextAttribute attribute) {
    for (const char ch : glyphs) screen.cells[row - 1][column++ - 1] = {static_cast<uint8_t>(ch), attribute};
}

struct ArtCase {
    const char* what;
    std::function<void(ConsoleScreen&)> paint;  // over a blank screen
    int standIns;
};

TEST(AnsiArt, ATerminalDrawsTheScreenFromIt) {
    const ArtCase cases[] = {
        {"a blank screen", [](ConsoleScreen&) {}, 0},
        {"every attribute, from black on black in the first cell",
         [](ConsoleScreen& s) {
             for (int cell = 0; cell < 256; ++cell)
                 Paint(s, 1 + cell / ScreenColumns, 1 + cell % ScreenColumns,
                       std::string(1, static_cast<char>('A' + cell % 26)), static_cast<TextAttribute>(cell));
         },
         0},
        {"a full row 25 and its last cell",
         [](ConsoleScreen& s) {
             Paint(s, 25, 1, std::string(79, '='), 0x1E);
             Paint(s, 25, 80, "\xdb", 0x8C);
         },
         0},
        {"ESC and the end-of-file mark",
         [](ConsoleScreen& s) {
             Paint(s, 3, 5, "a\x1b[2Jb", 0x07);
             Paint(s, 4, 1, "\x1a", 0x4F);
         },
         2},
    };
    const TerminalProfile& terminal = ProfileOf(TerminalKind::Syncterm25);
    for (const ArtCase& c : cases) {
        SCOPED_TRACE(c.what);
        ConsoleScreen screen = StartScreen;
        c.paint(screen);
        EXPECT_EQ(AnsiArtStandIns(screen), c.standIns);
        const std::string file = PresentAnsiArt(screen, "20240321");
        const SauceRecord record = ReadSauce(file);
        ASSERT_TRUE(record.present);
        const std::string art = file.substr(0, record.contentEnd);
        const CallerScreen drawn = DrawCallerScreen(art, terminal);
        for (int row = 0; row < ScreenRows; ++row)
            for (int column = 0; column < ScreenColumns; ++column) {
                const ScreenCell want = screen.cells[row][column];
                const ScreenCell got = drawn.screen.cells[row][column];
                ASSERT_TRUE(got.glyph == AnsiArtGlyph(want.glyph) && got.attribute == want.attribute)
                    << "row " << row + 1 << " column " << column + 1;
            }
        // Whatever the terminal writes next is in its own colours and wraps at column 80 again.
        const CallerScreen after = DrawCallerScreen(art + "\x1b[1;1H" + std::string(81, 'w'), terminal);
        EXPECT_EQ(after.screen.cells[1][0].glyph, 'w');
        EXPECT_EQ(after.screen.cells[1][0].attribute, 0x07);
    }
}

uint32_t Little(std::string_view bytes, size_t at, size_t size) {
    uint32_t value = 0;
    for (size_t i = size; i-- > 0;) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

TEST(AnsiArt, ItsRecordSaysWhatItHolds) {
    const std::string file = PresentAnsiArt(StartScreen, "20240321");
    const SauceRecord read = ReadSauce(file);
    ASSERT_TRUE(read.present);
    EXPECT_TRUE(read.characterData);
    EXPECT_EQ(read.columns, ScreenColumns);
    EXPECT_EQ(read.rows, ScreenRows);
    EXPECT_FALSE(read.iceColours);
    EXPECT_EQ(read.letterSpacing, LetterSpacing::Unset);
    ASSERT_EQ(read.start, file.size() - SauceRecordSize);
    EXPECT_EQ(read.contentEnd + 1, read.start);
    EXPECT_EQ(file[read.contentEnd], '\x1a');
    // Where every reader looks: id and version, title and date blank-padded, the size of what
    // comes before the end-of-file mark, character data of the ANSI type, the font name.
    const std::string_view record = std::string_view(file).substr(read.start);
    EXPECT_EQ(record.substr(0, 7), "SAUCE00");
    EXPECT_EQ(record.substr(7, 35), std::string(AnsiArtTitle) + std::string(35 - AnsiArtTitle.size(), ' '));
    EXPECT_EQ(record.substr(42, 40), std::string(40, ' '));  // author and group
    EXPECT_EQ(record.substr(82, 8), "20240321");
    EXPECT_EQ(Little(record, 90, 4), read.contentEnd);
    EXPECT_EQ(Little(record, 94, 2), 0x0101u);
    EXPECT_EQ(Little(record, 96, 2), 80u);
    EXPECT_EQ(Little(record, 98, 2), 25u);
    EXPECT_EQ(Little(record, 100, 4), 0u);
    EXPECT_EQ(Little(record, 104, 2), 0u);  // no comments, no flags
    EXPECT_EQ(record.substr(106), std::string("IBM VGA") + std::string(15, '\0'));
}
}  // namespace

// Each row of the terminal table, drawn: the same bytes through every profile, and the cell or
// cursor each terminal leaves. A case names the profiles that draw it one way (and, where more
// ways part, those that draw it each further way); the others the other.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/caller_terminal.h"

namespace {
using Kind = TerminalKind;

// One point of a drawn screen, used for what is expected and for what was read. With row 0 the
// last two fields change meaning and hold the cursor's row and column, which fit in a byte on a
// screen of 25 by 80.
struct Probe {
    int row;            // 1-based; 0 reads the cursor instead of a cell
    int column;         // 1-based
    uint8_t glyph;      // the cell's glyph, or the cursor's row
    uint8_t attribute;  // the cell's attribute, or the cursor's column
};

// The expectation for a profile is found in three steps: `otherwise` is the default, `these`
// replaces it with `probe`, and a group in `more` replaces either. The probes of one case may look
// at different cells, since a terminal may leave the same character in another place.
struct RowCase {
    const char* what;
    std::string bytes;
    // When this list is empty, `probe` is not looked at and `otherwise` holds for the profiles
    // outside `more`. That is how a case says that the six terminals agree, as "ESC[2A" does.
    std::vector<Kind> these;  // the profiles that show `probe`
    Probe probe;
    Probe otherwise;  // what the rest show
    // A third or fourth way of drawing, for the profiles in `kinds`. "CAN inside a sequence" needs
    // two groups: PuTTY shows a red X, Xterm and Vte an m, Ftelnet the glyph 0x18 and both
    // Syncterm profiles 0x1B.
    struct Group {
        std::vector<Kind> kinds;
        Probe probe;
    };
    // The default lets a case with no more than two outcomes leave this out.
    std::vector<Group> more{};  // profiles that show yet another probe
};

// The profiles that each case is drawn on. Kind::Board is not among them, so "otherwise" means the
// rest of these six; a kind added here is at once held to `otherwise` in the cases that do not
// name it.
constexpr Kind Callers[] = {Kind::Syncterm, Kind::Syncterm25, Kind::Putty, Kind::Xterm, Kind::Vte, Kind::Ftelnet};

// Takes its place from `like` and copies it into the result, so the answer can be compared with
// the expected probe. Row 0 has to be answered first, because the cell lookup subtracts 1 and
// would index row -1.
Probe Read(const CallerScreen& shown, const Probe& like) {
    if (like.row == 0) return {0, 0, shown.screen.row, shown.screen.column};
    const ScreenCell& cell = shown.screen.cells[like.row - 1][like.column - 1];
    return {like.row, like.column, cell.glyph, cell.attribute};
}

std::string Lines(int count) {
    std::string text;
    for (int line = 1; line <= count; ++line) text += "line " + std::to_string(line) + "\r\n";
    return text;
}

TEST(CallerTerminals, EveryRowOfTheTableDrawsAsItsSourceSays) {
    // Exactly one row of glyphs, after which the terminals part. PuTTY, Xterm and Vte stay in row
    // 1 and owe the wrap, so a CR LF leads to row 2; the others have already moved to row 2, and
    // the same CR LF leads to row 3.
    const std::string full(80, '#');
    // Some byte strings are split in two because a hex escape takes in all hex digits that follow:
    // "\x0c" joined to "c" would be a single escape. The text with a zero byte is given its
    // length, or it would end at that byte. In the attributes the low four bits are the
    // foreground, the next three the background and the top bit the blink: SGR 5, 32 and 44 make
    // 0x80 + 0x10 + 0x02 = 0x92, and bold red on blue is 0x1C.
    const RowCase cases[] = {
        {"a printable in column 80, then a line end",
         full + "\r\nx",
         {Kind::Putty, Kind::Xterm, Kind::Vte},
         {2, 1, 'x', 0x07},
         {3, 1, 'x', 0x07}},
        {"rows: 30 lines",
         Lines(30),
         {Kind::Syncterm, Kind::Putty, Kind::Xterm, Kind::Vte},
         {23, 1, 'l', 0x07},
         {24, 1, 'l', 0x07}},
        {"ESC[u after a colour change",
         "\x1b[s\x1b[31mX\x1b[uY",
         {Kind::Putty, Kind::Xterm, Kind::Vte},
         {1, 1, 'Y', 0x07},
         {1, 1, 'Y', 0x04}},
        {"ESC[u without ESC[s", "ab\x1b[uc", {Kind::Syncterm, Kind::Syncterm25}, {1, 3, 'c', 0x07}, {1, 1, 'c', 0x07}},
        {"ESC[2J", "ab\x1b[2Jc", {Kind::Putty, Kind::Xterm, Kind::Vte}, {1, 3, 'c', 0x07}, {1, 1, 'c', 0x07}},
        {"bold", "\x1b[1;31mA", {Kind::Vte}, {1, 1, 'A', 0x04}, {1, 1, 'A', 0x0C}},
        {"blink", "\x1b[5;32;44mA", {}, {1, 1, 'A', 0x00}, {1, 1, 'A', 0x92}},
        {"ESC[0C", "ab\x1b[0Cc", {Kind::Syncterm, Kind::Syncterm25}, {1, 3, 'c', 0x07}, {1, 4, 'c', 0x07}},
        {"a move past the edge", "\x1b[99C\x1b[99B", {}, {}, {0, 0, 0, 0}},
        {"TAB from column 76",
         std::string(75, '.') + "\tx",
         {Kind::Putty, Kind::Xterm, Kind::Vte, Kind::Ftelnet},
         {1, 80, 'x', 0x07},
         {2, 1, 'x', 0x07}},
        {"TAB from column 1", "\tx", {Kind::Ftelnet}, {1, 8, 'x', 0x07}, {1, 9, 'x', 0x07}},
        {"BS at column 1", "a\r\nb\r\x08x", {Kind::Putty}, {1, 80, 'x', 0x07}, {2, 1, 'x', 0x07}},
        {"FF",
         "ab\x0c"
         "c",
         {Kind::Xterm, Kind::Vte},
         {2, 3, 'c', 0x07},
         {1, 1, 'c', 0x07}},
        {"VT",
         "ab\x0b"
         "c",
         {Kind::Putty, Kind::Xterm, Kind::Vte},
         {2, 3, 'c', 0x07},
         {1, 3, 0x0B, 0x07}},
        {"byte 0x01",
         "a\x01"
         "b",
         {Kind::Putty, Kind::Xterm, Kind::Vte},
         {1, 2, 'b', 0x07},
         {1, 2, 0x01, 0x07}},
        {"byte 0x7F",
         "ab\x7f"
         "c",
         {Kind::Putty, Kind::Xterm, Kind::Vte},
         {1, 4, ' ', 0x07},
         {1, 4, 'c', 0x07}},
        {"byte 0x7F on PuTTY erases backwards", "ab\x7f", {Kind::Putty}, {1, 2, ' ', 0x07}, {1, 2, 'b', 0x07}},
        {"bytes 0x80-0xFF", "\xc9\xcd\xbb", {}, {}, {1, 3, 0xBB, 0x07}},
        {"ESC[44;2J reads 44 as the kind of erase", "\x1b[44;2Jx", {}, {}, {1, 1, 'x', 0x07}},
        {"autowrap off keeps column 80",
         "\x1b[?7l" + full + "yz",
         {Kind::Ftelnet},
         {1, 80, '#', 0x07},
         {1, 80, 'z', 0x07}},
        {"BS at column 1 with autowrap off", "\x1b[?7la\r\nb\r\x08x", {}, {}, {2, 1, 'x', 0x07}},
        {"a line feed after a filled row",
         full + "\nx",
         {Kind::Putty, Kind::Xterm, Kind::Vte},
         {2, 80, 'x', 0x07},
         {3, 1, 'x', 0x07}},
        {"BS after a filled row", full + "\x08x", {Kind::Xterm, Kind::Vte}, {1, 79, 'x', 0x07}, {1, 79, '#', 0x07}},
        {"BS after a filled row, column 80", full + "\x08x", {Kind::Putty}, {1, 80, 'x', 0x07}, {1, 80, '#', 0x07}},
        {"ESC[K after a filled row", full + "\x1b[K", {Kind::Xterm, Kind::Vte}, {1, 80, ' ', 0x07}, {1, 80, '#', 0x07}},
        {"ESC[K after a filled row, then x",
         full + "\x1b[Kx",
         {Kind::Xterm, Kind::Vte},
         {2, 1, ' ', 0x07},
         {2, 1, 'x', 0x07}},
        {"ESC[u brings back a wrap owed", full + "\x1b[s\x1b[5;5H\x1b[ux", {}, {}, {2, 1, 'x', 0x07}},
        {"ESC 7",
         "a\x1b"
         "7b",
         {Kind::Ftelnet},
         {1, 2, '7', 0x07},
         {1, 2, 'b', 0x07}},
        {"BS inside a sequence",
         "ab\x1b[\x08"
         "Cx",
         {Kind::Ftelnet},
         {1, 2, 'C', 0x07},
         {1, 2, 'b', 0x07}},
        {"BS inside a sequence, column 3",
         "ab\x1b[\x08"
         "Cx",
         {Kind::Syncterm, Kind::Syncterm25},
         {1, 3, 0x1B, 0x07},
         {1, 3, 'x', 0x07}},
        {"CAN inside a sequence",
         "\x1b[31\x18mX",
         {Kind::Putty},
         {1, 1, 'X', 0x04},
         {1, 1, 'm', 0x07},
         {{{Kind::Ftelnet}, {1, 1, 0x18, 0x07}}, {{Kind::Syncterm, Kind::Syncterm25}, {1, 1, 0x1B, 0x07}}}},
        {"ESC inside a sequence",
         "\x1b[3\x1b[31mX",
         {Kind::Syncterm, Kind::Syncterm25},
         {1, 3, '3', 0x07},
         {1, 1, 'X', 0x04}},
        {"SUB",
         "a\x1a"
         "b",
         {Kind::Xterm, Kind::Vte},
         {1, 2, 0xA8, 0x07},
         {1, 2, 'b', 0x07},
         {{{Kind::Syncterm, Kind::Syncterm25, Kind::Ftelnet}, {1, 2, 0x1A, 0x07}}}},
        {"SUB inside a sequence",
         "\x1b[31\x1amX",
         {Kind::Xterm, Kind::Vte},
         {1, 1, 0xA8, 0x07},
         {1, 1, 'X', 0x04},
         {{{Kind::Syncterm, Kind::Syncterm25}, {1, 1, 0x1B, 0x07}}, {{Kind::Ftelnet}, {1, 1, 0x1A, 0x07}}}},
        {"DEL inside a sequence",
         "ab\x1b[\x7f"
         "Cx",
         {Kind::Putty},
         {1, 2, ' ', 0x07},
         {1, 2, 'b', 0x07}},
        {"ESC[m", "\x1b[31m\x1b[mX", {Kind::Ftelnet}, {1, 1, 'X', 0x04}, {1, 1, 'X', 0x07}},
        {"ESC[30;1H past the last row", "ab\x1b[30;1Hc", {Kind::Ftelnet}, {1, 3, 'c', 0x07}, {1, 3, ' ', 0x07}},
        {"ESC[K in bold red on blue",
         "\x1b[1;31;44m\x1b[K",
         {Kind::Putty},
         {1, 1, ' ', 0x14},
         {1, 1, ' ', 0x1C},
         {{{Kind::Xterm, Kind::Vte}, {1, 1, ' ', 0x17}}}},
        {"ESC[K in reverse",
         "\x1b[7;31;44m\x1b[K",
         {Kind::Putty, Kind::Ftelnet},
         {1, 1, ' ', 0x14},
         {1, 1, ' ', 0x41},
         {{{Kind::Xterm, Kind::Vte}, {1, 1, ' ', 0x17}}}},
        {"SGR 91", "\x1b[91mA", {Kind::Ftelnet}, {1, 1, 'A', 0x07}, {1, 1, 'A', 0x0C}},
        {"SGR 91 then 22",
         "\x1b[91;22mA",
         {Kind::Syncterm, Kind::Syncterm25},
         {1, 1, 'A', 0x04},
         {1, 1, 'A', 0x0C},
         {{{Kind::Ftelnet}, {1, 1, 'A', 0x07}}}},
        {"SGR 101", "\x1b[101mA", {Kind::Putty, Kind::Xterm, Kind::Vte}, {1, 1, 'A', 0x47}, {1, 1, 'A', 0x07}},
        {"SGR 27 without 7", "\x1b[31;44m\x1b[27mA", {Kind::Ftelnet}, {1, 1, 'A', 0x41}, {1, 1, 'A', 0x14}},
        {"SGR 7, then a colour", "\x1b[7m\x1b[32mA", {Kind::Ftelnet}, {1, 1, 'A', 0x72}, {1, 1, 'A', 0x20}},
        {"TAB from column 80",
         std::string(79, '.') + "\tx",
         {Kind::Putty, Kind::Xterm, Kind::Vte},
         {1, 80, 'x', 0x07},
         {2, 1, 'x', 0x07}},
        {"CR after a filled row",
         full + "\rx",
         {Kind::Putty, Kind::Xterm, Kind::Vte},
         {1, 1, 'x', 0x07},
         {2, 1, 'x', 0x07}},
        {"FF after a filled row", full + "\x0cx", {Kind::Xterm, Kind::Vte}, {2, 80, 'x', 0x07}, {1, 1, 'x', 0x07}},
        {"byte 0x7F after a filled row", full + "\x7f", {Kind::Putty}, {1, 80, ' ', 0x07}, {1, 80, '#', 0x07}},
        {"autowrap off and on after a filled row",
         full + "\x1b[?7l\x1b[?7hx",
         {Kind::Putty},
         {1, 80, 'x', 0x07},
         {2, 1, 'x', 0x07}},
        {"ESC[?25l leaves autowrap on", "\x1b[?25l" + full + "x", {}, {}, {2, 1, 'x', 0x07}},
        {"byte 0 is padding", std::string("a\0b", 3), {}, {}, {1, 2, 'b', 0x07}},
        {"ESC 8",
         "a\x1b"
         "7b\x1b"
         "8c",
         {Kind::Ftelnet},
         {1, 2, '7', 0x07},
         {1, 2, 'c', 0x07}},
        {"a parameter after an intermediate",
         "\x1b[ 1mA",
         {Kind::Ftelnet},
         {1, 1, '1', 0x07},
         {1, 1, 'A', 0x07},
         {{{Kind::Syncterm, Kind::Syncterm25}, {1, 1, 0x1B, 0x07}}}},
        {"ESC[;5H: the row left out", "\x1b[;5Hx", {}, {}, {1, 5, 'x', 0x07}},
        {"ESC[2A", "\r\n\r\nab\x1b[2Ac", {}, {}, {1, 3, 'c', 0x07}},
        {"ESC[2D", "abc\x1b[2Dx", {}, {}, {1, 2, 'x', 0x07}},
        {"ESC[3;4f", "\x1b[3;4fx", {}, {}, {3, 4, 'x', 0x07}},
        {"ESC[1;99H past the last column", "ab\x1b[1;99Hc", {Kind::Ftelnet}, {1, 3, 'c', 0x07}, {1, 80, 'c', 0x07}},
        {"ESC[J erases the rows below", "ab\r\ncd\x1b[1;2H\x1b[J", {}, {}, {2, 1, ' ', 0x07}},
        {"ESC[1J erases the cursor's cell", "abc\x1b[1;2H\x1b[1J", {}, {}, {1, 2, ' ', 0x07}},
        {"ESC[1K erases the cursor's cell", "abc\x1b[1;2H\x1b[1K", {}, {}, {1, 2, ' ', 0x07}},
        {"ESC[K while blinking", "\x1b[5;44m\x1b[K", {}, {}, {1, 1, ' ', 0x17}},
        {"ESC[K in SGR 91 on blue",
         "\x1b[91;44m\x1b[K",
         {Kind::Syncterm, Kind::Syncterm25, Kind::Putty},
         {1, 1, ' ', 0x1C},
         {1, 1, ' ', 0x17}},
        {"ESC[u after a colour change, a colour saved",
         "\x1b[31m\x1b[s\x1b[32mX\x1b[uY",
         {Kind::Putty, Kind::Xterm, Kind::Vte},
         {1, 1, 'Y', 0x04},
         {1, 1, 'Y', 0x02}},
        {"SGR 25", "\x1b[5;25mA", {}, {}, {1, 1, 'A', 0x07}},
        {"SGR 39", "\x1b[31;39mA", {}, {}, {1, 1, 'A', 0x07}},
        {"SGR 49", "\x1b[44;49mA", {}, {}, {1, 1, 'A', 0x07}},
        {"SGR 38 alone", "\x1b[38mA", {}, {}, {1, 1, 'A', 0x07}},
        {"SGR 7 after bold", "\x1b[1;31;44m\x1b[7mA", {}, {}, {1, 1, 'A', 0x41}},
    };
    for (const RowCase& row : cases) {
        for (const Kind kind : Callers) {
            const TerminalProfile& profile = ProfileOf(kind);
            // Without this a failure would show two numbers and neither the case nor the terminal,
            // since the checks below are shared by the whole table.
            SCOPED_TRACE(std::string(row.what) + " on " + std::string(profile.name));
            // Membership in a list of profiles; an empty list gives false, which lets `otherwise`
            // stand.
            const auto in = [kind](const std::vector<Kind>& kinds) {
                return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
            };
            Probe want = in(row.these) ? row.probe : row.otherwise;
            // The groups are looked at after `these`, so a group wins over both earlier choices.
            // If a kind stood in two groups, the later one would count.
            for (const RowCase::Group& group : row.more)
                if (in(group.kinds)) want = group.probe;
            const CallerScreen shown = DrawCallerScreen(row.bytes, profile);
            // The all-zero probe is a mark, not an expected value: the cursor's last row depends
            // on the profile, so one fixed probe could not serve terminals of 24 and of 25 rows.
            // The profile's own row count is compared instead.
            if (want.row == 0 && want.glyph == 0) {
                // A move past the edge stops there: the last column of the terminal's last row.
                EXPECT_EQ(shown.screen.row, profile.rows);
                EXPECT_EQ(shown.screen.column, ScreenColumns);
                // The mark has no cell behind it, so the comparison with a probe has to be
                // skipped.
                continue;
            }
            // Reads at the place of the chosen probe. For "TAB from column 80" that is row 1,
            // column 80 on PuTTY and row 2, column 1 on Ftelnet.
            const Probe got = Read(shown, want);
            // Glyph and attribute are enough: Read copies row and column from the expected probe,
            // so comparing them would prove nothing.
            EXPECT_EQ(got.glyph, want.glyph);
            EXPECT_EQ(got.attribute, want.attribute);
        }
    }
}

// Checks the facts of a profile that the cells do not show: whether a blink attribute is displayed
// as a bright background, which is expected of PuTTY alone among the six, the colours behind the
// attribute numbers, and the lookup by name.
TEST(CallerTerminals, BlinkAndPalettesFollowEachProgram) {
    for (const Kind kind : Callers)
        EXPECT_EQ(DrawCallerScreen("x", ProfileOf(kind)).blinkIsBrightBackground, kind == Kind::Putty)
            << ProfileOf(kind).name;
    // The indexes follow the text attribute, where blue is 1 and red is 4, not the SGR order,
    // where red is 31 and blue 34. The Blue and Red entries for Xterm would fail on a palette
    // filled in SGR order.
    constexpr uint8_t Blue = 1, Red = 4, Brown = 6, LightGrey = 7, DarkGrey = 8, White = 15;
    struct PaletteCase {
        Kind kind;
        uint8_t colour;
        // Red is the high byte and blue the low one: 0xCD0000 is a red, 0x0000EE a blue.
        uint32_t rgb;
    } const cases[] = {
        {Kind::Board, Brown, 0xAA5500},     {Kind::Syncterm, Brown, 0xA85400},  {Kind::Syncterm, DarkGrey, 0x545454},
        {Kind::Putty, Brown, 0xBBBB00},     {Kind::Putty, LightGrey, 0xBBBBBB}, {Kind::Putty, DarkGrey, 0x555555},
        {Kind::Xterm, LightGrey, 0xE5E5E5}, {Kind::Vte, LightGrey, 0xC0C0C0},   {Kind::Ftelnet, Brown, 0xA85400},
        {Kind::Ftelnet, White, 0xFCFCFC},   {Kind::Syncterm, White, 0xFFFFFF},  {Kind::Xterm, Blue, 0x0000EE},
        {Kind::Xterm, Red, 0xCD0000},       {Kind::Vte, Blue, 0x0000C0},        {Kind::Putty, Red, 0xBB0000},
    };
    for (const PaletteCase& entry : cases)
        EXPECT_EQ(ProfileOf(entry.kind).palette[entry.colour], entry.rgb) << ProfileOf(entry.kind).name;
    // Runs over the whole profile table, so a new profile is covered without a change here. Two
    // profiles of different kinds that shared a name would fail, since one lookup cannot return
    // both.
    for (const TerminalProfile& profile : TerminalProfiles) EXPECT_EQ(TerminalNamed(profile.name), profile.kind);
    // A name that no profile has must give an empty result and not fall back to some terminal.
    EXPECT_FALSE(TerminalNamed("dos"));
}
}  // namespace

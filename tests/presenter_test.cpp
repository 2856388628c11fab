/*
 * Checks the bytes a console screen is turned into: plain text, a frame in 24-bit colour, a frame
 * in 16 colours, and frames drawn with a caller's own palette. Cases start from a blank screen,
 * paint cells with character codes and attributes, present the screen and compare the result row
 * by row. The glyph table is tested on its own, once for general rules and once against a typed
 * chart. The expected colour sequences are spelled out by hand, so both the choice of colours and
 * the order of parameters inside a sequence are fixed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "terminal/glyphs.h"
#include "terminal/presenter.h"
#include "test_support.h"

namespace {
// Columns and rows count from 1, the cell array from 0. Nothing is clipped or wrapped, so the text
// must fit: column plus length may be at most 81. Bytes are stored as codes, so "\a" or "\x1b"
// paints a cell and does not act as a control.
void Paint(ConsoleScreen& screen, int column, int row, std::string_view glyphs,
           TextAttribute attribute = StartAttribute) {
    for (char ch : glyphs) screen.cells[row - 1][column++ - 1] = {static_cast<uint8_t>(ch), attribute};
}

std::string Sgr(std::string_view parameters) { return "\x1b[" + std::string(parameters) + "m"; }
constexpr std::string_view RowEnd = "\x1b[0m";
// The full selection that starts every row of a terminal frame.
std::string FreshSgr(std::string_view foreground, std::string_view background, bool blink = false) {
    // The leading 0 clears whatever was selected before, so the row's look depends on nothing sent
    // earlier. 38;2 and 48;2 introduce a 24-bit foreground and background, and 5 switches blinking
    // on.
    return Sgr("0;38;2;" + std::string(foreground) + ";48;2;" + std::string(background) + (blink ? ";5" : ""));
}
const std::string LightGreyOnBlack = FreshSgr("170;170;170", "0;0;0");
// Built from the constant above it, so the two must stay in this order: namespace variables of one
// file are initialised in order of definition.
const std::string BlankTerminalRow = LightGreyOnBlack + std::string(80, ' ') + std::string(RowEnd);

struct PresenterCase {
    const char* name;
    std::function<void(ConsoleScreen&)> paint;
    PresentationMode mode;
    std::map<int, std::string> rows;  // without the "\n"; a row not listed is blank
    // What follows the last row's line feed: the bell in the one case that expects it, otherwise
    // nothing.
    std::string afterFrame = "";
};

// Cuts the output at its line feeds and compares one piece for each screen row, so a case lists
// just the rows it painted and the others are still checked as blank. Whatever is left at the end
// must equal afterFrame, which also catches a surplus row.
void RunCase(const PresenterCase& c) {
    SCOPED_TRACE(c.name);
    ConsoleScreen screen = BlankScreen();
    c.paint(screen);
    const std::string out = PresentScreen(screen, c.mode);
    const bool plain = c.mode == PresentationMode::PlainText;
    if (plain) {
        EXPECT_EQ(out.find('\x1b'), std::string::npos);
        EXPECT_EQ(out.find('\a'), std::string::npos);
    }
    size_t start = 0;
    for (int row = 1; row <= ScreenRows; ++row) {
        const size_t end = out.find('\n', start);
        // Has to stop here: with no line feed found, end + 1 would wrap to 0 and the next round
        // would read the first row again. The assertion leaves this function only, so the cases
        // after it still run.
        ASSERT_NE(end, std::string::npos) << "row " << row << " is missing";
        const auto expected = c.rows.find(row);
        // Plain text trims blanks at the end, which leaves nothing of a blank row; a terminal row
        // is sent at its full 80 columns.
        const std::string blank = plain ? "" : BlankTerminalRow;
        EXPECT_EQ(out.substr(start, end - start), expected == c.rows.end() ? blank : expected->second) << "row " << row;
        start = end + 1;
    }
    EXPECT_EQ(out.substr(start), c.afterFrame);
}

// The code point of the one UTF-8 character that makes up `bytes`, or -1 when it is not one.
int32_t DecodeOne(const std::string& bytes) {
    // Where char is signed, a byte such as 0xE2 would be negative and pass the test for ASCII
    // below.
    const auto b = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
    if (bytes.size() == 1 && b(0) < 0x80) return b(0);
    // Two bytes carry 5 + 6 bits: C3 87 is 3 * 64 + 7 = 199, the letter Ç. A result below 0x80
    // would have fitted one byte, and UTF-8 forbids such overlong forms.
    if (bytes.size() == 2 && (b(0) & 0xE0) == 0xC0 && (b(1) & 0xC0) == 0x80) {
        const int32_t point = (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
        return point >= 0x80 ? point : -1;
    }
    // Three bytes carry 4 + 6 + 6 bits: E2 98 BA gives 0x2000 + 0x600 + 0x3A = 0x263A, the first
    // smiling face. Below 0x800 the form would be overlong.
    if (bytes.size() == 3 && (b(0) & 0xF0) == 0xE0 && (b(1) & 0xC0) == 0x80 && (b(2) & 0xC0) == 0x80) {
        const int32_t point = (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
        return point >= 0x800 ? point : -1;
    }
    // Four-byte forms end up here too; the table holds 16-bit values, which never need them. No
    // table value equals -1, so a bad encoding always fails the comparison.
    return -1;
}
}  // namespace

// Rules that hold for the whole table: no entry is a control character, which a terminal could act
// on, or a surrogate, which UTF-8 cannot encode. Apart from the blanks, no two codes share a
// picture.
TEST(Presenter, GlyphTable) {
    std::set<uint16_t> pictures;
    for (int code = 0; code < 256; ++code) {
        const uint16_t point = Cp437Glyphs[static_cast<size_t>(code)];
        EXPECT_GE(point, 0x20) << "code " << code;
        EXPECT_FALSE(point >= 0x7F && point <= 0x9F) << "code " << code;
        EXPECT_FALSE(point >= 0xD800 && point <= 0xDFFF) << "code " << code;
        // Three codes share the space, so they are kept out of the check for repeated pictures.
        const bool blank = code == 0 || code == ' ' || code == 0xFF;
        EXPECT_EQ(point == ' ', blank) << "code " << code;
        // 0x7F is left out because it shows as a picture, U+2302, and not as itself.
        if (code > ' ' && code < 0x7F) {
            EXPECT_EQ(point, code) << "printable ASCII shows as itself";
        }
        if (!blank) {
            EXPECT_TRUE(pictures.insert(point).second) << "code " << code << " repeats a picture";
        }

        // A new string for each code, since AppendGlyph adds to what is there and DecodeOne
        // accepts exactly one character.
        std::string encoded;
        AppendGlyph(encoded, static_cast<uint8_t>(code));
        EXPECT_EQ(DecodeOne(encoded), point) << "code " << code;
    }
}

TEST(Presenter, GlyphTableMatchesTheCodePageChart) {
    // The code-page-437 chart, typed row by row from the printed chart: 16 rows of 16 characters,
    // codes 0x00-0x0F first. Code 0 and code 0xFF (a no-break space in the chart) show as blanks.
    // clang-format off
    const char* const chart[16] = {
        " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼",
        "►◄↕‼¶§▬↨↑↓→←∟↔▲▼",
        " !\"#$%&'()*+,-./",
        "0123456789:;<=>?",
        "@ABCDEFGHIJKLMNO",
        "PQRSTUVWXYZ[\\]^_",
        "`abcdefghijklmno",
        "pqrstuvwxyz{|}~⌂",
        "ÇüéâäàåçêëèïîìÄÅ",
        "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ",
        "áíóúñÑªº¿⌐¬½¼¡«»",
        "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",
        "└┴┬├─┼╞╟╚╔╩╦╠═╬╧",
        "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀",
        "αßΓπΣσµτΦΘΩδ∞φε∩",
        "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ ",
    };
    // clang-format on
    for (size_t row = 0; row < 16; ++row) {
        const std::string_view line = chart[row];
        // A byte position, kept apart from the column because the chart's characters take one to
        // three bytes in UTF-8.
        size_t at = 0;
        for (size_t column = 0; column < 16; ++column) {
            const size_t code = row * 16 + column;
            // Checked before the byte is read; a short row would otherwise be read past its end.
            ASSERT_LT(at, line.size()) << "chart row " << row << " is short";
            // The first byte tells the length: "A" is below 0x80 and takes one byte, É starts with
            // C3 and takes two, ► starts with E2 and takes three.
            const size_t width = static_cast<uint8_t>(line[at]) < 0x80   ? 1
                                 : static_cast<uint8_t>(line[at]) < 0xE0 ? 2
                                                                         : 3;
            EXPECT_EQ(DecodeOne(std::string(line.substr(at, width))), Cp437Glyphs[code]) << "code " << code;
            at += width;
        }
        EXPECT_EQ(at, line.size()) << "chart row " << row << " is long";
    }
}

TEST(Presenter, PlainText) {
    const auto text = PresentationMode::PlainText;
    // clang-format off
    const std::vector<PresenterCase> cases = {
        {.name = "a blank screen is 25 empty rows", .paint = [](ConsoleScreen&) {}, .mode = text, .rows = {}},
        {.name = "control and graphic codes show as their pictures",
         .paint = [](ConsoleScreen& s) { Paint(s, 1, 1, "\x01\x1b\x7f\xb0\xdb"); Paint(s, 1, 2, "\a\n\r"); },
         .mode = text, .rows = {{1, "\u263A\u2190\u2302\u2591\u2588"}, {2, "\u2022\u25D9\u266A"}}},
        {.name = "0 and 0xFF are blanks, and trailing ones are trimmed",
         .paint = [](ConsoleScreen& s) {
             // The length 9 is given because zero bytes would end the text early. The literal is
             // split before "c", which would otherwise be read as another digit of the hexadecimal
             // escape.
             Paint(s, 1, 1, std::string("a\0b\xff" "c\0\xff \0", 9));
             // Row 25 holds nothing but blanks, so it is missing from the expected rows and has to
             // come out empty.
             Paint(s, 1, 25, std::string("\0\xff", 2));
         },
         .mode = text, .rows = {{1, "a b c"}}},
        {.name = "leading and inner blanks stay, trailing ones go",
         .paint = [](ConsoleScreen& s) { Paint(s, 3, 5, "x  y   "); },
         .mode = text, .rows = {{5, "  x  y"}}},
        {.name = "a full row keeps all 80 columns",
         .paint = [](ConsoleScreen& s) { Paint(s, 1, 25, std::string(79, '-') + "|"); },
         .mode = text, .rows = {{25, std::string(79, '-') + "|"}}},
        {.name = "colours and the bell do not show",
         .paint = [](ConsoleScreen& s) {
             Paint(s, 1, 1, "ab", 0x9C);
             // Blanks on a red background are still blanks in plain text, so row 2 is trimmed to
             // nothing.
             Paint(s, 1, 2, "  ", 0x40);
             s.bellRang = true;
         },
         .mode = text, .rows = {{1, "ab"}}},
    };
    // clang-format on
    for (const PresenterCase& c : cases) RunCase(c);
}

TEST(Presenter, TerminalFrame) {
    const auto terminal = PresentationMode::Terminal;
    // The 75 columns left over after the five painted cells.
    const std::string rest(75, ' ');
    std::string blocks;
    for (int i = 0; i < 80; ++i) blocks += "\u2588";
    // clang-format off
    const std::vector<PresenterCase> cases = {
        {.name = "a blank screen: every row starts with the full selection and ends with a reset",
         .paint = [](ConsoleScreen&) {}, .mode = terminal, .rows = {}},
        {.name = "only what changes between cells is sent",
         .paint = [](ConsoleScreen& s) {
             // The low four bits are the foreground, the next three the background, the top bit
             // blinking. From 0x07 to 0x0C only the foreground changes, to 0x4C only the
             // background, to 0xCC only the blink bit, and back to 0x4C sends 25, blinking off.
             // The blanks behind return to the start attribute, so both colours go out in one
             // sequence.
             Paint(s, 1, 3, "A");
             Paint(s, 2, 3, "B", 0x0C);
             Paint(s, 3, 3, "C", 0x4C);
             Paint(s, 4, 3, "D", 0xCC);
             Paint(s, 5, 3, "E", 0x4C);
         },
         .mode = terminal,
         .rows = {{3, LightGreyOnBlack + "A" + Sgr("38;2;255;85;85") + "B" + Sgr("48;2;170;0;0") + "C" + Sgr("5") +
                          "D" + Sgr("25") + "E" + Sgr("38;2;170;170;170;48;2;0;0;0") + rest + std::string(RowEnd)}}},
        {.name = "a row that starts blinking, and one that continues the attribute of the row above",
         .paint = [](ConsoleScreen& s) {
             // 0x9E is yellow on blue with the blink bit set. Both rows look the same, yet the
             // second must select everything again, because the first ended with a reset.
             for (int row = 1; row <= 2; ++row) Paint(s, 1, row, std::string(80, '\xdb'), 0x9E);
         },
         .mode = terminal,
         .rows = {{1, FreshSgr("255;255;85", "0;0;170", true) + blocks + std::string(RowEnd)},
                  {2, FreshSgr("255;255;85", "0;0;170", true) + blocks + std::string(RowEnd)}}},
        {.name = "every palette entry",
         .paint = [](ConsoleScreen& s) {
             // Column number is colour number plus 1, all on black. Colour 6 is the odd one:
             // brown, 170;85;0, with half the green a regular dark yellow would have.
             for (int colour = 0; colour < 16; ++colour) Paint(s, colour + 1, 4, "x", static_cast<TextAttribute>(colour));
         },
         .mode = terminal,
         .rows = {{4, FreshSgr("0;0;0", "0;0;0") + "x" + Sgr("38;2;0;0;170") + "x" + Sgr("38;2;0;170;0") + "x" +
                          Sgr("38;2;0;170;170") + "x" + Sgr("38;2;170;0;0") + "x" + Sgr("38;2;170;0;170") + "x" +
                          Sgr("38;2;170;85;0") + "x" + Sgr("38;2;170;170;170") + "x" + Sgr("38;2;85;85;85") + "x" +
                          Sgr("38;2;85;85;255") + "x" + Sgr("38;2;85;255;85") + "x" + Sgr("38;2;85;255;255") + "x" +
                          Sgr("38;2;255;85;85") + "x" + Sgr("38;2;255;85;255") + "x" + Sgr("38;2;255;255;85") + "x" +
                          Sgr("38;2;255;255;255") + "x" + Sgr("38;2;170;170;170") + std::string(64, ' ') +
                          std::string(RowEnd)}}},
        {.name = "the bell sounds once, after the frame",
         .paint = [](ConsoleScreen& s) { s.bellRang = true; },
         .mode = terminal, .rows = {}, .afterFrame = "\a"},
        {.name = "a bell glyph on the screen is a picture, not a bell",
         .paint = [](ConsoleScreen& s) { Paint(s, 1, 1, "\a\x1b"); },
         .mode = terminal, .rows = {{1, LightGreyOnBlack + "\u2022\u2190" + std::string(78, ' ') + std::string(RowEnd)}}},
    };
    // clang-format on
    for (const PresenterCase& c : cases) RunCase(c);
}

// The 16-colour frame names each VGA colour by its terminal number: VGA's blue is the terminal's
// colour 4, its brown the terminal's yellow (3), bright colours 90-97; backgrounds 40-47.
TEST(Presenter, SixteenColourFrame) {
    ConsoleScreen screen = BlankScreen();
    // VGA counts blue as 1 and red as 4, the terminal the other way round, so 1 becomes 34, 4
    // becomes 31 and 6 becomes 33, while 2 and 5 keep their place. The bright half starts at 90.
    for (int colour = 0; colour < 16; ++colour) Paint(screen, colour + 1, 1, "x", static_cast<TextAttribute>(colour));
    // Eight backgrounds only, because bit 7 of the attribute is blinking and not a brighter
    // background.
    for (int colour = 0; colour < 8; ++colour)
        Paint(screen, colour + 1, 2, " ", static_cast<TextAttribute>(colour << 4));
    // Attribute by attribute: 0x1E is yellow on blue, 0x9E adds blinking, and 0x1C changes the
    // foreground and ends blinking at once, which has to arrive as the single sequence 91;25.
    Paint(screen, 1, 3, "AB", 0x1E);
    Paint(screen, 3, 3, "C", 0x9E);
    Paint(screen, 4, 3, "D", 0x1C);
    screen.bellRang = true;
    const std::string frame = PresentScreen(screen, PresentationMode::Terminal16);
    // The mode and the direct call with its second argument true must give the same bytes.
    EXPECT_EQ(frame, PresentTerminal(screen, true));
    std::vector<std::string> rows;
    // Only pieces ended by a line feed count as rows, so the bell after the last one is not taken
    // for a 26th.
    for (size_t start = 0, end; (end = frame.find('\n', start)) != std::string::npos; start = end + 1)
        rows.push_back(frame.substr(start, end - start));
    // Stops the test before rows[24] is read from a list that is too short.
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[0], Sgr("0;30;40") + "x" + Sgr("34") + "x" + Sgr("32") + "x" + Sgr("36") + "x" + Sgr("31") + "x" +
                           Sgr("35") + "x" + Sgr("33") + "x" + Sgr("37") + "x" + Sgr("90") + "x" + Sgr("94") + "x" +
                           Sgr("92") + "x" + Sgr("96") + "x" + Sgr("91") + "x" + Sgr("95") + "x" + Sgr("93") + "x" +
                           Sgr("97") + "x" + Sgr("37") + std::string(64, ' ') + std::string(RowEnd));
    EXPECT_EQ(rows[1], Sgr("0;30;40") + " " + Sgr("44") + " " + Sgr("42") + " " + Sgr("46") + " " + Sgr("41") + " " +
                           Sgr("45") + " " + Sgr("43") + " " + Sgr("47") + " " + Sgr("37;40") + std::string(72, ' ') +
                           std::string(RowEnd));
    EXPECT_EQ(rows[2], Sgr("0;93;44") + "AB" + Sgr("5") + "C" + Sgr("91;25") + "D" + Sgr("37;40") +
                           std::string(76, ' ') + std::string(RowEnd));
    EXPECT_EQ(rows[24], Sgr("0;37;40") + std::string(80, ' ') + std::string(RowEnd));
    EXPECT_TRUE(frame.ends_with("\n\a"));
    EXPECT_EQ(frame.find("38;2"), std::string::npos);
}

// A caller's terminal's colours: its palette in 24-bit colour, and on a terminal that shows the
// blink bit as a bright background, that background (SGR 100-107 in 16 colours) and no SGR 5.
TEST(Presenter, ACallersTerminalsColours) {
    ConsoleScreen screen = BlankScreen();
    Paint(screen, 1, 1, "A", 0x14);  // red on blue
    Paint(screen, 2, 1, "B", 0x94);  // the same, blinking
    Paint(screen, 3, 1, "C", 0x14);
    ScreenColours colours;
    // Makes entry n the grey n;n;n, so an expected sequence shows directly which palette entry was
    // used: 48;2;9;9;9 is entry 9.
    for (uint32_t colour = 0; colour < 16; ++colour) colours.palette[colour] = colour * 0x010101;
    struct ColourCase {
        // With this set, 0x94 has background 1 + 8 = 9: entry 9 of the palette in 24-bit colour,
        // SGR 104 in 16 colours. Without it the same cell keeps background 1 and blinks.
        bool brightBackground;
        PresentationMode mode;
        std::string row;
    } const cases[] = {
        {false, PresentationMode::Terminal,
         Sgr("0;38;2;4;4;4;48;2;1;1;1") + "A" + Sgr("5") + "B" + Sgr("25") + "C" + Sgr("38;2;7;7;7;48;2;0;0;0")},
        {true, PresentationMode::Terminal,
         Sgr("0;38;2;4;4;4;48;2;1;1;1") + "A" + Sgr("48;2;9;9;9") + "B" + Sgr("48;2;1;1;1") + "C" +
             Sgr("38;2;7;7;7;48;2;0;0;0")},
        {true, PresentationMode::Terminal16, Sgr("0;31;44") + "A" + Sgr("104") + "B" + Sgr("44") + "C" + Sgr("37;40")},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.row);
        // One colours object serves all cases, so the flag is set anew before each frame is drawn.
        colours.blinkIsBrightBackground = c.brightBackground;
        const std::string frame = PresentScreen(screen, c.mode, colours);
        // Only the first row is compared; 77 blanks fill it up after the three painted cells.
        EXPECT_EQ(frame.substr(0, frame.find('\n')), c.row + std::string(77, ' ') + std::string(RowEnd));
    }
}

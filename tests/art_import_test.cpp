// Art import: how the art is read (line ends, wrap, moves, colours, SAUCE), which rows are left
// out and why, and the template's shape and screen for art the board's rules would break.

#include <gtest/gtest.h>

#include "art_import/art_canvas.h"
#include "art_import/board_cells.h"
#include "art_import/import_command.h"
#include "callers_file/callers_file.h"
#include "check/template_check.h"
#include "file_tool_checks.h"
#include "framed_design.h"
#include "reference_expander.h"
#include "template/board.h"
#include "test_support.h"

namespace {
constexpr std::string_view Esc = "\x1B[";
// A refusal or a fault as the command shows it; empty for none.
std::string Said(const std::optional<ArtRefusal>& refusal) { return refusal ? refusal->Text() : ""; }

std::string Csi(std::string_view text) { return std::string(Esc) + std::string(text); }

std::string Sauce(uint16_t columns, bool ice, int comments, uint8_t letterSpacing = 0) {
    std::string record = "SAUCE00" + std::string(83, ' ');
    record += '\0' + std::string(4 - 1, '\0');  // the file size: no one reads it
    record.resize(94);
    record += static_cast<char>(1);  // character data
    record += static_cast<char>(1);  // ANSi
    record += static_cast<char>(columns & 0xFF);
    record += static_cast<char>(columns >> 8);
    record += std::string(6, '\0');
    record += static_cast<char>(comments);
    record += static_cast<char>((ice ? 1 : 0) | letterSpacing << 1);
    record += std::string(22, '\0');
    std::string block = comments > 0 ? "COMNT" + std::string(static_cast<size_t>(64 * comments), 'c') : "";
    return "\x1A" + block + record;
}

// Row and column from 1, as on the screen.
ArtCell CellAt(const ArtCanvas& canvas, int row, int column) {
    if (static_cast<size_t>(row) > canvas.rows.size()) return {};
    return canvas.rows[static_cast<size_t>(row - 1)].cells[static_cast<size_t>(column - 1)];
}

std::string RowText(const ArtCanvas& canvas, int row) {
    std::string text;
    for (int column = 1; column <= CanvasColumns; ++column)
        text += static_cast<char>(CellAt(canvas, row, column).glyph);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

TEST(ArtCanvas, LineEndsWrapAndMoves) {
    struct Case {
        std::string art;
        int rowCount;
        std::map<int, std::string> rows;
    };
    const std::string full(80, '=');
    const Case cases[] = {
        {"ab\r\ncd\nef", 3, {{1, "ab"}, {2, "cd"}, {3, "ef"}}},
        {full + "x", 2, {{1, full}, {2, "x"}}},               // a full row wraps by itself
        {full + "\r\nx", 3, {{1, full}, {2, ""}, {3, "x"}}},  // and its line end makes an empty row
        {"abcdef\rX", 1, {{1, "Xbcdef"}}},
        {"ab\tX\tY", 1, {{1, "ab      X       Y"}}},  // tab stops every 8 columns
        {Csi("?7l") + std::string(85, 'a') + "Z" + Csi("?7h") + "bc", 2, {{1, std::string(79, 'a') + "b"}, {2, "c"}}},
        {"old" + Csi("2J") + "new", 1, {{1, "new"}}},
        {Csi("003;010H") + "x" + Csi("001;001H") + Csi("100C") + "y",
         3,
         {{1, std::string(79, ' ') + "y"}, {3, std::string(9, ' ') + "x"}}},
        {Csi("5C") + "a" + Csi("3D") + "b" + Csi("2B") + "c" + Csi("1A") + "d" + Csi("999D") + "e",
         3,
         {{1, "   b a"}, {2, "e    d"}, {3, "    c"}}},
        {"ab" + Csi("s") + Csi("10;10H") + "far" + Csi("u") + "C", 10, {{1, "abC"}, {10, "         far"}}},
        {"abcdef" + Csi("4D") + Csi("K"), 1, {{1, "ab"}}},
        {"abcdef" + Csi("4D") + Csi("1K"), 1, {{1, "   def"}}},
        {"\x1BXab" + Csi("12"), 1, {{1, "Xab"}}},  // ESC without "[" and a sequence cut off
        // A byte that is neither a parameter nor a final breaks the sequence off and is read as itself.
        {"ab" + Csi("1;3") + "\xDB" + "c",
         1,
         {{1,
           "ab\xDB"
           "c"}}},
        {"abc" + Csi("5") + "\rX", 1, {{1, "Xbc"}}},
        {"ab\x1A"
         "cd",
         1,
         {{1, "ab"}}},
        {"", 0, {}},
    };
    for (const Case& c : cases) {
        const ArtCanvas canvas = DrawArt(c.art);
        EXPECT_EQ(canvas.rowCount, c.rowCount) << c.art;
        for (const auto& [row, text] : c.rows) EXPECT_EQ(RowText(canvas, row), text) << c.art << " row " << row;
    }
}

TEST(ArtCanvas, Colours) {
    struct Case {
        std::string sequence;
        uint8_t foreground;
        uint8_t background;
        bool blink;
    };
    const Case cases[] = {
        {Csi("1;31;44m"), 12, 1, false},
        {Csi("31;44;7m"), 1, 4, false},  // inverse swaps, bold brightens the new foreground
        {Csi("1;31;44;7m"), 9, 4, false},
        {Csi("1;5;33m") + Csi("22;25m"), 6, 0, false},
        {Csi("5;1;36;41m"), 11, 4, true},
        {Csi("1;31;44m") + Csi("m"), 7, 0, false},  // an empty list is a reset
        {Csi("1;31;44m") + Csi("39;49m"), 15, 0, false},
        {Csi("93m"), 14, 0, false},
        {Csi("0;102m"), 7, 10, false},
        {Csi("7;27m"), 7, 0, false},
        {Csi("0;0;0;0;0;0;0;0;0;0;0;1;0;0;0;0;0;0;0;0;0;0;32;40m"), 2, 0, false},  // any number of parameters
        // 256 colours and 24-bit colours: the nearest console colour; their numbers are no codes.
        {Csi("38;5;1m"), 4, 0, false},
        {Csi("38;5;9;48;5;21m"), 12, 1, false},
        {Csi("38;5;196m"), 4, 0, false},
        {Csi("38;5;231;48;5;244m"), 15, 7, false},
        {Csi("38;2;250;250;80m"), 14, 0, false},
        {Csi("1;38;2;5;5;5m"), 0, 0, false},  // bold does not brighten a colour given whole
        {Csi("38;5;12m") + Csi("0m"), 7, 0, false},
        {Csi("48;2;255;85;255;7m"), 13, 7, false},
    };
    for (const Case& c : cases) {
        const ArtCell cell = CellAt(DrawArt(c.sequence + "x"), 1, 1);
        EXPECT_EQ(cell.glyph, 'x') << c.sequence.substr(1);
        EXPECT_EQ(cell.foreground, c.foreground) << c.sequence.substr(1);
        EXPECT_EQ(cell.background, c.background) << c.sequence.substr(1);
        EXPECT_EQ(cell.blink, c.blink) << c.sequence.substr(1);
    }
}

TEST(ArtCanvas, SauceRecord) {
    const ArtCanvas narrow = DrawArt(std::string(50, 'n') + Sauce(40, false, 2));
    EXPECT_EQ(narrow.width, 40);
    EXPECT_EQ(narrow.rowCount, 2);
    EXPECT_EQ(RowText(narrow, 2), std::string(10, 'n'));

    const ArtCanvas ice = DrawArt(Csi("5;44m") + "i" + Sauce(80, true, 0));
    EXPECT_EQ(CellAt(ice, 1, 1).background, 9);
    EXPECT_FALSE(CellAt(ice, 1, 1).blink);

    const ArtCanvas wide = DrawArt(std::string(100, ' ') + "w" + Sauce(132, false, 1));
    EXPECT_EQ(wide.rowCount, 1);
    EXPECT_EQ(wide.rows[0].firstBeyond, 100);

    // The record and its comments, where they begin; widths only for character data, past 255 too.
    std::string bitmap = "art" + Sauce(640, false, 0);
    bitmap[4 + 94] = 2;
    struct RecordCase {
        const char* what;
        std::string bytes;
        uint16_t columns;
        size_t start;
        size_t contentEnd;
    } const records[] = {
        {"art and one comment", "art" + Sauce(80, false, 1), 80, 4, 3},
        {"the record alone", Sauce(80, false, 0).substr(1), 80, 0, 0},
        {"the comments and the record alone", Sauce(80, false, 1).substr(1), 80, 0, 0},
        {"320 columns", "art" + Sauce(320, false, 0), 320, 4, 3},
        {"a bitmap's width in pixels", bitmap, 0, 4, 3},
    };
    for (const RecordCase& c : records) {
        const SauceRecord record = ReadSauce(c.bytes);
        EXPECT_TRUE(record.present) << c.what;
        EXPECT_EQ(record.columns, c.columns) << c.what;
        EXPECT_EQ(record.start, c.start) << c.what;
        EXPECT_EQ(record.contentEnd, c.contentEnd) << c.what;
    }
}

// Bright backgrounds where block glyphs draw them exactly, the dark counterpart elsewhere; control
// glyphs as the nearest drawable glyph; nothing is dropped.
TEST(BoardCells, DrawnAsCloseAsTheBoardCan) {
    struct Case {
        std::string art;  // one cell
        ScreenCell cell;
    };
    const Case cases[] = {
        {Csi("0;31;104m") + " ", {0xDB, 0x19}},  // blank on light blue: a light blue block
        {Csi("0;31;104m") + std::string(1, '\0'), {0xDB, 0x19}},
        {Csi("0;31;104m") + "\xDB", {0xDB, 0x14}},  // the background never shows
        {Csi("0;31;104m") + "\xDC", {0xDF, 0x49}},  // lower half red on light blue: upper half light blue on red
        {Csi("0;31;104m") + "\xDE", {0xDD, 0x49}},
        {Csi("0;1;31;104m") + "\xDD", {0xDE, 0x49}},  // light red cannot be a background: red stands in
        {Csi("0;31;104m") + "x", {'x', 0x14}},        // the dark counterpart
        {Csi("0;5;31;44m") + "x" + Sauce(80, true, 0), {'x', 0x14}},
        {"\x07", {0xF9, 0x07}},
        {"\x08", {0xDB, 0x07}},
        {"\x0C", {0x0B, 0x07}},
    };
    for (const Case& c : cases) {
        const ArtCanvas canvas = DrawArt(c.art);
        const BoardCells cells = ToBoardCells(canvas, 0, 1);
        ASSERT_EQ(cells.rows.size(), 1u);
        EXPECT_EQ(cells.rows[0][0].glyph, c.cell.glyph) << c.art;
        EXPECT_EQ(cells.rows[0][0].attribute, c.cell.attribute) << c.art;
    }
    for (uint16_t glyph = 0; glyph < 256; ++glyph)
        EXPECT_TRUE(BoardDrawsGlyph(DrawableGlyph(static_cast<uint8_t>(glyph)))) << glyph;
}

// What is left out, and why; nothing imported is exit 65 in the command.
TEST(ArtImport, RowsLeftOutAndWhy) {
    struct Case {
        std::string art;
        std::optional<ArtRowWindow> rows;
        int imported;
        std::string messages;
    };
    std::string tall;
    for (int row = 1; row <= 30; ++row) tall += "row " + std::to_string(row) + "\r\n";
    const Case cases[] = {
        {tall, std::nullopt, 24, "rows 25 to 30 left out: the screen shows 24 rows of art without scrolling\n"},
        {tall, ArtRowWindow{1, 5}, 5, ""},
        {"a\r\nb\r\n", ArtRowWindow{1, 12}, 2, ""},
        {"a\r\nb\r\nc" + Csi("5;41m") + "d" + Sauce(80, true, 0), std::nullopt, 3,
         "the SAUCE record asks for iCE colours: blink is read as a bright background\n1 cell has a bright "
         "background, which the board cannot show: 0 drawn exactly with block glyphs, 1 on the dark counterpart\n"},
        {"a\r\n\x07\r\nc", std::nullopt, 3, "row 2, column 1: glyph 7, which the board acts on, drawn as glyph 249\n"},
        {"a\r\n" + std::string(81, 'w') + Sauce(100, false, 0), std::nullopt, 2,
         "1 row draws beyond the board's 80 columns (the first is row 2): cut at column 80\n"},
        {tall, ArtRowWindow{7, 30}, 24, ""},
        {tall, ArtRowWindow{29, 40}, 2, ""},
        {tall, ArtRowWindow{31, 31}, 0, "the art has 30 rows, none of the rows asked for\n"},
        {Csi("2J") + Csi("10;10H"), std::nullopt, 0, "the art draws nothing\n"},
    };
    for (const Case& c : cases) {
        ImportRequest request;
        request.rows = c.rows;
        const ArtImport imported = ImportArt(c.art, request);
        EXPECT_EQ(imported.rows, c.imported) << c.art;
        EXPECT_EQ(imported.messages, c.messages) << c.art;
        EXPECT_EQ(Said(imported.fault), "") << c.art;
        if (imported.rows > 0) {
            EXPECT_EQ(ArtTemplateShapeFault(imported.templateBytes), "") << c.art;
        }
    }
}

// A window of a tall art comes in from its first row; the SAUCE record's letter spacing is named
// with the option that previews it.
TEST(ArtImport, WindowAndLetterSpacing) {
    std::string tall;
    for (int row = 1; row <= 40; ++row) tall += "row " + std::to_string(row) + "\r\n";
    ImportRequest request;
    request.rows = ArtRowWindow{17, 40};
    const ArtImport window = ImportArt(tall + Sauce(80, false, 0, 1), request);
    ASSERT_EQ(window.rows, 24);
    EXPECT_EQ(window.messages,
              "the SAUCE record asks for letters 8 pixels apart; the board's screen uses its terminal's font: preview "
              "the template with --cell-width 8 to see it so\n");
    ExpectScreenRows(RunTemplate(window.templateBytes).screen, [] {
        std::map<int, std::string> rows;
        for (int row = 1; row <= 24; ++row) rows[row] = "row " + std::to_string(row + 16);
        return rows;
    }());
}

// Text the board would take for a macro, a directive or a marker prints as drawn, and the
// caller section that follows the art starts below it in light grey.
TEST(ArtImport, LookalikesPrintAsDrawn) {
    const std::string art = "@NAME(20) $PERCENT(1,2) @@min\r\nSHOW=12\r\n  Online users\r\n[USER]\r\n" +
                            Csi("1;33;44m") + std::string(80, 'b') + Csi("0m") + "[skip]";
    const ArtImport imported = ImportArt(art, std::nullopt);
    ASSERT_EQ(imported.rows, 6);
    EXPECT_EQ(Said(imported.fault), "");
    std::string templateBytes = imported.templateBytes;
    templateBytes.insert(templateBytes.find("[HEADER_END]"), "@NAME(12)|\r\n");
    const RunOutput output = RunTemplate(templateBytes);
    EXPECT_EQ(output.exitCode, 0);
    ExpectScreenRows(output.screen, {{1, "@NAME(20) $PERCENT(1,2) @@min"},
                                     {2, "SHOW=12"},
                                     {3, "  Online users"},
                                     {4, "[USER]"},
                                     {5, std::string(80, 'b')},
                                     {6, "[skip]"},
                                     {7, "Test Luser  |"}});
    EXPECT_EQ(output.screen.cells[6][0].attribute, StartAttribute);
}

// A row that begins and ends like a marker, its "]" near the line limit: the break written behind
// the "]" fits within the limit, whether the row ends there or goes on after a gap on a line of its own.
TEST(ArtImport, MarkerLikeRowsWithinTheLineLimit) {
    for (const int colours : {40, 41, 42}) {
        for (int tail = 0; tail <= 5; ++tail) {
            for (const std::string_view after : {"", "      z"}) {
                std::string row = "[";
                for (int i = 0; i < colours; ++i) row += Csi(std::to_string(31 + i % 7) + "m") + "x";
                row += Csi("37m") + std::string(static_cast<size_t>(tail), 'y') + "]" + std::string(after);
                SCOPED_TRACE(std::to_string(colours) + " colours, " + std::to_string(tail) + " more, then '" +
                             std::string(after) + "'");
                const ArtImport imported = ImportArt("hello\r\n" + row + "\r\n", std::nullopt);
                ASSERT_EQ(imported.rows, 2);
                EXPECT_EQ(Said(imported.fault), "");
                EXPECT_EQ(ArtTemplateShapeFault(imported.templateBytes), "");
            }
        }
    }
}

// A screen of 24 full rows in ever-changing colours: whole rows up to the 50-line limit, every
// one drawn exactly, the cursor off row 25 at every line end (no scrolling).
TEST(ArtImport, FullScreenWithinTheLineLimit) {
    std::string art;
    for (int row = 0; row < 24; ++row) {
        for (int column = 0; column < 80; ++column) {
            art += Csi((column % 7 == 0 ? "1;" : "") + std::to_string(30 + (row + column / 3) % 8) + ";" +
                       std::to_string(40 + (row / 2 + column / 9) % 8) + "m");
            art += static_cast<char>(column % 5 == 0 ? '@' : 0xB0 + (row + column) % 3);
        }
    }
    const ArtImport imported = ImportArt(art, std::nullopt);
    EXPECT_GT(imported.rows, 12);
    EXPECT_EQ(Said(imported.fault), "");
    EXPECT_EQ(ArtTemplateShapeFault(imported.templateBytes), "");
    if (imported.rows < 24) {
        EXPECT_NE(imported.messages.find("more than the template's 50 lines"), std::string::npos);
    }

    const ArtImport blank = ImportArt(std::string(24 * 80, 'x'), std::nullopt);
    EXPECT_EQ(blank.rows, 24);
    EXPECT_EQ(Said(blank.fault), "");
}

TEST(ArtImport, SelfCheckFindsADifference) {
    const ArtImport imported = ImportArt("abc", std::nullopt);
    ASSERT_EQ(imported.rows, 1);
    BoardRow wrong{};
    for (ScreenCell& cell : wrong) cell = {BlankGlyph, StartAttribute};
    wrong[1] = {'x', 0x1E};
    EXPECT_EQ(Said(VerifyArtTemplate(imported.templateBytes, std::span(&wrong, 1), 2)),
              "row 1, column 1: shows glyph 97 in 07 instead of glyph 32 in 07");
}

// Art with typed macros imported live: no refusal, a sound self-check, and no finding of --check
// with the samples and, when given, with the day.
std::string ImportLive(const std::string& art, const CallerDay* day = nullptr) {
    ImportRequest request;
    request.keepMacros = true;
    request.callers = day;
    const ArtImport imported = ImportArt(art, request);
    EXPECT_EQ(Said(imported.refusal), "") << art;
    EXPECT_EQ(Said(imported.fault), "") << art;
    EXPECT_EQ(ArtTemplateShapeFault(imported.templateBytes), "") << art;
    CheckInput input;
    input.clock = FixedClock;
    input.ignored.set(static_cast<size_t>(CheckId::Terminals));  // the import's, not the callers' terminals
    input.callers = day;
    for (const Diagnostic& found : CheckTemplate(imported.templateBytes, input))
        ADD_FAILURE() << "line " << found.line << ": " << found.message << "\n" << art;
    return imported.templateBytes;
}

RunOutput RunWith(const std::string& templateBytes, const CallerDay* day) {
    RunInput input;
    input.templateBytes = templateBytes;
    input.clock = FixedClock;
    input.callers = day;
    return RunQuorvin(input);
}

CallerDay Day(std::string_view json) {
    CallersReading reading = ParseCallersFile(json, "day.json");
    EXPECT_TRUE(reading.day) << reading.error;
    return reading.day ? *reading.day : CallerDay{};
}

// A row of a frame 80 columns wide; `shown` counts the columns of `inside` (its sequences take none).
std::string Framed(std::string_view inside, size_t shown = std::string::npos) {
    std::string row(1, '|');
    row += inside;
    row.append(78 - std::min(shown, inside.size()), ' ');
    return row + '|';
}

// A frame with a one-row block: the samples, in the board's order, each in the block's colours;
// values shorter than their spans leave blanks, longer ones end at the next drawn cell; the frame
// and the header's clock stay as drawn.
TEST(KeepMacros, FrameWithOneRowBlock) {
    const std::string art = std::string(80, '=') + Framed(" Callers on @DAY.@MONTH.") + Framed("") +
                            Framed(" " + Csi("1;33m") + "@NAME(12)" + Csi("0m") + " |@NODE(3) |@LOGIN_TIME(:) |", 38) +
                            Framed("") + Framed("") + std::string(80, '=');
    const std::string written = ImportLive(art);
    EXPECT_EQ(written.find("\r\n") + 2, written.find("list area: rows 4 to 6; callers it holds: 3; rows a caller: 1"));
    const RunOutput output = RunWith(written, nullptr);
    ExpectScreenRows(output.screen, {{1, std::string(80, '=')},
                                     {2, Framed(" Callers on 21.03.")},
                                     {3, Framed("")},
                                     {4, Framed(" Test Luser|  2      |12:00          |")},
                                     {5, Framed(" T Luseros |  1      |12:10")},  // the copy ends with its fields
                                     {6, Framed("")},
                                     {7, std::string(80, '=')}});
    EXPECT_EQ(output.screen.cells[3][2].attribute, 0x0E);  // the name in the colour of its "@"
    EXPECT_EQ(output.screen.cells[3][12].attribute, StartAttribute);
    EXPECT_EQ(output.screen.row, 8);
}

// A block of two rows: every caller's copy covers both, the one on line too (the ONLINE line is
// one line, printed once per caller section line); a list longer than its area shows what it
// holds and leaves the rows below as drawn, and the footer sees the caller loaded last.
TEST(KeepMacros, TwoRowBlockAndAListLongerThanItsArea) {
    const CallerDay day = Day(R"({"callers": [
        {"name": "Ann", "who": "door games", "login": "09:05", "node": 1},
        {"name": "Bert", "who": "echoes", "login": "08:10", "node": 2}],
      "online": [{"name": "Dora", "who": "files", "login": "10:30", "node": 4}]})");
    const std::string art = "Name @NAME(8) node @NODE(2)\r\n  who: @WHOTEXT(10)\r\n\r\n\r\n\r\n\r\n------\r\n" +
                            Csi("36m") + "last: @NAME(6)";
    const std::string written = ImportLive(art, &day);
    const RunOutput samples = RunWith(written, nullptr);
    // A copy covers the fields' columns: "Name" and "who:" stand once, in the art.
    ExpectScreenRows(samples.screen, {{1, "Name T Luser  node  2"},
                                      {2, "  who: test 'ne.."},
                                      {3, "     T Luse.. node  1"},
                                      {4, "     : Testos t.."},
                                      {5, ""},
                                      {7, "------"},
                                      {8, "last: T Lu.."}});
    const RunOutput given = RunWith(written, &day);
    ExpectScreenRows(given.screen, {{1, "Name Bert     node  2"},
                                    {2, "  who: echoes"},
                                    {3, "     Ann      node  1"},
                                    {4, "     : door games"},
                                    {5, "     Dora     node  4"},
                                    {6, "     : files"},
                                    {7, "------"},
                                    {8, "last: Dora"}});
    EXPECT_EQ(given.screen.cells[7][0].attribute, 0x03);
    CheckInput input;
    input.clock = FixedClock;
    input.ignored.set(static_cast<size_t>(CheckId::Terminals));  // the import's, not the callers' terminals
    input.callers = &day;
    const std::vector<Diagnostic> found = CheckTemplate(written, input);
    ASSERT_EQ(found.size(), 0u);  // three callers fit; five do not
    CallerDay more = day;
    more.online.push_back(more.online.front());
    more.online.push_back(more.online.front());
    input.callers = &more;
    const std::vector<Diagnostic> overflowing = CheckTemplate(written, input);
    ASSERT_EQ(overflowing.size(), 1u);
    EXPECT_NE(overflowing[0].message.find("rows 1 to 6 hold 3 callers, and there are 5; the last 2 are not shown"),
              std::string::npos)
        << overflowing[0].message;
    const RunOutput overflowed = RunWith(written, &more);
    for (int row = 1; row <= ScreenRows; ++row)
        EXPECT_EQ(ScreenRow(overflowed.screen, row), ScreenRow(given.screen, row));
}

// A field of the caller block ends by column 79: column 80 of the list rows stands as drawn,
// whatever colour the block's blanks there have.
TEST(KeepMacros, BlockFieldEndsBeforeTheLastColumn) {
    const std::string art =
        Csi("1;35m") + "@NODE(3)" + std::string(72, ' ') + Csi("1;34m") + std::string(80, ' ') + Csi("0m") + "------";
    const RunOutput output = RunWith(ImportLive(art), nullptr);
    ExpectScreenRows(output.screen, {{1, "  2"}, {2, "  1"}, {3, "------"}});
    EXPECT_EQ(output.screen.cells[0][79].attribute, 0x0D);
    EXPECT_EQ(output.screen.cells[1][79].attribute, 0x09);
}

// Literal text in a live span shows as typed, and a word after its "@" reads as no macro misspelt.
TEST(KeepMacros, LiteralAtSignsInASpan) {
    const RunOutput output = RunWith(ImportLive("mail@Node:@NODE(2)@DAY_x @NAMES @1NAME\r\n\r\n-"), nullptr);
    ExpectScreenRows(output.screen, {{1, "mail@Node: 221_x         @NAMES @1NAME"}, {2, "mail@Node: 121_x"}, {3, "-"}});
}

// Art the rules cannot follow: nothing is written, and the message names the place.
TEST(KeepMacros, Refusals) {
    const std::pair<std::string, std::string> cases[] = {
        {"@NAME(20)\r\n\r\n@NODE(3)",
         "row 3, column 1: caller macros in a second block, inside the list area of rows 1 to 2"},
        {std::string(64, '-') + " @NAME(20)",
         "row 1, column 66: a value here can be 20 characters wide and reach column 85"},
        {std::string(65, '-') + " @TOTAL_MIN(30)",
         "row 1, column 67: a value here can be 30 characters wide and run past column 80"},
        {"x @NAME(8/2)", "row 1, column 3: the width \"8/2\" of @NAME( is no whole number"},
        {"$PERCENT(@MSG_READ,@MSG_XRITE)", "row 1, column 20: this \"@\" in the argument of $PERCENT( begins none"},
        {"@DAY" +
             [] {
                 std::string span;
                 for (int i = 0; i < 60; ++i) span += Csi(i % 2 ? "31m" : "32m") + "x";
                 return span;
             }(),
         "row 1, column 46: the live macros cannot be kept without a fault in the template: line 4: the line is 368 "
         "characters long"},
        {"x $PERCENT(@NODE(3),1,2)", "row 1, column 3: this $PERCENT( stops the board (exit 11)"},
        {"$PERCENT(@TOTAL_USERS(3),@NEW_USERS(3),219,176,0)",
         "row 1, column 1: this $PERCENT( stops the board (exit 200)"},
        {"$PERCENT(@MSG_READ,@MSG_READS)", "row 1, column 20: this \"@\" in the argument of $PERCENT( begins none"},
        {"x @NEWU(13,32)", "row 1, column 3: a value here can hold byte 13, which the board acts on"},
        {"x @YEAR(@NODE(3))", "row 1, column 3: the argument of @YEAR( holds a macro"},
        {std::string(63, '-') + " @NAME(3)@NODE(2)",
         "row 1, column 80: this span of the caller block reaches column 80"},
        {"@NODE(-3)", "row 1, column 1: the width \"-3\" of @NODE( is no whole number from 0 to 255"},
    };
    // A refusal names the art's row, also when rows above it are left out.
    ImportRequest window;
    window.keepMacros = true;
    window.rows = ArtRowWindow{3, 5};
    EXPECT_EQ(Said(ImportArt("top\r\n\r\n-\r\nx @NODE(-3)", window).refusal).substr(0, 18), "row 4, column 3: t");
    for (const auto& [art, message] : cases) {
        ImportRequest request;
        request.keepMacros = true;
        const ArtImport imported = ImportArt(art, request);
        EXPECT_EQ(imported.templateBytes, "");
        EXPECT_TRUE(Said(imported.refusal).starts_with(message)) << Said(imported.refusal);
    }
}

// The line as the board expands it with a sample caller loaded (none: the header's empty record),
// by the plain reference expansion.
std::string Reference(std::string_view line, SampleCaller caller = SampleCaller::Empty) {
    const auto board = BoardWithCaller(caller);
    ShortText text = ShortText::From(line);
    ReferenceExpandMacros(board->terminal, board->records, text);
    std::string expanded(text.View());
    return expanded.erase(expanded.find_last_not_of(' ') + 1);  // as a screen row reads
}

// A row of art exactly 80 columns wide, which the art's wrap ends without a line end.
std::string Row80(std::string_view text) {
    std::string row(text);
    row.resize(80, ' ');
    return row;
}

constexpr std::string_view Bar = "\xBA";  // a frame's upright

// Designs as a sysop reads them, imported live and previewed with the samples: frames touching a
// field stay where they were drawn, "$PERCENT(" of macros shows the board's values in the header,
// the caller block and the footer, and the list area runs over empty rows and blanks of a bright
// background. Rows not listed are empty; `note` is the list area's note, when there is a block.
TEST(KeepMacros, DrawnAsTheSysopReadsIt) {
    struct Case {
        std::string name;
        std::string art;
        std::map<int, std::string> rows;
        std::string note = "";
    };
    const std::string bar = std::string(Bar);
    const auto boxed = [&](std::string inside) { return bar + inside.append(78 - inside.size(), ' ') + bar; };
    const std::string frameRow = boxed("");
    const std::string percentHeader = "$PERCENT(@TOTAL_USERS(3),@NEW_USERS(3),219,176,20)";
    // Fields each drawn as wide as its value and its macro, then a blank: the art, and the line the
    // board would expand to the same row.
    const auto spread = [](std::vector<std::pair<std::string, size_t>> fields) {
        std::pair<std::string, std::string> row;
        for (const auto& [macro, width] : fields) {
            const size_t columns = std::max(width, macro.size()) + 1;
            row.first += macro + std::string(columns - macro.size(), ' ');
            row.second += macro + std::string(columns - width, ' ');
        }
        return row;
    };
    const auto [percentRow, percentLine] = spread({{"@NAME(12)", 12}, {"$PERCENT(10,@NODE(2))", 3}});
    const std::string footer = "new $PERCENT(@TOTAL_USERS(3),@NEW_USERS(3))";
    const auto [wideRow1, wideLine1] = spread({{"@NAME(24)", 24}, {"@NODE(3)", 3}, {"@LOGIN_TIME(:)", 5}});
    const auto [wideRow2, wideLine2] = spread({{"@WHOTEXT(24)", 24}, {"@LOGOUT_TIME(:)", 5}, {"@SPEED", 6}});
    const Case cases[] = {
        {"frames flush on both sides, a field ending at column 80",
         Row80(bar + "title     @HOUR" + bar) + std::string(69, ' ') + "@HOUR:@MIN" + bar,
         {{1, bar + "title     09   " + bar}, {2, std::string(69, ' ') + "09:05     " + bar}}},
        {"a framed caller block: both frames in every row, the area kept",
         boxed("@NEWU(42,32)@NAME(18)") + frameRow + frameRow + Row80("\xC8" + std::string(78, '\xCD') + "\xBC"),
         {{1, boxed("*Test Luser")},
          {2, boxed(" Testos Luseros")},
          {3, frameRow},
          {4, "\xC8" + std::string(78, '\xCD') + "\xBC"}},
         "list area: rows 1 to 3; callers it holds: 3; rows a caller: 1"},
        {"a percent bar in the header, the block and the footer",
         percentHeader + "\r\n" + percentRow + "\r\n\r\n\r\n----\r\n" + footer,
         {{1, Reference(percentHeader)},
          {2, Reference(percentLine, SampleCaller::Past)},
          {3, Reference(percentLine, SampleCaller::Online)},
          {5, "----"},
          {6, Reference(footer, SampleCaller::Online)}},
         "list area: rows 2 to 4; callers it holds: 3; rows a caller: 1"},
        {"a two-row block of six fields up to 24 wide",
         wideRow1 + "\r\n" + wideRow2 + "\r\n\r\n\r\n\r\n\r\n=",
         {{1, Reference(wideLine1, SampleCaller::Past)},
          {2, Reference(wideLine2, SampleCaller::Past)},
          {3, Reference(wideLine1, SampleCaller::Online)},
          {4, Reference(wideLine2, SampleCaller::Online)},
          {7, "="}},
         "list area: rows 1 to 6; callers it holds: 3; rows a caller: 2"},
        {"an area ended by the art's empty rows",
         "@NAME(20)   @NODE(3)\r\n\r\n\r\n\r\n\r\n",
         {{1, "Test Luser    2"}, {2, "Testos Luser  1"}},
         "list area: rows 1 to 5; callers it holds: 5; rows a caller: 1"},
        {"an area on an iCE background",
         Csi("0;5;44m") + Row80("@NAME(20)") + std::string(3 * 80, ' ') + Csi("0m") + "----" + Sauce(80, true, 0),
         {{1, Row80("Test Luser").substr(0, 20) + std::string(60, '\xDB')},
          {2, Row80("Testos Luseros").substr(0, 20) + std::string(60, '\xDB')},
          {3, std::string(80, '\xDB')},
          {4, std::string(80, '\xDB')},
          {5, "----"}},
         "list area: rows 1 to 4; callers it holds: 4; rows a caller: 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string written = ImportLive(c.art);
        if (!c.note.empty()) {
            EXPECT_NE(written.find(c.note), std::string::npos) << written;
        }
        ExpectScreenRows(RunWith(written, nullptr).screen, c.rows);
    }
}

// The design a sysop draws: a frame with a title row of the date, time and a percent bar of new
// users, a two-row caller block of six fields with their widths and a footer of totals, every
// field flush against the frame. It imports once, previews as drawn with the samples and with a
// callers file, and --check finds nothing but the list that the callers file overflows.
TEST(KeepMacros, AFramedDesignImportsOnce) {
    const std::string art = FramedDesign(12, {{"0;37", "Today "},
                                              {"1;37", "@TOTAL_USERS(3)"},
                                              {"0;37", " callers, "},
                                              {"1;37", "@NEW_USERS(3)"},
                                              {"0;37", " new, on line "},
                                              {"1;37", "@TOTAL_TIME(:)"}});
    const std::string written = ImportLive(art);
    const auto boxed = [](std::string inside) { return "\xBA" + inside.append(78 - inside.size(), ' ') + "\xBA"; };
    const std::string bar = Reference("$PERCENT(@TOTAL_USERS(3),@NEW_USERS(3),219,176,20)");
    // A value shorter than its typed span leaves the rest of the span blank.
    const auto inSpan = [](const std::string& macro) {
        std::string value = Reference(macro);
        return value.append(macro.size() - value.size(), ' ');
    };
    ExpectScreenRows(RunWith(written, nullptr).screen, [&] {
        std::map<int, std::string> rows = {
            {1, "\xC9" + std::string(78, '\xCD') + "\xBB"},
            {2, boxed("21.03.       09:05      new " + bar)},
            {3, "\xCC" + std::string(78, '\xCD') + "\xB9"},
            {4, boxed("Test Luser                 2      12:00          12:21")},
            {5, boxed("test 'new' luser         28800    0")},
            {6, boxed("Testos Luseros             1      12:10          00:00")},
            {7, boxed("Testos the Conqueror     local    7")},
            {18, "\xCC" + std::string(78, '\xCD') + "\xB9"},
            {19, boxed("Today " + inSpan("@TOTAL_USERS(3)") + " callers, " + inSpan("@NEW_USERS(3)") +
                       " new, on line " + Reference("@TOTAL_TIME(:)"))},
            {20, "\xC8" + std::string(78, '\xCD') + "\xBC"}};
        for (int r = 8; r <= 17; ++r) rows[r] = boxed("");
        return rows;
    }());
    const CallerDay day = Day(ReadWholeFile(std::string(QUORVIN_SOURCE_DIR) + "/examples/callers.json"));
    const RunOutput given = RunWith(written, &day);
    EXPECT_EQ(ScreenRow(given.screen, 4), boxed("Bert Nightowl              2      00:12          01:47"));
    EXPECT_EQ(ScreenRow(given.screen, 18), "\xCC" + std::string(78, '\xCD') + "\xB9");  // the list ends there
    CheckInput input;
    input.clock = FixedClock;
    input.ignored.set(static_cast<size_t>(CheckId::Terminals));  // the import's, not the callers' terminals
    input.callers = &day;
    const std::vector<Diagnostic> found = CheckTemplate(written, input);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].message.find("rows 4 to 17 hold 7 callers, and there are 13"), std::string::npos)
        << found[0].message;
}

// Without --keep-macros the same art shows its macros as typed.
TEST(KeepMacros, OnlyWhenAsked) {
    const ArtImport imported = ImportArt("@NAME(20) @DAY", std::nullopt);
    ExpectScreenRows(RunTemplate(imported.templateBytes).screen, {{1, "@NAME(20) @DAY"}});
}
// The example's template is what --import-art --keep-macros writes from the example's art, and
// --check finds nothing in it.
TEST(KeepMacros, TheExampleIsItsArtImported) {
    const std::string examples = std::string(QUORVIN_SOURCE_DIR) + "/examples/";
    EXPECT_EQ(ImportLive(ReadWholeFile(examples + "recent-callers.ans")),
              ReadWholeFile(examples + "recent-callers.frm"));
}
}  // namespace

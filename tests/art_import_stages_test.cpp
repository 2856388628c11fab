// The importer's stages one at a time, on rows drawn here (FindLiveFields, PlaceCallerBlock,
// MeasureFields, ExpectScreen, WriteArtTemplate and its line origins, GraphicsOracle), and the
// edges of the whole import: each refusal beside the closest shape that is accepted.

#include <gtest/gtest.h>

#include "art_import/filled_fields.h"
#include "art_import/graphics_oracle.h"
#include "art_import/import_command.h"
#include "art_import/template_writer.h"
#include "callers_file/callers_file.h"
#include "check/template_check.h"
#include "test_support.h"

namespace {
constexpr TextAttribute Grey = StartAttribute;

// Board rows of plain text in light grey; a row's cells past its text are blank.
std::vector<BoardRow> Rows(std::initializer_list<std::string_view> texts) {
    std::vector<BoardRow> rows;
    for (std::string_view text : texts) {
        BoardRow& row = rows.emplace_back();
        row.fill({BlankGlyph, Grey});
        for (size_t c = 0; c < text.size() && c < ScreenColumns; ++c) row[c] = {static_cast<uint8_t>(text[c]), Grey};
    }
    return rows;
}

std::string RowText(const BoardRow& row) {
    std::string text;
    for (const ScreenCell& cell : row) text += static_cast<char>(cell.glyph);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// A field as "row:first-spanEnd-fieldEnd", and "caller" when it reads the caller.
std::string FieldText(const LiveField& field) {
    return std::to_string(field.row) + ":" + std::to_string(field.first) + "-" + std::to_string(field.spanEnd) + "-" +
           std::to_string(field.fieldEnd) + (field.callerData ? " caller" : "");
}

std::string Said(const std::optional<ArtRefusal>& refusal) { return refusal ? refusal->Text() : ""; }

// The layout of the rows as the importer makes it before writing: fields, widths, block.
struct Laid {
    ArtLayout layout;
    std::string refusal;
};
Laid LayOut(const std::vector<BoardRow>& rows, const CallerDay* day = nullptr) {
    Laid laid;
    laid.layout.fields = FindLiveFields(rows);
    laid.refusal = Said(MeasureFields(laid.layout.fields, FixedClock, day));
    if (laid.refusal.empty()) laid.refusal = Said(PlaceCallerBlock(rows, laid.layout));
    return laid;
}

TEST(ImportStages, FindLiveFields) {
    struct Case {
        std::vector<std::string> rows;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {{"no macro here"}, {}},
        {{"@NAME(20)"}, {"1:1-9-80 caller"}},
        // The field runs over the blanks to the next drawn cell.
        {{"@NAME(20)   @NODE(3)"}, {"1:1-9-12 caller", "1:13-20-80 caller"}},
        {{"Day @DAY.@MONTH. |"}, {"1:5-16-17"}},
        {{"", "  x@HOURy  |"}, {"2:3-9-11"}},
        {{"mail@Node: plain"}, {}},
        {{"$PERCENT(@TOTAL_USERS(3),@NEW_USERS(3),219,176,20)"}, {"1:1-50-80"}},
    };
    for (const Case& c : cases) {
        std::vector<BoardRow> rows;
        for (const std::string& text : c.rows) rows.push_back(Rows({text}).front());
        std::vector<std::string> found;
        for (const LiveField& field : FindLiveFields(rows)) found.push_back(FieldText(field));
        EXPECT_EQ(found, c.fields) << c.rows.back();
    }
}

TEST(ImportStages, MeasureFields) {
    struct Case {
        std::string_view row;
        int32_t widest;
        int32_t shortest;
        std::string refusal;
    };
    const Case cases[] = {
        {"@NAME(20)", 20, 20, ""},
        {"@NODE(0)", 3, 1, ""},  // the bare number: the widest a board gives, and the sample's
        {"@DAY.@MONTH.", 6, 6, ""},
        {"$PERCENT(@TOTAL_USERS(3),@NEW_USERS(3),219,176,0)", 0, 0,
         "row 1, column 1: this $PERCENT( stops the board (exit 200)"},
    };
    for (const Case& c : cases) {
        std::vector<LiveField> fields = FindLiveFields(Rows({c.row}));
        ASSERT_EQ(fields.size(), 1u) << c.row;
        const std::string refusal = Said(MeasureFields(fields, FixedClock, nullptr));
        EXPECT_TRUE(refusal.starts_with(c.refusal)) << refusal;
        if (!c.refusal.empty()) continue;
        EXPECT_EQ(fields[0].widest, c.widest) << c.row;
        EXPECT_EQ(fields[0].shortest, c.shortest) << c.row;
    }
}

TEST(ImportStages, PlaceCallerBlock) {
    struct Case {
        std::vector<std::string> rows;
        std::string block;  // "first+height columns first-last holds capacity", or the refusal
    };
    const Case cases[] = {
        {{"@DAY"}, "none"},
        {{"top", "@NAME(8) @NODE(2)", "", "", "---"}, "2+1 columns 1-79 holds 3"},
        // Two rows a caller: rows 1 to 7 hold three whole copies.
        {{"@NAME(8)", " @NODE(2)", "", "", "", "", "", "---"}, "1+2 columns 1-79 holds 3"},
        {{"@NAME(8)", " @NODE(2)", "", "", "", "", "---"}, "1+2 columns 1-79 holds 3"},
        {{"@NAME(8)", " @NODE(2)", "", "", "", "---"}, "1+2 columns 1-79 holds 2"},
        // A value's reach is part of the block; a drawn cell there ends the area.
        {{": @NAME(8)   :", ":            :", ":            :", "+------------+"}, "1+1 columns 3-13 holds 3"},
        {{": @NAME(8)   :", ":           x:", ":            :", "+------------+"}, "1+1 columns 3-13 holds 1"},
        {{"@NAME(8)", "", "@NODE(3)"}, "row 3, column 1: caller macros in a second block"},
        {{std::string(64, '-') + " @NAME(20)"}, "row 1, column 66: a value here can be 20 characters wide"},
    };
    for (const Case& c : cases) {
        std::vector<BoardRow> rows;
        for (const std::string& text : c.rows) rows.push_back(Rows({text}).front());
        const Laid laid = LayOut(rows);
        std::string block = laid.refusal;
        if (block.empty() && !laid.layout.block) block = "none";
        if (block.empty()) {
            const CallerBlock& b = *laid.layout.block;
            block = std::to_string(b.firstRow) + "+" + std::to_string(b.height) + " columns " +
                    std::to_string(b.firstColumn) + "-" + std::to_string(b.lastColumn) + " holds " +
                    std::to_string(b.capacity);
        }
        EXPECT_TRUE(block.starts_with(c.block)) << block << "\n" << c.rows.front();
    }
}

// The screen the template must show: the art with every field filled and cut where it ends, a
// copy of the block for each caller the area holds, the footer with the caller loaded last.
TEST(ImportStages, ExpectScreen) {
    struct Case {
        std::vector<std::string> rows;
        std::vector<std::string> screen;  // its first rows
    };
    const Case cases[] = {
        {{"@NAME(20)   |@NODE(3)", "", "-"}, {"Test Luser  |  2", "Testos Luser|  1", "-"}},
        {{"Day @DAY.@MONTH. |"}, {"Day 21.03.       |"}},
        {{"@NAME(5)", "", "---", "last: @NAME(9)"}, {"T L..", "T L..", "---", "last: T Luseros"}},
        // A list area of one caller shows the first only.
        {{"@NAME(5)", "---"}, {"T L..", "---"}},
    };
    for (const Case& c : cases) {
        std::vector<BoardRow> rows;
        for (const std::string& text : c.rows) rows.push_back(Rows({text}).front());
        const Laid laid = LayOut(rows);
        ASSERT_EQ(laid.refusal, "");
        const ExpectedScreen screen = ExpectScreen(rows, laid.layout, FixedClock, nullptr);
        for (size_t r = 0; r < c.screen.size(); ++r) EXPECT_EQ(RowText(screen[r]), c.screen[r]) << c.rows.front();
    }
}

// Every line the writer gives back names the art's cells it draws: a finding's column in a
// template line leads to the row and column of the art.
TEST(ImportStages, WriteArtTemplateAndItsOrigins) {
    const std::vector<BoardRow> rows = Rows({"top", "", "  x @NAME(8)  |", "", "", "---", "foot @DAY"});
    const Laid laid = LayOut(rows);
    ASSERT_EQ(laid.refusal, "");
    const auto written = WriteArtTemplate(rows, laid.layout);
    ASSERT_TRUE(std::holds_alternative<WrittenTemplate>(written));
    const WrittenTemplate& made = std::get<WrittenTemplate>(written);
    std::vector<std::string> lines;
    for (size_t at = 0; at < made.bytes.size();) {
        const size_t end = made.bytes.find("\r\n", at);
        lines.push_back(made.bytes.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(lines.size(), made.origins.size());
    EXPECT_EQ(made.listAreaNoteLine, 2);
    EXPECT_TRUE(lines[1].starts_with("list area: rows 3 to 6; callers it holds: 4"));
    struct Place {
        std::string_view text;  // what the line holds at the column
        int32_t row;
        int32_t column;
    };
    const Place places[] = {{"top", 1, 1}, {"x", 3, 3},    {"@NAME(8)", 3, 5}, {"|", 3, 15},
                            {"---", 6, 1}, {"foot", 7, 1}, {"@DAY", 7, 6}};
    for (const Place& place : places) {
        bool seen = false;
        for (size_t line = 0; line < lines.size(); ++line) {
            const size_t at = lines[line].find(place.text);
            if (at == std::string::npos || lines[line].starts_with("list area")) continue;
            if (lines[line].starts_with("ONLINE=") || lines[line].starts_with("drawn")) continue;
            const ArtOrigin origin = ArtPlaceOf(made, static_cast<int32_t>(line + 1), static_cast<int32_t>(at + 1));
            EXPECT_EQ(origin.row, place.row) << place.text << " in line " << line + 1;
            EXPECT_EQ(origin.column, place.column) << place.text << " in line " << line + 1;
            seen = true;
        }
        EXPECT_TRUE(seen) << place.text;
    }
    for (const std::string_view marker : {"[HEADER_BEGIN]", "[USER]", "[HEADER_END]"}) {
        const auto line = std::find(lines.begin(), lines.end(), marker);
        ASSERT_NE(line, lines.end());
        EXPECT_EQ(ArtPlaceOf(made, static_cast<int32_t>(line - lines.begin() + 1), 1).row, 0) << marker;
    }
    EXPECT_EQ(ArtPlaceOf(made, 0, 1).row, 0);
    EXPECT_EQ(ArtPlaceOf(made, static_cast<int32_t>(lines.size() + 1), 1).row, 0);
}

// The sequence from one colour to another is the shortest the board's interpreter carries out.
TEST(ImportStages, GraphicsOracle) {
    struct Case {
        std::vector<TextAttribute> path;  // attributes asked for in turn
        std::string last;                 // the sequence written for the last one
    };
    const Case cases[] = {
        {{0x07}, ""},
        {{0x0E}, "\x1B[1;33m"},
        {{0x0E, 0x06}, "\x1B[0;33m"},
        {{0x0E, 0x0C}, "\x1B[31m"},  // bold stays
        {{0x17}, "\x1B[44m"},
        {{0x8F}, "\x1B[0;1;5m"},  // as the board's interpreter answers from a fresh run
        {{0x0E, 0x0E}, ""},
    };
    for (const Case& c : cases) {
        GraphicsOracle oracle;
        std::string last;
        for (const TextAttribute attribute : c.path) last = oracle.To(attribute);
        EXPECT_EQ(last, c.last) << int{c.path.back()};
        EXPECT_EQ(oracle.Current(), c.path.back());
    }
    GraphicsOracle oracle;
    oracle.To(0x1E);
    EXPECT_EQ(oracle.Reset(), "\x1B[0m");
    EXPECT_EQ(oracle.Current(), StartAttribute);
}
}  // namespace

namespace {
CallerDay Day(std::string_view json) {
    CallersReading reading = ParseCallersFile(json, "day.json");
    EXPECT_TRUE(reading.day) << reading.error;
    return reading.day ? *reading.day : CallerDay{};
}

ArtImport ImportKeepingMacros(const std::string& art, const CallerDay* day = nullptr) {
    ImportRequest request;
    request.keepMacros = true;
    request.callers = day;
    return ImportArt(art, request);
}

// Accepted art gives a template whose only finding of --check is the one the import warned of.
void ExpectAccepted(const ArtImport& imported, const std::string& warning, const std::string& what) {
    EXPECT_EQ(Said(imported.refusal), "") << what;
    EXPECT_EQ(Said(imported.fault), "") << what;
    EXPECT_GT(imported.rows, 0) << what;
    if (warning.empty()) {
        EXPECT_EQ(imported.messages, "") << what;
    }
    EXPECT_NE(imported.messages.find(warning), std::string::npos) << imported.messages << "\n" << what;
    CheckInput input;
    input.clock = FixedClock;
    input.ignored.set(static_cast<size_t>(CheckId::Terminals));  // the import's, not the callers' terminals
    for (const Diagnostic& found : CheckTemplate(imported.templateBytes, input))
        EXPECT_NE(imported.messages.find(found.message), std::string::npos) << found.message << "\n" << what;
}

std::string Rows(int32_t emptyRowsAbove, const std::string& row) {
    std::string art;
    for (int32_t r = 0; r < emptyRowsAbove; ++r) art += "\r\n";
    return art + row;
}

// Each refusal beside the closest shape that is accepted: the edge is taken from both sides.
TEST(ImportEdges, RefusalBesideTheClosestAcceptedShape) {
    struct Edge {
        std::string what;
        std::string art;
        std::string refusal;  // how it starts; empty: accepted
        std::string warning;  // in the messages of an accepted import
    };
    const std::string dashes(65, '-');
    const Edge edges[] = {
        {"a digit after a macro in $PERCENT(", "$PERCENT(@MSG_READ,@MSG_READ1)\r\n\r\n-", "", ""},
        {"a letter after it", "$PERCENT(@MSG_READ,@MSG_READS)",
         "row 1, column 20: this \"@\" in the argument of $PERCENT( begins none", ""},
        {"five passes", "@DAY @DAY @DAY @DAY @DAY", "", ""},
        {"six", "@DAY @DAY @DAY @DAY @DAY @DAY", "row 1, column 1: @DAY more than 5 times in a line", ""},
        {"a value that reaches column 79", dashes + " @TOTAL_MIN(13)", "", ""},
        {"a value that reaches column 80", dashes + " @TOTAL_MIN(14)", "", ""},
        {"a value past column 80", dashes + " @TOTAL_MIN(15)",
         "row 1, column 67: a value here can be 15 characters wide and run past column 80", ""},
        {"a block value that reaches column 79", std::string(69, '-') + " @NAME(9)\r\n\r\n-", "", ""},
        {"a block value past column 79", std::string(70, '-') + " @NAME(9)",
         "row 1, column 72: a value here can be 9 characters wide and reach column 80", ""},
        {"a block whose area holds both samples", Rows(21, "@NAME(9)\r\n\r\n-"), "", ""},
        {"a block at row 23: one sample past the area", Rows(22, "@NAME(9)"), "",
         "rows 23 to 23 hold 1 caller, and there are 2; the last is not shown: give"},
        {"a block at row 24: its moves leave the screen", Rows(23, "@NAME(9)"), "",
         "rows 24 to 24 hold 1 caller, and there are 2; the last is not shown, and the caller block's moves for "
         "them leave the screen"},
    };
    for (const Edge& edge : edges) {
        const ArtImport imported = ImportKeepingMacros(edge.art);
        if (edge.refusal.empty()) {
            ExpectAccepted(imported, edge.warning, edge.what);
            continue;
        }
        EXPECT_EQ(imported.templateBytes, "") << edge.what;
        EXPECT_TRUE(Said(imported.refusal).starts_with(edge.refusal)) << Said(imported.refusal) << "\n" << edge.what;
    }
}

// --check --callers on imported art: the list area's finding says what to change, and the caller
// block's own moves past the screen are folded into it, never findings of their own.
TEST(ImportEdges, TheBlocksOwnMovesFoldIntoTheListAreaFinding) {
    const CallerDay four = Day(R"({"callers": [
        {"name": "Ann", "login": "09:05"}, {"name": "Bert", "login": "08:10"}, {"name": "Cid", "login": "07:00"}],
      "online": [{"name": "Dora", "login": "10:30"}]})");
    struct Case {
        std::string art;
        std::string finding;  // the one finding with the four callers
    };
    const Case cases[] = {
        {Rows(19, "@NAME(9)\r\n\r\n\r\n-"),
         "with the given callers the list runs past its area: rows 20 to 22 hold 3 callers, and there are 4; the "
         "last is not shown: give the list more rows in the art, or fewer callers"},
        {Rows(21, "@NAME(9)\r\n\r\n-"),
         "rows 22 to 23 hold 2 callers, and there are 4; the last 2 are not shown, and the caller block's moves for "
         "them leave the screen, which the board ignores: give the list more rows in the art, or fewer callers"},
        {Rows(21, "@NAME(9)\r\n @NODE(2)"),
         "rows 22 to 23 hold 1 caller, and there are 4; the last 3 are not shown, and the caller block's moves"},
    };
    for (const Case& c : cases) {
        const ArtImport imported = ImportKeepingMacros(c.art);
        ASSERT_EQ(Said(imported.refusal), "");
        CheckInput input;
        input.clock = FixedClock;
        input.ignored.set(static_cast<size_t>(CheckId::Terminals));  // the import's, not the callers' terminals
        input.callers = &four;
        const std::vector<Diagnostic> found = CheckTemplate(imported.templateBytes, input);
        ASSERT_EQ(found.size(), 1u) << (found.empty() ? "" : found.back().message);
        EXPECT_EQ(found[0].check, CheckId::Layout);
        EXPECT_NE(found[0].message.find(c.finding), std::string::npos) << found[0].message;
    }
}

// A footer field sees the caller loaded last, whoever is on line or not.
TEST(ImportEdges, FooterWithAGivenDay) {
    struct Case {
        std::string json;
        std::string footer;
    };
    const Case cases[] = {
        {R"({"callers": [{"name": "Ann", "login": "09:05"}, {"name": "Bert", "login": "08:10"}]})", "last: Bert"},
        {R"({"callers": [{"name": "Ann", "login": "09:05"}], "online": [{"name": "Dora", "login": "10:30"}]})",
         "last: Dora"},
        {R"({"callers": [], "online": [{"name": "Dora", "login": "10:30"}]})", "last: Dora"},
        {R"({"callers": [{"name": "Ann", "login": "09:05"}]})", "last: Ann"},
        {R"({"callers": []})", "last:"},
    };
    const std::string art = "@NAME(8)\r\n\r\n---\r\nlast: @NAME(10)";
    for (const Case& c : cases) {
        const CallerDay day = Day(c.json);
        const ArtImport imported = ImportKeepingMacros(art, &day);
        ASSERT_EQ(Said(imported.refusal), "") << c.json;
        ASSERT_EQ(Said(imported.fault), "") << c.json;
        RunInput input;
        input.templateBytes = imported.templateBytes;
        input.clock = FixedClock;
        input.callers = &day;
        EXPECT_EQ(ScreenRow(RunQuorvin(input).screen, 4), c.footer) << c.json;
    }
}

// Typed text that would read as a directive, a marker or a UTF-8 character is kept apart by a
// move of no columns where, and only where, it would; it previews as drawn and --check finds
// nothing.
TEST(ImportEdges, LookalikesKeptApartOnlyWhereTheyWouldRead) {
    struct Case {
        std::string row;
        bool keptApart;
    };
    const Case cases[] = {
        {"ONLINE=here", true}, {"online here", true}, {"Pnline=here", false}, {"SHOW=3", true},   {"Bull", true},
        {"[ user ]", true},    {"x]", true},          {"x] y", false},        {"\xC3\xA9", true}, {"\xC1\xA9", false},
        {"\xC3\x7F", false},   {"\xC3\xC0", false},   {"\xC2\x80", false},    {"\xE2\x80", true}, {"\xF4\x80", true},
        {"\xF5\x80", false},   {"\xC3\xBF", true},
    };
    for (const Case& c : cases) {
        const ArtImport imported = ImportArt("-\r\n" + c.row + "\r\n-", std::nullopt);
        ASSERT_EQ(imported.rows, 3) << c.row;
        ASSERT_EQ(Said(imported.fault), "") << c.row;
        EXPECT_EQ(ScreenRow(RunTemplate(imported.templateBytes).screen, 2), c.row);
        const bool whole = imported.templateBytes.find("\r\n" + c.row + "\r\n") != std::string::npos;
        EXPECT_EQ(!whole, c.keptApart) << c.row;
        CheckInput input;
        input.clock = FixedClock;
        input.ignored.set(static_cast<size_t>(CheckId::Terminals));  // the import's, not the callers' terminals
        for (const Diagnostic& found : CheckTemplate(imported.templateBytes, input))
            ADD_FAILURE() << c.row << ": " << found.message;
    }
}
}  // namespace

namespace {
// What an import with live macros understood: the map's lines, then one warning per surprise.
TEST(ImportMap, FieldsBlockAndArea) {
    const ArtImport imported =
        ImportKeepingMacros("Day @DAY.@MONTH.\r\n @NAME(12) \xB3@NODE(3)\r\n\r\n\r\n---\r\nlast @NAME(6)");
    ASSERT_EQ(Said(imported.refusal), "");
    ASSERT_TRUE(imported.map);
    EXPECT_EQ(MapLines(*imported.map),
              "row 1, columns 5 to 80: header field @DAY.@MONTH., values up to 6 characters\n"
              "row 2, columns 2 to 11: caller block field @NAME(12), values up to 12 characters\n"
              "row 2, columns 13 to 79: caller block field @NODE(3), values up to 3 characters\n"
              "row 6, columns 6 to 80: footer field @NAME(6), values up to 6 characters\n"
              "row 2, columns 2 to 79: the caller block, copied for every caller\n"
              "rows 2 to 4: the list area, which holds 3 callers\n");
    EXPECT_EQ(MapData(*imported.map),
              "field\t1\t5\t80\t0\nfield\t2\t2\t11\t1\nfield\t2\t13\t79\t1\nfield\t6\t6\t80\t2\n"
              "block\t2\t2\t2\t79\narea\t2\t4\t3\n");
    EXPECT_FALSE(ImportArt("@DAY", std::nullopt).map);  // a map only of live macros
}

// Every warning of the map, each beside the closest art that gives none.
TEST(ImportMap, OneWarningPerSurprise) {
    struct Case {
        std::string art;
        std::string warning;  // the map's warnings; empty: none
    };
    const std::string edge(76, '-');
    const Case cases[] = {
        {"@NAME(20)   @NODE(3)\r\n\r\n-",
         "row 1, column 1: warning: a value here can be 20 characters wide, and the drawn cell at column 13 cuts it "
         "to 12\n"},
        {"@NAME(12)   @NODE(3)\r\n\r\n-", ""},
        {"@NAEM(20) @DAY",
         "row 1, column 1: warning: \"@NAEM(\" is no macro, so the board prints it as written; did "
         "you mean @NAME(?\n"},
        {"mail@NAEM @DAY", ""},    // an address, as --check reads it
        {edge + " @NAME(9) @DAY",  // the row wraps after column 80

         "row 1, column 78: warning: @NAME( is typed across column 80: the board reads the two rows apart and shows "
         "both pieces as text; type it on one row\n"},
        {edge + " @DA -- @DAY", ""},
        {"@DAY \x1B[38;5;196mred\x1B[0m",
         "row 1, column 6: warning: 256-colour or 24-bit colours from here on the row are drawn as the nearest of the "
         "board's 16\n"},
        {"@DAY \x1B[38;2;10;200;10mgreen",
         "row 1, column 6: warning: 256-colour or 24-bit colours from here on the row are drawn as the nearest of the "
         "board's 16\n"},
        {"@DAY \x1B[38;5;9mred", ""},  // one of the 16
        {"@DAY \x1B[0;1;33;104mx",
         "row 1, column 6: warning: a bright background from here on the row is drawn on its dark counterpart, as "
         "the board shows no bright background behind this glyph\n"},
        {"@DAY \x1B[0;1;33;44mx", ""},
        {"ab\xBA@DAY",
         "row 1, column 3: warning: a frame glyph typed between characters ends the live span here: "
         "what stands on its other side is read apart, as text\n"},
        {"\xBA@DAY\xBA", ""},  // a frame flush against a field
    };
    for (const Case& c : cases) {
        const ArtImport imported = ImportKeepingMacros(c.art);
        ASSERT_TRUE(imported.map) << c.art << "\n" << Said(imported.refusal);
        EXPECT_EQ(WarningLines(*imported.map), c.warning) << c.art;
    }
}
}  // namespace

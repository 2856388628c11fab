// The callers file: a day of callers through the whole run against a screen worked out by hand,
// and the refusals of bad files, each with its one line.

#include <gtest/gtest.h>

#include "callers_file/callers_file.h"
#include "test_support.h"

namespace {
// Takes a callers file through parsing and the run, for texts that are expected to parse.
RunOutput RunWithCallers(std::string_view json, std::string_view templateBytes) {
    const CallersReading reading = ParseCallersFile(json, "day.json");
    // An ASSERT cannot be used in a function that returns a value, so a failed parse is recorded
    // here and the function goes on.
    EXPECT_EQ(reading.error, "");
    // Guards the dereference below. The empty output lets the calling test fail on its own
    // comparisons instead of crashing.
    if (!reading.day) return {};
    RunInput input;
    input.templateBytes = templateBytes;
    input.clock = FixedClock;
    // Points into the local `reading`, so the run has to finish before this function returns.
    input.callers = &*reading.day;
    return RunQuorvin(input);
}

// Rows 5.. of the screen: the banner takes rows 1 to 4.
std::vector<std::string> ReportRows(const RunOutput& output, int count) {
    std::vector<std::string> rows;
    for (int row = 5; row < 5 + count; ++row) rows.push_back(ScreenRow(output.screen, row));
    return rows;
}

// The three callers are chosen for their edges. Xavier has a name too long for its column, a leap
// day and the largest byte count accepted; Zoe has more than an hour online; Yuri has letters and
// box glyphs outside ASCII and leaves most fields out. Yuri stands last in the file, so the order
// on the screen shows the sort.
constexpr std::string_view Day = R"({
  "callers": [
    {"name": "Xavier Longname-Doublebarrel", "login": "10:00", "logout": "10:30", "node": 1, "speed": "33600",
     "times_on": 3, "online_minutes": 30, "bytes_down": 2147483647, "date": "2024-02-29"},
    {"name": "Zoe", "login": "10:00", "logout": "10:05", "node": 12, "speed": "0", "online_minutes": 125},
    {"name": "Yuri Ämmälä", "login": "09:00", "who": "╔═╗"}
  ],
  "online": [{"name": "Olga", "login": "08:50", "node": 2, "times_on": 9}],
  "totals": {"total_minutes": 155, "new_users": 2}
})";

// Worked out by hand: the board's exchange sort puts Yuri (09:00) first and swaps Xavier past
// Zoe, who logged in at the same minute; a long name loses its first name to an initial and is
// cut to 12 with "..", Zoe's speed "0" is
// "local", a missing logout is 00:00, a missing date today, and every caller is counted.
TEST(CallersFile, DayOfCallersThroughTheRun) {
    // The durations are worked out from minutes: 155 in the totals gives 02:35, Zoe's 125 give
    // 02:05. The 42 and 32 are the character codes of the star and the space: Xavier, with
    // times_on 3, gets the space, and the two callers without that field get the star.
    const RunOutput output = RunWithCallers(
        Day, CrLf({"ONLINE=on line: @NAME(8)|@LOGIN_TIME(:)|@NODE(2)|@TIMES_ON", "[HEADER_BEGIN]",
                   "users @TOTAL_USERS(2) new @NEW_USERS(2) minutes @TOTAL_TIME(:)", "[USER]",
                   "@NAME(12)|@LOGIN_TIME(:)-@LOGOUT_TIME(:)|@NODE(2)|@SPEED|@NEWU(42,32)|@ONLINE_TIME(:)|"
                   "@LOGIN_DAY.@LOGIN_MONTH.@LOGIN_YEAR(4)|@BYTES_DOWN|@WHOTEXT(3)",
                   "[HEADER_END]", "end"}));
    EXPECT_EQ(output.exitCode, 0);
    // The rows are code page 437, one byte for a character: Yuri's name takes 11 bytes here and
    // one space fills it to 12. Blanks at the end of a row are not part of the text, so Zoe's
    // empty last field leaves nothing after the bar.
    const std::vector<std::string> expected = {
        "users  4 new  2 minutes 02:35",
        "Yuri \x8E"
        "mm\x84l\x84 |09:00-00:00| 0|     |*|00:00|21.03.2024|0|\xC9\xCD\xBB",
        "Zoe         |10:00-10:05|12|local|*|02:05|21.03.2024|0|",
        "X Longname..|10:00-10:30| 1|33600| |00:30|29.02.2024|2147483647|",
        "on line: Olga    |08:50| 2|9",
        "end",
    };
    EXPECT_EQ(ReportRows(output, 6), expected);
}

// The board's table keeps 200 caller lines: of 101 callers of two lines each the last is lost.
TEST(CallersFile, TwoHundredLineTable) {
    std::string json = R"({"callers": [)";
    // Names run from C0 to C100. Two lines each would make 202, so a table of 200 ends with the
    // second line of C99.
    for (int i = 0; i < 101; ++i) json += std::string(i ? "," : "") + R"({"name": "C)" + std::to_string(i) + R"("})";
    json += "]}";
    // Nothing follows [HEADER_END], so the table's lines are the last thing drawn and can be found
    // at the bottom of the screen.
    std::string templateBytes = "[HEADER_BEGIN]\r\n[USER]\r\na @NAME(5)\r\nb @NAME(5)\r\n[HEADER_END]\r\n";
    const RunOutput output = RunWithCallers(json, templateBytes);
    EXPECT_EQ(output.exitCode, 0);
    // The screen scrolled: its last rows are the table's last lines, then the empty row.
    EXPECT_EQ(ScreenRow(output.screen, 23), "a C99");
    EXPECT_EQ(ScreenRow(output.screen, 24), "b C99");
    EXPECT_EQ(ScreenRow(output.screen, 25), "");
}

// Builds an object with one list of `count` empty objects. Since the fields of a caller may be
// left out, the length of the list is the one thing such a file can be refused for. The list's
// name goes in unescaped.
std::string ManyIn(std::string_view list, size_t count) {
    std::string json = "{\"" + std::string(list) + "\": [";
    for (size_t i = 0; i < count; ++i) json += i ? ",{}" : "{}";
    return json + "]}";
}
std::string ManyOnline(size_t count) { return ManyIn("online", count); }

// Every refusal names the file and the field's path in one line.
TEST(CallersFile, BadFilesAndTheirMessages) {
    // The message is kept without the "day.json: " prefix, which the loop adds for all cases.
    struct Case {
        std::string json;
        std::string message;
    };
    // Numbers are judged as written: 1.0 and 1e2 are refused although their values are whole, and
    // a number of 23 digits is reported as out of range with its digits intact. Several texts
    // break off in the middle, yet the message names the wrong type and not the missing end, so a
    // refusal must come at the first bad value. The million brackets would also expose a reader
    // that recurses for each one. In the long date the quoted part stops before the two-byte
    // letter instead of splitting it.
    const Case cases[] = {
        {R"({"callers": [{}, {}, {"login": "25:61"}]})", "callers[2].login: 25:61 is not a time of day"},
        {R"({"callers": [{"login": "9:05"}]})", "callers[0].login: 9:05 is not a time of day"},
        {R"({"callers": [{"logout": 905}]})", "callers[0].logout: expected a time \"HH:MM\", found a number"},
        {R"({"callers": [{"nick": "x"}]})", "callers[0].nick: unknown field"},
        {R"({"online": [{"node": 32768}]})", "online[0].node: 32768 is out of range 0 to 32767"},
        {R"({"callers": [{"times_on": -1}]})", "callers[0].times_on: -1 is out of range 0 to 32767"},
        {R"({"callers": [{"bytes_up": 2147483648}]})",
         "callers[0].bytes_up: 2147483648 is out of range 0 to 2147483647"},
        {R"({"callers": [{"node": 1.5}]})",
         "callers[0].node: expected a whole number, found 1.5, a number with a decimal point"},
        {R"({"callers": [{"node": 1.0}]})",
         "callers[0].node: expected a whole number, found 1.0, a number with a decimal point"},
        {R"({"callers": [{"node": 1e2}]})",
         "callers[0].node: expected a whole number, found 1e2, a number with an exponent"},
        {R"({"callers": [{"node": 99999999999999999999999}]})",
         "callers[0].node: 99999999999999999999999 is out of range 0 to 32767"},
        {R"({"totals": {"new_users": -99999999999999999999999}})",
         "totals.new_users: -99999999999999999999999 is out of range 0 to 65535"},
        {R"({"callers": [{"node": 1e400}]})",
         "callers[0].node: expected a whole number, found 1e400, a number with an exponent"},
        {R"({"callers": [{"name": 1e400}]})",
         "callers[0].name: expected a text, found 1e400, a number with an exponent"},
        {R"({"callers": [{"login": "24:00"}]})", "callers[0].login: 24:00 is not a time of day"},
        {R"({"callers": [{"logout": "23:60"}]})", "callers[0].logout: 23:60 is not a time of day"},
        {R"({"callers": [{"name": 7}]})", "callers[0].name: expected a text, found a number"},
        {R"({"callers": [{"name": "Ole Ørsted"}]})",
         "callers[0].name: character 5: U+00D8 'Ø' has no code-page-437 character"},
        {R"({"callers": [{"date": "2023-02-29"}]})",
         "callers[0].date: 2023-02-29 is not a date (there is no such day)"},
        {R"({"callers": [{"date": "1979-12-31"}]})",
         "callers[0].date: 1979-12-31 is not a date (the year must be 1980 to 2107)"},
        {R"({"callers": [{"date": "21.03.2024"}]})", "callers[0].date: 21.03.2024 is not a date \"YYYY-MM-DD\""},
        {R"({"callers": {"name": "x"}})", "callers: expected a list, found an object"},
        {R"({"callers": ["x"]})", "callers[0]: expected an object, found a text"},
        {R"({"totals": {"new_users": 65536}})", "totals.new_users: 65536 is out of range 0 to 65535"},
        {R"({"totals": {"total_minutes": 40000}})", "totals.total_minutes: 40000 is out of range 0 to 32767"},
        {R"({"totals": {"users": 3}})", "totals.users: unknown field"},
        {R"({"sysop": "me"})", "sysop: unknown field"},
        {R"([])", "the file: expected an object, found a list"},
        {R"({"callers": [{"name": "a", "name": "b"}]})", "callers[0].name: given twice in one object"},
        {R"({"totals": {}, "totals": {}})", "totals: given twice in one object"},
        // Nothing nests deeper than a caller's fields: refused at the first level too many.
        {R"({"callers": [{"name": [[[[)", "callers[0].name: expected a text, found a list"},
        {R"({"totals": {"new_users": {"x": [)", "totals.new_users: expected a whole number, found an object"},
        {R"({"callers": [[)", "callers[0]: expected an object, found a list"},
        {std::string(1000000, '['), "the file: expected an object, found a list"},
        {R"({"online": [{}, {"node": 2}, {"node": )" + std::string(1000000, '['),
         "online[2].node: expected a whole number, found a list"},
        {"{\"callers\": [{\"who\": \"" + std::string(256, 'w') + "\"}]}",
         "callers[0].who: 256 characters, at most 255"},
        {R"({"callers": [)",
         "not JSON: line 1, column 14: syntax error while parsing value - unexpected end of input; "
         "expected '[', '{', or a literal"},
        {ManyOnline(32768), "online: more than 32767 callers"},
        {ManyIn("callers", 32767), "callers: more than 32766 callers"},
        {R"({"callers": [{"who\nx": 1}]})", "callers[0].who?x: unknown field"},
        // No control of the file reaches a terminal, nor half a character.
        {R"({"callers": [{"\u009b2J": 1}]})", "callers[0].?2J: unknown field"},
        {"{\"callers\": [{\"\x9b"
         "2J\": 1}]}",
         "not JSON: line 1, column 16: syntax error while parsing object key - invalid string: ill-formed UTF-8 byte; "
         "last read: '\"?'; expected string literal"},
        {"{\"callers\": [{\"date\": \"" + std::string(36, 'd') + "\xc3\xa4" + std::string(10, 'd') + "\"}]}",
         "callers[0].date: " + std::string(36, 'd') + "... is not a date \"YYYY-MM-DD\""},
        {"",
         "not JSON: line 1, column 1: syntax error while parsing value - unexpected end of input; expected '[', "
         "'{', or a literal"},
    };
    for (const Case& c : cases) {
        const CallersReading reading = ParseCallersFile(c.json, "day.json");
        // Two of the texts hold a million brackets; the first 80 bytes are enough to tell the
        // cases apart in a failure.
        const std::string shown = c.json.substr(0, 80);
        EXPECT_FALSE(reading.day) << shown;
        // The whole message is compared, so a change of wording in the reader, or in the JSON
        // library's own syntax errors, shows up here.
        EXPECT_EQ(reading.error, "day.json: " + std::string(c.message)) << shown;
    }
}

// Each count lands in its own field of the record.
TEST(CallersFile, EveryCountInItsField) {
    // The first ten counts are all different, so two fields that were swapped would be noticed.
    // The 131 online minutes are stored in two parts, 2 hours and 11 minutes.
    const CallersReading reading = ParseCallersFile(
        R"({"callers": [{"files_up": 1, "files_down": 2, "pfiles_up": 3, "pfiles_down": 4, "messages_read": 5,
            "messages_written": 6, "times_on": 7, "node": 8, "bytes_up": 9, "bytes_down": 10,
            "online_minutes": 131, "login": "23:59", "logout": "00:00"}]})",
        "day.json");
    // This one has to stop the test, because the next line dereferences the day.
    ASSERT_TRUE(reading.day) << reading.error;
    const CallerFigures& r = reading.day->past.at(0).figures;
    // The order of the fields must match the list of expected values; comparing whole vectors
    // prints both lists on a failure.
    EXPECT_EQ(std::vector<int>({r.filesUp, r.filesDown, r.pfilesUp, r.pfilesDown, r.messagesRead, r.messagesWritten,
                                r.timesOn, r.node, r.bytesUp, r.bytesDown, r.onlineHours, r.onlineRestMinutes}),
              std::vector<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 2, 11}));
    // 23:59 and 00:00 are the two ends of the accepted day, next to the refused 24:00 and 23:60.
    EXPECT_EQ(std::vector<int>({r.loginHour, r.loginMinute, r.logoutHour, r.logoutMinute}),
              std::vector<int>({23, 59, 0, 0}));
}

// The longest lists a board holds are read whole.
TEST(CallersFile, TheLongestListsAreAccepted) {
    // The limits of the two lists differ by one: 32766 past callers and 32767 online. These are
    // the last accepted lengths; the table of refusals holds the first length beyond each, so a
    // limit moved either way fails in one of the two tests.
    const CallersReading past = ParseCallersFile(ManyIn("callers", 32766), "day.json");
    ASSERT_TRUE(past.day) << past.error;
    EXPECT_EQ(past.day->past.size(), 32766u);
    const CallersReading online = ParseCallersFile(ManyOnline(32767), "day.json");
    ASSERT_TRUE(online.day) << online.error;
    EXPECT_EQ(online.day->online.size(), 32767u);
}

// An empty object is an empty day: no callers, no figures.
TEST(CallersFile, EmptyFileIsAnEmptyDay) {
    const CallersReading reading = ParseCallersFile("{}", "day.json");
    // An empty day is still a day: the result must be set, unlike after a refusal, and its lists
    // are then read through it.
    ASSERT_TRUE(reading.day);
    EXPECT_TRUE(reading.day->past.empty());
    EXPECT_TRUE(reading.day->online.empty());
    // The run must also cope with no callers: the total prints as 0 in row 5, and the caller line
    // "x" is not drawn at all, which leaves row 6 empty.
    const RunOutput output =
        RunWithCallers("{}", CrLf({"[HEADER_BEGIN]", "@TOTAL_USERS(1)", "[USER]", "x", "[HEADER_END]"}));
    EXPECT_EQ(ReportRows(output, 2), (std::vector<std::string>{"0", ""}));
}
}  // namespace

// The callers file: a day of callers through the whole run against a screen worked out by hand,
// and the refusals of bad files, each with its one line.

#include <gtest/gtest.h>

#include "callers_file/callers_file.h"
#include "test_support.h"

namespace {
RunOutput RunWithCallers(std::string_view json, std::string_view templateBytes) {
    const CallersReading reading = ParseCallersFile(json, "day.json");
    EXPECT_EQ(reading.error, "");
    if (!reading.day) return {};
    RunInput input;
    input.templateBytes = templateBytes;
    input.clock = FixedClock;
    input.callers = &*reading.day;
    return RunQuorvin(input);
}

// Rows 5.. of the screen: the banner takes rows 1 to 4.
std::vector<std::string> ReportRows(const RunOutput& output, int count) {
    std::vector<std::string> rows;
    for (int row = 5; row < 5 + count; ++row) rows.push_back(ScreenRow(output.screen, row));
    return rows;
}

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
    const RunOutput output = RunWithCallers(
        Day, CrLf({"ONLINE=on line: @NAME(8)|@LOGIN_TIME(:)|@NODE(2)|@TIMES_ON", "[HEADER_BEGIN]",
                   "users @TOTAL_USERS(2) new @NEW_USERS(2) minutes @TOTAL_TIME(:)", "[USER]",
                   "@NAME(12)|@LOGIN_TIME(:)-@LOGOUT_TIME(:)|@NODE(2)|@SPEED|@NEWU(42,32)|@ONLINE_TIME(:)|"
                   "@LOGIN_DAY.@LOGIN_MONTH.@LOGIN_YEAR(4)|@BYTES_DOWN|@WHOTEXT(3)",
                   "[HEADER_END]", "end"}));
    EXPECT_EQ(output.exitCode, 0);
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
    for (int i = 0; i < 101; ++i) json += std::string(i ? "," : "") + R"({"name": "C)" + std::to_string(i) + R"("})";
    json += "]}";
    std::string templateBytes = "[HEADER_BEGIN]\r\n[USER]\r\na @NAME(5)\r\nb @NAME(5)\r\n[HEADER_END]\r\n";
    const RunOutput output = RunWithCallers(json, templateBytes);
    EXPECT_EQ(output.exitCode, 0);
    // The screen scrolled: its last rows are the table's last lines, then the empty row.
    EXPECT_EQ(ScreenRow(output.screen, 23), "a C99");
    EXPECT_EQ(ScreenRow(output.screen, 24), "b C99");
    EXPECT_EQ(ScreenRow(output.screen, 25), "");
}

std::string ManyOnline(int count) {
    std::string json = R"({"online": [)";
    for (int i = 0; i < count; ++i) json += i ? ",{}" : "{}";
    return json + "]}";
}

// Every refusal names the file and the field's path in one line.
TEST(CallersFile, BadFilesAndTheirMessages) {
    struct Case {
        std::string json;
        std::string_view message;
    };
    const Case cases[] = {
        {R"({"callers": [{}, {}, {"login": "25:61"}]})", "callers[2].login: 25:61 is not a time of day"},
        {R"({"callers": [{"login": "9:05"}]})", "callers[0].login: 9:05 is not a time of day"},
        {R"({"callers": [{"logout": 905}]})", "callers[0].logout: expected a time \"HH:MM\", found a number"},
        {R"({"callers": [{"nick": "x"}]})", "callers[0].nick: unknown field"},
        {R"({"online": [{"node": 32768}]})", "online[0].node: 32768 is out of range 0 to 32767"},
        {R"({"callers": [{"times_on": -1}]})", "callers[0].times_on: -1 is out of range 0 to 32767"},
        {R"({"callers": [{"bytes_up": 2147483648}]})",
         "callers[0].bytes_up: 2147483648 is out of range 0 to 2147483647"},
        {R"({"callers": [{"node": 1.5}]})", "callers[0].node: expected a whole number, found a number with a fraction"},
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
        {R"({"callers": [{"name": "a", "name": "b"}]})", "name: given twice in one object"},
        {"{\"callers\": [{\"who\": \"" + std::string(256, 'w') + "\"}]}",
         "callers[0].who: 256 characters, at most 255"},
        {R"({"callers": [)",
         "not JSON: line 1, column 14: syntax error while parsing value - unexpected end of input; "
         "expected '[', '{', or a literal"},
        {ManyOnline(32768), "online: 32768 callers, at most 32767"},
        {R"({"callers": [{"who\nx": 1}]})", "callers[0].who?x: unknown field"},
        {"",
         "not JSON: line 1, column 1: syntax error while parsing value - unexpected end of input; expected '[', "
         "'{', or a literal"},
    };
    for (const Case& c : cases) {
        const CallersReading reading = ParseCallersFile(c.json, "day.json");
        EXPECT_FALSE(reading.day) << c.json;
        EXPECT_EQ(reading.error, "day.json: " + std::string(c.message)) << c.json;
    }
}

// An empty object is an empty day: no callers, no figures.
TEST(CallersFile, EmptyFileIsAnEmptyDay) {
    const CallersReading reading = ParseCallersFile("{}", "day.json");
    ASSERT_TRUE(reading.day);
    EXPECT_TRUE(reading.day->past.empty());
    EXPECT_TRUE(reading.day->online.empty());
    const RunOutput output =
        RunWithCallers("{}", CrLf({"[HEADER_BEGIN]", "@TOTAL_USERS(1)", "[USER]", "x", "[HEADER_END]"}));
    EXPECT_EQ(ReportRows(output, 2), (std::vector<std::string>{"0", ""}));
}
}  // namespace

/*
 * Runs the preview program in two ways and compares the results with fixed text, numbers and exit
 * codes. The in-process tests build a RunInput from template bytes and a fixed clock and read the
 * exit code, the screen and the presented text. They also check the caller and clock records that
 * the macros draw on. The ExecutableTest cases start the built binary in a temporary folder and
 * read its caught output as 25 screen rows. Most in-process tests share no state, but TimeZone
 * changes the TZ of the whole process and has to put it back.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "macros/board_records.h"
#include "run/sample_callers.h"
#include "test_support.h"

namespace {
// Every field, so that a filler that skips one shows up.
void ExpectSameCaller(const CallerRecord& actual, const CallerRecord& expected) {
    // EXPECT rather than ASSERT, so one call reports each field that differs instead of stopping
    // at the first.
    EXPECT_EQ(actual.fullName.View(), expected.fullName.View());
    EXPECT_EQ(actual.whoText.View(), expected.whoText.View());
    EXPECT_EQ(actual.messagesRead, expected.messagesRead);
    EXPECT_EQ(actual.messagesWritten, expected.messagesWritten);
    EXPECT_EQ(actual.filesUp, expected.filesUp);
    EXPECT_EQ(actual.filesDown, expected.filesDown);
    EXPECT_EQ(actual.pfilesUp, expected.pfilesUp);
    EXPECT_EQ(actual.pfilesDown, expected.pfilesDown);
    EXPECT_EQ(actual.bytesUp, expected.bytesUp);
    EXPECT_EQ(actual.bytesDown, expected.bytesDown);
    EXPECT_EQ(actual.timesOn, expected.timesOn);
    EXPECT_EQ(actual.onlineMinutes, expected.onlineMinutes);
    EXPECT_EQ(actual.onlineHours, expected.onlineHours);
    EXPECT_EQ(actual.onlineRestMinutes, expected.onlineRestMinutes);
    EXPECT_EQ(actual.loginHour, expected.loginHour);
    EXPECT_EQ(actual.loginMinute, expected.loginMinute);
    EXPECT_EQ(actual.logoutHour, expected.logoutHour);
    EXPECT_EQ(actual.logoutMinute, expected.logoutMinute);
    EXPECT_EQ(actual.loginDate, expected.loginDate);
    EXPECT_EQ(actual.node, expected.node);
    EXPECT_EQ(actual.speed.View(), expected.speed.View());
}

// Console writes of the banner: each line is its characters and CR LF.
uint32_t BannerWrites() { return 2 + static_cast<uint32_t>(ProgramTitle.size() + 2 + ProgramRights.size() + 2) + 2; }

// Builds the expected record for ExpectSameCaller. Fields without a parameter, such as the
// message, file and byte counts and onlineHours, keep the zero of the value initialization, so the
// comparison also demands zero there. Eight of the arguments are plain 16-bit numbers in a row: a
// swapped pair compiles without complaint, so follow the parameter order closely.
CallerRecord Caller(const char* fullName, const char* whoText, int16_t timesOn, int16_t onlineMinutes,
                    int16_t onlineRestMinutes, int16_t loginHour, int16_t loginMinute, int16_t logoutHour,
                    int16_t logoutMinute, uint16_t loginDate, int16_t node, const char* speed) {
    CallerRecord caller{};
    caller.fullName = ShortText::From(fullName);
    caller.whoText = ShortText::From(whoText);
    caller.timesOn = timesOn;
    caller.onlineMinutes = onlineMinutes;
    caller.onlineRestMinutes = onlineRestMinutes;
    caller.loginHour = loginHour;
    caller.loginMinute = loginMinute;
    caller.logoutHour = logoutHour;
    caller.logoutMinute = logoutMinute;
    caller.loginDate = loginDate;
    caller.node = node;
    caller.speed = ShortText::From(speed);
    return caller;
}
}  // namespace

TEST(Driver, SampleCallers) {
    // The sizes are asserted before use because day.past[0] and day.online[0] below would read
    // outside an empty vector.
    const CallerDay& day = SampleCallerDay();
    ASSERT_EQ(day.past.size(), 1u);
    ASSERT_EQ(day.online.size(), 1u);
    EXPECT_EQ(day.totalMinutes, BuiltInTotalMinutes);
    EXPECT_EQ(day.newUsers, BuiltInNewUsers);
    const ClockReading clock = FixedClock;  // 21 March 2024
    // LoadedCaller joins a sample entry with the clock: the times of day come from the sample, the
    // login date from the clock. The 21 minutes on line agree with 12:00 to 12:21.
    const CallerRecord past = LoadedCaller(day.past[0], clock);
    ExpectSameCaller(past, Caller("Test Luser", "test 'new' luser", 0, 21, 21, 12, 0, 12, 21, 22645, 2, "28800"));
    EXPECT_EQ(past.loginDate, 0x5875);
    // The caller on line shows today's date as well.
    ExpectSameCaller(LoadedCaller(day.online[0], clock),
                     Caller("Testos Luseros", "Testos the Conqueror", 7, 0, 0, 12, 10, 0, 0, 22645, 1, "local"));
}

TEST(Driver, LoginDatePackedIn16Bits) {
    struct DateCase {
        ClockReading clock;
        uint16_t loginDate;
    };
    // The date packs as (year - 1980) * 512 + month * 32 + day. For 21 March 2024 that is 44 * 512
    // + 3 * 32 + 21 = 22645. The year has seven bits, so 2107 is the last that fits: 127 * 512 +
    // 12 * 32 + 31 = 65439. For 2108 the year part is 128 * 512 = 65536, which is 0 in 16 bits,
    // and only 32 + 1 = 33 remains, the same value as for 1980.
    const DateCase cases[] = {
        {{2024, 3, 21, 0, 0}, 22645},
        {{1980, 1, 1, 0, 0}, 33},
        {{2107, 12, 31, 23, 59}, 65439},
        {{2108, 1, 1, 0, 0}, 33},  // the year's bits run over and are lost
    };
    for (const DateCase& c : cases) {
        const CallerRecord caller = LoadedCaller(SampleCallerDay().past[0], c.clock);
        EXPECT_EQ(caller.loginDate, c.loginDate) << c.clock.year;
    }
}

TEST(Driver, ClockValuesAndTotalTimeSplit) {
    struct SplitCase {
        int16_t totalMinutes;
        uint16_t hours;
        uint16_t restMinutes;
    };
    // The total is split by 60 into hours and a rest of 0 to 59: 150 gives 2 and 30. The last case
    // is the largest int16_t, 546 * 60 + 7 = 32767.
    const SplitCase cases[] = {{21, 0, 21}, {59, 0, 59}, {60, 1, 0}, {150, 2, 30}, {0, 0, 0}, {32767, 546, 7}};
    for (const SplitCase& c : cases) {
        // A day without callers is enough here, since the split depends on totalMinutes alone.
        CallerDay day;
        day.totalMinutes = c.totalMinutes;
        const BoardRecords records = RecordsOfDay(day, FixedClock);
        EXPECT_EQ(records.totals.totalHours, c.hours) << c.totalMinutes;
        EXPECT_EQ(records.totals.totalRestMinutes, c.restMinutes) << c.totalMinutes;
    }
    // The records carry the clock they were made with, unchanged.
    const ClockReading clock = RecordsOfDay(SampleCallerDay(), FixedClock).clock;
    EXPECT_EQ(clock.day, 21);
    EXPECT_EQ(clock.month, 3);
    EXPECT_EQ(clock.year, 2024);
    EXPECT_EQ(clock.hour, 9);
    EXPECT_EQ(clock.minute, 5);
}

namespace {
// The civil date and time of a count of seconds since 1970 in a fixed offset from UTC, by the
// days-to-civil arithmetic rather than the C library, so that the reading is checked against
// a second source.
ClockReading CivilTime(std::time_t seconds, int32_t offsetHours) {
    // Widened to 64 bits before the offset is added, so the multiplication and the sum cannot
    // overflow a narrower type.
    const int64_t local = int64_t{seconds} + int64_t{offsetHours} * 3600;
    // Division in C++ rounds toward zero, but a moment before 1970 belongs to the day below.
    // Taking off 86399 first rounds down: local = -1 gives day -1 and, on the next line, second
    // 86399 of it.
    const int64_t days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
    const int64_t secondOfDay = local - days * 86400;
    // Moves day 0 from 1 January 1970 to 1 March of year 0. With years that start in March the
    // leap day comes last, so it does not shift the months before it.
    const int64_t z = days + 719468;
    // An era is 400 years, or 146097 days, after which the calendar repeats. The negative branch
    // rounds down, as for the days above, so dayOfEra stays within 0 to 146096.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t dayOfEra = z - era * 146097;
    // Takes out the leap days before dividing by 365. Without these corrections the last days of a
    // long era would count as a year too many.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March = 0, and five of them from March on take 153 days, which gives the
    // month starts without a table.
    const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int64_t day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    const int64_t month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    // January and February close the year that began in March, so they belong to the next calendar
    // year.
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return {static_cast<uint16_t>(year), static_cast<uint16_t>(month), static_cast<uint16_t>(day),
            static_cast<uint16_t>(secondOfDay / 3600), static_cast<uint16_t>(secondOfDay / 60 % 60)};
}

// Sets TZ for the life of the object and puts the old value back.
class TimeZone {
public:
    // The old value is copied into a string before setenv, which may invalidate the pointer from
    // getenv. The C library need not look at TZ again by itself, hence tzset after the change.
    explicit TimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) saved = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone() {
        // An unset TZ and an empty one mean different things, so a variable that was not set is
        // removed rather than set to empty text.
        if (saved) setenv("TZ", saved->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    // A copy would restore TZ a second time, possibly while another object still relies on its own
    // zone.
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

private:
    // Empty when TZ was not set at construction.
    std::optional<std::string> saved;
};
}  // namespace

TEST(Driver, ReadSystemClockGivesTheLocalDateAndTime) {
    // POSIX zone names: "XYZ-14" is 14 hours east of UTC, "ABC+11" 11 hours west, so that the
    // local date differs from the UTC date for much of the day.
    const struct {
        const char* zone;
        int32_t offsetHours;
    } zones[] = {{"UTC0", 0}, {"XYZ-14", 14}, {"ABC+11", -11}};
    for (const auto& z : zones) {
        SCOPED_TRACE(z.zone);
        // Lives for one turn of the loop, so the old zone is back before the next one is set.
        const TimeZone zone(z.zone);
        ClockReading reading{};
        ClockReading expected{};
        ClockReading after{};
        do {  // read again when a minute ended between the two readings
            // The two readings of the C library clock enclose the one under test. When both show
            // the same minute, the reading between them has to show it too, and each field can be
            // compared exactly.
            expected = CivilTime(std::time(nullptr), z.offsetHours);
            reading = ReadSystemClock();
            after = CivilTime(std::time(nullptr), z.offsetHours);
        } while (after.minute != expected.minute);
        EXPECT_EQ(reading.year, expected.year);
        EXPECT_EQ(reading.month, expected.month);
        EXPECT_EQ(reading.day, expected.day);
        EXPECT_EQ(reading.hour, expected.hour);
        EXPECT_EQ(reading.minute, expected.minute);
    }
    // The arithmetic itself, at dates whose fields are known.
    const ClockReading leapDay = CivilTime(951825600, 0);  // 2000-02-29 12:00 UTC
    // This is the last day of a 400-year era: dayOfEra is 146096, yearOfEra 399 and dayOfYear 365,
    // which gives shifted month 11, day 29. The year is 399 + 1600, plus 1 for February.
    EXPECT_EQ(leapDay.year, 2000);
    EXPECT_EQ(leapDay.month, 2);
    EXPECT_EQ(leapDay.day, 29);
    EXPECT_EQ(leapDay.hour, 12);
    const ClockReading newYear = CivilTime(1704067140, -11);  // 2023-12-31 23:59 UTC, 12:59 eleven hours west
    // The offset takes 11 hours from 23:59, so the date stays 31 December. Counted from March,
    // that is day 305 of the year, shifted month 9, day 31.
    EXPECT_EQ(newYear.year, 2023);
    EXPECT_EQ(newYear.month, 12);
    EXPECT_EQ(newYear.day, 31);
    EXPECT_EQ(newYear.hour, 12);
    EXPECT_EQ(newYear.minute, 59);
}

TEST(Driver, BuiltInFiguresAndClockThroughMacros) {
    const RunOutput out =
        RunTemplate(CrLf({"[HEADER_BEGIN]", "@HOUR:@MIN @DAY.@MONTH.@YEAR(4)", "[USER]", "[HEADER_END]",
                          "@TOTAL_USERS(0)|@TOTAL_MIN(0)|@NEW_USERS(0)|@TOTAL_TIME(:)|@TOTAL_USERS(3)|",
                          "@HOUR:@MIN @DAY.@MONTH.@YEAR(4)"}));
    // No line stands between [USER] and [HEADER_END], so the footer follows the header at once, on
    // row 6. The two users are one past caller and one on line, and a width of 3 pads the number
    // on the left.
    EXPECT_EQ(out.exitCode, 0);
    EXPECT_EQ(ScreenRow(out.screen, 5), "09:05 21.03.2024");
    EXPECT_EQ(ScreenRow(out.screen, 6), "2|21|1|00:21|  2|");
    EXPECT_EQ(ScreenRow(out.screen, 7), "09:05 21.03.2024");
}

TEST(Driver, BreakKeyEndsTheRunWith255) {
    const uint32_t bannerWrites = BannerWrites();
    struct BreakCase {
        uint32_t breakAt;
        int row;
        const char* rowText;
    };
    // The write numbered breakAt gives way to ^C. Write 1 belongs to the blank first row, and
    // write 3 is the first character of the title, after CR LF. The banner fills four rows, so the
    // template starts on row 5, where A is still written and B is not.
    const BreakCase cases[] = {
        {1, 1, "^C"},
        {3, 2, "^C"},
        {bannerWrites + 2, 5, "A^C"},  // the second character of the header line
    };
    const std::string bytes = CrLf({"[HEADER_BEGIN]", "AB", "[USER]", "[HEADER_END]", "foot"});
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(c.breakAt);
        RunInput input;
        input.templateBytes = bytes;
        input.clock = FixedClock;
        input.breakAfterCharacters = c.breakAt;
        const RunOutput out = RunQuorvin(input);
        EXPECT_EQ(out.exitCode, ExitBreak);
        EXPECT_EQ(ScreenRow(out.screen, c.row), c.rowText);
        EXPECT_EQ(ScreenRow(out.screen, c.row + 1), "");
        // The ^C is followed by a new line, so the cursor rests at the start of the next row.
        EXPECT_EQ(out.screen.row, c.row + 1);
        EXPECT_EQ(out.screen.column, 1);
        // What was on the screen at the break still reaches the presented text.
        EXPECT_NE(out.presented.find(std::string(c.rowText) + "\n"), std::string::npos);
    }
}

TEST(Driver, EveryRunStartsFromZero) {
    // The first template leaves bold, blink, a colour and an unfinished escape sequence behind.
    const std::string lingering =
        CrLf({"[HEADER_BEGIN]", "\x1b[1;5;31mred", "[USER]", "@NAME(5)", "[HEADER_END]", "\x1b[2"});
    // The header is written before a caller is loaded, so @NAME(3) gives three blanks; a record
    // left by an earlier run would show part of a name. The text [2J has no ESC of its own and has
    // to stay visible.
    const std::string plain = CrLf({"[HEADER_BEGIN]", "[2J@NAME(3)|", "[USER]", "[HEADER_END]", "@LOGIN_DAY"});
    const RunOutput first = RunTemplate(plain, PresentationMode::Terminal);
    const RunOutput broken = RunTemplate(lingering, PresentationMode::Terminal);
    // Makes sure the lingering template does change the presentation, or the comparison below
    // would prove little.
    EXPECT_NE(broken.presented, first.presented);
    RunInput input;
    input.templateBytes = lingering;
    input.clock = FixedClock;
    // Stops on the second character of the header line, the bracket right after ESC, so this run
    // ends inside an escape sequence.
    input.breakAfterCharacters = BannerWrites() + 2;
    EXPECT_EQ(RunQuorvin(input).exitCode, ExitBreak);

    const RunOutput again = RunTemplate(plain, PresentationMode::Terminal);
    EXPECT_EQ(again.exitCode, first.exitCode);
    EXPECT_EQ(again.presented, first.presented);
    // Compares the whole object byte by byte, so state that the presented text does not reveal
    // counts too.
    EXPECT_EQ(std::memcmp(&again.screen, &first.screen, sizeof(ConsoleScreen)), 0);
    EXPECT_EQ(ScreenRow(again.screen, 5), "[2J   |");
    EXPECT_EQ(ScreenRow(again.screen, 6), "21");
}

// Boards share nothing: runs on threads side by side, one stopped by its own break key, one by
// a run-time stop, one recorded, each give exactly what they give alone.
TEST(Driver, RunsSideBySideOnBoardsOfTheirOwn) {
    const std::string bytes[] = {
        CrLf({"[HEADER_BEGIN]", "\x1b[1;5;31m@NAME(20)\x1b[s", "[USER]", "@NAME(9) @LOGIN_TIME(:)", "[HEADER_END]",
              "\x1b[5;5H\x1b[u$PERCENT(3,1) \x1b[2"}),
        CrLf({"[HEADER_BEGIN]", "$PERCENT(0,1,219,176,0)", "[USER]", "[HEADER_END]"}),
        CrLf({"show=x", "[HEADER_BEGIN]", "[USER]", "[HEADER_END]"}),
        CrLf({"[HEADER_BEGIN]", std::string(200, 'w'), "[USER]", "@NODE(3)", "[HEADER_END]", "\x1b[10Afoot"}),
    };
    // Input, record and output are local to each call, so threads share only the template bytes,
    // which they read. Template 0 gets a break inside its header; 0 means no break for the others.
    // Only template 3 is recorded, so the event count stays 0 for the rest.
    auto run = [&](size_t k) {
        RunInput input;
        input.templateBytes = bytes[k];
        input.clock = FixedClock;
        input.mode = PresentationMode::Terminal;
        input.breakAfterCharacters = k == 0 ? BannerWrites() + 30 : 0;
        RunRecord record;
        RunOutput output = k == 3 ? RunQuorvin(input, record) : RunQuorvin(input);
        return std::tuple{std::move(output), record.events.size()};
    };
    std::vector<std::tuple<RunOutput, size_t>> alone;
    // These reference results are finished before the first thread starts and only read
    // afterwards.
    for (size_t k = 0; k < std::size(bytes); ++k) alone.push_back(run(k));
    EXPECT_EQ(std::get<0>(alone[0]).exitCode, ExitBreak);
    EXPECT_EQ(std::get<0>(alone[1]).exitCode, ExitDivisionByZero);
    EXPECT_EQ(std::get<0>(alone[2]).exitCode, ExitNormal);
    EXPECT_GT(std::get<1>(alone[3]), 0u);

    std::vector<std::thread> threads;
    // Atomic because the threads count up together; the single check follows once they have ended.
    std::atomic<int> differing{0};
    for (size_t k = 0; k < 8; ++k) {
        // k is captured by value because the loop changes it while threads run. With eight threads
        // and four templates, each template runs on two threads at once.
        threads.emplace_back([&, k] {
            for (int round = 0; round < 40; ++round) {
                const auto [output, events] = run(k % std::size(bytes));
                const auto& [expected, expectedEvents] = alone[k % std::size(bytes)];
                if (output.exitCode != expected.exitCode || output.presented != expected.presented ||
                    events != expectedEvents)
                    ++differing;
            }
        });
    }
    // The threads hold references to local variables, so they must end before the test returns.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(differing.load(), 0);
}

namespace {
// Runs the built executable in `folder` with standard output caught.
ProcessResult RunExecutable(const std::filesystem::path& folder, const std::vector<std::string>& arguments) {
    return RunProcess({.program = QUORVIN_BINARY, .arguments = arguments, .folder = folder});
}

// A final newline adds no empty line, while empty lines between others are kept: "a\n\nb\n" gives
// "a", "", "b". Text after the last newline counts as a line.
std::vector<std::string> Lines(const std::string& output) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(output.substr(start, end - start));
    }
    if (start != output.size()) lines.push_back(output.substr(start));
    return lines;
}

class ExecutableTest : public ::testing::Test {
protected:
    // Declared before folder, whose initializer calls it; members are built in order of
    // declaration. Each test gets a fixture, and so a folder, of its own.
    TemporaryFolder temporary;
    const std::filesystem::path folder = temporary.Path();
};
}  // namespace

TEST_F(ExecutableTest, MissingTemplate) {
    const ProcessResult plain = RunExecutable(folder, {});
    EXPECT_EQ(plain.exitStatus, ExitFileNotFound);
    const std::vector<std::string> rows = Lines(plain.output);
    // The whole screen is written, blank rows included, so the count is asserted before rows are
    // indexed.
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[0], "");
    EXPECT_EQ(rows[1], "QuorvinOutput " + std::string(ProgramVersion) + " - recent callers screen preview");
    EXPECT_FALSE(rows[2].empty());
    EXPECT_EQ(rows[3], "");
    EXPECT_EQ(rows[4], "Runtime error 002 at 0001:0010.");
    for (size_t i = 5; i < rows.size(); ++i) EXPECT_EQ(rows[i], "") << i;
    // Caught output is plain text without escape sequences.
    EXPECT_EQ(plain.output.find('\x1b'), std::string::npos);

    // Arguments change nothing, not even a file name or --help.
    const ProcessResult withArguments = RunExecutable(folder, {"quorvin.frm", "--help", "-x", ""});
    EXPECT_EQ(withArguments.exitStatus, plain.exitStatus);
    EXPECT_EQ(withArguments.output, plain.output);
}

TEST_F(ExecutableTest, TemplateThatIsAFolder) {
    std::filesystem::create_directory(folder / "quorvin.frm");
    const ProcessResult result = RunExecutable(folder, {});
    EXPECT_EQ(result.exitStatus, ExitAccessDenied);
    const std::vector<std::string> rows = Lines(result.output);
    ASSERT_EQ(rows.size(), 25u);
    // Only the start is compared, which leaves the address in the message open.
    EXPECT_EQ(rows[4].rfind("Runtime error 005 at ", 0), 0u) << rows[4];
}

TEST_F(ExecutableTest, TemplateInTheFolder) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the program starts. Binary mode keeps the CR LF pairs as written.
    std::ofstream(folder / "quorvin.frm", std::ios::binary)
        << CrLf({"[HEADER_BEGIN]", "Callers", "[USER]", "@NAME(12)|@LOGIN_TIME(:)", "[HEADER_END]", "@TOTAL_USERS(0)"});
    const ProcessResult result = RunExecutable(folder, {"ignored"});
    EXPECT_EQ(result.exitStatus, 0);
    const std::vector<std::string> rows = Lines(result.output);
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[4], "Callers");
    // The name is padded to 12 columns. The caller on line gets no row here but is counted in the
    // 2 of the footer.
    EXPECT_EQ(rows[5], "Test Luser  |12:00");
    EXPECT_EQ(rows[6], "");
    EXPECT_EQ(rows[7], "2");
    EXPECT_EQ(rows[8], "");
}

TEST(Driver, ManualPagesCarryTheProjectVersion) {
    // The version is written once, in project(VERSION); the manual pages name it in their title line.
    for (const char* page : {"docs/quorvin-output.1", "docs/quorvin-render.1"}) {
        SCOPED_TRACE(page);
        const std::string text = ReadWholeFile(std::filesystem::path(QUORVIN_SOURCE_DIR) / page);
        const size_t title = text.find(".TH ");
        ASSERT_NE(title, std::string::npos);
        // Only the title line is searched, so the version elsewhere in the page does not satisfy
        // the test.
        const std::string line = text.substr(title, text.find('\n', title) - title);
        // The quotes are part of the searched text, so a longer version that merely begins with
        // this one does not match.
        EXPECT_NE(line.find("\"QuorvinOutput " + std::string(ProgramVersion) + "\""), std::string::npos) << line;
    }
}

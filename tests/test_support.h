#pragma once
// Helpers shared by the test files: running a template in-process, screen rows and cells,
// byte strings, files and processes.

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/program_run.h"
#include "text/exit_codes.h"

// The tests' clock as quorvin-render --at takes it ("YYYY-MM-DD HH:MM"), stated once in
// tests/test_clock.txt, which the scripts read too; also the clock of the goldens and the
// expected screens.
inline constexpr const char* FixedAt = QUORVIN_TEST_CLOCK;
constexpr uint16_t DigitsOfFixedAt(size_t start, size_t count) {
    uint16_t value = 0;
    for (size_t at = start; at < start + count; ++at) value = static_cast<uint16_t>(value * 10 + (FixedAt[at] - '0'));
    return value;
}
inline constexpr ClockReading FixedClock{DigitsOfFixedAt(0, 4), DigitsOfFixedAt(5, 2), DigitsOfFixedAt(8, 2),
                                         DigitsOfFixedAt(11, 2), DigitsOfFixedAt(14, 2)};
static_assert(std::string_view(FixedAt).size() == 16 && FixedAt[4] == '-' && FixedAt[10] == ' ' && FixedAt[13] == ':',
              "tests/test_clock.txt holds YYYY-MM-DD HH:MM");

// The template bytes run in-process with the fixed clock, presented as plain text.
RunOutput RunTemplate(std::string_view templateBytes, PresentationMode mode = PresentationMode::PlainText);
// Row 1..25 of a screen as its glyph bytes, trailing blanks removed.
std::string ScreenRow(const ConsoleScreen& screen, int row);
// Which sample caller the records hold: none (the empty record of the header), the past one or the one on line.
enum class SampleCaller { Empty, Past, Online };
// The board a line is expanded on during a run: a fresh screen, the built-in figures
// (onlineInSlots set), the fixed clock, and the caller loaded as report composition loads it.
std::unique_ptr<Board> BoardWithCaller(SampleCaller caller);
// A board with the template loaded from the bytes; a template error leaves what was read by then.
std::unique_ptr<Board> LoadedBoard(std::string_view templateBytes);
// The line expanded on the board, as the report expands it.
void ExpandOn(Board& board, ShortText& line);
// A screen as found at start: blanks in light grey on black, cursor at column 1, row 1.
inline ConsoleScreen BlankScreen() { return StartScreen; }
// Expects every row of the screen to read as given, rows not listed empty.
void ExpectScreenRows(const ConsoleScreen& screen, const std::map<int, std::string>& rows);
// One cell to check: its attribute, and its glyph when one is given.
struct CellCheck {
    uint8_t column;  // 1..80
    uint8_t row;     // 1..25
    TextAttribute attribute;
    std::optional<uint8_t> glyph = {};
};
void ExpectCells(const ConsoleScreen& screen, const std::vector<CellCheck>& cells);
// The bytes of a file; empty when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);
// A program started in a folder with the given arguments; its output and errors are caught in
// files, so neither can fill a pipe and hold it.
enum class ProcessInput {
    Null,      // /dev/null
    IdlePipe,  // a pipe nobody writes to, open until the process ends
    Closed,    // no standard input at all
    File,      // ProcessRun::inputFile
};
struct ProcessRun {
    std::string program;
    std::vector<std::string> arguments = {};
    std::filesystem::path folder = ".";
    ProcessInput input = ProcessInput::Null;
    std::filesystem::path inputFile = {};                      // with ProcessInput::File
    std::chrono::seconds deadline = std::chrono::seconds(20);  // then the process is killed
};
struct ProcessResult {
    int exitStatus = -1;  // -1 when it did not exit on its own, or could not start
    std::string output;
    std::string errors;
    bool ended = false;  // false when the deadline killed it
};
ProcessResult RunProcess(const ProcessRun& run);
// A fresh folder under the system's temporary folder, removed with its contents when it goes.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& Path() const { return path; }

private:
    std::filesystem::path path;
};
// Joins lines with CR LF, the template's line end.
std::string CrLf(std::initializer_list<std::string_view> lines);

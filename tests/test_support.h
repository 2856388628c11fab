#pragma once
// Helpers shared by the test files: running a template in-process, screen rows, byte strings.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "driver/program_run.h"

inline constexpr ClockReading FixedClock{2024, 3, 21, 9, 5};

// The template bytes run in-process with the fixed clock, presented as plain text.
RunOutput RunTemplate(std::string_view templateBytes, PresentationMode mode = PresentationMode::PlainText);
// Row 1..25 of a screen as its glyph bytes, trailing blanks removed.
std::string ScreenRow(const ConsoleScreen& screen, int row);
// Which sample caller currentCaller holds: none (the empty record of the header), the past one or the one on line.
enum class SampleCaller { Empty, Past, Online };
// The state a line is expanded in during a run: zero state, built-in figures (onlineInSlots set),
// the fixed clock, and the caller loaded as report composition loads it.
void LoadCaller(SampleCaller caller);
// A screen as found at start: blanks in light grey on black, cursor at column 1, row 1.
ConsoleScreen BlankScreen();
// Expects every row of the screen to read as given, rows not listed empty.
void ExpectScreenRows(const ConsoleScreen& screen, const std::map<int, std::string>& rows);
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

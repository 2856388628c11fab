/*
 * Lets tests run the program's code in-process or as a child process and turns the outcome into
 * values they can compare. Boards start from ExpansionBoard with the fixed clock, and screens are
 * compared by rows or single cells, both counted from 1. RunProcess catches a child's streams in a
 * TemporaryFolder and copies them out with ReadWholeFile before that folder is removed.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "macros/board_records.h"
#include "macros/expansion_engine.h"
#include "run/sample_callers.h"
#include "template/template_loader.h"
#include "text/run_stop.h"

RunOutput RunTemplate(std::string_view templateBytes, PresentationMode mode) {
    RunInput input;
    input.templateBytes = templateBytes;
    input.clock = FixedClock;
    input.mode = mode;
    return RunQuorvin(input);
}

std::string ScreenRow(const ConsoleScreen& screen, int row) {
    std::string text;
    for (const ScreenCell& cell : screen.cells[row - 1]) text += static_cast<char>(cell.glyph);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string CrLf(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (std::string_view line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

std::unique_ptr<Board> BoardWithCaller(SampleCaller caller) {
    std::unique_ptr<Board> board = ExpansionBoard(FixedClock);
    BoardRecords& records = board->records;
    if (caller == SampleCaller::Past) records.caller = LoadedCaller(SampleCallerDay().past[0], records.clock);
    if (caller == SampleCaller::Online) records.caller = LoadedCaller(SampleCallerDay().online[0], records.clock);
    return board;
}

std::unique_ptr<Board> LoadedBoard(std::string_view templateBytes) {
    std::unique_ptr<Board> board = ExpansionBoard(FixedClock);
    board->source.bytes = templateBytes;
    // A stop while loading arrives as RunEnded. It is swallowed here so that the template file is
    // closed on both paths and the caller gets the board as far as it was filled.
    try {
        LoadTemplate(*board);
    } catch (const RunEnded&) {}
    CloseTemplateFile(*board);
    return board;
}

void ExpandOn(Board& board, ShortText& line) { ExpandMacros(board.terminal, board.records, line); }

void ExpectScreenRows(const ConsoleScreen& screen, const std::map<int, std::string>& rows) {
    // Walks the whole screen and not the map, so stray text on an unlisted row fails too.
    for (int row = 1; row <= ScreenRows; ++row) {
        const auto expected = rows.find(row);
        EXPECT_EQ(ScreenRow(screen, row), expected == rows.end() ? "" : expected->second) << "row " << row;
    }
}

TemporaryFolder::TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvin-test-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so it needs the string's own writable buffer.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    path = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

void ExpectCells(const ConsoleScreen& screen, const std::vector<CellCheck>& cells) {
    for (const CellCheck& cell : cells) {
        const ScreenCell& actual = screen.cells[cell.row - 1][cell.column - 1];
        // int{} makes the coordinates print as numbers; a uint8_t would be streamed as a
        // character.
        EXPECT_EQ(actual.attribute, cell.attribute) << "attribute of cell " << int{cell.column} << "," << int{cell.row};
        if (cell.glyph) {
            EXPECT_EQ(actual.glyph, *cell.glyph) << "glyph of cell " << int{cell.column} << "," << int{cell.row};
        }
    }
}

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

ProcessResult RunProcess(const ProcessRun& run) {
    const TemporaryFolder capture;
    const std::string outPath = (capture.Path() / "stdout").string();
    const std::string errPath = (capture.Path() / "stderr").string();
    std::vector<std::string> words{run.program};
    words.insert(words.end(), run.arguments.begin(), run.arguments.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of words, so words must not change before execv. The
    // closing null marks the end of the list for it.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    int idle[2] = {-1, -1};
    if (run.input == ProcessInput::IdlePipe && pipe(idle) != 0) return {};
    const pid_t child = fork();
    if (child < 0) return {};
    // The child leaves by _exit, so it does not flush buffers or run exit handlers copied from the
    // test process. Status 126 means its streams or folder could not be set up, 127 that execv
    // failed; both reach the caller as ordinary exit statuses.
    if (child == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0) _exit(126);
        switch (run.input) {
            case ProcessInput::Null: {
                const int null = open("/dev/null", O_RDONLY);
                if (null < 0 || dup2(null, STDIN_FILENO) < 0) _exit(126);
                break;
            }
            case ProcessInput::IdlePipe:
                if (dup2(idle[0], STDIN_FILENO) < 0) _exit(126);
                close(idle[0]);
                close(idle[1]);
                break;
            case ProcessInput::Closed: close(STDIN_FILENO); break;
            case ProcessInput::File: {
                // Opened before chdir, so a relative inputFile is resolved against the test's own
                // working folder, whereas a relative program path is resolved against run.folder.
                const int file = open(run.inputFile.c_str(), O_RDONLY);
                if (file < 0 || dup2(file, STDIN_FILENO) < 0) _exit(126);
                break;
            }
        }
        if (chdir(run.folder.c_str()) != 0) _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (run.input == ProcessInput::IdlePipe) close(idle[0]);  // the write end stays open meanwhile

    ProcessResult result;
    const auto deadline = std::chrono::steady_clock::now() + run.deadline;
    int status = 0;
    // waitpid comes before the clock, so a child that is done is seen even when the deadline has
    // just passed. WNOHANG returns 0 while it still runs.
    while (!(result.ended = waitpid(child, &status, WNOHANG) == child) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!result.ended) {
        kill(child, SIGKILL);
        // Reaps the killed child, so that no zombie stays behind.
        waitpid(child, &status, 0);
    }
    if (run.input == ProcessInput::IdlePipe) close(idle[1]);
    // Exit code 3 gives ended true and exitStatus 3. A child that dies of a signal before the
    // deadline gives ended true with -1.
    if (result.ended && WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    result.output = ReadWholeFile(outPath);
    result.errors = ReadWholeFile(errPath);
    return result;
}

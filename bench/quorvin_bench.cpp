// Timings of the hot paths: expanding lines, writing escape-dense lines, loading a full template
// and whole in-process runs. The worst case is the one that bench/compare.sh generates as well.

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "macros/board_records.h"
#include "macros/expansion_engine.h"
#include "run/program_run.h"
#include "run/sample_callers.h"
#include "template/template_loader.h"
#include "terminal/ansi_writer.h"
#include "test_support.h"
#include "text/run_stop.h"
#include "text/text_file.h"

namespace {
// Times macro expansion, the ANSI writer and the template loader one at a time, then whole runs
// that go through RunQuorvin. Two templates feed them: one built here in memory and the showcase
// read from disk. For the expansion timings PreparedBoard loads a template onto a board, and the
// loops then expand copies of its lines or of a generated one; the whole runs take the raw
// template bytes instead. Inputs are built before each timing loop starts, so their cost stays out
// of the figures. The generated lines share the length below, to which they are padded or cut.
constexpr size_t LineLength = 255;

// Five lower-case percent functions whose arguments are macros, so the percent loop runs all five
// passes and each "@" pass replaces one more argument pair; the filler repeats eight macros three
// times, so every pass has work and an "@" is left after four passes.
std::string WorstCaseLine() {
    std::string line;
    // Each call is 20 characters, so the five take 100 of the 255.
    for (int i = 0; i < 5; ++i) line += "$percent(@HOUR,@MIN)";
    while (line.size() < LineLength) line += "@MIN@DAY@HOUR@NODE(3)@MONTH@TIMES_ON@SPEED@NAME(9)";
    // The filler is 50 characters, so the loop stops at 100 + 4 * 50 = 300; the cut to 255 leaves
    // three whole fillers and then "@MIN@", whose last "@" starts no macro name.
    line.resize(LineLength);
    return line;
}

std::string PaddedLine(std::string line) {
    // A longer line would be cut here, not only a shorter one padded.
    line.resize(LineLength, ' ');
    return line;
}

// 50 lines of 255 characters: marker lines padded with blanks, every printed line and the ONLINE
// directive the worst-case line.
std::string WorstCaseTemplate() {
    const std::string worst = WorstCaseLine();
    std::vector<std::string> lines;
    lines.push_back(PaddedLine("[HEADER_BEGIN]"));
    while (lines.size() < 24) lines.push_back(worst);
    lines.push_back(PaddedLine("[USER]"));
    lines.push_back(worst);
    lines.push_back(PaddedLine("[HEADER_END]"));
    while (lines.size() < 49) lines.push_back(worst);
    // The seven characters of the prefix push out the end of the worst-case line: its first 248
    // remain, all five percent calls among them, and the line stops inside a macro at "@NAME(".
    lines.push_back(("ONLINE=" + worst).substr(0, LineLength));
    std::string bytes;
    // With CR LF a line takes 257 bytes, so the 50 lines make 12850.
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

// Returns an empty string when the file cannot be opened; callers test for that before they use
// the bytes.
std::string ShowcaseTemplate() {
    const std::string path = QUORVIN_SOURCE_DIR "/examples/quorvin.frm";
    std::string bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char chunk[4096];
        size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
        std::fclose(file);
    }
    return bytes;
}

// A board as a run has it just before the report: figures, clock, loaded template, the past
// caller; nullptr when the template does not load.
std::unique_ptr<Board> PreparedBoard(const std::string& templateBytes) {
    std::unique_ptr<Board> board = ExpansionBoard(FixedClock);
    board->source.bytes = templateBytes;
    try {
        // LoadTemplate reports a template it rejects by throwing RunEnded, which becomes nullptr
        // here so that a benchmark can skip with a message.
        LoadTemplate(*board);
    } catch (const RunEnded&) {
        return nullptr;
    }
    board->records.caller = LoadedCaller(SampleCallerDay().past[0], board->records.clock);
    return board;
}

// Both ends are included; a section without lines gives a `from` one above `to` and adds nothing.
void AddRange(std::vector<ShortText>& lines, const Board& board, int16_t from, int16_t to) {
    for (int16_t j = from; j <= to; ++j) lines.push_back(TemplateLine(board.lines, j));
}

void BM_ExpandShowcaseLines(benchmark::State& state) {
    const std::string bytes = ShowcaseTemplate();
    const std::unique_ptr<Board> board = bytes.empty() ? nullptr : PreparedBoard(bytes);
    if (!board) {
        state.SkipWithError("examples/quorvin.frm cannot be read or loaded");
        return;
    }
    const TemplateLayout& layout = board->layout;
    std::vector<ShortText> lines;
    // The three ranges step around the marker lines, leaving the header, the caller block and the
    // footer up to the line before skipLine. The ONLINE text comes from its own layout field and
    // is added after them.
    AddRange(lines, *board, static_cast<int16_t>(layout.headerBeginLine + 1),
             static_cast<int16_t>(layout.userLine - 1));
    AddRange(lines, *board, static_cast<int16_t>(layout.userLine + 1), static_cast<int16_t>(layout.headerEndLine - 1));
    AddRange(lines, *board, static_cast<int16_t>(layout.headerEndLine + 1), static_cast<int16_t>(layout.skipLine - 1));
    lines.push_back(layout.onlineLine);
    for (auto _ : state) {
        for (const ShortText& source : lines) {
            // ExpandMacros rewrites the line in place, so each pass needs a fresh copy; otherwise
            // later iterations would find the macros already replaced. The copy is part of the
            // measured time.
            ShortText line = source;
            ExpandMacros(board->terminal, board->records, line);
            benchmark::DoNotOptimize(line);
        }
    }
    // An item is one line, so the rate reads as lines per second whatever the showcase's length.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
}
BENCHMARK(BM_ExpandShowcaseLines);

void BM_ExpandWorstCaseLine(benchmark::State& state) {
    const std::unique_ptr<Board> board = PreparedBoard(WorstCaseTemplate());
    const ShortText source = ShortText::From(WorstCaseLine());
    for (auto _ : state) {
        ShortText line = source;
        ExpandMacros(board->terminal, board->records, line);
        benchmark::DoNotOptimize(line);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExpandWorstCaseLine)->Unit(benchmark::kMicrosecond);

// Colours, cursor positioning, save and restore and clearing, with a glyph between sequences.
std::string EscapeDenseLine() {
    constexpr const char* Pieces[] = {"\x1b[1;33mA", "\x1b[0;44;37mB", "\x1b[5;10HC",    "\x1b[sD", "\x1b[2CE",
                                      "\x1b[uF",     "\x1b[KG",        "\x1b[5;31;42mH", "\tI"};
    std::string line;
    // One round of the nine pieces is 57 characters. Four rounds give 228 and the next three
    // pieces add 8 + 11 + 8, which lands on exactly 255, so the resize below cuts no sequence in
    // half.
    for (size_t i = 0; line.size() < LineLength; ++i) line += Pieces[i % std::size(Pieces)];
    line.resize(LineLength);
    return line;
}

void BM_WriteAnsiEscapeDenseLine(benchmark::State& state) {
    const auto terminal = std::make_unique<Terminal>();
    const ShortText line = ShortText::From(EscapeDenseLine());
    // One terminal serves all iterations, so each write starts from the cursor and colours the
    // previous one left.
    for (auto _ : state) WriteAnsiLine(*terminal, line);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(line.length));
}
BENCHMARK(BM_WriteAnsiEscapeDenseLine);

void BM_LoadFullTemplate(benchmark::State& state) {
    const std::string bytes = WorstCaseTemplate();
    const std::unique_ptr<Board> board = ExpansionBoard(FixedClock);
    board->source.bytes = bytes;
    for (auto _ : state) {
        // Each iteration loads the same source again into the same board.
        LoadTemplate(*board);
        benchmark::DoNotOptimize(board->layout.lineCount);
    }
    // Checked once after the loop, on the last load: a template that stopped early would give a
    // time for less work than the byte rate claims.
    if (board->layout.lineCount != TemplateLineCapacity) state.SkipWithError("the template did not load whole");
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_LoadFullTemplate);

// Shared by the whole-run benchmarks, which differ only in template and mode. Empty bytes mean the
// showcase could not be read, as the worst-case template is never empty.
void RunWhole(benchmark::State& state, const std::string& bytes, PresentationMode mode) {
    if (bytes.empty()) {
        state.SkipWithError("examples/quorvin.frm cannot be read");
        return;
    }
    RunInput input;
    input.templateBytes = bytes;
    input.clock = FixedClock;
    input.mode = mode;
    uint8_t exitCode = 0;
    for (auto _ : state) {
        const RunOutput output = RunQuorvin(input);
        // Kept outside the loop so that the last run's code can be tested once timing is over.
        exitCode = output.exitCode;
        benchmark::DoNotOptimize(output.presented.data());
    }
    if (exitCode != 0) state.SkipWithError("the run ended with a non-zero exit code");
}

void BM_RunShowcasePlain(benchmark::State& state) { RunWhole(state, ShowcaseTemplate(), PresentationMode::PlainText); }
BENCHMARK(BM_RunShowcasePlain)->Unit(benchmark::kMicrosecond);

void BM_RunShowcaseTerminal(benchmark::State& state) {
    RunWhole(state, ShowcaseTemplate(), PresentationMode::Terminal);
}
BENCHMARK(BM_RunShowcaseTerminal)->Unit(benchmark::kMicrosecond);

void BM_RunWorstCasePlain(benchmark::State& state) {
    RunWhole(state, WorstCaseTemplate(), PresentationMode::PlainText);
}
BENCHMARK(BM_RunWorstCasePlain)->Unit(benchmark::kMicrosecond);
}  // namespace

/*
 * Carries out a run on a fresh Board, from the banner to the finished report, and gathers what the
 * caller asked to keep. Both RunQuorvin forms and RecordRun end in RunOnBoard, which sets the
 * console, source and records before Run starts and turns a RunEnded exception into an exit code
 * and a reason. The screen is collected after either ending, so a stopped run returns what it had
 * printed.
 */
#include "run/program_run.h"

#include "template/report_composition.h"
#include "template/template_loader.h"
#include "terminal/ansi_writer.h"
#include "text/run_stop.h"

namespace {
void PrintBanner(Terminal& terminal) {
    WriteAnsiLine(terminal, ShortText{});
    WriteAnsiLine(terminal, ShortText::From(ProgramTitle));
    WriteAnsiLine(terminal, ShortText::From(ProgramRights));
    WriteAnsiLine(terminal, ShortText{});
}

// Left default-initialised where a run fills it anyway: the text file's buffer, the table's texts.
std::unique_ptr<Board> FreshBoard() { return std::unique_ptr<Board>(new Board); }

// The banner goes out before the template is loaded, so a run that stops in LoadTemplate has
// already printed it.
void Run(Board& board, const CallerDay& day) {
    ConsoleOpen(board.terminal.console);
    PrintBanner(board.terminal);
    LoadTemplate(board);
    RenderReport(board, day);
}

std::string LoadedLines(const Board& board) {
    std::string bytes;
    // Lines count from 1, and the last one gets its CR LF too: "A" and "B" give "A\r\nB\r\n", no
    // lines an empty string.
    for (int16_t line = 1; line <= board.layout.lineCount; ++line) {
        bytes += TemplateLine(board.lines, line).View();
        bytes += "\r\n";
    }
    return bytes;
}

RunOutput RunOnBoard(const RunInput& input, RunRecord* given) {
    RunRecord ownRecord;
    // Null when nothing is to be recorded, but set whenever keepStream is, which the stream's copy
    // below relies on. ownRecord is declared before the board so that it outlives the console
    // pointing to it.
    RunRecord* record = given ? given : input.keepStream ? &ownRecord : nullptr;
    if (record && input.keepStream) record->keepsStream = true;
    const std::unique_ptr<Board> board = FreshBoard();
    Console& console = board->terminal.console;
    console.record = record;
    console.breakCountdown = input.breakAfterCharacters;
    board->source = {input.templatePath ? input.templatePath : TemplateFileName, input.templateBytes,
                     input.templateDescriptor};
    const CallerDay& day = input.callers ? *input.callers : SampleCallerDay();
    // The figures come with their split, the clock with them, before any line is printed.
    board->records = RecordsOfDay(day, GivenClockOrNow(input.clock));

    RunOutput output;
    try {
        Run(*board, day);
        output.exitCode = 0;
    } catch (const RunEnded& stop) {
        // The exit code and reason come from what FinishRun returns, not from the exception
        // caught.
        const RunEnded ended = FinishRun(console, stop);
        output.exitCode = ended.exitCode;
        output.stopReason = ended.reason;
    }
    // Outside the try, so the template is closed after a full run and a stopped one alike.
    CloseTemplateFile(*board);
    output.screen = ConsoleInOrder(console);
    if (input.keepLoadedTemplate) output.loadedTemplate = LoadedLines(*board);
    // A given record keeps its stream too, for whoever reads its pieces.
    if (input.keepStream) output.stream = given ? record->stream : std::move(record->stream);
    if (input.present) output.presented = PresentScreen(output.screen, input.mode);
    return output;
}
}  // namespace

std::unique_ptr<Board> ExpansionBoard(const ClockReading& clock, const CallerDay* callers) {
    std::unique_ptr<Board> board = FreshBoard();
    board->records = RecordsOfDay(callers ? *callers : SampleCallerDay(), clock);
    return board;
}

RunOutput RunQuorvin(const RunInput& input) { return RunOnBoard(input, nullptr); }

RunOutput RunQuorvin(const RunInput& input, RunRecord& record) { return RunOnBoard(input, &record); }

RunRecord RecordRun(std::string_view templateBytes, const ClockReading& clock, const CallerDay* callers,
                    bool keepExpansions, bool pastTemplateError, bool keepStream) {
    RunInput input;
    input.templateBytes = templateBytes;
    input.clock = clock;
    // The RunOutput is dropped below, so presenting the screen would be wasted work.
    input.present = false;
    input.callers = callers;
    RunRecord record;
    // The switches must be set before the run, as they steer what is recorded during it.
    record.keepsExpansions = keepExpansions;
    record.readsPastTemplateError = pastTemplateError;
    record.keepsStream = keepStream;
    RunQuorvin(input, record);
    return record;
}

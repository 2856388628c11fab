/*
 * Drives a run of the report from a reset program state to its final screen. RunQuorvin resets the
 * program-wide records, selects where the template is read from, and has Run set the figures, the
 * clock and the template before rendering. The screen is then taken from the console state.
 * Because the runs share these records, one must end before the next begins.
 */
#include "driver/program_run.h"

#include "driver/sample_callers.h"
#include "macros/run_records.h"
#include "template/report_composition.h"
#include "template/template_loader.h"
#include "terminal/ansi_writer.h"
#include "terminal/escape_interpreter.h"
#include "text/run_stop.h"
#include "text/text_file.h"

namespace {
void PrintBanner() {
    WriteAnsiLine(ShortText{});
    WriteAnsiLine(ShortText::From(ProgramTitle));
    WriteAnsiLine(ShortText::From(ProgramRights));
    WriteAnsiLine(ShortText{});
}

void Run(const RunInput& input) {
    ConsoleOpen();
    runTotals.onlineInSlots = true;
    PrintBanner();
    if (input.callers) {
        UseCallerDay(*input.callers);
    } else {
        SetRunFigures();
    }
    // Comes after the figures, because it splits their total minutes into hours and minutes.
    ComputeClockValues(GivenClockOrNow(input.clock));
    LoadTemplate(input.templatePath ? input.templatePath : TemplateFileName);
    // Has to match the choice above: the day's fillers read through the pointer that UseCallerDay
    // sets.
    if (input.callers) {
        RenderReport({FillDayCaller, FillDayOnlineCaller});
    } else {
        RenderReport({FillSampleCaller, FillSampleOnlineCaller});
    }
}
}  // namespace

void SetRunFigures() {
    runTotals.onlineCount = 1;
    runTotals.callerSlots = 2;
    runTotals.totalMinutes = BuiltInTotalMinutes;
    runTotals.newUsers = BuiltInNewUsers;
}

void PrepareExpansionState(const ClockReading& clock) {
    ResetProgramState();
    runTotals.onlineInSlots = true;
    SetRunFigures();
    ComputeClockValues(clock);
}

void ResetProgramState() {
    ConsoleReset();
    ResetGraphicsState();
    ResetEscapeCollector();
    ResetRunRecords();
    ResetTemplate();
    UseFileSystemForTextFiles();
    SetStandardOutput(ConsoleWriteText);
}

RunOutput RunQuorvin(const RunInput& input) {
    ResetProgramState();
    // Chosen after the reset, which makes the file system the source again. Bytes win over a
    // descriptor; with neither, the path is used.
    if (input.templateBytes) {
        UseMemoryImageForTextFiles(*input.templateBytes);
    } else if (input.templateDescriptor >= 0) {
        UseDescriptorForTextFiles(input.templateDescriptor);
    }
    if (input.breakAfterCharacters != 0) ConsoleScheduleBreak(input.breakAfterCharacters);

    RunOutput output;
    try {
        Run(input);
        output.exitCode = 0;
    } catch (const RunEnded& ended) {
        output.exitCode = ended.exitCode;
        output.stopReason = ended.reason;
    }
    // Reached after a stop too, so a run that ended early still yields its screen.
    CloseTemplateFile();
    UseFileSystemForTextFiles();
    output.screen = ConsoleState();
    if (input.present) output.presented = PresentScreen(output.screen, input.mode);
    return output;
}

RunOutput RunQuorvin(const RunInput& input, RunRecord& record) {
    AttachRunRecord(&record);
    RunOutput output = RunQuorvin(input);
    AttachRunRecord(nullptr);
    return output;
}

RunRecord RecordRun(std::string_view templateBytes, const ClockReading& clock, const CallerDay* callers) {
    RunInput input;
    input.templateBytes = templateBytes;
    input.clock = clock;
    input.present = false;
    input.callers = callers;
    RunRecord record;
    RunQuorvin(input, record);
    return record;
}

#pragma once
// One whole run in-process: template bytes or path and a clock in; the final screen, the bytes
// presented for it and the exit code out. The executable's main and every test go through it.

#include <optional>
#include <string>
#include <string_view>

#include "driver/caller_day.h"
#include "driver/clock_values.h"
#include "driver/program_version.h"
#include "terminal/console.h"
#include "terminal/presenter.h"
#include "text/run_record.h"

inline constexpr std::string_view ProgramTitle = "QuorvinOutput " QUORVIN_VERSION " - recent callers screen preview";
inline constexpr std::string_view ProgramRights = "Copyright (c) the QuorvinOutput developers. All rights reserved.";

struct RunInput {
    const char* templatePath = nullptr;             // nullptr: "quorvin.frm" of the current directory
    std::optional<std::string_view> templateBytes;  // when set, read instead of any file
    int templateDescriptor = -1;                    // when set, read instead of the path (stays open)
    std::optional<ClockReading> clock;              // when empty, the system clock of the moment
    PresentationMode mode = PresentationMode::PlainText;
    uint32_t breakAfterCharacters = 0;   // raises the break key at that console write; 0 never
    bool present = true;                 // false: the final screen only, `presented` stays empty
    const CallerDay* callers = nullptr;  // nullptr: the two built-in sample callers and figures
};

struct RunOutput {
    uint8_t exitCode = 0;
    const char* stopReason = nullptr;  // why a run-time stop happened, for standard error; mostly none
    ConsoleScreen screen{};
    std::string presented;
};

// Every program-wide record back to its zero state, as at the start of a process.
void ResetProgramState();
// The day's built-in figures that the report and the totals macros show: one past caller, one on
// line, and these.
inline constexpr int16_t BuiltInTotalMinutes = 21;
inline constexpr uint16_t BuiltInNewUsers = 1;
void SetRunFigures();
RunOutput RunQuorvin(const RunInput& input);
// The same run with `record` attached for its length, detached again after it.
RunOutput RunQuorvin(const RunInput& input, RunRecord& record);
// What a run of these bytes at this clock did, the screen left unpresented: the facts the checks read.
RunRecord RecordRun(std::string_view templateBytes, const ClockReading& clock, const CallerDay* callers = nullptr);
// The records as a run has them when the report begins: zero state, the built-in figures and the
// clock; currentCaller still empty, as the header sees it.
void PrepareExpansionState(const ClockReading& clock);

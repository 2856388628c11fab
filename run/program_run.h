#pragma once
// One whole run in-process: template bytes or path and a clock in; the final screen, the bytes
// presented for it and the exit code out. The executable's main and every test go through it.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "run/caller_day.h"
#include "run/clock_values.h"
#include "run/program_version.h"
#include "run/sample_callers.h"
#include "template/board.h"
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
    uint32_t breakAfterCharacters = 0;   // the run's own break key at that console write; 0 never
    bool present = true;                 // false: the final screen only, `presented` stays empty
    const CallerDay* callers = nullptr;  // nullptr: the two built-in sample callers and figures
    bool keepLoadedTemplate = false;     // true: `loadedTemplate` holds the lines the run loaded
    bool keepStream = false;             // true: `stream` holds the bytes a caller receives
};

struct RunOutput {
    uint8_t exitCode = 0;
    const char* stopReason = nullptr;  // why a run-time stop happened, for standard error; mostly none
    ConsoleScreen screen{};
    std::string presented;
    // With keepLoadedTemplate: the template's lines as the run loaded them, each with CR LF.
    std::optional<std::string> loadedTemplate;
    // With keepStream: the bytes a caller receives (RunRecord::stream), in code page 437.
    std::string stream;
};

// Each run has a board of its own: runs never see each other, nor need a reset.
RunOutput RunQuorvin(const RunInput& input);
// The same run noting what it did in `record`.
RunOutput RunQuorvin(const RunInput& input, RunRecord& record);
// What a run of these bytes at this clock did, the screen left unpresented: the facts the checks read.
// `keepExpansions`: the record also keeps the printed lines' expansions (RunRecord::expansions);
// `pastTemplateError`: the run goes on past a template error (RunRecord::readsPastTemplateError);
// `keepStream`: the record keeps the stream and its pieces (RunRecord::stream).
RunRecord RecordRun(std::string_view templateBytes, const ClockReading& clock, const CallerDay* callers = nullptr,
                    bool keepExpansions = false, bool pastTemplateError = false, bool keepStream = false);
// A board as a run has it when the report begins: a fresh screen, the day's figures (the built-in
// samples without `callers`) and the clock; no caller yet, as the header sees it.
std::unique_ptr<Board> ExpansionBoard(const ClockReading& clock, const CallerDay* callers = nullptr);

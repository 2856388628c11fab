#pragma once
// quorvin-render --check (several templates, the forms, --ignore, --fix, --diff), --explain,
// and the one-line explanation of a preview that ended in a stop.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/caller_day.h"
#include "run/clock_values.h"
#include "text/run_record.h"

// The findings of every template on standard output in the chosen form; returns the exit status:
// 0, 1 when any template has an error or a warning (with --diff: when a fix would change one), 64
// for an unknown check or form, 66 when a template cannot be read. `callers` (from --callers)
// stand in for the samples in the recorded runs.
struct CheckOptions {
    std::vector<std::string> templatePaths;  // "-": standard input
    std::optional<ClockReading> clock;       // empty: the system clock of the moment
    // The form (gcc, full, json, sarif or github; empty: full on a terminal, else gcc) and the
    // checks to leave out, both by name, checked here.
    std::optional<std::string> form;
    std::vector<std::string> ignoredChecks;
    bool fix = false;   // mend the files in place
    bool diff = false;  // show the mends as a diff
};
int RunCheckCommand(const CheckOptions& options, const CallerDay* callers);
// --explain CHECK on standard output; 64 for a check of no such name.
int RunExplainCommand(std::string_view check);

// What the explanation of a stopped preview reads: the preview's own run and what it loaded.
struct StoppedPreview {
    std::string_view file;       // the template's name as given
    const RunRecord& record;     // the preview's run
    const char* stopReason;      // the run's own word on a stop, mostly none
    std::string_view openError;  // why the template could not be opened; empty when it was
    std::string_view loaded;     // the lines the run loaded (RunOutput::loadedTemplate)
    const CallerDay* callers;
    ClockReading clock;  // the one the run read
};
// For a preview that ended in a template error, error 11 or a run-time stop: one diagnostic line
// (without line end) saying what the board's message means; empty when the run ended normally.
// Makes no further run of the board and reads no file again.
std::string ExplainStop(const StoppedPreview& preview);

#pragma once
// Every authoring check over one template's bytes. The facts come from the layers that act on
// them: the text reader's lines, the loader's reading of the layout, the expander run on each
// printed line, and what whole runs with the sample and the widest callers noted.
//
// One finding is accepted in the template itself by a line the board never prints (above
// [HEADER_BEGIN] or after [SKIP]) of the form
//     ; accept CHECK[,CHECK...] ["TEXT"]
// which silences the warnings and notes of those checks on every line that holds TEXT (bytes, any
// case), or everywhere without TEXT. An error is never accepted: the board stops on it.

#include <bitset>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "check/check_catalogue.h"
#include "run/caller_day.h"
#include "run/clock_values.h"
#include "text/run_record.h"

// A template that could not be read, which the read check reports as its only finding.
struct ReadFailure {
    std::string_view reason;  // the system's words, or the tool's own
    uint8_t boardCode = 0;    // the run-time stop the board makes for it; 0 when the board would read it
    std::string_view hint;    // what to do, from "; " on (the name in other letters); may be empty
    int32_t line = 0;         // where the board stops reading; 0: the file as a whole
};

struct CheckInput {
    ClockReading clock;
    // When given, stand in for the sample callers in the runs the layout and escape checks watch;
    // the expansion of each line keeps the samples.
    const CallerDay* callers = nullptr;
    // When given, the record of the run of these bytes at this clock with these callers that the
    // caller already made (its preview).
    const RunRecord* preview = nullptr;
    std::string_view fileName;  // as given, for the file-name check; empty for none
    // Where the bytes hold a character of an editor that code page 437 lacks, kept as its UTF-8
    // bytes (the editor server's document), in order: the encoding check names each one.
    std::span<const size_t> unmappedCharacters;
    std::bitset<CheckCount> ignored;  // checks whose findings are left out
    // Only the preview's run (or one of the samples): no run with the widest values, none past a
    // stop. For the explanation of a stop, which reads the errors only.
    bool boardRunOnly = false;
    // When given, the template could not be read (`bytes` are empty): only the read check runs.
    std::optional<ReadFailure> unread;
};

// The findings, sorted by line and column, every range filled in. Those past the board's first
// stop are marked and say so. Leaves the program's records as a run leaves them. A finding at line
// 0 is about the file as a whole (the read check's).
std::vector<Diagnostic> CheckTemplate(std::string_view bytes, const CheckInput& input);

// A word of an upper-cased line that begins with "@" at `at` and is no macro, when a macro is
// near it: the word's length and the finding's words ("did you mean @NAME(?"), the same for the
// check and for the art importer; the one macro to write in its place when there is exactly
// one such mending (empty when another macro is as near, or the word would need an argument).
struct MacroSuggestion {
    size_t length = 0;
    std::string message;
    std::string mending;
};
std::optional<MacroSuggestion> SuggestMacro(std::string_view upper, size_t at);
std::vector<Diagnostic> CheckTemplate(std::string_view bytes, const ClockReading& clock,
                                      const CallerDay* callers = nullptr, const RunRecord* preview = nullptr);

#pragma once
// quorvin-render --lsp: the editor server. JSON-RPC messages on a byte stream; the findings of
// --check published for every open template on open and on change, hover on a macro, completion
// of macros, markers and directives, and the fixes the findings carry as code actions.

#include <cstddef>
#include <optional>

#include "run/caller_day.h"
#include "run/clock_values.h"

// A template the board shows whole is at most 50 lines of 255 characters with their CR LF,
// 12,850 bytes; the editor server holds one of up to 16 KiB, within its memory budget whatever
// the bytes, and refuses a longer one with one error.
inline constexpr size_t MaxDocumentBytes = 16384;
// The board reads 50 lines, and a sysop mends a template from its first findings: the first
// ones in the order of the lines, then one finding that counts the rest.
inline constexpr size_t MaxPublishedFindings = 100;

struct ServerSettings {
    std::optional<ClockReading> clock;   // --at; empty: the system clock at each check
    const CallerDay* callers = nullptr;  // --callers, in place of the samples
    // The longest document held and the most findings published; a session under test sets
    // less, to reach the limits in few bytes.
    size_t documentLimit = MaxDocumentBytes;
    size_t findingLimit = MaxPublishedFindings;
};

// Serves one editor until "exit" or the end of the input: 0 after "shutdown", ExitNoShutdown
// without it, ExitOutputError when the output fails, ExitBreak for the break key.
int RunLanguageServer(int input, int output, const ServerSettings& settings);

#pragma once
// quorvin-render --lsp: the editor server. JSON-RPC messages on a byte stream; the findings of
// --check published for every open template on open and on change, hover on a macro, completion
// of macros, markers and directives, and the fixes the findings carry as code actions.

#include <optional>

#include "run/caller_day.h"
#include "run/clock_values.h"

struct ServerSettings {
    std::optional<ClockReading> clock;   // --at; empty: the system clock at each check
    const CallerDay* callers = nullptr;  // --callers, in place of the samples
};

// Serves one editor until "exit" or the end of the input: 0 after "shutdown", ExitNoShutdown
// without it, ExitOutputError when the output fails, ExitBreak for the break key.
int RunLanguageServer(int input, int output, const ServerSettings& settings);

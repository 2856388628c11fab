#pragma once
// The one way a run ends. Every stop (normal end, template error, numbered error, run-time stop,
// break) throws RunEnded, which unwinds to the run's entry; the entry presents the screen once.

#include <cstdint>

#include "text/exit_codes.h"
#include "text/short_text.h"

struct RunEnded {
    uint8_t exitCode;
    const char* reason = nullptr;  // a run-time stop's explanation for the user, when it has one
    // A stop raised below the console leaves what it writes to the program's standard output
    // (the screen) here; the run's entry writes it before the run is over.
    ShortText standardOutput{};
    bool runTimeStop = false;  // "Runtime error NNN at XXXX:YYYY.", noted as a run-time stop
};

[[noreturn]] void EndRun(uint8_t exitCode);

// Where a run-time stop happened, printed as XXXX:YYYY so that the message names the failing step.
struct StopLocation {
    uint16_t segment;
    uint16_t offset;
};

// Ends the run with "Runtime error NNN at XXXX:YYYY." and a line end for standard output.
// `reason`, when given, travels with the end of the run for the executable to tell the user why.
[[noreturn]] void RunTimeStop(uint8_t code, StopLocation location, const char* reason = nullptr);

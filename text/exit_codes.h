#pragma once
// The exit codes of the programs: those a run ends with, then those of the executables around it.
// Unscoped, so that each reads as the number the shell sees.

#include <array>
#include <cstdint>

enum ExitCode : uint8_t {
    ExitNormal = 0,      // also after a template error, whose two lines are on the screen
    ExitFindings = 1,    // quorvin-render --check: an error or a warning was found
    ExitNoShutdown = 1,  // quorvin-render --lsp: "exit", or the end of the input, before "shutdown"
    ExitFileNotFound = 2,
    ExitPathNotFound = 3,
    ExitTooManyOpenFiles = 4,
    ExitAccessDenied = 5,          // and every other failure to open, read or close the template
    ExitWrongParameterCount = 11,  // Error #11 of "$PERCENT("
    ExitUsage = 64,                // quorvin-render: a bad option or value
    ExitDataError = 65,            // quorvin-render: an input file whose content is refused
    ExitNoInput = 66,              // quorvin-render: an input file that cannot be read
    ExitSoftwareFault = 70,  // quorvin-render --import-art: the self-check found a cell the template draws wrongly
    ExitOutOfMemory = 71,    // quorvin-render: an input needs more memory than the system gives
    ExitCannotCreate = 73,   // quorvin-render: the output file cannot be created
    ExitOutputError = 74,    // the screen or the output file could not be written
    ExitDivisionByZero = 200,
    ExitDivisionOverflow = 205,
    ExitRoundRange = 207,  // a real rounded to an integer outside 32 bits
    ExitBreak = 255,
};

// The codes a run itself (RunQuorvin) can end with.
inline constexpr std::array<ExitCode, 10> RunExitCodes = {
    ExitNormal,         ExitFileNotFound,
    ExitPathNotFound,   ExitTooManyOpenFiles,
    ExitAccessDenied,   ExitWrongParameterCount,
    ExitDivisionByZero, ExitDivisionOverflow,
    ExitRoundRange,     ExitBreak,
};

#pragma once
// The exit codes a run ends with. Unscoped, so that each reads as the number the shell sees.

#include <array>
#include <cstdint>

enum ExitCode : uint8_t {
    ExitNormal = 0,  // also after a template error, whose two lines are on the screen
    ExitFileNotFound = 2,
    ExitPathNotFound = 3,
    ExitTooManyOpenFiles = 4,
    ExitAccessDenied = 5,          // and every other failure to open, read or close the template
    ExitWrongParameterCount = 11,  // Error #11 of "$PERCENT("
    ExitDivisionByZero = 200,
    ExitDivisionOverflow = 205,
    ExitRoundRange = 207,  // a real rounded to an integer outside 32 bits
    ExitBreak = 255,
};

inline constexpr std::array<ExitCode, 10> RunExitCodes = {
    ExitNormal,         ExitFileNotFound,
    ExitPathNotFound,   ExitTooManyOpenFiles,
    ExitAccessDenied,   ExitWrongParameterCount,
    ExitDivisionByZero, ExitDivisionOverflow,
    ExitRoundRange,     ExitBreak,
};

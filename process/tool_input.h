#pragma once
// What the file tools of quorvin-render share: reading their input whole, and their answer,
// which the executable writes out.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "process/output_file.h"

struct ToolResult {
    uint8_t exitCode = 0;
    std::string bytes;     // with exit code 0: what goes to the output
    std::string messages;  // lines for standard error, each ended by a line end; also with exit code 0
};

struct ToolInput {
    std::string bytes;
    std::optional<FileIdentity> file;  // the file read, which no output may replace
};

// No art, template or callers file comes near this; an endless input stops here.
inline constexpr size_t ToolInputLimit = size_t{64} << 20;

struct ToolInputFailure {
    uint8_t exitCode = 0;  // NoInputExitCode, DataErrorExitCode beyond the limit, BreakExitCode
    std::string message;   // one line without the program name; empty for the break key
};

// A file name for a message: control bytes shown as '?', no quotes.
std::string ShownName(const std::string& path);
// The whole file, or standard input for "-"; empty and `failure` says why when it cannot be
// read, is larger than ToolInputLimit, or the break key ends the wait.
std::optional<ToolInput> ReadWholeInput(const std::string& path, ToolInputFailure& failure);

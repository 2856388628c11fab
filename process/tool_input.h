#pragma once
// The one whole-file reader, with its one limit, and what the file tools of quorvin-render
// share: their input read whole, and their answer, which the executable writes out.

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
inline constexpr size_t WholeInputLimit = size_t{64} << 20;

enum class ReadOutcome : uint8_t { Whole, OverLimit, Failed, Broken };
// Reads `descriptor` to its end into `bytes`, checking the break flag before every read; stops
// one byte past WholeInputLimit (OverLimit). On Failed `error` holds the errno.
ReadOutcome ReadToEnd(int descriptor, std::string& bytes, int& error);

struct ToolInputFailure {
    uint8_t exitCode = 0;  // ExitNoInput, ExitDataError beyond the limit, ExitBreak
    std::string message;   // one line without the program name; empty for the break key
};

// A file name for a message: control bytes shown as '?', no quotes.
std::string ShownName(const std::string& path);
// The whole file, or standard input for "-"; empty and `failure` says why when it cannot be
// read, is larger than WholeInputLimit, or the break key ends the wait.
std::optional<ToolInput> ReadWholeInput(const std::string& path, ToolInputFailure& failure);

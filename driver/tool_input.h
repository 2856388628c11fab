#pragma once
// What the file tools of quorvin-render share: reading their input whole, and their answer,
// which the executable writes out.

#include <cstdint>
#include <optional>
#include <string>

#include "driver/output_file.h"

struct ToolResult {
    uint8_t exitCode = 0;
    std::string bytes;     // with exit code 0: what goes to the output
    std::string messages;  // lines for standard error, each ended by a line end; also with exit code 0
};

struct ToolInput {
    std::string bytes;
    std::optional<FileIdentity> file;  // the file read, which no output may replace
};

// A file name for a message: control bytes shown as '?', no quotes.
std::string ShownName(const std::string& path);
// The whole file, or standard input for "-"; empty and `error` says why when it cannot be read.
std::optional<ToolInput> ReadWholeInput(const std::string& path, std::string& error);

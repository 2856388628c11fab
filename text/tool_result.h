#pragma once
// The answer of a file tool of quorvin-render, which the executable writes out.

#include <cstdint>
#include <string>

struct ToolResult {
    uint8_t exitCode = 0;
    std::string bytes;     // with exit code 0: what goes to the output
    std::string messages;  // lines for standard error, each ended by a line end; also with exit code 0
};

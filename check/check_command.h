#pragma once
// quorvin-render --check, and the one-line explanation of a preview that ended in a stop.

#include <optional>
#include <string>

#include "driver/render_options.h"
#include "text/run_record.h"

inline constexpr uint8_t CheckFindingsExitCode = 1;   // an error or a warning was found
inline constexpr uint8_t CannotReadExitCode = 66;     // the template cannot be read
inline constexpr size_t TemplateReadLimit = 16u << 20;  // a template is never near this; /dev/zero is

// The whole file, or standard input for "-"; empty and `error` set (the system's reason) when it
// cannot be read.
std::optional<std::string> ReadTemplateBytes(const std::string& path, std::string& error);

// Diagnostics on standard output, sorted by line; returns the exit status.
int RunCheckCommand(const RenderOptions& options);

// For a preview that ended in a template error, error 11 or a run-time stop: one diagnostic line
// (without line end) saying what the board's message means; empty when the run ended normally.
std::string ExplainStop(const RenderOptions& options, const RunRecord& record);

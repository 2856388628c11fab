#pragma once
// quorvin-render --check, and the one-line explanation of a preview that ended in a stop.

#include <optional>
#include <string>

#include "driver/caller_day.h"
#include "driver/render_options.h"
#include "text/run_record.h"
#include "text/text_file.h"

inline constexpr uint8_t CheckFindingsExitCode = 1;  // an error or a warning was found
// Past the board's own bound by a byte, so that the checks see where the board stops reading.
inline constexpr size_t TemplateReadLimit = TextFileReadLimit + 1;

enum class TemplateKinds : uint8_t { Any, FileOnly };
// The reason when FileOnly refuses a pipe, a terminal or a device.
inline constexpr std::string_view NotAFileReason = "not a regular file";
// The whole file, or standard input for "-", up to TemplateReadLimit bytes; empty and `error` set
// (the system's reason, or NotAFileReason) when it cannot be read.
std::optional<std::string> ReadTemplateBytes(const std::string& path, std::string& error,
                                             TemplateKinds kinds = TemplateKinds::Any);

// Diagnostics on standard output, sorted by line; returns the exit status. `callers` (from
// --callers) stand in for the samples in the recorded run.
int RunCheckCommand(const RenderOptions& options, const CallerDay* callers);

// For a preview that ended in a template error, error 11 or a run-time stop: one diagnostic line
// (without line end) saying what the board's message means; empty when the run ended normally.
// `stopReason` is the run's own word on a stop, `loaded` the template's bytes when the file
// cannot be read again (standard input), `clock` the one the run read.
std::string ExplainStop(const RenderOptions& options, const RunRecord& record, const char* stopReason,
                        const std::optional<std::string>& loaded, const CallerDay* callers, const ClockReading& clock);
// The lines the last run loaded, joined by CR LF: what the board read of the template.
std::string LoadedTemplateBytes();

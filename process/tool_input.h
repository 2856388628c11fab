#pragma once
// The one whole-file reader, with its one limit, and the inputs of quorvin-render's tools read
// with it: a file tool's input read whole, and a template as the checks and the watch read it.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "process/output_file.h"
#include "text/text_file.h"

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
std::string SafeFileName(const std::string& path);
// The whole file, or standard input for "-"; empty and `failure` says why when it cannot be
// read, is larger than WholeInputLimit, or the break key ends the wait.
std::optional<ToolInput> ReadWholeInput(const std::string& path, ToolInputFailure& failure);

// Past the board's own bound by a byte, so that the checks see where the board stops reading.
inline constexpr size_t TemplateReadLimit = TextFileReadLimit + 1;

// Any: also a named pipe (whose writer is waited for, the break key ending the wait), a device or
// standard input; FileOnly: a regular file, never waited for.
enum class TemplateKinds : uint8_t { Any, FileOnly };
// The reason when FileOnly refuses a pipe, a terminal or a device.
inline constexpr std::string_view NotAFileReason = "not a regular file";
// Why a template could not be read: the words, and the system's error behind them (0 for
// NotAFileReason and "interrupted", which are the tools' own).
struct TemplateReadError {
    std::string reason;
    int systemError = 0;
};
// The whole file, or standard input for "-", up to TemplateReadLimit bytes; empty and `error` set
// when it cannot be read.
std::optional<std::string> ReadTemplateBytes(const std::string& path, TemplateReadError& error,
                                             TemplateKinds kinds = TemplateKinds::Any);
// The whole file as ReadTemplateBytes reads it, up to WholeInputLimit bytes (one more when it is
// larger), and what fstat says of it.
struct WholeTemplate {
    std::string bytes;
    struct stat status {};
};
std::optional<WholeTemplate> ReadWholeTemplate(const std::string& path, TemplateReadError& error,
                                               TemplateKinds kinds = TemplateKinds::Any);

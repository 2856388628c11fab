#include "check/check_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "check/template_check.h"
#include "text/text_file.h"

namespace {
constexpr std::string_view StandardInputName = "-";

bool WriteAllTo(int descriptor, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(descriptor, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

std::string ReadDescriptor(int descriptor, std::string& error) {
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = std::strerror(errno);
            return {};
        }
        if (got == 0) return bytes;
        bytes.append(buffer, static_cast<size_t>(got));
        if (bytes.size() > TemplateReadLimit) {
            error = "larger than 16 MiB, which no template is";
            return {};
        }
    }
}

ClockReading ClockOf(const RenderOptions& options) { return options.clock ? *options.clock : ReadSystemClock(); }

std::string StopMeaning(uint8_t code) {
    switch (code) {
        case 2: return "the file does not exist";
        case 3: return "a folder on the way to it does not exist";
        case 4: return "too many files are open";
        default: return "it cannot be read";
    }
}
}  // namespace

std::optional<std::string> ReadTemplateBytes(const std::string& path, std::string& error) {
    if (path == StandardInputName) {
        std::string bytes = ReadDescriptor(STDIN_FILENO, error);
        if (!error.empty()) return std::nullopt;
        return bytes;
    }
    // Opened without blocking, as the board's reader does, so that a named pipe cannot hold it.
    int descriptor;
    do descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    const int flags = fcntl(descriptor, F_GETFL);
    if (flags >= 0) fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    std::string bytes = ReadDescriptor(descriptor, error);
    close(descriptor);
    if (!error.empty()) return std::nullopt;
    return bytes;
}

int RunCheckCommand(const RenderOptions& options) {
    std::string error;
    const std::optional<std::string> bytes = ReadTemplateBytes(options.templatePath, error);
    if (!bytes) {
        WriteAllTo(STDERR_FILENO, std::string(RenderProgramName) + ": cannot read " + QuotedArgument(options.templatePath) + ": " + error + "\n");
        return CannotReadExitCode;
    }
    const std::vector<Diagnostic> found = CheckTemplate(*bytes, ClockOf(options));
    std::string out;
    bool failing = false;
    for (const Diagnostic& diagnostic : found) {
        out += FormatDiagnostic(options.templatePath, diagnostic) + "\n";
        failing = failing || IsErrorOrWarning(diagnostic);
    }
    if (!WriteAllTo(STDOUT_FILENO, out)) return OutputErrorExitCode;
    return failing ? CheckFindingsExitCode : 0;
}

std::string ExplainStop(const RenderOptions& options, const RunRecord& record) {
    const RunEvent* stop = nullptr;
    for (const RunEvent& event : record.events) {
        if (event.kind == RunEventKind::TemplateError || event.kind == RunEventKind::NumberedError ||
            event.kind == RunEventKind::RunTimeStop) {
            stop = &event;
        }
    }
    if (stop == nullptr) return {};
    const std::string& file = options.templatePath;
    if (stop->kind == RunEventKind::RunTimeStop && stop->line < 1) {
        std::string reason;
        const auto bytes = ReadTemplateBytes(file, reason);
        const auto code = static_cast<uint8_t>(stop->value);
        return file + ": error: cannot read the template: " + (bytes ? StopMeaning(code) : reason) +
               "; the board shows \"Runtime error " + std::string(code < 100 ? "0" : "") + std::string(code < 10 ? "0" : "") +
               std::to_string(code) + "\" and exits with " + std::to_string(code);
    }
    std::string reason;
    const auto bytes = ReadTemplateBytes(file, reason);
    if (bytes) {
        // The first error of the line in full; any further one (another missing marker) by its head.
        std::optional<Diagnostic> explained;
        for (const Diagnostic& diagnostic : CheckTemplate(*bytes, ClockOf(options))) {
            if (diagnostic.severity != Severity::Error || diagnostic.line != stop->line) continue;
            if (!explained) explained = diagnostic;
            else explained->message += "; also " + diagnostic.message.substr(0, diagnostic.message.find(": "));
        }
        if (explained) return FormatDiagnostic(file, *explained);
    }
    Diagnostic fallback{stop->line, 0, Severity::Error, CheckId::Percent, "the board stops in this line"};
    if (stop->kind == RunEventKind::TemplateError) fallback.check = CheckId::Directive;
    return FormatDiagnostic(file, fallback);
}

#include "check/check_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "check/template_check.h"
#include "driver/process_io.h"
#include "template/template_loader.h"
#include "text/break_key.h"
#include "text/exit_codes.h"
#include "text/text_file.h"

namespace {

std::string ReadDescriptor(int descriptor, std::string& error) {
    std::string bytes;
    char buffer[65536];
    for (;;) {
        if (BreakPending()) {
            error = "interrupted";
            return {};
        }
        const ssize_t got = read(descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = std::strerror(errno);
            return {};
        }
        if (got == 0) return bytes;
        bytes.append(buffer, static_cast<size_t>(got));
        if (bytes.size() >= TemplateReadLimit) {
            bytes.resize(TemplateReadLimit);
            return bytes;
        }
    }
}

std::string StopMeaning(uint8_t code) {
    switch (code) {
        case ExitFileNotFound: return "the file does not exist";
        case ExitPathNotFound: return "a folder on the way to it does not exist";
        case ExitTooManyOpenFiles: return "too many files are open";
        default: return "it cannot be read";
    }
}
}  // namespace

std::optional<std::string> ReadTemplateBytes(const std::string& path, std::string& error, TemplateKinds kinds) {
    TemplateSource source = OpenTemplateSource(path);
    if (source.descriptor < 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    struct stat status {};
    if (kinds == TemplateKinds::FileOnly && (fstat(source.descriptor, &status) != 0 || !S_ISREG(status.st_mode))) {
        CloseTemplateSource(source);
        error = NotAFileReason;
        return std::nullopt;
    }
    std::string bytes = ReadDescriptor(source.descriptor, error);
    CloseTemplateSource(source);
    if (!error.empty()) return std::nullopt;
    return bytes;
}

int RunCheckCommand(const RenderOptions& options, const CallerDay* callers) {
    std::string error;
    const std::optional<std::string> bytes = ReadTemplateBytes(options.templatePath, error);
    if (!bytes && BreakPending()) {
        ReportBreakOnStandardError();
        return BreakExitCode;
    }
    if (!bytes) {
        const std::string name =
            options.templatePath == StandardInputName ? "standard input" : QuotedArgument(options.templatePath);
        WriteErrorLine(RenderProgramName, "cannot read " + name + ": " + error);
        return NoInputExitCode;
    }
    const std::vector<Diagnostic> found = CheckTemplate(*bytes, GivenClockOrNow(options.clock), callers);
    std::string out;
    bool failing = false;
    for (const Diagnostic& diagnostic : found) {
        out += FormatDiagnostic(options.templatePath, diagnostic);
        out += '\n';
        failing = failing || IsErrorOrWarning(diagnostic);
    }
    int writeError = 0;
    switch (WriteAllBytes(STDOUT_FILENO, out, writeError)) {
        case WriteOutcome::Written: break;
        case WriteOutcome::Broken: ReportBreakOnStandardError(); return BreakExitCode;
        case WriteOutcome::Failed:
            WriteErrorLine(RenderProgramName, std::string("cannot write the findings: ") + std::strerror(writeError));
            return OutputErrorExitCode;
    }
    return failing ? CheckFindingsExitCode : 0;
}

std::string LoadedTemplateBytes() {
    std::string bytes;
    for (int16_t line = 1; line <= templateLayout.lineCount; ++line) {
        bytes += TemplateLine(line).View();
        bytes += "\r\n";
    }
    return bytes;
}

std::string ExplainStop(const RenderOptions& options, const RunRecord& record, const char* stopReason,
                        const std::optional<std::string>& loaded, const CallerDay* callers, const ClockReading& clock) {
    const RunEvent* stop = nullptr;
    for (const RunEvent& event : record.events)
        if (IsRunStop(event.kind)) stop = &event;
    if (stop == nullptr) return {};
    const std::string& file = options.templatePath;
    std::string reason;
    if (stop->kind == RunEventKind::RunTimeStop && stop->line < 1) {
        const auto code = static_cast<uint8_t>(stop->value);
        const bool readable = stopReason == nullptr && ReadTemplateBytes(file, reason);
        const std::string why = stopReason ? stopReason : readable ? StopMeaning(code) : reason;
        return file + ": error: cannot read the template: " + why + "; the board shows \"Runtime error " +
               std::string(code < 100 ? "0" : "") + std::string(code < 10 ? "0" : "") + std::to_string(code) +
               "\" and exits with " + std::to_string(code);
    }
    const std::optional<std::string> bytes = loaded ? loaded : ReadTemplateBytes(file, reason);
    if (bytes) {
        // The first error of the line in full; any further one (another missing marker) by its head.
        std::optional<Diagnostic> explained;
        for (const Diagnostic& diagnostic : CheckTemplate(*bytes, clock, callers)) {
            if (diagnostic.severity != Severity::Error || diagnostic.line != stop->line) continue;
            if (!explained) explained = diagnostic;
            else explained->message += "; also " + diagnostic.message.substr(0, diagnostic.message.find(": "));
        }
        if (explained) return FormatDiagnostic(file, *explained);
    }
    // Only a template that changed since the run, or the lines of standard input past the 50th, get here.
    Diagnostic fallback{stop->line, 0, Severity::Error, CheckId::Percent, "the board stops in this line"};
    if (stop->kind == RunEventKind::TemplateError) {
        fallback.check = stop->line > TemplateLineCapacity ? CheckId::LineCount : CheckId::Directive;
        fallback.message = stop->line > TemplateLineCapacity
                               ? "the template has more than 50 lines; the board reads at most 50 and stops with "
                                 "\"Error in quorvin.frm in line 51.\""
                               : "the board stops with the template error for this line";
    }
    return FormatDiagnostic(file, fallback);
}

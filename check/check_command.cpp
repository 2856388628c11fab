#include "check/check_command.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "check/diagnostic_forms.h"
#include "check/template_check.h"
#include "check/template_fixes.h"
#include "process/output_file.h"
#include "process/process_io.h"
#include "process/tool_input.h"
#include "template/template_loader.h"
#include "text/board_messages.h"
#include "text/break_key.h"
#include "text/exit_codes.h"
#include "text/text_file.h"

namespace {
std::string StopMeaning(uint8_t code) {
    switch (code) {
        case ExitFileNotFound: return "the file does not exist";
        case ExitPathNotFound: return "a folder on the way to it does not exist";
        case ExitTooManyOpenFiles: return "too many files are open";
        default: return "it cannot be read";
    }
}

std::string CheckNames() {
    std::string names;
    for (const CheckEntry& entry : CheckCatalogue) names += (names.empty() ? "" : ", ") + std::string(entry.name);
    return names;
}

// What one run of --check settled before it reads any template; `usageError` set for an exit 64.
struct CheckSettings {
    CheckForm form = CheckForm::Gcc;
    CheckInput input;
    std::string usageError;
};

CheckSettings SettleCheck(const CheckOptions& options, const CallerDay* callers) {
    CheckSettings settings;
    if (options.form) {
        const std::optional<CheckForm> form = CheckFormNamed(*options.form);
        if (!form)
            settings.usageError = "invalid --format value " + QuotedArgument(*options.form) +
                                  " with '--check': use gcc, full, json, sarif or github";
        else settings.form = *form;
    } else {
        settings.form = isatty(STDOUT_FILENO) ? CheckForm::Full : CheckForm::Gcc;
    }
    for (const std::string& name : options.ignoredChecks) {
        const std::optional<CheckId> id = CheckNamed(name);
        if (!id) settings.usageError = "unknown check " + QuotedArgument(name) + " for --ignore: use " + CheckNames();
        else settings.input.ignored.set(static_cast<size_t>(*id));
    }
    settings.input.clock = GivenClockOrNow(options.clock);
    settings.input.callers = callers;
    return settings;
}

int WriteOut(std::string_view out) {
    int writeError = 0;
    switch (WriteAllBytes(STDOUT_FILENO, out, writeError)) {
        case WriteOutcome::Written: return 0;
        case WriteOutcome::Broken: ReportBreakOnStandardError(); return ExitBreak;
        case WriteOutcome::Failed: break;
    }
    WriteErrorLine(RenderProgramName, std::string("cannot write the findings: ") + std::strerror(writeError));
    return ExitOutputError;
}

std::string ShownFileName(const std::string& path) {
    return path == StandardInputName ? "standard input" : QuotedArgument(path);
}

// --fix: the fixed bytes in place of the file, replaced whole as --output replaces a file.
bool WriteFixes(const std::string& path, std::string_view before, const FixedTemplate& fixed) {
    if (fixed.bytes == before) return true;
    const OutputResult result = WriteOutputFile(path, fixed.bytes, ProtectedTemplate{});
    if (result.status != OutputStatus::Done) {
        if (!result.message.empty()) WriteErrorLine(RenderProgramName, result.message);
        return false;
    }
    WriteErrorLine(RenderProgramName, ShownFileName(path) + ": " + std::to_string(fixed.fixesMade) +
                                          (fixed.fixesMade == 1 ? " fix" : " fixes") + " made");
    return true;
}

// The diff shown on a terminal has its control bytes made visible; into a pipe it stays exact.
std::string DiffFor(const std::string& path, std::string_view before, std::string_view after) {
    const std::string diff = UnifiedDiff(path, before, after);
    if (!isatty(STDOUT_FILENO)) return diff;
    std::string shown;
    for (const char ch : diff) {
        const auto byte = static_cast<uint8_t>(ch);
        if (ch == '\n' || byte >= 0x20) shown += ch;
        else shown.append(1, '^').append(1, static_cast<char>(byte + 64));
    }
    return shown;
}
}  // namespace

int RunCheckCommand(const CheckOptions& options, const CallerDay* callers) {
    CheckSettings settings = SettleCheck(options, callers);
    if (!settings.usageError.empty()) {
        WriteErrorLine(RenderProgramName, settings.usageError);
        return ExitUsage;
    }
    const std::vector<std::string>& paths = options.templatePaths;
    if (options.fix && std::find(paths.begin(), paths.end(), std::string(StandardInputName)) != paths.end()) {
        WriteErrorLine(RenderProgramName, "--fix cannot write standard input back: use --diff");
        return ExitUsage;
    }
    std::vector<FileFindings> files;
    std::string diffs;
    int status = 0;
    bool failing = false;
    for (const std::string& path : paths) {
        std::string error;
        std::optional<std::string> bytes = ReadTemplateBytes(path, error);
        if (!bytes && BreakPending()) {
            ReportBreakOnStandardError();
            return ExitBreak;
        }
        if (!bytes) {
            WriteErrorLine(RenderProgramName,
                           "cannot read " + ShownFileName(path) + ": " + error + OtherCaseHint(path));
            status = ExitNoInput;
            continue;
        }
        settings.input.fileName = path;
        if (options.fix || options.diff) {
            const FixedTemplate fixed = FixTemplate(*bytes, settings.input);
            if (options.diff) {
                diffs += DiffFor(path, *bytes, fixed.bytes);
                failing = failing || fixed.bytes != *bytes;
                continue;
            }
            if (!WriteFixes(path, *bytes, fixed)) status = ExitOutputError;
            else bytes = fixed.bytes;
        }
        FileFindings file{path, std::move(*bytes), {}};
        file.findings = CheckTemplate(file.bytes, settings.input);
        failing = failing || std::any_of(file.findings.begin(), file.findings.end(), IsErrorOrWarning);
        files.push_back(std::move(file));
    }
    const int written = WriteOut(options.diff ? diffs : FormatFindings(settings.form, files));
    if (written != 0) return written;
    return status != 0 ? status : failing ? ExitFindings : 0;
}

int RunExplainCommand(std::string_view check) {
    const std::optional<CheckId> id = CheckNamed(check);
    if (!id) {
        WriteErrorLine(RenderProgramName, "unknown check " + QuotedArgument(check) + ": use " + CheckNames());
        return ExitUsage;
    }
    return WriteOut(ExplainCheck(*id));
}

namespace {
// Only a 51st line or a stop while reading gets here: the lines loaded hold no such fault.
std::string FallbackExplanation(std::string_view file, const RunEvent& stop) {
    Diagnostic fallback;
    fallback.line = stop.line;
    fallback.severity = Severity::Error;
    fallback.check = CheckId::Percent;
    fallback.message = "the board stops in this line";
    if (stop.kind == RunEventKind::TemplateError) {
        const bool tooLong = stop.line > TemplateLineCapacity;
        fallback.check = tooLong ? CheckId::LineCount : CheckId::Directive;
        fallback.message = tooLong ? "the template has more than 50 lines; the board reads at most 50 and stops with "
                                     "\"" +
                                         std::string(BoardMessage::TemplateError) +
                                         std::string(BoardMessage::TemplateErrorLine) + "51.\""
                                   : "the board stops with the template error for this line";
    }
    return FormatDiagnostic(file, fallback);
}
}  // namespace

std::string ExplainStop(const StoppedPreview& preview) {
    const RunEvent* stop = nullptr;
    for (const RunEvent& event : preview.record.events)
        if (IsRunStop(event.kind)) stop = &event;
    if (stop == nullptr) return {};
    const std::string file(preview.file);
    if (stop->kind == RunEventKind::RunTimeStop && stop->line < 1) {
        const auto code = static_cast<uint8_t>(stop->value);
        const std::string why = preview.stopReason           ? std::string(preview.stopReason)
                                : !preview.openError.empty() ? std::string(preview.openError)
                                                             : StopMeaning(code);
        return file + ": error: cannot read the template: " + why + "; the board shows \"Runtime error " +
               std::string(code < 100 ? "0" : "") + std::string(code < 10 ? "0" : "") + std::to_string(code) +
               "\" and exits with " + std::to_string(code) + OtherCaseHint(file);
    }
    CheckInput input;
    input.clock = preview.clock;
    input.callers = preview.callers;
    input.boardRunOnly = true;
    // The loaded lines run as the file's bytes did, so the preview's record stands for their run.
    input.preview = &preview.record;
    // The first error of the line in full; any further one (another missing marker) by its head.
    std::optional<Diagnostic> explained;
    for (const Diagnostic& diagnostic : CheckTemplate(preview.loaded, input)) {
        if (diagnostic.severity != Severity::Error || diagnostic.line != stop->line) continue;
        if (!explained) explained = diagnostic;
        else explained->message += "; also " + diagnostic.message.substr(0, diagnostic.message.find(": "));
    }
    return explained ? FormatDiagnostic(file, *explained) : FallbackExplanation(file, *stop);
}

#include "check/check_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "check/check_context.h"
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
#include "text/utf8.h"

namespace {
// Words for the stop codes told apart here; it is used only when the preview gives neither a stop
// reason nor an open error.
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

// The usage error holds one message: a later bad name replaces an earlier one, and a bad --ignore
// name replaces a bad form. The caller must test it before using the rest of the settings.
CheckSettings SettleCheck(const CheckOptions& options, const CallerDay* callers) {
    CheckSettings settings;
    if (options.form) {
        const std::optional<CheckForm> form = CheckFormNamed(*options.form);
        if (!form)
            settings.usageError = "invalid --format value " + QuotedArgument(*options.form) +
                                  " with '--check': use gcc, full, json, sarif or github";
        else settings.form = *form;
    } else {
        // Without a chosen form the output decides: a person at a terminal gets the full form, a
        // pipe or a file the gcc lines that other programs can parse.
        settings.form = isatty(STDOUT_FILENO) ? CheckForm::Full : CheckForm::Gcc;
    }
    for (const std::string& name : options.ignoredChecks) {
        const std::optional<CheckId> id = CheckNamed(name);
        if (!id) settings.usageError = "unknown check " + QuotedArgument(name) + " for --ignore: use " + CheckNames();
        else settings.input.ignored.set(static_cast<size_t>(*id));
    }
    // The clock is settled once here, so every template of the run is checked at the same moment.
    settings.input.clock = GivenClockOrNow(options.clock);
    settings.input.callers = callers;
    return settings;
}

// Returns 0 or the exit status to end with, so that callers can pass it on as it is. A break while
// writing has its own status, apart from a failed write.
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

std::string QuotedFileName(const std::string& path) {
    return path == StandardInputName ? "standard input" : QuotedArgument(path);
}

// A file this process may not write: no write bit at all (which root would pass), or none for it.
bool IsReadOnly(const std::string& path, const struct stat& status) {
    return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
           faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0;
}

// Each fix made or left out as FILE:LINE:COLUMN: fixed: WHAT [CHECK], then the count.
void ListFixes(const std::string& path, const FixedTemplate& fixed, std::string_view one, std::string_view many) {
    const std::string file = TerminalSafeText(path);
    std::string list;
    const auto place = [&](const FixNote& note) {
        return file + ":" + std::to_string(note.line) + ":" + std::to_string(note.column) + ": ";
    };
    for (const FixNote& note : fixed.made)
        list += place(note) + "fixed: " + note.title + " [" + std::string(CheckName(note.check)) + "]\n";
    for (const FixNote& note : fixed.refused)
        list += place(note) + "not fixed: " + note.title + ": " + note.refusal + " [" +
                std::string(CheckName(note.check)) + "]\n";
    WriteToStandardError(list);
    const size_t count = fixed.made.size();
    WriteErrorLine(RenderProgramName,
                   QuotedFileName(path) + ": " +
                       (count == 0 && fixed.refused.empty() ? std::string("nothing to fix")
                        : count == 0                        ? std::string("no fix made")
                                     : std::to_string(count) + " " + std::string(count == 1 ? one : many)));
}

int OutputExit(const OutputResult& result) {
    switch (result.status) {
        case OutputStatus::Done: return 0;
        case OutputStatus::Broken: return ExitBreak;
        case OutputStatus::CannotCreate: return ExitCannotCreate;
        case OutputStatus::IsTemplate:
        case OutputStatus::WriteFailed: break;
    }
    return ExitOutputError;
}

// --fix: the fixed bytes in place of the file, replaced whole as --output replaces a file, with
// the file's own mode, owner and group. No backup is needed: the old file stays until the new one
// is complete on the disk. Returns 0 or the exit status.
int WriteFixes(const std::string& path, const WholeTemplate& file, const FixedTemplate& fixed) {
    if (fixed.edits.empty()) {
        ListFixes(path, fixed, "fix made", "fixes made");
        return 0;
    }
    const struct stat& status = file.status;
    const KeptFile kept{{status.st_dev, status.st_ino}, status.st_mode, status.st_uid, status.st_gid};
    const OutputResult result = WriteOutputFile(path, fixed.bytes, ProtectedTemplate{}, kept);
    if (result.status != OutputStatus::Done) {
        if (!result.message.empty()) WriteErrorLine(RenderProgramName, result.message);
        return OutputExit(result);
    }
    ListFixes(path, fixed, "fix made", "fixes made");
    if (status.st_nlink > 1)
        WriteErrorLine(RenderProgramName, QuotedFileName(path) + " had " + std::to_string(status.st_nlink) +
                                              " hard links: the fixed template is a new file under this name; the "
                                              "other names keep the old one");
    return 0;
}

// The diff shown on a terminal has its lines as the board shows them (code-page-437 glyphs, ESC
// and ^X for the control bytes, so that no byte acts on the terminal); into a pipe it stays exact.
// The name is shown without controls either way, so that it cannot forge a header.
std::string DiffFor(const std::string& path, std::string_view before, const FixedTemplate& fixed) {
    return UnifiedDiff(TerminalSafeText(path), before, fixed.bytes, fixed.edits,
                       isatty(STDOUT_FILENO) ? BytesAsGlyphs : nullptr);
}
}  // namespace

namespace {
// --fix and --diff on one template: the fixes listed on standard error, the file written or the
// diff added; returns the exit status of this template, or -1 to go on to its findings (none read
// when `bytes` is left empty).
int FixOrDiff(const std::string& path, const CheckOptions& options, const CheckInput& input,
              std::optional<std::string>& bytes, TemplateReadError& error, std::string& diffs, bool& failing) {
    std::optional<WholeTemplate> file =
        ReadWholeTemplate(path, error, options.fix ? TemplateKinds::FileOnly : TemplateKinds::Any);
    if (!file && BreakPending()) return ExitBreak;
    if (!file && error.reason == NotAFileReason) {
        WriteErrorLine(RenderProgramName, "refusing to fix " + QuotedFileName(path) + ": " + error.reason);
        return ExitUsage;
    }
    if (!file) return -1;
    if (file->bytes.size() > WholeInputLimit) {
        WriteErrorLine(RenderProgramName, QuotedFileName(path) + " is larger than " +
                                              std::to_string(WholeInputLimit >> 20) + " MiB: no fix made");
        return ExitDataError;
    }
    if (options.fix && IsReadOnly(path, file->status)) {
        WriteErrorLine(RenderProgramName, "refusing to fix " + QuotedFileName(path) + ": the file is read-only");
        bytes = std::move(file->bytes);
        return -ExitCannotCreate;
    }
    const FixedTemplate fixed = FixTemplate(file->bytes, input);
    if (options.diff) {
        diffs += DiffFor(path, file->bytes, fixed);
        failing = failing || !fixed.edits.empty();
        ListFixes(path, fixed, "fix to make", "fixes to make");
        return 0;
    }
    const int written = WriteFixes(path, *file, fixed);
    if (written == ExitBreak) return ExitBreak;
    bytes = written == 0 ? fixed.bytes : std::move(file->bytes);
    return written == 0 ? -1 : -written;
}

// The one finding of a template that cannot be read: the read check's, with the stop the board
// makes for the same failure and the hint for the board's name in other letters.
FileFindings UnreadFindings(const std::string& path, const TemplateReadError& error, const CheckInput& input) {
    const std::string hint = OtherCaseHint(path);
    CheckInput unread = input;
    const uint8_t code = error.systemError != 0 ? RunTimeCodeForSystemError(error.systemError) : uint8_t{0};
    unread.unread = ReadFailure{error.reason, code, hint, 0};
    return {path, {}, CheckTemplate({}, unread)};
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
        settings.input.fileName = path;
        TemplateReadError error;
        std::optional<std::string> bytes;
        if (options.fix || options.diff) {
            // Negative: the findings are still listed, then the run ends with this status.
            const int fixed = FixOrDiff(path, options, settings.input, bytes, error, diffs, failing);
            if (fixed == ExitBreak) {
                ReportBreakOnStandardError();
                return ExitBreak;
            }
            if (fixed >= 0) {
                status = fixed != 0 ? fixed : status;
                continue;
            }
            if (fixed < -1) status = -fixed;
        } else {
            bytes = ReadTemplateBytes(path, error);
        }
        if (!bytes && BreakPending()) {
            ReportBreakOnStandardError();
            return ExitBreak;
        }
        if (!bytes) {
            // With --diff standard output holds the diff: the finding goes to standard error.
            FileFindings unread = UnreadFindings(path, error, settings.input);
            if (options.diff) WriteToStandardError(FormatFindings(CheckForm::Gcc, {unread}));
            else files.push_back(std::move(unread));
            status = ExitNoInput;
            continue;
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
// A stop that no finding of the loaded lines places: a 51st line, which the loaded lines lack, or
// a template error or a stop the checks did not find in its line. Only a $PERCENT( stops the
// board inside a printed line (as the escapes-and-layout family reports a stop), so a run's stop
// there is the percent family's.
Diagnostic FallbackExplanation(const RunEvent& stop) {
    Diagnostic fallback;
    fallback.line = stop.line;
    fallback.severity = Severity::Error;
    if (stop.kind == RunEventKind::TemplateError) {
        const bool tooLong = stop.line > TemplateLineCapacity;
        fallback.check = tooLong ? CheckId::LineCount : CheckId::Directive;
        fallback.message = tooLong ? "the template has more than 50 lines; the board reads at most 50 and stops with "
                                     "\"" +
                                         std::string(BoardMessage::TemplateError) +
                                         std::string(BoardMessage::TemplateErrorLine) + "51.\""
                                   : "the board stops with the template error for this line";
        return fallback;
    }
    fallback.check = CheckId::Percent;
    fallback.message = "the board stops in this line with \"" +
                       (stop.kind == RunEventKind::NumberedError
                            ? std::string(BoardMessage::NumberedError) + std::to_string(stop.value)
                            : BoardMessage::RunTimeErrorOf(static_cast<uint8_t>(stop.value))) +
                       "\"";
    return fallback;
}
}  // namespace

std::string ExplainStop(const StoppedPreview& preview) {
    const RunEvent* stop = nullptr;
    for (const RunEvent& event : preview.record.events)
        if (IsRunStop(event.kind)) stop = &event;
    if (stop == nullptr) return {};
    const std::string file(preview.file);
    CheckInput input;
    input.clock = preview.clock;
    input.callers = preview.callers;
    input.boardRunOnly = true;
    // The loaded lines run as the file's bytes did, so the preview's record stands for their run.
    input.preview = &preview.record;
    // A stop before any line: the board could not read the template, which the read check says.
    std::string why;
    std::string hint;
    if (stop->kind == RunEventKind::RunTimeStop && stop->line < 1) {
        const auto code = static_cast<uint8_t>(stop->value);
        why = preview.stopReason           ? std::string(preview.stopReason)
              : !preview.openError.empty() ? std::string(preview.openError)
                                           : StopMeaning(code);
        hint = OtherCaseHint(file);
        input.unread = ReadFailure{why, code, hint, 0};
    }
    // The first error of the line in full; any further one (another missing marker) by its head.
    std::optional<Diagnostic> explained;
    for (const Diagnostic& diagnostic : CheckTemplate(input.unread ? std::string_view() : preview.loaded, input)) {
        if (diagnostic.severity != Severity::Error || diagnostic.line != stop->line) continue;
        if (!explained) explained = diagnostic;
        else explained->message += "; also " + diagnostic.message.substr(0, diagnostic.message.find(": "));
    }
    return FormatDiagnostic(file, explained ? *explained : FallbackExplanation(*stop));
}

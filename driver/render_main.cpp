// quorvin-render: the preview of quorvin-output for scripts, reviews and the web. It chooses the
// template, the clock and the form of the screen; the run itself is the same.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "art_import/import_command.h"
#include "callers_file/callers_file.h"
#include "check/check_command.h"
#include "conversion/convert_command.h"
#include "driver/render_options.h"
#include "lsp/language_server.h"
#include "process/output_file.h"
#include "process/tool_input.h"
#include "terminal/ansi_art.h"
#include "text/break_key.h"
#include "watch/watch_command.h"

namespace {
int Complain(std::string_view message, int exitCode) {
    WriteErrorLine(RenderProgramName, message);
    return exitCode;
}

// The break key while the screen goes out: it can no longer show "^C", so standard error does;
// an end signal says nothing, and ends the process once everything is cleaned up.
int Broken() {
    if (!EndSignalCaught()) ReportBreakOnStandardError();
    return ExitBreak;
}

int ExitCodeFor(const OutputResult& result) {
    switch (result.status) {
        case OutputStatus::Done: return 0;
        case OutputStatus::IsTemplate: return ExitUsage;
        case OutputStatus::CannotCreate: return ExitCannotCreate;
        case OutputStatus::WriteFailed: return ExitOutputError;
        case OutputStatus::Broken: return Broken();
    }
    return ExitOutputError;
}

int ComplainAbout(const OutputResult& result) {
    if (!result.message.empty()) WriteErrorLine(RenderProgramName, result.message);
    return ExitCodeFor(result);
}

int WriteScreen(std::string_view bytes) {
    int error = 0;
    switch (WriteAllBytes(STDOUT_FILENO, bytes, error)) {
        case WriteOutcome::Written: return 0;
        case WriteOutcome::Broken: return Broken();
        case WriteOutcome::Failed: break;
    }
    return Complain(std::string("cannot write the screen: ") + std::strerror(error), ExitOutputError);
}

int Refuse(const ToolInputFailure& failure) {
    if (failure.exitCode == ExitBreak) return Broken();
    return Complain(failure.message, failure.exitCode);
}

// Readies --output, or checks that standard output is not the input, before anything is written;
// 0 when the bytes may go out, else the exit code that refused them.
int PrepareOutput(const RenderOptions& options, const ProtectedTemplate& guard, OutputFile& outputFile) {
    if (options.outputPath) {
        const OutputResult prepared = outputFile.Prepare(*options.outputPath, guard);
        return prepared.status == OutputStatus::Done ? 0 : ComplainAbout(prepared);
    }
    if (WritesToTemplate(STDOUT_FILENO, guard.file)) {
        return Complain("refusing to write over the template " + guard.displayName, ExitUsage);
    }
    return 0;
}

// Each tool's own options, out of the command line's.
CheckOptions CheckOptionsOf(const RenderOptions& options) {
    CheckOptions check;
    check.templatePaths.push_back(options.templatePath);
    check.templatePaths.insert(check.templatePaths.end(), options.moreTemplates.begin(), options.moreTemplates.end());
    check.clock = options.clock;
    check.form = options.checkForm;
    check.ignoredChecks = options.ignoredChecks;
    check.fix = options.fix;
    check.diff = options.diff;
    return check;
}

WatchOptions WatchOptionsOf(const RenderOptions& options) {
    return {options.templatePath, options.clock, options.terminal};
}

ToolResult RunTool(RenderCommand command, const RenderOptions& options, std::string_view bytes, const CallerDay* day) {
    if (command == RenderCommand::ImportArt)
        return RunImportArtCommand({*options.artPath, {options.artRows, options.keepMacros, day}, options.quiet},
                                   bytes);
    return RunConvertCommand({options.templatePath, options.toUtf8}, bytes);
}

// The screen or the findings never take the place of the callers file either.
int GuardCallersFile(const RenderOptions& options, const std::optional<FileIdentity>& callersFile) {
    if (!callersFile) return 0;
    const std::string refusal = "refusing to write over the callers file " + QuotedArgument(*options.callersPath);
    if (!options.outputPath) return WritesToTemplate(STDOUT_FILENO, callersFile) ? Complain(refusal, ExitUsage) : 0;
    ProtectedTemplate callersGuard;
    callersGuard.file = callersFile;
    OutputFile probe;
    const bool isCallersFile = probe.Prepare(*options.outputPath, callersGuard).status == OutputStatus::IsTemplate;
    return isCallersFile ? Complain(refusal, ExitUsage) : 0;
}

// A file tool from its input to its output: the input read whole, the tool's messages, then its
// bytes to --output (never in place of the input) or to standard output (never a terminal).
int RunFileTool(RenderCommand command, const RenderOptions& options, const CallerDay* day,
                const std::optional<FileIdentity>& callersFile) {
    if (!options.outputPath && isatty(STDOUT_FILENO)) {
        // A template's escape sequences would act on the terminal instead of being kept.
        return Complain("standard output is a terminal: write the template with --output FILE or into a pipe",
                        ExitUsage);
    }
    const std::string& inputPath = command == RenderCommand::ImportArt ? *options.artPath : options.templatePath;
    ToolInputFailure failure;
    const std::optional<ToolInput> input = ReadWholeInput(inputPath, failure);
    if (!input && command == RenderCommand::Convert) failure.message += OtherCaseHint(inputPath);
    if (!input) return Refuse(failure);
    ProtectedTemplate guard;
    guard.file = input->file;
    if (inputPath != StandardInputName) guard.path = inputPath;
    guard.displayName = inputPath == StandardInputName ? "(standard input)" : QuotedArgument(inputPath);

    OutputFile outputFile;
    if (const int refused = PrepareOutput(options, guard, outputFile); refused != 0) return refused;
    if (const int refused = GuardCallersFile(options, callersFile); refused != 0) return refused;
    if (outputFile.IsTerminal()) {
        return Complain(
            QuotedArgument(*options.outputPath) + " is a terminal: write the template into a file or a pipe",
            ExitUsage);
    }

    const ToolResult result = RunTool(command, options, input->bytes, day);
    for (size_t start = 0; start < result.messages.size();) {
        const size_t end = result.messages.find('\n', start);
        WriteErrorLine(RenderProgramName, std::string_view(result.messages).substr(start, end - start));
        start = end == std::string::npos ? result.messages.size() : end + 1;
    }
    if (result.exitCode != 0) return result.exitCode;
    return options.outputPath ? ComplainAbout(outputFile.Write(result.bytes)) : WriteScreen(result.bytes);
}

// The day of callers of --callers, or the exit code that refuses it; `file` is what it was read from.
int ReadCallerDay(const std::string& path, std::optional<CallerDay>& day, std::optional<FileIdentity>& file) {
    ToolInputFailure failure;
    const std::optional<ToolInput> input = ReadWholeInput(path, failure);
    if (!input) return Refuse(failure);
    CallersReading reading = ParseCallersFile(input->bytes, SafeFileName(path));
    if (reading.broken) return Broken();
    if (!reading.day) return Complain(reading.error, ExitDataError);
    day = std::move(reading.day);
    file = input->file;
    return 0;
}

// The findings of --check go to standard output, which must be neither the template nor the callers file.
int RunCheck(const RenderOptions& options, const CallerDay* day, const std::optional<FileIdentity>& callersFile) {
    std::vector<std::string> templates = {options.templatePath};
    templates.insert(templates.end(), options.moreTemplates.begin(), options.moreTemplates.end());
    for (const std::string& path : templates) {
        struct stat status {};
        const bool found = path != StandardInputName && stat(path.c_str(), &status) == 0;
        if (found && WritesToTemplate(STDOUT_FILENO, FileIdentity{status.st_dev, status.st_ino}))
            return Complain("refusing to write over the template " + QuotedArgument(path), ExitUsage);
    }
    if (const int refused = GuardCallersFile(options, callersFile); refused != 0) return refused;
    return RunCheckCommand(CheckOptionsOf(options), day);
}

// The run's day as the art file's record dates it.
std::string SauceDate(const ClockReading& clock) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", clock.year, clock.month, clock.day);
    return text;
}

// The preview itself: the template opened first and held until the output is written, so that the
// output is checked against the very file the run reads; a stop explained on standard error.
int RunPreview(const RenderOptions& options, const CallerDay* day, const std::optional<FileIdentity>& callersFile) {
    TemplateSource source = OpenTemplateSource(options.templatePath);
    const std::string openError = source.descriptor < 0 ? std::strerror(errno) : "";
    ProtectedTemplate guard;
    if (source.descriptor >= 0) guard.file = IdentityOfDescriptor(source.descriptor);
    const bool fromStandardInput = options.templatePath == StandardInputName;
    if (!fromStandardInput) guard.path = options.templatePath;
    guard.displayName = fromStandardInput ? "(" + source.displayName + ")" : source.displayName;

    OutputFile outputFile;
    if (const int refused = PrepareOutput(options, guard, outputFile); refused != 0) return refused;
    if (const int refused = GuardCallersFile(options, callersFile); refused != 0) return refused;

    const TerminalPresentation terminal = ChoosePresentation(
        options.outputPath ? TerminalEnvironment{} : ReadTerminalEnvironment(STDOUT_FILENO), RenderProgramName);
    const bool toTerminal = terminal.isTerminal || (options.outputPath && outputFile.IsTerminal());
    const RenderFormat format = FormatFor(options.format, terminal);
    const std::string formatProblem = CheckFormatTarget(format, toTerminal);
    if (!formatProblem.empty()) return Complain(formatProblem, ExitUsage);
    RunInput input;
    input.templatePath = options.templatePath.c_str();
    input.templateDescriptor = source.descriptor;
    input.clock = GivenClockOrNow(options.clock);  // read once: the explanation of a stop checks at the same time
    input.mode = PresentationFor(options.format, terminal);
    input.callers = day;
    input.keepLoadedTemplate = true;
    input.keepStream = NeedsStream(format, options.terminal);
    RunRecord record;
    RunOutput output = RunQuorvin(input, record);
    // A stop is explained in the form of --check, from the run's record and the lines it loaded.
    const std::string_view loaded = output.loadedTemplate ? std::string_view(*output.loadedTemplate) : "";
    const std::string explanation =
        ExplainStop({options.templatePath, record, output.stopReason, openError, loaded, day, *input.clock});
    if (!explanation.empty()) WriteToStandardError(explanation + "\n");
    else if (output.stopReason) WriteErrorLine(RenderProgramName, source.displayName + ": " + output.stopReason);
    PictureOptions picture = options.picture;
    ShowOnTerminal(output, options.terminal, input.mode, picture);
    const std::string bytes = RenderedBytes(output, format, picture, SauceDate(*input.clock));
    if (format == RenderFormat::Ans && AnsiArtStandIns(output.screen) > 0)
        WriteErrorLine(RenderProgramName, std::to_string(AnsiArtStandIns(output.screen)) +
                                              " cells hold ESC or the end-of-file mark, which no ANSI file can "
                                              "hold: they are drawn as the triangles that look like them");
    if (bytes.empty()) return Complain("cannot encode the png picture: out of memory", ExitOutputError);

    const int failure = options.outputPath ? ComplainAbout(outputFile.Write(bytes)) : WriteScreen(bytes);
    if (failure == 0 && (format == RenderFormat::Text || format == RenderFormat::Ansi))
        WriteToStandardError(terminal.sizeNote);  // empty unless the screen went to a small terminal
    CloseTemplateSource(source);
    return failure != 0 ? failure : output.exitCode;
}

int RenderMain(const std::vector<std::string_view>& arguments) {
    const ParsedArguments parsed = ParseRenderArguments(arguments);
    switch (parsed.command) {
        case RenderCommand::ShowHelp: return WriteScreen(RenderUsage());
        case RenderCommand::ShowVersion: return WriteScreen(RenderVersionText());
        case RenderCommand::Explain: return RunExplainCommand(parsed.options.explainCheck);
        case RenderCommand::Refuse: return Complain(parsed.error, ExitUsage);
        case RenderCommand::Render:
        case RenderCommand::Check:
        case RenderCommand::Watch:
        case RenderCommand::Lsp:
        case RenderCommand::ImportArt:
        case RenderCommand::Convert: break;
    }
    const RenderOptions& options = parsed.options;

    std::optional<CallerDay> callers;
    std::optional<FileIdentity> callersFile;
    if (options.callersPath) {
        const int failure = ReadCallerDay(*options.callersPath, callers, callersFile);
        if (failure != 0) return failure;
    }
    const CallerDay* day = callers ? &*callers : nullptr;
    if (parsed.command == RenderCommand::ImportArt || parsed.command == RenderCommand::Convert) {
        return RunFileTool(parsed.command, options, day, callersFile);
    }
    if (parsed.command == RenderCommand::Check) return RunCheck(options, day, callersFile);
    if (parsed.command == RenderCommand::Watch) return RunWatchCommand(WatchOptionsOf(options), day);
    if (parsed.command == RenderCommand::Lsp)
        return RunLanguageServer(STDIN_FILENO, STDOUT_FILENO, {options.clock, day});

    return RunPreview(options, day, callersFile);
}

}  // namespace

int main(int argc, char** argv) {
    InstallBreakHandler();
    InstallEndSignalHandlers();
    int exitCode = 0;
    try {
        exitCode = RenderMain(std::vector<std::string_view>(argv + (argc > 0 ? 1 : 0), argv + argc));
    } catch (const std::bad_alloc&) {
        exitCode = Complain("out of memory", ExitOutOfMemory);
    }
    EndByCaughtSignal();
    return exitCode;
}

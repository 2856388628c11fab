// quorvin-render: the preview of quorvin-output for scripts, reviews and the web. It chooses the
// template, the clock and the form of the screen; the run itself is the same.

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "check/check_command.h"
#include "driver/output_file.h"
#include "driver/render_options.h"
#include "text/break_key.h"
#include "watch/watch_command.h"

namespace {
int Complain(std::string_view message, int exitCode) {
    WriteErrorLine(RenderProgramName, message);
    return exitCode;
}

// The break key while the screen goes out: it can no longer show "^C", so standard error does.
int Broken() {
    ReportBreakOnStandardError();
    return BreakExitCode;
}

int ExitCodeFor(const OutputResult& result) {
    switch (result.status) {
        case OutputStatus::Done: return 0;
        case OutputStatus::IsTemplate: return UsageExitCode;
        case OutputStatus::CannotCreate: return CannotCreateExitCode;
        case OutputStatus::WriteFailed: return OutputErrorExitCode;
        case OutputStatus::Broken: return Broken();
    }
    return OutputErrorExitCode;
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
    return Complain(std::string("cannot write the screen: ") + std::strerror(error), OutputErrorExitCode);
}

}  // namespace

int main(int argc, char** argv) {
    InstallBreakHandler();
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const ParsedArguments parsed = ParseRenderArguments(arguments);
    switch (parsed.command) {
        case RenderCommand::ShowHelp: return WriteScreen(RenderUsage);
        case RenderCommand::ShowVersion: return WriteScreen(RenderVersionText());
        case RenderCommand::Refuse: return Complain(parsed.error, UsageExitCode);
        case RenderCommand::Check: return RunCheckCommand(parsed.options);
        case RenderCommand::Watch: return RunWatchCommand(parsed.options);
        case RenderCommand::Render: break;
    }
    const RenderOptions& options = parsed.options;

    // The template is opened first and held until the output is written, so that the output is
    // checked against the very file the run reads.
    TemplateSource source = OpenTemplateSource(options.templatePath);
    ProtectedTemplate guard;
    if (source.descriptor >= 0) guard.file = IdentityOfDescriptor(source.descriptor);
    const bool fromStandardInput = options.templatePath == StandardInputName;
    if (!fromStandardInput) guard.path = options.templatePath;
    guard.displayName = fromStandardInput ? "(" + source.displayName + ")" : source.displayName;

    OutputFile outputFile;
    if (options.outputPath) {
        const OutputResult prepared = outputFile.Prepare(*options.outputPath, guard);
        if (prepared.status != OutputStatus::Done) return ComplainAbout(prepared);
    } else if (WritesToTemplate(STDOUT_FILENO, guard.file)) {
        return Complain("refusing to write over the template " + guard.displayName, UsageExitCode);
    }

    const TerminalPresentation terminal = ChoosePresentation(
        options.outputPath ? TerminalEnvironment{} : ReadTerminalEnvironment(STDOUT_FILENO), RenderProgramName);
    const bool toTerminal = terminal.isTerminal;
    const RenderFormat format = FormatFor(options.format, terminal);
    const std::string formatRefusal = CheckFormatTarget(format, toTerminal);
    if (!formatRefusal.empty()) return Complain(formatRefusal, UsageExitCode);
    RunInput input;
    input.templatePath = options.templatePath.c_str();
    input.templateDescriptor = source.descriptor;
    input.clock = options.clock;
    input.mode = PresentationFor(options.format, terminal);
    RunRecord record;
    AttachRunRecord(&record);
    const RunOutput output = RunQuorvin(input);
    AttachRunRecord(nullptr);
    // A stop is explained in the form of --check; standard input cannot be read twice, so the
    // explanation reads the lines the run loaded.
    const std::optional<std::string> loaded =
        fromStandardInput ? std::optional<std::string>(LoadedTemplateBytes()) : std::nullopt;
    const std::string explanation = ExplainStop(options, record, output.stopReason, loaded);
    if (!explanation.empty()) WriteToStandardError(explanation + "\n");
    else if (output.stopReason) WriteErrorLine(RenderProgramName, source.displayName + ": " + output.stopReason);
    const std::string bytes = RenderedBytes(output, format, options.picture);
    if (bytes.empty()) return Complain("cannot encode the png picture: out of memory", OutputErrorExitCode);

    const int failure = options.outputPath ? ComplainAbout(outputFile.Write(bytes)) : WriteScreen(bytes);
    if (failure == 0 && (format == RenderFormat::Text || format == RenderFormat::Ansi))
        WriteToStandardError(terminal.sizeNote);  // empty unless the screen went to a small terminal
    CloseTemplateSource(source);
    return failure != 0 ? failure : output.exitCode;
}

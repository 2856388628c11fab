// quorvin-render: the preview of quorvin-output for scripts, reviews and the web. It chooses the
// template, the clock and the form of the screen; the run itself is the same.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "check/check_command.h"
#include "driver/render_options.h"
#include "watch/watch_command.h"

namespace {
extern "C" void OnBreak(int) { ConsoleRaiseBreak(); }

// False when the bytes could not all be written.
bool WriteAll(int descriptor, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(descriptor, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (written == 0) errno = EIO;
            return false;
        }
        done += static_cast<size_t>(written);
    }
    return true;
}

int Complain(std::string_view message, int exitCode) {
    WriteAll(STDERR_FILENO, std::string(RenderProgramName) + ": " + std::string(message) + "\n");
    return exitCode;
}

int WriteOutputFile(const std::string& path, std::string_view bytes) {
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return Complain("cannot create " + QuotedArgument(path) + ": " + std::strerror(errno), CannotCreateExitCode);
    const bool written = WriteAll(descriptor, bytes);
    const int writeError = errno;
    if (close(descriptor) != 0 || !written) {
        return Complain("cannot write " + QuotedArgument(path) + ": " + std::strerror(written ? errno : writeError),
                        OutputErrorExitCode);
    }
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGINT, OnBreak);
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const ParsedArguments parsed = ParseRenderArguments(arguments);
    switch (parsed.command) {
        case RenderCommand::ShowHelp: return WriteAll(STDOUT_FILENO, RenderUsage) ? 0 : OutputErrorExitCode;
        case RenderCommand::ShowVersion: return WriteAll(STDOUT_FILENO, RenderVersionText()) ? 0 : OutputErrorExitCode;
        case RenderCommand::Refuse: return Complain(parsed.error, UsageExitCode);
        case RenderCommand::Check: return RunCheckCommand(parsed.options);
        case RenderCommand::Watch: return RunWatchCommand(parsed.options);
        case RenderCommand::Render: break;
    }
    const RenderOptions& options = parsed.options;
    const std::string refusal = CheckOutputTarget(options);
    if (!refusal.empty()) return Complain(refusal, UsageExitCode);

    const bool toTerminal = !options.outputPath && isatty(STDOUT_FILENO);
    const RenderFormat format = options.format.value_or(toTerminal ? RenderFormat::Ansi : RenderFormat::Text);
    RunInput input;
    input.templatePath = options.templatePath.c_str();
    input.clock = options.clock;
    input.mode = PresentationFor(format);
    RunRecord record;
    AttachRunRecord(&record);
    const RunOutput output = RunQuorvin(input);
    AttachRunRecord(nullptr);
    const std::string bytes = RenderedBytes(output, format);

    if (options.outputPath) {
        const int failure = WriteOutputFile(*options.outputPath, bytes);
        if (failure != 0) return failure;
    } else {
        WriteAll(STDOUT_FILENO, bytes);  // like quorvin-output: the exit code still tells
    }
    const std::string explanation = ExplainStop(options, record);
    if (!explanation.empty()) WriteAll(STDERR_FILENO, explanation + "\n");
    return output.exitCode;
}

// quorvin-render: the preview of quorvin-output for scripts, reviews and the web. It chooses the
// template, the clock and the form of the screen; the run itself is the same.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "art_import/import_command.h"
#include "callers_file/callers_file.h"
#include "conversion/convert_command.h"
#include "driver/render_options.h"
#include "driver/tool_input.h"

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

// A file tool's answer: its messages, then its bytes when it succeeded.
int Finish(const ToolResult& result, const RenderOptions& options) {
    if (!result.messages.empty()) {
        std::string lines;
        size_t start = 0;
        while (start < result.messages.size()) {
            const size_t end = result.messages.find('\n', start);
            lines += std::string(RenderProgramName) + ": " + result.messages.substr(start, end - start + 1);
            start = end == std::string::npos ? result.messages.size() : end + 1;
        }
        WriteAll(STDERR_FILENO, lines);
    }
    if (result.exitCode != 0) return result.exitCode;
    if (options.outputPath) return WriteOutputFile(*options.outputPath, result.bytes);
    return WriteAll(STDOUT_FILENO, result.bytes) ? 0 : OutputErrorExitCode;
}

// The day of callers of --callers, or the exit code that refuses it.
int ReadCallerDay(const std::string& path, std::optional<CallerDay>& day) {
    std::string error;
    const std::optional<std::string> bytes = ReadWholeInput(path, error);
    if (!bytes) return Complain(error, NoInputExitCode);
    CallersReading reading = ParseCallersFile(*bytes, ShownName(path));
    if (!reading.day) return Complain(reading.error, DataErrorExitCode);
    day = std::move(reading.day);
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
        case RenderCommand::Render:
        case RenderCommand::ImportArt:
        case RenderCommand::Convert: break;
    }
    const RenderOptions& options = parsed.options;
    RenderOptions guarded = options;  // the output never takes the place of the file read
    if (options.artPath) guarded.templatePath = *options.artPath;
    const std::string refusal = CheckOutputTarget(guarded);
    if (!refusal.empty()) return Complain(refusal, UsageExitCode);
    if ((parsed.command == RenderCommand::ImportArt || parsed.command == RenderCommand::Convert) &&
        !options.outputPath && isatty(STDOUT_FILENO)) {
        // A template's escape sequences would act on the terminal instead of being kept.
        return Complain("standard output is a terminal: write the template with --output FILE or into a pipe",
                        UsageExitCode);
    }
    if (parsed.command == RenderCommand::ImportArt) return Finish(RunImportArtCommand(options), options);
    if (parsed.command == RenderCommand::Convert) return Finish(RunConvertCommand(options), options);
    std::optional<CallerDay> callers;
    if (options.callersPath) {
        const int failure = ReadCallerDay(*options.callersPath, callers);
        if (failure != 0) return failure;
    }

    const bool toTerminal = !options.outputPath && isatty(STDOUT_FILENO);
    const RenderFormat format = options.format.value_or(toTerminal ? RenderFormat::Ansi : RenderFormat::Text);
    RunInput input;
    input.templatePath = options.templatePath.c_str();
    input.clock = options.clock;
    input.mode = PresentationFor(format);
    if (callers) input.callers = &*callers;
    const RunOutput output = RunQuorvin(input);
    const std::string bytes = RenderedBytes(output, format);

    if (options.outputPath) {
        const int failure = WriteOutputFile(*options.outputPath, bytes);
        if (failure != 0) return failure;
    } else {
        WriteAll(STDOUT_FILENO, bytes);  // like quorvin-output: the exit code still tells
    }
    return output.exitCode;
}

// quorvin-output: previews "quorvin.frm" of the current directory as callers would see it.
// Arguments are ignored; COLORTERM, NO_COLOR and TERM choose how a terminal shows the screen.

#include <cerrno>
#include <csignal>
#include <unistd.h>

#include "driver/program_run.h"
#include "driver/terminal_presentation.h"

namespace {
extern "C" void OnBreak(int) { ConsoleRaiseBreak(); }

void WriteAll(int descriptor, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(descriptor, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;  // nowhere left to show the screen; the exit code still tells
        done += static_cast<size_t>(written);
    }
}
}  // namespace

int main() {
    std::signal(SIGINT, OnBreak);
    const TerminalPresentation presentation =
        ChoosePresentation(ReadTerminalEnvironment(STDOUT_FILENO), "quorvin-output");
    RunInput input;
    input.mode = presentation.mode;
    const RunOutput output = RunQuorvin(input);
    WriteAll(STDOUT_FILENO, output.presented);
    WriteAll(STDERR_FILENO, presentation.sizeNote);
    return output.exitCode;
}

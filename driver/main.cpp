// quorvin-output: previews "quorvin.frm" of the current directory as callers would see it.
// Arguments are ignored and no environment variable is read.

#include <cerrno>
#include <csignal>
#include <unistd.h>

#include "driver/program_run.h"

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
    RunInput input;
    input.mode = isatty(STDOUT_FILENO) ? PresentationMode::Terminal : PresentationMode::PlainText;
    const RunOutput output = RunQuorvin(input);
    WriteAll(STDOUT_FILENO, output.presented);
    return output.exitCode;
}

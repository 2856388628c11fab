#include "process/tool_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "driver/render_options.h"
#include "text/break_key.h"

std::string ShownName(const std::string& path) {
    const std::string quoted = QuotedArgument(path);
    return quoted.substr(1, quoted.size() - 2);
}

std::optional<ToolInput> ReadWholeInput(const std::string& path, ToolInputFailure& failure) {
    const bool standardInput = path == StandardInputName;
    // Opened without waiting for a named pipe's writer; reads block again once it is open.
    const int descriptor = standardInput ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    const std::string shown = standardInput ? "standard input" : QuotedArgument(path);
    const auto fail = [&](uint8_t exitCode, std::string message) {
        failure = {exitCode, std::move(message)};
        if (descriptor >= 0 && !standardInput) close(descriptor);
        return std::nullopt;
    };
    if (descriptor < 0) return fail(NoInputExitCode, "cannot read " + shown + ": " + std::strerror(errno));
    struct stat status {};
    if (fstat(descriptor, &status) != 0)
        return fail(NoInputExitCode, "cannot read " + shown + ": " + std::strerror(errno));
    if (S_ISDIR(status.st_mode)) return fail(NoInputExitCode, "cannot read " + shown + ": " + std::strerror(EISDIR));
    if (!standardInput) fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    ToolInput input;
    input.file = IdentityOfDescriptor(descriptor);
    // A file's bytes in one allocation of their size, not in doublings that can take twice as much.
    if (S_ISREG(status.st_mode) && status.st_size > 0)
        input.bytes.reserve(std::min(static_cast<size_t>(status.st_size), ToolInputLimit) + 1);
    char buffer[65536];
    for (;;) {
        if (BreakPending()) return fail(BreakExitCode, "");
        const ssize_t got = read(descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return fail(NoInputExitCode, "cannot read " + shown + ": " + std::strerror(errno));
        if (got == 0) break;
        if (input.bytes.size() + static_cast<size_t>(got) > ToolInputLimit) {
            return fail(DataErrorExitCode, shown + " is larger than " + std::to_string(ToolInputLimit >> 20) + " MiB");
        }
        input.bytes.append(buffer, static_cast<size_t>(got));
    }
    if (!standardInput) close(descriptor);
    return input;
}

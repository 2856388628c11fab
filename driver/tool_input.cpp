/*
 * Reads one file or standard input to its end into memory, keeping the file's identity beside the
 * bytes so that the writing side can tell whether an output is the same file.
 */
#include "driver/tool_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "driver/render_options.h"

std::string ShownName(const std::string& path) {
    // QuotedArgument does the masking of control bytes; the first and last characters it returns
    // are the quotes, which are cut off here.
    const std::string quoted = QuotedArgument(path);
    return quoted.substr(1, quoted.size() - 2);
}

std::optional<ToolInput> ReadWholeInput(const std::string& path, std::string& error) {
    const bool standardInput = path == StandardInputName;
    // O_NONBLOCK keeps the open itself from waiting on a FIFO that has no writer yet.
    const int descriptor = standardInput ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // The code arrives by value, so the calls made while the message is built cannot change it.
    // Standard input is left open, since it was not opened here.
    const auto fail = [&](int code) {
        error = "cannot read " + QuotedArgument(path) + ": " + std::strerror(code);
        if (descriptor >= 0 && !standardInput) close(descriptor);
        return std::nullopt;
    };
    if (descriptor < 0) return fail(errno);
    struct stat status {};
    if (fstat(descriptor, &status) != 0) return fail(errno);
    if (S_ISDIR(status.st_mode)) return fail(EISDIR);
    // Clears the flag again so that reads wait for data instead of failing with EAGAIN.
    if (!standardInput) fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    ToolInput input;
    input.file = IdentityOfDescriptor(descriptor);
    std::string& bytes = input.bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(descriptor, buffer, sizeof buffer);
        // A signal that interrupts the read before any byte came is no failure; the read is
        // repeated.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return fail(errno);
        if (got == 0) break;
        bytes.append(buffer, static_cast<size_t>(got));
    }
    if (!standardInput) close(descriptor);
    return input;
}

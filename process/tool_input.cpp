/*
 * Reads whole files, pipes and standard input into memory through one loop, ReadToEnd, which ends
 * at the end of input, a break, an error or one byte past the limit. ReadWholeInput turns those
 * outcomes into an exit code and a message, and ReadWholeTemplate into a reason and a system
 * error; ReadTemplateBytes cuts the latter's bytes to the template limit. Both openers check the
 * descriptor with fstat before reading, and close what they opened but leave standard input open.
 */
#include "process/tool_input.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "process/process_io.h"
#include "text/break_key.h"
#include "text/break_wait.h"
#include "text/exit_codes.h"

std::string SafeFileName(const std::string& path) {
    // QuotedArgument adds one quote at each end, so 'a.txt' with 7 characters gives back the 5
    // from index 1; an empty path gives an empty name.
    const std::string quoted = QuotedArgument(path);
    return quoted.substr(1, quoted.size() - 2);
}

std::optional<ToolInput> ReadWholeInput(const std::string& path, ToolInputFailure& failure) {
    const bool standardInput = path == StandardInputName;
    // A named pipe's writer is waited for, as its bytes are; the break key ends the wait.
    int descriptor = STDIN_FILENO;
    if (!standardInput && OpenForReading(path.c_str(), descriptor) == OpenOutcome::Broken) {
        failure = {ExitBreak, ""};
        return std::nullopt;
    }
    const std::string shown = standardInput ? "standard input" : QuotedArgument(path);
    // The message is built before the call, so the close in here cannot change the errno it
    // quotes.
    const auto fail = [&](uint8_t exitCode, std::string message) {
        failure = {exitCode, std::move(message)};
        if (descriptor >= 0 && !standardInput) close(descriptor);
        return std::nullopt;
    };
    if (descriptor < 0) return fail(ExitNoInput, "cannot read " + shown + ": " + std::strerror(errno));
    struct stat status {};
    if (fstat(descriptor, &status) != 0) return fail(ExitNoInput, "cannot read " + shown + ": " + std::strerror(errno));
    // Opening a directory for reading succeeds, so it is turned away here, with the words a read
    // would have failed with.
    if (S_ISDIR(status.st_mode)) return fail(ExitNoInput, "cannot read " + shown + ": " + std::strerror(EISDIR));
    ToolInput input;
    // Taken from the descriptor, not the path, so it names the file being read even if the path is
    // pointed elsewhere meanwhile.
    input.file = IdentityOfDescriptor(descriptor);
    // A file's bytes in one allocation of their size, not in doublings that can take twice as much.
    if (S_ISREG(status.st_mode) && status.st_size > 0)
        input.bytes.reserve(std::min(static_cast<size_t>(status.st_size), WholeInputLimit) + 1);
    int error = 0;
    switch (ReadToEnd(descriptor, input.bytes, error)) {
        case ReadOutcome::Whole: break;
        case ReadOutcome::OverLimit:
            // The shift by 20 turns bytes into MiB: 64 << 20 is shown as 64.
            return fail(ExitDataError, shown + " is larger than " + std::to_string(WholeInputLimit >> 20) + " MiB");
        case ReadOutcome::Failed: return fail(ExitNoInput, "cannot read " + shown + ": " + std::strerror(error));
        case ReadOutcome::Broken: return fail(ExitBreak, "");
    }
    if (!standardInput) close(descriptor);
    return input;
}

// Appends to `bytes`, and what it already holds counts against the limit; the callers here pass an
// empty string.
ReadOutcome ReadToEnd(int descriptor, std::string& bytes, int& error) {
    char buffer[65536];
    for (;;) {
        // The wait for the bytes is the break key's to end; the read then does not wait.
        if (!WaitUnlessBroken(descriptor, POLLIN)) return ReadOutcome::Broken;
        // With exactly WholeInputLimit bytes held, room is 1: that read returns 0 for a file that
        // ends there, or one byte that proves it larger. Room never reaches 0, which would make
        // read return 0 and pass for the end.
        const size_t room = WholeInputLimit + 1 - bytes.size();
        const ssize_t got = read(descriptor, buffer, std::min(sizeof buffer, room));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = errno;
            return ReadOutcome::Failed;
        }
        if (got == 0) return ReadOutcome::Whole;
        bytes.append(buffer, static_cast<size_t>(got));
        if (bytes.size() > WholeInputLimit) return ReadOutcome::OverLimit;
    }
}

std::optional<WholeTemplate> ReadWholeTemplate(const std::string& path, TemplateReadError& error, TemplateKinds kinds) {
    const auto fail = [&error](std::string_view reason, int systemError) {
        error = {std::string(reason), systemError};
        return std::nullopt;
    };
    // FileOnly opens without waiting for a named pipe's writer, and refuses the pipe.
    TemplateSource source = kinds == TemplateKinds::Any ? OpenTemplateSource(path) : TemplateSource{};
    if (kinds == TemplateKinds::FileOnly && path != StandardInputName) {
        // O_NONBLOCK makes the open of a pipe without a writer return at once, and O_NOCTTY keeps
        // a terminal from becoming the controlling one; the fstat check below then refuses both.
        source.descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        source.ownsDescriptor = true;
    }
    if (source.descriptor < 0) {
        const int openError = errno;
        return fail(std::strerror(openError), openError);
    }
    WholeTemplate file;
    // errno is saved at once, as closing the source may overwrite it before the reason is made.
    const int statusError = fstat(source.descriptor, &file.status) != 0 ? errno : 0;
    if (statusError != 0 || (kinds == TemplateKinds::FileOnly && !S_ISREG(file.status.st_mode))) {
        CloseTemplateSource(source);
        return statusError != 0 ? fail(std::strerror(statusError), statusError) : fail(NotAFileReason, 0);
    }
    // F_SETFL ignores the access mode, so this clears O_NONBLOCK, which was needed only for the
    // open.
    if (kinds == TemplateKinds::FileOnly) fcntl(source.descriptor, F_SETFL, O_RDONLY);
    // A file's bytes in one allocation of their size.
    if (S_ISREG(file.status.st_mode) && file.status.st_size > 0)
        file.bytes.reserve(std::min(static_cast<size_t>(file.status.st_size), WholeInputLimit) + 1);
    int failure = 0;
    // OverLimit is no failure here: the file is returned with WholeInputLimit + 1 bytes, from
    // which a caller can tell that it was larger.
    const ReadOutcome outcome = ReadToEnd(source.descriptor, file.bytes, failure);
    CloseTemplateSource(source);
    if (outcome == ReadOutcome::Broken) return fail("interrupted", 0);
    if (outcome == ReadOutcome::Failed) return fail(std::strerror(failure), failure);
    return file;
}

std::optional<std::string> ReadTemplateBytes(const std::string& path, TemplateReadError& error, TemplateKinds kinds) {
    std::optional<WholeTemplate> file = ReadWholeTemplate(path, error, kinds);
    if (!file) return std::nullopt;
    // The checks see where the board stops reading; nothing past it counts.
    if (file->bytes.size() > TemplateReadLimit) file->bytes.resize(TemplateReadLimit);
    // The move is needed: a member of a local optional would otherwise be copied on return.
    return std::move(file->bytes);
}

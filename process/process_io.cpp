/*
 * Turns SIGINT and the end signals into one break flag that ends waits, writes bytes out in full
 * under that flag, opens and closes the template source, and builds messages for standard error. A
 * handler does no more than note the signal and raise the break; the ordinary code returns Broken
 * from its wait, cleans up, and can then call EndByCaughtSignal to end as the signal would have
 * ended it. Messages to standard error bypass the flag, so they still go out after a break.
 */
#include "process/process_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <optional>

#include "template/template_loader.h"
#include "text/board_messages.h"
#include "text/break_key.h"
#include "text/break_wait.h"
#include "text/exit_codes.h"
#include "text/utf8.h"

namespace {
// Shared between the handler and the ordinary code, hence volatile sig_atomic_t. 0 stands for
// "none caught", as no signal has that number.
volatile std::sig_atomic_t caughtEndSignal = 0;

extern "C" void OnBreak(int) { RaiseBreak(); }
extern "C" void OnEndSignal(int number) { NoteEndSignal(number); }

}  // namespace

void InstallBreakHandler() {
    struct sigaction previous {};
    if (sigaction(SIGINT, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = OnBreak;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a waiting read or write returns with EINTR
    sigaction(SIGINT, &action, nullptr);
}

void NoteEndSignal(int number) {
    // Stored before the break is raised, so that code woken by the break already finds
    // EndSignalCaught true.
    caughtEndSignal = number;
    RaiseBreak();
}

void InstallEndSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    for (const int number : EndSignals) {
        struct sigaction previous {};
        // The null new action makes this a query only. Installing over SIG_IGN would let a hangup
        // end a program started under nohup.
        if (sigaction(number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
        sigaction(number, &action, nullptr);
    }
}

bool EndSignalCaught() { return caughtEndSignal != 0; }

void EndByCaughtSignal() {
    const int number = caughtEndSignal;
    if (number == 0) return;
    // The default action has to be back first: with OnEndSignal still installed, raise would only
    // note the signal again and the process would go on.
    signal(number, SIG_DFL);
    raise(number);
}

WriteOutcome WriteAllBytes(int descriptor, std::string_view bytes, int& error) {
    size_t done = 0;
    while (done < bytes.size()) {
        // The wait for room is the break key's to end; the write then takes what there is room for.
        if (!WaitUnlessBroken(descriptor, POLLOUT)) return WriteOutcome::Broken;
        const ssize_t written = write(descriptor, bytes.data() + done, bytes.size() - done);
        // Nothing was taken, so `done` stands and the loop returns to the wait, which ends if the
        // signal was a break.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            // A write that returns 0 sets no errno, so a stale value would be reported without
            // EIO.
            error = written == 0 ? EIO : errno;
            return WriteOutcome::Failed;
        }
        // A write may take only a part: of 10 bytes with 4 taken, the next call offers the 6 from
        // offset 4.
        done += static_cast<size_t>(written);
    }
    // A break that comes during the last write still counts, so Broken does not mean that bytes
    // are left over.
    return BreakPending() ? WriteOutcome::Broken : WriteOutcome::Written;
}

void WriteErrorLine(std::string_view program, std::string_view message) {
    WriteToStandardError(std::string(program) + ": " + std::string(message) + "\n");
}

void ReportBreakOnStandardError() { WriteToStandardError("^C\n"); }

void WriteToStandardError(std::string_view line) {
    size_t done = 0;
    while (done < line.size()) {
        const ssize_t written = write(STDERR_FILENO, line.data() + done, line.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        done += static_cast<size_t>(written);
    }
}

TemplateSource OpenTemplateSource(const std::string& path) {
    TemplateSource source;
    if (path == StandardInputName) {
        source.descriptor = STDIN_FILENO;
        source.displayName = "standard input";
        return source;
    }
    source.displayName = QuotedArgument(path);
    // Waits for a named pipe's writer, as reading the file waits for its bytes; the break key ends
    // the wait, and the run then stops on it.
    int descriptor = -1;
    if (OpenForReading(path.c_str(), descriptor) != OpenOutcome::Opened) return source;
    source.descriptor = descriptor;
    source.ownsDescriptor = true;
    return source;
}

namespace {
std::string BoardOpensItsName() { return "the board opens \"" + std::string(TemplateFileName) + "\" in small letters"; }
std::string NameItSo() { return "name the file " + std::string(TemplateFileName); }
}  // namespace

std::string SmallLettersHint(std::string_view name) {
    return BoardOpensItsName() + ": on a file system that tells the cases apart it does not find \"" +
           std::string(name) + "\" and stops with \"" + BoardMessage::RunTimeErrorOf(ExitFileNotFound) + "\"; " +
           NameItSo();
}

std::string OtherCaseHint(const std::string& path) {
    struct stat status {};
    // The name has no folder part, so "." is where to look. lstat lets a dangling link count as
    // present, and errors other than ENOENT give no hint.
    if (path != TemplateFileName || lstat(path.c_str(), &status) == 0 || errno != ENOENT) return {};
    DIR* folder = opendir(".");
    if (folder == nullptr) return {};
    // The first such name in byte order, whatever order the folder lists them in.
    std::optional<std::string> found;
    while (const dirent* entry = readdir(folder)) {
        const std::string_view name = entry->d_name;
        // Copied because the next readdir may overwrite the entry. Capitals sort first:
        // QUORVIN.FRM wins over Quorvin.frm, as 'U' is below 'u'.
        if (strcasecmp(entry->d_name, TemplateFileName) == 0 && (!found || name < *found)) found = std::string(name);
    }
    closedir(folder);
    if (!found) return {};
    return "; \"" + *found + "\" is here, but " + BoardOpensItsName() + " only: " + NameItSo();
}

void CloseTemplateSource(TemplateSource& source) {
    // Standard input is not owned and stays open. The reset below makes a second call do nothing.
    if (source.ownsDescriptor && source.descriptor >= 0) close(source.descriptor);
    source.descriptor = -1;
    source.ownsDescriptor = false;
}

std::string QuotedArgument(std::string_view text) {
    // Appended piece by piece: gcc 12 warns falsely (-Wrestrict) on "'" + text + "'".
    std::string quoted(1, '\'');
    quoted += TerminalSafeText(text);
    quoted += '\'';
    return quoted;
}

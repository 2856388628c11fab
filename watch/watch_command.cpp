#include "watch/watch_command.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "check/check_command.h"
#include "check/template_check.h"
#include "process/process_io.h"
#include "process/terminal_presentation.h"
#include "text/break_key.h"
#include "watch/watch_frame.h"

namespace {
// The terminal's own controls, used only here: the alternate screen keeps the shell's screen as
// it was, and the cursor stays hidden while frames are drawn.
constexpr std::string_view EnterAlternateScreen = "\x1b[?1049h\x1b[?25l\x1b[2J";
constexpr std::string_view LeaveAlternateScreen = "\x1b[0m\x1b[?25h\x1b[?1049l";
constexpr char QuitKey = 'q';
constexpr char InterruptByte = 3;  // Ctrl-C, when the terminal hands it over as a byte

constexpr int WatchedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP};

// The watched signals are blocked and read from a descriptor instead, so that no handler (and no
// state a handler could reach) is needed; the mask is put back however the mode ends.
class SignalReader {
public:
    SignalReader() {
        sigemptyset(&watched);
        for (const int number : WatchedSignals) sigaddset(&watched, number);
        if (sigprocmask(SIG_BLOCK, &watched, &saved) != 0) return;
        blocked = true;
        descriptor = signalfd(-1, &watched, SFD_NONBLOCK | SFD_CLOEXEC);
    }
    ~SignalReader() {
        if (descriptor >= 0) close(descriptor);
        if (blocked) sigprocmask(SIG_SETMASK, &saved, nullptr);
    }
    SignalReader(const SignalReader&) = delete;
    SignalReader& operator=(const SignalReader&) = delete;

    int Descriptor() const { return descriptor; }
    // The next signal that came, 0 when none is waiting.
    int Next() const {
        signalfd_siginfo info{};
        return read(descriptor, &info, sizeof info) == sizeof info ? static_cast<int>(info.ssi_signo) : 0;
    }
    // Ctrl-Z as the terminal means it: the process stops until SIGCONT.
    void StopHere() const {
        sigset_t stop;
        sigemptyset(&stop);
        sigaddset(&stop, SIGTSTP);
        signal(SIGTSTP, SIG_DFL);
        sigprocmask(SIG_UNBLOCK, &stop, nullptr);
        raise(SIGTSTP);
        // Execution goes on here after SIGCONT.
        sigprocmask(SIG_BLOCK, &stop, nullptr);
    }

private:
    sigset_t watched{};
    sigset_t saved{};
    bool blocked = false;
    int descriptor = -1;
};

bool WriteAllTo(int descriptor, std::string_view bytes) {
    int error = 0;
    return WriteAllBytes(descriptor, bytes, error) == WriteOutcome::Written;
}

int Refuse(std::string_view message, int exitCode) {
    WriteErrorLine(RenderProgramName, message);
    return exitCode;
}

TerminalSize ReadTerminalSize() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return {24, 80};
    return {size.ws_row, size.ws_col};
}

std::string SavedAt() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

// The terminal as it was, put back however the mode ends.
class TerminalGuard {
public:
    TerminalGuard() {
        keyboard = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
        Take();
    }
    ~TerminalGuard() { Give(); }
    TerminalGuard(const TerminalGuard&) = delete;
    TerminalGuard& operator=(const TerminalGuard&) = delete;

    // Ctrl-Z: the shell gets its terminal back while the mode is stopped, and the frame on return.
    void Suspend(const SignalReader& signals) {
        Give();
        signals.StopHere();
        Take();
    }

private:
    void Take() {
        if (keyboard) {
            termios raw = saved;
            raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
            raw.c_cc[VMIN] = 1;
            raw.c_cc[VTIME] = 0;
            tcsetattr(STDIN_FILENO, TCSANOW, &raw);
        }
        WriteAllTo(STDOUT_FILENO, EnterAlternateScreen);
    }
    void Give() {
        ClearBreak();  // a break that ended the mode must not keep the terminal from being restored
        WriteAllTo(STDOUT_FILENO, LeaveAlternateScreen);
        if (keyboard) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    }

    termios saved{};
    bool keyboard = false;
};
}  // namespace

int RunWatchCommand(const RenderOptions& options, const CallerDay* callers) {
    if (!isatty(STDOUT_FILENO)) return Refuse("--watch needs a terminal on standard output", UsageExitCode);
    if (options.templatePath == StandardInputName)
        return Refuse("--watch needs a template file, not standard input", UsageExitCode);

    const std::filesystem::path path(options.templatePath);
    const std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
    const std::string name = path.filename().string();
    const int watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // The folder, not the file: an editor that saves a new file and renames it over the old one
    // leaves a watch on the file behind with the old file.
    constexpr uint32_t SaveEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CREATE;
    if (watcher < 0 || inotify_add_watch(watcher, folder.c_str(), SaveEvents) < 0) {
        return Refuse("cannot watch " + QuotedArgument(folder) + ": " + std::strerror(errno), NoInputExitCode);
    }
    const SignalReader signals;
    if (signals.Descriptor() < 0) return Refuse(std::string("cannot watch: ") + std::strerror(errno), NoInputExitCode);

    // The colours the preview would use in this terminal; plain rows when NO_COLOR asks for them.
    const TerminalPresentation presentation =
        ChoosePresentation(ReadTerminalEnvironment(STDOUT_FILENO), RenderProgramName);
    TerminalGuard terminal;
    WatchFrameInput frame{options, name, ReadTerminalSize(), SavedAt(), presentation.mode, callers};
    WriteAllTo(STDOUT_FILENO, ComposeWatchFrame(frame));

    bool keyboardOpen = true;
    for (;;) {
        pollfd waits[3] = {{watcher, POLLIN, 0}, {signals.Descriptor(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (poll(waits, keyboardOpen ? 3 : 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        bool redraw = false;
        if (waits[1].revents & POLLIN) {
            bool end = false;
            bool suspend = false;
            for (int number; (number = signals.Next()) != 0;) {
                if (number == SIGWINCH) redraw = true;
                else if (number == SIGTSTP) suspend = true;
                else end = true;
                // SIGTERM and SIGHUP end the process by themselves once the terminal is restored.
                if (number == SIGTERM || number == SIGHUP) NoteEndSignal(number);
            }
            if (end) break;
            if (suspend) {
                terminal.Suspend(signals);
                redraw = true;
            }
        }
        if (keyboardOpen && (waits[2].revents & (POLLIN | POLLHUP | POLLERR))) {
            char keys[64];
            const ssize_t got = read(STDIN_FILENO, keys, sizeof keys);
            if (got <= 0) keyboardOpen = false;
            bool end = false;
            for (ssize_t i = 0; i < got; ++i)
                end = end || keys[i] == QuitKey || keys[i] == 'Q' || keys[i] == InterruptByte;
            if (end) break;
        }
        if (waits[0].revents & POLLIN) {
            // Every event waiting is read at once, so that one save draws one frame.
            alignas(inotify_event) char events[8192];
            for (ssize_t got; (got = read(watcher, events, sizeof events)) > 0;) {
                for (ssize_t at = 0; at < got;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                    if (event->len > 0 && name == event->name) redraw = true;
                    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                }
            }
            if (redraw) frame.savedAt = SavedAt();
        }
        if (redraw) {
            frame.size = ReadTerminalSize();
            WriteAllTo(STDOUT_FILENO, ComposeWatchFrame(frame));
        }
    }
    close(watcher);
    return 0;
}

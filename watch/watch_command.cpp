#include "watch/watch_command.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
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
#include "driver/process_io.h"
#include "driver/terminal_presentation.h"
#include "text/break_key.h"
#include "watch/watch_frame.h"

namespace {
// The terminal's own controls, used only here: the alternate screen keeps the shell's screen as
// it was, and the cursor stays hidden while frames are drawn.
constexpr std::string_view EnterAlternateScreen = "\x1b[?1049h\x1b[?25l\x1b[2J";
constexpr std::string_view LeaveAlternateScreen = "\x1b[0m\x1b[?25h\x1b[?1049l";
constexpr char QuitKey = 'q';
constexpr char InterruptByte = 3;  // Ctrl-C, when the terminal hands it over as a byte

int signalPipe[2] = {-1, -1};

extern "C" void OnWatchSignal(int number) {
    const auto byte = static_cast<char>(number);
    const int saved = errno;
    // A frame's read or write that waits ends at once, as everywhere else.
    if (number == SIGINT) RaiseBreak();
    else if (number == SIGTERM || number == SIGHUP) NoteEndSignal(number);
    [[maybe_unused]] const ssize_t ignored = write(signalPipe[1], &byte, 1);
    errno = saved;
}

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
    void Suspend() {
        Give();
        signal(SIGTSTP, SIG_DFL);
        raise(SIGTSTP);
        // Execution goes on here after SIGCONT.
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
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return Refuse(std::string("cannot watch: ") + std::strerror(errno), NoInputExitCode);
    struct sigaction action {};
    action.sa_handler = OnWatchSignal;
    sigemptyset(&action.sa_mask);
    constexpr int WatchedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP};
    for (const int number : WatchedSignals) sigaction(number, &action, nullptr);

    // The colours the preview would use in this terminal; plain rows when NO_COLOR asks for them.
    const TerminalPresentation presentation =
        ChoosePresentation(ReadTerminalEnvironment(STDOUT_FILENO), RenderProgramName);
    TerminalGuard terminal;
    WatchFrameInput frame{options, name, ReadTerminalSize(), SavedAt(), presentation.mode, callers};
    WriteAllTo(STDOUT_FILENO, ComposeWatchFrame(frame));

    bool keyboardOpen = true;
    for (;;) {
        pollfd waits[3] = {{watcher, POLLIN, 0}, {signalPipe[0], POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (poll(waits, keyboardOpen ? 3 : 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        bool redraw = false;
        if (waits[1].revents & POLLIN) {
            char number = 0;
            bool end = false;
            bool suspend = false;
            while (read(signalPipe[0], &number, 1) == 1) {
                if (number == SIGWINCH) redraw = true;
                else if (number == SIGTSTP) suspend = true;
                else end = true;
            }
            if (end) break;
            if (suspend) {
                terminal.Suspend();
                sigaction(SIGTSTP, &action, nullptr);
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

#include "watch/watch_command.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "process/process_io.h"
#include "process/terminal_presentation.h"
#include "text/break_key.h"
#include "watch/watch_frame.h"

namespace {
// The terminal's own controls, used only here: the alternate screen keeps the shell's screen as
// it was, and the cursor stays hidden while frames are drawn. Without automatic margins a
// character in the last column of the last row cannot scroll, so a terminal of 25 rows can show
// the board's 25 rows whole. The window title is saved and put back.
constexpr std::string_view EnterAlternateScreen = "\x1b[22;0t\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[2J";
constexpr std::string_view LeaveAlternateScreen = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l\x1b]2;\x07\x1b[23;0t";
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
// The folders to watch for a template: its own, and the folder of every link on the way to the
// file it names, so that a save of a linked template's target is seen. A folder that goes away
// (removed, renamed) is watched again as soon as one of its name is there once more.
class TemplateWatch {
public:
    explicit TemplateWatch(int inotify) : watcher(inotify) {}

    // Watches what `path` names now; true when a folder is watched that was not before.
    bool Follow(const std::string& path) {
        std::vector<std::pair<int, std::string>> now;
        missing = false;
        for (const auto& [folder, name] : LinkChain(path)) {
            const int descriptor = inotify_add_watch(watcher, folder.c_str(), WatchEvents);
            if (descriptor < 0) missing = true;
            else now.emplace_back(descriptor, name);
        }
        bool added = false;
        for (const auto& entry : now) {
            added = added ||
                    std::none_of(names.begin(), names.end(), [&](const auto& old) { return old.first == entry.first; });
        }
        for (const auto& old : names) {
            const bool kept =
                std::any_of(now.begin(), now.end(), [&](const auto& entry) { return entry.first == old.first; });
            if (!kept) inotify_rm_watch(watcher, old.first);
        }
        names = std::move(now);
        return added;
    }
    // An event about the template or a link to it, or about a watched folder itself.
    bool Concerns(const inotify_event& event) {
        if (event.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
            if (!(event.mask & IN_IGNORED)) inotify_rm_watch(watcher, event.wd);
            std::erase_if(names, [&](const auto& entry) { return entry.first == event.wd; });
            return true;
        }
        return event.len > 0 && std::any_of(names.begin(), names.end(), [&](const auto& entry) {
                   return entry.first == event.wd && entry.second == event.name;
               });
    }
    // A folder on the way is missing: the caller looks again from time to time.
    bool Missing() const { return missing; }

    static constexpr uint32_t WatchEvents =
        IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CREATE | IN_DELETE_SELF | IN_MOVE_SELF;

private:
    // As many links as the kernel follows in one path.
    static constexpr int MostLinks = 40;

    // (folder, file name) of the path and of each link it leads through.
    static std::vector<std::pair<std::string, std::string>> LinkChain(std::filesystem::path path) {
        std::vector<std::pair<std::string, std::string>> chain;
        for (int links = 0; links <= MostLinks; ++links) {
            const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
            std::error_code error;
            chain.emplace_back(std::filesystem::absolute(folder, error).string(), path.filename().string());
            if (!std::filesystem::is_symlink(path, error)) break;
            const std::filesystem::path target = std::filesystem::read_symlink(path, error);
            if (error) break;
            path = target.is_absolute() ? target : folder / target;
        }
        return chain;
    }

    int watcher;
    std::vector<std::pair<int, std::string>> names;  // watch descriptor and the file name it is for
    bool missing = false;
};
}  // namespace

namespace {
// What one wait brought: a frame to draw, the page to swap, or the end of the mode.
struct Wake {
    bool redraw = false;
    bool swapPage = false;
    bool end = false;
};

// The signals that came: the end, a new size, or Ctrl-Z.
void ReadSignals(TerminalGuard& terminal, const SignalReader& signals, Wake& wake) {
    bool suspend = false;
    for (int number; (number = signals.Next()) != 0;) {
        if (number == SIGWINCH) wake.redraw = true;
        else if (number == SIGTSTP) suspend = true;
        else wake.end = true;
        // SIGTERM and SIGHUP end the process by themselves once the terminal is restored.
        if (number == SIGTERM || number == SIGHUP) NoteEndSignal(number);
    }
    if (suspend && !wake.end) {
        terminal.Suspend(signals);
        wake.redraw = true;
    }
}

void ReadKeys(bool& keyboardOpen, Wake& wake) {
    char keys[64];
    const ssize_t got = read(STDIN_FILENO, keys, sizeof keys);
    if (got <= 0) keyboardOpen = false;
    for (ssize_t i = 0; i < got; ++i) {
        wake.end = wake.end || keys[i] == QuitKey || keys[i] == 'Q' || keys[i] == InterruptByte;
        wake.swapPage = wake.swapPage != (keys[i] == FindingsKey || keys[i] == 'F');
    }
}

// Every event waiting is read at once, so that one save draws one frame.
void ReadEvents(int watcher, TemplateWatch& watch, Wake& wake) {
    alignas(inotify_event) char events[8192];
    for (ssize_t got; (got = read(watcher, events, sizeof events)) > 0;) {
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            wake.redraw = watch.Concerns(*event) || wake.redraw;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

// A folder on the way that is missing is looked for this often.
constexpr int MissingFolderPollMilliseconds = 200;

void WatchLoop(int watcher, TemplateWatch& watch, const std::string& target, const SignalReader& signals,
               WatchFrameInput& frame) {
    TerminalGuard terminal;
    WriteAllTo(STDOUT_FILENO, ComposeWatchFrame(frame));
    std::error_code noFolder;
    const std::filesystem::path startFolder = std::filesystem::current_path(noFolder);
    bool keyboardOpen = true;
    for (;;) {
        pollfd waits[3] = {{watcher, POLLIN, 0}, {signals.Descriptor(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        const int timeout = watch.Missing() ? MissingFolderPollMilliseconds : -1;
        if (poll(waits, keyboardOpen ? 3 : 2, timeout) < 0 && errno != EINTR) break;
        Wake wake;
        if (waits[1].revents & POLLIN) ReadSignals(terminal, signals, wake);
        if (keyboardOpen && (waits[2].revents & (POLLIN | POLLHUP | POLLERR))) ReadKeys(keyboardOpen, wake);
        if (wake.end) break;
        bool saved = false;
        if (waits[0].revents & POLLIN) {
            ReadEvents(watcher, watch, wake);
            saved = wake.redraw;
        }
        if (saved || watch.Missing()) {
            // A folder made again: the current folder, if it was that one, is entered again.
            const bool back = watch.Follow(target);
            if (back && !noFolder) std::filesystem::current_path(startFolder, noFolder);
            saved = saved || back;
            wake.redraw = wake.redraw || back;
        }
        if (wake.swapPage) frame.findingsPage = !frame.findingsPage;
        if (wake.redraw || wake.swapPage) {
            frame.size = ReadTerminalSize();
            WriteAllTo(STDOUT_FILENO, ComposeWatchFrame(frame));
        }
    }
}
}  // namespace

int RunWatchCommand(const WatchOptions& options, const CallerDay* callers) {
    if (!isatty(STDOUT_FILENO)) return Refuse("--watch needs a terminal on standard output", ExitUsage);
    if (options.templatePath == StandardInputName)
        return Refuse("--watch needs a template file, not standard input", ExitUsage);

    const std::filesystem::path path(options.templatePath);
    const std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
    std::error_code error;
    const std::string target = std::filesystem::absolute(path, error).string();
    const int watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // The folders, not the file: an editor that saves a new file and renames it over the old one
    // leaves a watch on the file behind with the old file.
    if (watcher < 0 || error || inotify_add_watch(watcher, folder.c_str(), TemplateWatch::WatchEvents) < 0) {
        return Refuse("cannot watch " + QuotedArgument(folder) + ": " + std::strerror(errno), ExitNoInput);
    }
    TemplateWatch watch(watcher);
    watch.Follow(target);
    const SignalReader signals;
    if (signals.Descriptor() < 0) return Refuse(std::string("cannot watch: ") + std::strerror(errno), ExitNoInput);

    // The colours the preview would use in this terminal; plain rows when NO_COLOR asks for them.
    const TerminalPresentation presentation =
        ChoosePresentation(ReadTerminalEnvironment(STDOUT_FILENO), RenderProgramName);
    WatchFrameInput frame{options, path.filename().string(), ReadTerminalSize(), presentation.mode, callers};
    WatchLoop(watcher, watch, target, signals, frame);
    close(watcher);
    return 0;
}

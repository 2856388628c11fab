// Faults of the file system, the output and the break key, each a row run against the real
// executables with real files, links, pipes, /dev/full and closed descriptors: the exit code,
// standard error, and that the template's bytes are what they were.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"
#include "text/utf8.h"

namespace {
using Clock = std::chrono::steady_clock;

enum class Program : uint8_t { Output, Render };
// What stands in the work folder as quorvin.frm.
// LatePipe: a named pipe whose writer comes half a second after the run starts, writes
// TemplateBytes and closes; WriterlessPipe: one nobody ever opens for writing.
enum class Template : uint8_t { Regular, ZeroLink, SilentPipe, TricklingPipe, LatePipe, WriterlessPipe, Absent };
// Standard output; AppendedToInput and ReadWriteInput open `screenFile` of the work folder as
// ">>" and "1<>" do, Terminal is a pseudo-terminal that is also the run's controlling terminal.
enum class Screen : uint8_t {
    // The file lies beside the work folder, not in it, so it does not count as an entry that the
    // run added.
    File,
    // The device accepts the open and fails each write with "No space left on device".
    DevFull,
    // Descriptor 1 is closed before the program starts, so writing to it gives "Bad file
    // descriptor".
    Closed,
    // The reading end is closed before the run and SIGPIPE has its default action, so the first
    // write ends the process: 128 + 13 = 141.
    BrokenPipe,
    // The same pipe with SIGPIPE ignored: the write returns an error instead, and the program gets
    // to report it and exit with 74.
    BrokenPipeIgnored,
    // Filled beforehand and never read, so the run's first write waits until the break arrives.
    FullPipe,
    AppendedToInput,
    ReadWriteInput,
    Terminal,
};
enum class Break : uint8_t { None, WhileRunning, IgnoredAtStart };
// What the run finds open as descriptor 3: a file no name leads to.
// Stale: the file holds a long text from before, which the run's output must replace whole.
enum class Descriptor : uint8_t { None, DeletedFile, Memfd, StaleDeletedFile, StaleMemfd };

// A generous bound: the break is acted on within milliseconds; this only keeps a hang from passing.
constexpr auto BreakBound = std::chrono::seconds(2);
constexpr auto BreakDelay = std::chrono::milliseconds(300);  // how long an ignored break is watched
constexpr auto HeldFsyncBound = std::chrono::seconds(5);     // strace holds an fsync for a second, signals or not
// The shell's convention: SIGTERM is 15, so a run it ends is expected to give 143.
constexpr int SignalDeath = 128;                             // exit status of a process ended by signal n: 128 + n
// Must agree with the rows that write to /dev/fd/3 and /proc/self/fd/3.
constexpr int SpareDescriptor = 3;
constexpr uint16_t TerminalRows = 30;
constexpr uint16_t TerminalColumns = 100;

// The temporary path is known only at run time, so the table carries this mark and Run puts the
// real path in its place, once per argument.
constexpr std::string_view WorkFolder = "@WORK@";
// Both the content of a Regular template and the value it is compared with after the run, so a
// single changed or truncated byte fails the row.
const std::string TemplateBytes = "[HEADER_BEGIN]\r\nHello\r\n[USER]\r\n@NAME(20)\r\n[HEADER_END]\r\n";
// Resets private mode 1049, which switches a terminal back to its normal screen. Finding it in the
// terminal's output shows that --watch restored the screen before it ended, also when a signal
// ended it.
const std::string LeaveAlternateScreen = "\x1b[?1049l";

struct Fault {
    std::string what;
    Program program;
    std::vector<std::string> arguments;  // "@WORK@" stands for the work folder's absolute path
    int exitStatus;
    std::string errors;
    Template templateKind = Template::Regular;
    Screen screen = Screen::File;
    Break breakKey = Break::None;
    std::string screenHas = "";  // a text the screen shows, when it went to a file or the terminal
    // More files in the work folder, by name and bytes; each must be as it was after the run.
    std::vector<std::pair<std::string, std::string>> files = {};
    std::string screenFile = "quorvin.frm";
    std::string input = "";  // standard input's bytes through a pipe; /dev/null when empty
    int signal = SIGINT;     // what a break sends
    std::string keys = "";   // typed on the terminal, which is also standard input, in place of the signal
    Descriptor descriptor = Descriptor::None;
    std::string descriptorHas = "";         // what was written into it
    std::vector<std::string> created = {};  // the entries the run adds to the work folder; no other may appear
    bool fsyncHeld = false;     // under strace, every fsync held for a second, so that the break comes during one
    bool needsRoot = false;     // plants files of another user
    rlim_t addressSpace = 0;    // the run's memory limit; none when 0
    std::string latePipe = "";  // one of `files` made a named pipe whose writer comes late, as LatePipe's
    bool screenSafe = false;    // the terminal's bytes hold no control but CR and LF, no C1, only UTF-8
};

const std::string StaleText = [] {
    std::string text;
    while (text.size() < 6000) text += "stale tail ";
    return text;
}();

// What a terminal would act on: a control byte other than CR and LF, DEL, a C1 code or a byte
// that is no UTF-8; empty when there is none.
std::string TerminalControlIn(std::string_view bytes) {
    for (size_t at = 0; at < bytes.size();) {
        const Utf8Character character = DecodeUtf8(bytes, at);
        const char32_t code = character.code;
        if (character.length == 0 || (code < 0x20 && code != '\r' && code != '\n') || (code >= 0x7F && code <= 0x9F))
            return "at byte " + std::to_string(at);
        at += character.length;
    }
    return {};
}

constexpr auto LateWriterDelay = std::chrono::milliseconds(500);

// What Run observed, for the test to compare with the row. If a pipe or the terminal cannot be set
// up, Run returns it untouched, and the exit status -1 matches no row.
struct Outcome {
    int exitStatus = -1;
    std::string errors;
    std::string screen;
    std::string descriptorBytes;
    Clock::duration breakToExit{};
    // True when the bound ran out before the process ended: the expected result for an ignored
    // break and a failure for one that should work.
    bool stillRunningAfterBreak = false;
};

// Needs only to differ from root, who owns the sticky folder, as the two planted links are told
// apart by their owner.
constexpr uid_t OtherUser = 65534;
// 48 MiB against inputs of 20 MiB: a third copy of the input alone would need 60 MiB and pass the
// limit.
constexpr rlim_t SmallMemory = rlim_t{48} << 20;
#if defined(__SANITIZE_ADDRESS__)
// GCC defines the macro while Clang answers through __has_feature, hence the two branches. Rows
// with a memory limit are skipped in such a build.
constexpr bool AddressSanitizer = true;  // it reserves far more address space than any limit leaves
#elif defined(__has_feature)
constexpr bool AddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool AddressSanitizer = false;
#endif

// Only the top level is listed, by name and not by content. A set makes the comparison independent
// of the order in which the directory is read, which is unspecified.
std::set<std::string> Entries(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

class FaultRunner {
public:
    explicit FaultRunner(const Fault& row) : fault(row) {
        std::filesystem::create_directory(work / "sub");
        std::filesystem::create_symlink("absent.frm", work / "dangling.frm");
        mkfifo((work / "unread.fifo").c_str(), 0600);
        for (const auto& [name, bytes] : fault.files) {
            if (name == fault.latePipe) mkfifo((work / name).c_str(), 0600);
            else std::ofstream(work / name, std::ios::binary) << bytes;
        }
        if (geteuid() == 0) PlantStickyFolder();
        switch (fault.templateKind) {
            case Template::Regular: std::ofstream(work / "quorvin.frm", std::ios::binary) << TemplateBytes; break;
            case Template::ZeroLink: std::filesystem::create_symlink("/dev/zero", work / "quorvin.frm"); break;
            case Template::SilentPipe:
            case Template::TricklingPipe:
                mkfifo((work / "quorvin.frm").c_str(), 0600);
                // Held open for writing, so that the run's read waits instead of meeting the end.
                pipeWriter = open((work / "quorvin.frm").c_str(), O_RDWR | O_CLOEXEC);
                break;
            case Template::LatePipe:
            case Template::WriterlessPipe: mkfifo((work / "quorvin.frm").c_str(), 0600); break;
            case Template::Absent: break;
        }
        switch (fault.descriptor) {
            case Descriptor::None: break;
            case Descriptor::DeletedFile:
                spare = open((work / "victim.txt").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
                unlink((work / "victim.txt").c_str());
                break;
            case Descriptor::Memfd: spare = static_cast<int>(syscall(SYS_memfd_create, "qv", MFD_CLOEXEC)); break;
            case Descriptor::StaleDeletedFile:
                spare = open((work / "victim.txt").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
                unlink((work / "victim.txt").c_str());
                (void)!write(spare, StaleText.data(), StaleText.size());
                break;
            case Descriptor::StaleMemfd:
                spare = static_cast<int>(syscall(SYS_memfd_create, "qv", MFD_CLOEXEC));
                (void)!write(spare, StaleText.data(), StaleText.size());
                break;
        }
        before = Entries(work);
    }
    ~FaultRunner() {
        for (const int descriptor : {pipeWriter, spare, terminal})
            if (descriptor >= 0) close(descriptor);
        if (lateWriter > 0) {
            kill(lateWriter, SIGKILL);
            waitpid(lateWriter, nullptr, 0);
        }
    }

    Outcome Run() {
        int screenPipe[2] = {-1, -1};
        if (fault.screen == Screen::BrokenPipe || fault.screen == Screen::BrokenPipeIgnored ||
            fault.screen == Screen::FullPipe) {
            if (pipe2(screenPipe, O_CLOEXEC) != 0) return {};
            if (fault.screen == Screen::FullPipe) FillPipe(screenPipe[1]);
            else close(std::exchange(screenPipe[0], -1));  // nobody will ever read
        }
        if (fault.screen == Screen::Terminal && !OpenTerminal()) return {};
        int inputPipe[2] = {-1, -1};
        if (!fault.input.empty()) {
            if (pipe2(inputPipe, O_CLOEXEC) != 0) return {};
            (void)!write(inputPipe[1], fault.input.data(), fault.input.size());
            close(std::exchange(inputPipe[1], -1));
        }
        std::vector<std::string> arguments;
        if (fault.fsyncHeld) {
            arguments = {
                "strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=fsync", "-e", "inject=fsync:delay_enter=1000000",
                "--"};
        }
        arguments.push_back(fault.program == Program::Output ? QUORVIN_BINARY : QUORVIN_RENDER_BINARY);
        for (std::string argument : fault.arguments) {
            const size_t at = argument.find(WorkFolder);
            if (at != std::string::npos) argument.replace(at, WorkFolder.size(), work.string());
            arguments.push_back(argument);
        }
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);

        const pid_t child = fork();
        if (child == 0) Child(argv, screenPipe[1], inputPipe[0]);
        StartLateWriter();
        if (screenPipe[1] >= 0) close(screenPipe[1]);
        if (inputPipe[0] >= 0) close(inputPipe[0]);

        Outcome outcome;
        int status = 0;
        bool reaped = false;
        if (fault.breakKey != Break::None) {
            const pid_t target = fault.fsyncHeld ? TraceeOf(child) : child;
            WaitUntilWaiting(target);
            if (fault.keys.empty()) kill(target, fault.signal);
            else (void)!write(terminal, fault.keys.data(), fault.keys.size());
            const Clock::time_point sent = Clock::now();
            const Clock::duration bound = fault.breakKey == Break::IgnoredAtStart ? Clock::duration(BreakDelay)
                                          : fault.fsyncHeld                       ? HeldFsyncBound
                                                                                  : BreakBound;
            while (!(reaped = waitpid(child, &status, WNOHANG) == child) && Clock::now() - sent < bound) {
                Trickle();
                DrainTerminal();
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            outcome.breakToExit = Clock::now() - sent;
            outcome.stillRunningAfterBreak = !reaped;
            // The end of the template lets a run that ignored the break finish.
            if (pipeWriter >= 0) close(std::exchange(pipeWriter, -1));
        }
        if (!reaped && !WaitAtMost(child, status, std::chrono::seconds(fault.fsyncHeld ? 20 : 10))) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
        DrainTerminal();
        if (screenPipe[0] >= 0) close(screenPipe[0]);
        outcome.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : SignalDeath + WTERMSIG(status);
        outcome.errors = ReadWholeFile(folder / "stderr");
        outcome.screen = fault.screen == Screen::Terminal ? terminalBytes : ReadWholeFile(folder / "stdout");
        if (spare >= 0) {
            char bytes[4096];
            const ssize_t got = pread(spare, bytes, sizeof bytes, 0);
            if (got > 0) outcome.descriptorBytes.assign(bytes, static_cast<size_t>(got));
        }
        return outcome;
    }

    const std::filesystem::path& Work() const { return work; }
    // The work folder's entries as they were before the run, and the ones the row expects it to add.
    std::set<std::string> ExpectedEntries() const {
        // Comparing for equality with this set catches both a stray file, such as a temporary one
        // left behind, and an entry that disappeared.
        std::set<std::string> expected = before;
        expected.insert(fault.created.begin(), fault.created.end());
        return expected;
    }

private:
    // The writer of a late pipe: it opens the pipe (waiting for its reader) after LateWriterDelay.
    void StartLateWriter() {
        std::string name = fault.templateKind == Template::LatePipe ? "quorvin.frm" : fault.latePipe;
        if (name.empty()) return;
        std::string bytes = TemplateBytes;
        for (const auto& [file, content] : fault.files)
            if (file == name) bytes = content;
        lateWriter = fork();
        if (lateWriter != 0) return;
        std::this_thread::sleep_for(LateWriterDelay);
        const int writer = open((work / name).c_str(), O_WRONLY | O_CLOEXEC);
        if (writer >= 0) (void)!write(writer, bytes.data(), bytes.size());
        _exit(0);
    }

    // sticky/ as /tmp is, with a link another user planted to victim.txt and one of the folder's owner.
    void PlantStickyFolder() const {
        std::filesystem::create_directory(work / "sticky");
        chmod((work / "sticky").c_str(), 01777);
        std::ofstream(work / "victim.txt") << "victim";
        std::filesystem::create_symlink("../victim.txt", work / "sticky" / "planted.txt");
        if (lchown((work / "sticky" / "planted.txt").c_str(), OtherUser, OtherUser) != 0) return;
        std::filesystem::create_symlink("../own.txt", work / "sticky" / "own-link.txt");
        // The accepting edges: a link of the folder's owner who is not the caller, and a sticky
        // folder that not everyone may write.
        std::filesystem::create_directory(work / "others-sticky");
        chmod((work / "others-sticky").c_str(), 01777);
        std::filesystem::create_symlink("../owners.txt", work / "others-sticky" / "owners-link.txt");
        if (lchown((work / "others-sticky" / "owners-link.txt").c_str(), OtherUser, OtherUser) != 0 ||
            chown((work / "others-sticky").c_str(), OtherUser, OtherUser) != 0)
            return;
        std::filesystem::create_directory(work / "closed-sticky");
        chmod((work / "closed-sticky").c_str(), 01755);
        std::filesystem::create_symlink("../closed.txt", work / "closed-sticky" / "planted.txt");
        (void)!lchown((work / "closed-sticky" / "planted.txt").c_str(), OtherUser, OtherUser);
    }

    // Opens the controlling side of a pseudo-terminal; the child opens the other side by name.
    // O_NOCTTY keeps the terminal from becoming the test process's own, and grantpt and unlockpt
    // must both succeed before the other side can be opened.
    bool OpenTerminal() {
        terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) return false;
        const winsize size{TerminalRows, TerminalColumns, 0, 0};
        ioctl(terminal, TIOCSWINSZ, &size);
        // ptsname answers from a static buffer that a later call overwrites, so the name is copied
        // into a string.
        terminalName = ptsname(terminal);
        // Lets DrainTerminal read whatever is there and return at once instead of waiting for
        // more.
        fcntl(terminal, F_SETFL, O_NONBLOCK);
        return true;
    }

    // Reads what the run wrote to the terminal so far, so that its writes never wait on a full one.
    void DrainTerminal() {
        if (terminal < 0) return;
        char bytes[4096];
        // Stops at the first read that gives nothing: either the buffer is empty for now, or the
        // program's side has been closed.
        for (ssize_t got; (got = read(terminal, bytes, sizeof bytes)) > 0;)
            terminalBytes.append(bytes, static_cast<size_t>(got));
    }

    static void FillPipe(int writer) {
        // Non-blocking mode makes the write that no longer fits fail instead of waiting. With
        // Linux's usual 65536 bytes, 16 blocks of 4096 fill the pipe and the 17th write ends the
        // loop.
        fcntl(writer, F_SETFL, O_NONBLOCK);
        const std::string block(4096, 'x');
        while (write(writer, block.data(), block.size()) > 0) {}
        // The flag belongs to the open pipe and not to one descriptor, so the child would share
        // it. Left on, the program's write would fail at once, where the row needs it to wait.
        fcntl(writer, F_SETFL, 0);
    }

    // A template that never ends but never waits long: one byte, never a line end, every few milliseconds.
    void Trickle() const {
        // The check of pipeWriter matters after Run has closed it to end the template. The result
        // of the write is dropped, as a single lost byte makes no difference.
        if (fault.templateKind == Template::TricklingPipe && pipeWriter >= 0) (void)!write(pipeWriter, "x", 1);
    }

    // The program strace started, once it has exec'd it (strace forks short-lived probes first).
    static pid_t TraceeOf(pid_t tracer) {
        // Linux lists a thread's child processes in this file; it is opened anew in each round,
        // because strace's children come and go.
        const std::string children =
            "/proc/" + std::to_string(tracer) + "/task/" + std::to_string(tracer) + "/children";
        const Clock::time_point until = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < until) {
            std::ifstream list(children);
            for (pid_t tracee = 0; list >> tracee;) {
                std::string program;
                // The arguments in cmdline are separated by NUL bytes, so reading up to the first
                // one gives the program's path. Before its exec a forked child still shows
                // strace's own command line and is passed over.
                std::getline(std::ifstream("/proc/" + std::to_string(tracee) + "/cmdline"), program, '\0');
                if (program == QUORVIN_RENDER_BINARY) return tracee;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // After 10 seconds without a match the tracer stands in, so the row fails on its results
        // instead of hanging here.
        return tracer;
    }

    // Until the child catches the signal (unless it keeps SIGINT ignored) and waits in a read, a
    // write or an open (as /proc/<pid>/syscall shows it, seen three times so that the start-up's
    // short reads do not count), or in a held fsync, so that the signal comes during the wait
    // whatever the machine's load.
    void WaitUntilWaiting(pid_t child) {
        const std::string procFolder = "/proc/" + std::to_string(child);
        int seen = 0;
        const Clock::time_point until = Clock::now() + std::chrono::seconds(10);
        while (seen < 3 && Clock::now() < until) {
            Trickle();
            DrainTerminal();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (fault.breakKey != Break::IgnoredAtStart && fault.signal != SIGKILL &&
                !CatchesSignal(procFolder, fault.signal))
                continue;
            long number = -1;
            std::ifstream(procFolder + "/syscall") >> number;
            if (fault.fsyncHeld ? number == SYS_fsync
                                : number == SYS_read || number == SYS_write || number == SYS_openat ||
                                      number == SYS_poll || number == SYS_ppoll) {
                ++seen;
            }
        }
    }

    // The "SigCgt" mask of /proc/<pid>/status has the signal's bit once its handler is in.
    static bool CatchesSignal(const std::string& procFolder, int signal) {
        std::ifstream status(procFolder + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("SigCgt:", 0) != 0) continue;
            // Signal n has bit n - 1 of the hexadecimal mask: SIGINT, 2, is 0x2 and SIGTERM, 15,
            // is 0x4000. The text after the seven characters of "SigCgt:" starts with a tab, which
            // stoull skips.
            const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
            return (caught >> (signal - 1) & 1U) != 0;
        }
        // Reached when the process is gone or its status has no such line; the caller then simply
        // tries again until its own deadline.
        return false;
    }

    // waitpid has no time limit of its own, so it is polled. Draining in between keeps a program
    // that writes much to the terminal from waiting forever. `status` is filled only when the
    // result is true.
    bool WaitAtMost(pid_t child, int& status, Clock::duration limit) {
        const Clock::time_point until = Clock::now() + limit;
        while (Clock::now() < until) {
            if (waitpid(child, &status, WNOHANG) == child) return true;
            DrainTerminal();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // Called in the child. The result becomes descriptor 1, and -1 tells Child to close it, which
    // is how Closed is made; a failed open looks the same to Child.
    int OpenScreen(int screenPipeWriter) const {
        const std::string screenFile = (work / fault.screenFile).string();
        switch (fault.screen) {
            case Screen::File: return open((folder / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            case Screen::DevFull: return open("/dev/full", O_WRONLY);
            // Neither this nor the read-write form truncates, so the file still has its bytes when
            // the program starts and any change found later is the program's doing.
            case Screen::AppendedToInput: return open(screenFile.c_str(), O_WRONLY | O_APPEND);
            case Screen::ReadWriteInput: return open(screenFile.c_str(), O_RDWR);
            case Screen::Closed: return -1;
            case Screen::BrokenPipe:
            case Screen::BrokenPipeIgnored:
            case Screen::FullPipe: return screenPipeWriter;
            case Screen::Terminal:
                // A new session whose controlling terminal the pseudo-terminal becomes, as /dev/tty.
                setsid();
                return open(terminalName.c_str(), O_RDWR);
        }
        return -1;
    }

    // Runs between fork and exec and ends in the program or in _exit, which skips the test
    // process's exit handlers and leaves its buffered output unwritten. Status 126 means that the
    // setup failed and 127 that the program could not be started; no row expects either.
    [[noreturn]] void Child(std::vector<char*>& argv, int screenPipeWriter, int inputReader) const {
        // An ignored signal stays ignored across exec, while a handler would be reset to the
        // default, so this is how the program inherits the state a row asks for.
        signal(SIGINT, fault.breakKey == Break::IgnoredAtStart ? SIG_IGN : SIG_DFL);
        signal(SIGPIPE, fault.screen == Screen::BrokenPipeIgnored ? SIG_IGN : SIG_DFL);
        for (const int end : {SIGTERM, SIGHUP}) signal(end, SIG_DFL);  // whatever the test runner ignores
        const int errors = open((folder / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int screen = OpenScreen(screenPipeWriter);
        // Standard input is the prepared pipe if the row has input, else the terminal if it has
        // keys to type, else /dev/null, which ends at once.
        const int input = inputReader >= 0 ? inputReader : !fault.keys.empty() ? screen : open("/dev/null", O_RDONLY);
        if (input < 0 || errors < 0 || dup2(input, STDIN_FILENO) < 0 || dup2(errors, STDERR_FILENO) < 0) _exit(126);
        // For a closed screen there is nothing to duplicate; descriptor 1, inherited from the test
        // process, has to be closed explicitly.
        if (screen >= 0 ? dup2(screen, STDOUT_FILENO) < 0 : close(STDOUT_FILENO) != 0) _exit(126);
        // dup2 onto itself would keep close-on-exec.
        if (spare >= 0 && (spare == SpareDescriptor ? fcntl(spare, F_SETFD, 0) : dup2(spare, SpareDescriptor)) < 0)
            _exit(126);
        // The rows name their files relative to the work folder, and messages are compared with
        // those short names in them.
        if (chdir(work.c_str()) != 0) _exit(126);
        if (fault.fsyncHeld) {  // the leak checker of a sanitizer build cannot work under ptrace
            const char* options = getenv("ASAN_OPTIONS");
            // Appended to the options already set, so that the others stay in force.
            setenv("ASAN_OPTIONS", (std::string(options ? options : "") + ":detect_leaks=0").c_str(), 1);
        }
        // Set as the last step before the exec, so that the limit bears on the program and not on
        // the preparations above.
        const rlimit memory{fault.addressSpace, fault.addressSpace};
        if (fault.addressSpace != 0 && setrlimit(RLIMIT_AS, &memory) != 0) _exit(126);
        // Searches PATH, which is how the plain name "strace" is found.
        execvp(argv[0], argv.data());
        _exit(127);
    }

    const Fault& fault;
    TemporaryFolder temporary;
    const std::filesystem::path folder = temporary.Path();
    const std::filesystem::path work = [this] {
        std::filesystem::create_directory(folder / "work");
        return folder / "work";
    }();
    int pipeWriter = -1;
    pid_t lateWriter = -1;
    int spare = -1;
    int terminal = -1;
    std::string terminalName;
    std::string terminalBytes;
    std::set<std::string> before;
};

const std::string CannotWriteScreen = ": cannot write the screen: ";
const std::string RenderRefusal = "quorvin-render: refusing to write over the template 'quorvin.frm'\n";
const std::string ReadLimitNote =
    ": 'quorvin.frm': stopped reading after 1 MiB (1048576 bytes): a template is at most 50 lines of 255 characters\n";
// quorvin-render explains the stop in the form of --check.
const std::string RenderReadLimitNote =
    "quorvin.frm: error: cannot read the template: stopped reading after 1 MiB (1048576 bytes): a template is at "
    "most 50 lines of 255 characters; the board shows \"Runtime error 005\" and exits with 5 [read]\n";
// Builds valid JSON of empty callers: a count of 2 gives {"callers": [{},{}]}. A million of them
// make about 3 MB, far beyond the 32766 at which the row expects the reading to stop.
std::string ManyCallers(int count) {
    std::string json = R"({"callers": [)";
    for (int i = 0; i < count; ++i) json += i ? ",{}" : "{}";
    return json + "]}";
}
}  // namespace

TEST(Faults, EveryFaultHasItsDefinedAnswer) {
    const std::vector<Fault> faults = {
        // The output is never the template: every name, link and folder form is refused before the run.
        {.what = "folder form",
         .program = Program::Render,
         .arguments = {"-o", "quorvin.frm/", "quorvin.frm"},
         .exitStatus = 64,
         .errors = RenderRefusal},
        {.what = "folder form with a dot",
         .program = Program::Render,
         .arguments = {"-o", "quorvin.frm/.", "quorvin.frm"},
         .exitStatus = 64,
         .errors = RenderRefusal},
        {.what = "dotted folder form",
         .program = Program::Render,
         .arguments = {"--output", "./quorvin.frm/"},
         .exitStatus = 64,
         .errors = RenderRefusal},
        {.what = "doubled slash",
         .program = Program::Render,
         .arguments = {"--output=quorvin.frm//"},
         .exitStatus = 64,
         .errors = RenderRefusal},
        {.what = "absolute name",
         .program = Program::Render,
         .arguments = {"-o", "@WORK@/quorvin.frm"},
         .exitStatus = 64,
         .errors = RenderRefusal},
        {.what = "through a folder and back",
         .program = Program::Render,
         .arguments = {"-o", "sub/../quorvin.frm"},
         .exitStatus = 64,
         .errors = RenderRefusal},
        {.what = "standard output appends to the template",
         .program = Program::Render,
         .arguments = {},
         .exitStatus = 64,
         .errors = RenderRefusal,
         .screen = Screen::AppendedToInput},
        {.what = "the board's program appending to its template",
         .program = Program::Output,
         .arguments = {},
         .exitStatus = 74,
         .errors = "quorvin-output" + CannotWriteScreen + "standard output is the template 'quorvin.frm'\n",
         .screen = Screen::AppendedToInput},
        // No template yet: the output still cannot take its place.
        {.what = "absolute name of a missing template",
         .program = Program::Render,
         .arguments = {"-o", "@WORK@/absent.frm", "absent.frm"},
         .exitStatus = 64,
         .errors = "quorvin-render: refusing to write over the template 'absent.frm'\n",
         .templateKind = Template::Absent},
        {.what = "missing template through a folder",
         .program = Program::Render,
         .arguments = {"-o", "sub/../absent.frm", "absent.frm"},
         .exitStatus = 64,
         .errors = "quorvin-render: refusing to write over the template 'absent.frm'\n",
         .templateKind = Template::Absent},
        {.what = "dangling link to a missing template",
         .program = Program::Render,
         .arguments = {"-o", "dangling.frm", "absent.frm"},
         .exitStatus = 64,
         .errors = "quorvin-render: refusing to write over the template 'absent.frm'\n",
         .templateKind = Template::Absent},
        // A screen that cannot be written is no success.
        {.what = "board's screen into /dev/full",
         .program = Program::Output,
         .arguments = {},
         .exitStatus = 74,
         .errors = "quorvin-output" + CannotWriteScreen + "No space left on device\n",
         .screen = Screen::DevFull},
        {.what = "board's screen closed",
         .program = Program::Output,
         .arguments = {},
         .exitStatus = 74,
         .errors = "quorvin-output" + CannotWriteScreen + "Bad file descriptor\n",
         .screen = Screen::Closed},
        {.what = "board's screen into a broken pipe, SIGPIPE ignored",
         .program = Program::Output,
         .arguments = {},
         .exitStatus = 74,
         .errors = "quorvin-output" + CannotWriteScreen + "Broken pipe\n",
         .screen = Screen::BrokenPipeIgnored},
        {.what = "board's screen into a broken pipe",
         .program = Program::Output,
         .arguments = {},
         .exitStatus = SignalDeath + SIGPIPE,
         .errors = "",
         .screen = Screen::BrokenPipe},
        {.what = "render into /dev/full",
         .program = Program::Render,
         .arguments = {},
         .exitStatus = 74,
         .errors = "quorvin-render" + CannotWriteScreen + "No space left on device\n",
         .screen = Screen::DevFull},
        {.what = "render into a closed screen",
         .program = Program::Render,
         .arguments = {},
         .exitStatus = 74,
         .errors = "quorvin-render" + CannotWriteScreen + "Bad file descriptor\n",
         .screen = Screen::Closed},
        {.what = "render into a broken pipe, SIGPIPE ignored",
         .program = Program::Render,
         .arguments = {},
         .exitStatus = 74,
         .errors = "quorvin-render" + CannotWriteScreen + "Broken pipe\n",
         .screen = Screen::BrokenPipeIgnored},
        {.what = "--output /dev/stdout",
         .program = Program::Render,
         .arguments = {"-o", "/dev/stdout", "--at", FixedAt},
         .exitStatus = 0,
         .errors = "",
         .screenHas = "Hello"},
        {.what = "--output /dev/full",
         .program = Program::Render,
         .arguments = {"-o", "/dev/full"},
         .exitStatus = 74,
         .errors = "quorvin-render: cannot write '/dev/full': No space left on device\n"},
        // A template that never ends is read up to the bound.
        {.what = "board's template a link to /dev/zero",
         .program = Program::Output,
         .arguments = {},
         .exitStatus = 5,
         .errors = "quorvin-output" + ReadLimitNote,
         .templateKind = Template::ZeroLink,
         .screenHas = "Runtime error 005 at 0001:0050."},
        {.what = "render's template a link to /dev/zero",
         .program = Program::Render,
         .arguments = {},
         .exitStatus = 5,
         .errors = RenderReadLimitNote,
         .templateKind = Template::ZeroLink,
         .screenHas = "Runtime error 005 at 0001:0050."},
        // Echoed arguments carry no control.
        {.what = "C1 control in a value",
         .program = Program::Render,
         .arguments = {"--format",
                       "\xc2\x9b"
                       "2J"},
         .exitStatus = 64,
         .errors = "quorvin-render: invalid --format value '?2J': use text, ansi, html, cells, png, stream or ans\n"},
        {.what = "controls in a file name",
         .program = Program::Render,
         .arguments = {"-o", "\x1b]0;x\x07/\x9b", "quorvin.frm"},
         .exitStatus = 73,
         .errors = "quorvin-render: cannot create '?]0;x?/?': No such file or directory\n"},
        // The break key, while a read waits, a write waits and a read never ends.
        {.what = "break while the board reads a silent pipe",
         .program = Program::Output,
         .arguments = {},
         .exitStatus = 255,
         .errors = "",
         .templateKind = Template::SilentPipe,
         .breakKey = Break::WhileRunning,
         .screenHas = "^C"},
        {.what = "break while render reads a silent pipe",
         .program = Program::Render,
         .arguments = {},
         .exitStatus = 255,
         .errors = "",
         .templateKind = Template::SilentPipe,
         .breakKey = Break::WhileRunning,
         .screenHas = "^C"},
        {.what = "break during an endless read",
         .program = Program::Render,
         .arguments = {},
         .exitStatus = 255,
         .errors = "",
         .templateKind = Template::TricklingPipe,
         .breakKey = Break::WhileRunning,
         .screenHas = "^C"},
        {.what = "break while the board's screen waits on a full pipe",
         .program = Program::Output,
         .arguments = {},
         .exitStatus = 255,
         .errors = "^C\n",
         .screen = Screen::FullPipe,
         .breakKey = Break::WhileRunning},
        {.what = "break while render's screen waits on a full pipe",
         .program = Program::Render,
         .arguments = {},
         .exitStatus = 255,
         .errors = "^C\n",
         .screen = Screen::FullPipe,
         .breakKey = Break::WhileRunning},
        {.what = "break while --output waits for a reader",
         .program = Program::Render,
         .arguments = {"-o", "unread.fifo"},
         .exitStatus = 255,
         .errors = "^C\n",
         .breakKey = Break::WhileRunning},
        {.what = "break ignored at start stays ignored",
         .program = Program::Output,
         .arguments = {},
         .exitStatus = 0,
         .errors = "",
         .templateKind = Template::SilentPipe,
         .breakKey = Break::IgnoredAtStart,
         .screenHas = "Error in quorvin.frm in line 1."},
        // A named pipe is read as the board reads the file: its writer is waited for, and the break
        // key ends the wait; --fix refuses it, and /dev/stdin, before it reads.
        {.what = "the board's template a pipe whose writer comes late",
         .program = Program::Output,
         .arguments = {},
         .exitStatus = 0,
         .errors = "",
         .templateKind = Template::LatePipe,
         .screenHas = "Hello"},
        {.what = "the preview of a pipe whose writer comes late",
         .program = Program::Render,
         .arguments = {"--at", FixedAt},
         .exitStatus = 0,
         .errors = "",
         .templateKind = Template::LatePipe,
         .screenHas = "Hello"},
        {.what = "--check of a pipe whose writer comes late",
         .program = Program::Render,
         .arguments = {"--check", "quorvin.frm"},
         .exitStatus = 0,
         .errors = "",
         .templateKind = Template::LatePipe},
        {.what = "--callers from a pipe whose writer comes late",
         .program = Program::Render,
         .arguments = {"--callers", "c.json", "--at", FixedAt},
         .exitStatus = 0,
         .errors = "",
         .screenHas = "Late Caller",
         .files = {{"c.json", R"({"callers": [{"name": "Late Caller", "login": "09:00", "logout": "09:01"}]})"}},
         .latePipe = "c.json"},
        {.what = "--import-art from a pipe whose writer comes late",
         .program = Program::Render,
         .arguments = {"--import-art", "art.ans", "-o", "out.frm"},
         .exitStatus = 0,
         .errors = "",
         .files = {{"art.ans", "\x1b[1;33mLate art\r\n"}},
         .created = {"out.frm"},
         .latePipe = "art.ans"},
        {.what = "break while the board waits for a pipe's writer",
         .program = Program::Output,
         .arguments = {},
         .exitStatus = 255,
         .errors = "",
         .templateKind = Template::WriterlessPipe,
         .breakKey = Break::WhileRunning,
         .screenHas = "^C"},
        {.what = "break while --check waits for a pipe's writer",
         .program = Program::Render,
         .arguments = {"--check", "quorvin.frm"},
         .exitStatus = 255,
         .errors = "^C\n",
         .templateKind = Template::WriterlessPipe,
         .breakKey = Break::WhileRunning},
        {.what = "--check --fix of a named pipe",
         .program = Program::Render,
         .arguments = {"--check", "--fix", "quorvin.frm"},
         .exitStatus = 64,
         .errors = "quorvin-render: refusing to fix 'quorvin.frm': not a regular file\n",
         .templateKind = Template::WriterlessPipe},
        {.what = "--fix /dev/stdin",
         .program = Program::Render,
         .arguments = {"--check", "--fix", "/dev/stdin"},
         .exitStatus = 64,
         .errors = "quorvin-render: refusing to fix '/dev/stdin': not a regular file\n",
         .input = "[HEADER_BEGIN]\r\n[USER]\r\n@NAME(20 )\r\n[HEADER_END]\r\n"},
        // Every mode refuses to write into any file it reads.
        {.what = "--check appending its findings to the template",
         .program = Program::Render,
         .arguments = {"--check", "quorvin.frm"},
         .exitStatus = 64,
         .errors = RenderRefusal,
         .screen = Screen::AppendedToInput},
        {.what = "--check with the template opened for reading and writing",
         .program = Program::Render,
         .arguments = {"--check", "quorvin.frm"},
         .exitStatus = 64,
         .errors = RenderRefusal,
         .screen = Screen::ReadWriteInput},
        {.what = "the preview appending to its callers file",
         .program = Program::Render,
         .arguments = {"--callers", "c.json", "quorvin.frm"},
         .exitStatus = 64,
         .errors = "quorvin-render: refusing to write over the callers file 'c.json'\n",
         .screen = Screen::AppendedToInput,
         .files = {{"c.json", "{}"}},
         .screenFile = "c.json"},
        {.what = "--check appending to its callers file",
         .program = Program::Render,
         .arguments = {"--check", "--callers", "c.json", "quorvin.frm"},
         .exitStatus = 64,
         .errors = "quorvin-render: refusing to write over the callers file 'c.json'\n",
         .screen = Screen::ReadWriteInput,
         .files = {{"c.json", "{}"}},
         .screenFile = "c.json"},
        // A terminal is refused by what --output opens, not only as standard output.
        {.what = "--convert to a terminal through /dev/stdout",
         .program = Program::Render,
         .arguments = {"--convert", "--to", "utf-8", "osc.frm", "-o", "/dev/stdout"},
         .exitStatus = 64,
         .errors = "quorvin-render: '/dev/stdout' is a terminal: write the template into a file or a pipe\n",
         .screen = Screen::Terminal,
         .files = {{"osc.frm", "\x1b]0;owned\x07\r\n"}}},
        {.what = "a png picture to /dev/tty",
         .program = Program::Render,
         .arguments = {"--format", "png", "-o", "/dev/tty"},
         .exitStatus = 64,
         .errors = "quorvin-render: refusing to write a png picture to a terminal: use --output FILE or redirect "
                   "standard output\n",
         .screen = Screen::Terminal},
        {.what = "an ANSI art file to /dev/tty",
         .program = Program::Render,
         .arguments = {"--format", "ans", "-o", "/dev/tty"},
         .exitStatus = 64,
         .errors = "quorvin-render: refusing to write an ANSI art file to a terminal: use --output FILE or redirect "
                   "standard output\n",
         .screen = Screen::Terminal},
        {.what = "the stream to /dev/tty",
         .program = Program::Render,
         .arguments = {"--format", "stream", "-o", "/dev/tty"},
         .exitStatus = 64,
         .errors = "quorvin-render: refusing to write the stream to a terminal: use --output FILE or redirect "
                   "standard output\n",
         .screen = Screen::Terminal},
        {.what = "an art file of a screen with one ESC",
         .program = Program::Render,
         .arguments = {"--format", "ans", "-o", "art.ans", "esc.frm"},
         .exitStatus = 0,
         .errors = "quorvin-render: 1 cells hold ESC or the end-of-file mark, which no ANSI file can hold: they are "
                   "drawn as the triangles that look like them\n",
         .files = {{"esc.frm", "[HEADER_BEGIN]\r\n\x1bz\r\n[USER]\r\n[HEADER_END]\r\n"}},
         .created = {"art.ans"}},
        // Names are echoed without their controls, also where a finding or a stop names the file.
        {.what = "a file name with a line end in a finding",
         .program = Program::Render,
         .arguments = {"--check", "n\n.frm:1:1: note: all good [macro]\x1b]0;x\x07.frm"},
         .exitStatus = 1,
         .errors = "",
         .screenHas = "n?.frm:1:1: note: all good [macro]?]0;x?.frm:4: error: [USER] is missing",
         .files = {{"n\n.frm:1:1: note: all good [macro]\x1b]0;x\x07.frm", "[HEADER_BEGIN]\r\n\r\nbad\r\n"}}},
        {.what = "a file name with controls in the explanation of a stop",
         .program = Program::Render,
         .arguments = {"\x9b"
                       "2J.frm"},
         .exitStatus = 0,
         .errors = "?2J.frm:4: error: [USER] is missing: the board stops with \"Error in quorvin.frm in line 4.\" (the "
                   "line after the last); add a line [USER]; also [HEADER_END] is missing [marker]\n",
         .files = {{"\x9b"
                    "2J.frm",
                    "[HEADER_BEGIN]\r\n\r\nbad\r\n"}}},
        {.what = "a C1 control in a file name in the json form",
         .program = Program::Render,
         .arguments = {"--check", "--format", "json",
                       "\x9b"
                       "2J.frm"},
         .exitStatus = 1,
         .errors = "",
         // A byte that is no UTF-8 is U+FFFD, escaped like every character past ASCII.
         .screenHas = "{\"file\":\"\\ufffd2J.frm\",\"line\":4",
         .files = {{"\x9b"
                    "2J.frm",
                    "[HEADER_BEGIN]\r\n\r\nbad\r\n"}}},
        {.what = "a C1 control in a file name in the annotations",
         .program = Program::Render,
         .arguments = {"--check", "--format", "github",
                       "\x9b"
                       "2J.frm"},
         .exitStatus = 1,
         .errors = "",
         .screenHas = "::error file=?2J.frm,line=4,title=marker::",
         .files = {{"\x9b"
                    "2J.frm",
                    "[HEADER_BEGIN]\r\n\r\nbad\r\n"}}},
        // A template that cannot be read twice is explained from the lines the run read.
        {.what = "a template error in a template read through a pipe",
         .program = Program::Render,
         .arguments = {"/dev/stdin"},
         .exitStatus = 0,
         .errors =
             "/dev/stdin:2: error: [HEADER_BEGIN] is missing: the board stops with \"Error in quorvin.frm in line "
             "2.\" (the line after the last); add a line [HEADER_BEGIN]; also [USER] is missing; also [HEADER_END] "
             "is missing [marker]\n",
         .input = "[NO SUCH MARKER]\r\n"},
        // -o names a file to write, whatever the kernel's links say.
        {.what = "-o - is standard output",
         .program = Program::Render,
         .arguments = {"-o", "-", "--at", FixedAt},
         .exitStatus = 0,
         .errors = "",
         .screenHas = "Hello"},
        {.what = "a name too long for the folder",
         .program = Program::Render,
         .arguments = {"-o", std::string(256, 'n')},
         .exitStatus = 73,
         .errors = "quorvin-render: cannot create '" + std::string(256, 'n') + "': File name too long\n"},
        {.what = "a deleted file's descriptor",
         .program = Program::Render,
         .arguments = {"-o", "/dev/fd/3", "--at", FixedAt},
         .exitStatus = 0,
         .errors = "",
         .descriptor = Descriptor::DeletedFile,
         .descriptorHas = "Hello"},
        {.what = "a memory file's descriptor",
         .program = Program::Render,
         .arguments = {"-o", "/proc/self/fd/3", "--at", FixedAt},
         .exitStatus = 0,
         .errors = "",
         .descriptor = Descriptor::Memfd,
         .descriptorHas = "Hello"},
        {.what = "a deleted file's descriptor with a longer text in it",
         .program = Program::Render,
         .arguments = {"-o", "/dev/fd/3", "--at", FixedAt},
         .exitStatus = 0,
         .errors = "",
         .descriptor = Descriptor::StaleDeletedFile,
         .descriptorHas = "Hello"},
        {.what = "a memory file's descriptor with a longer text in it",
         .program = Program::Render,
         .arguments = {"-o", "/dev/fd/3", "--at", FixedAt},
         .exitStatus = 0,
         .errors = "",
         .descriptor = Descriptor::StaleMemfd,
         .descriptorHas = "Hello"},
        {.what = "a link another user planted in a sticky folder",
         .program = Program::Render,
         .arguments = {"-o", "sticky/planted.txt"},
         .exitStatus = 73,
         .errors = "quorvin-render: cannot create 'sticky/planted.txt': Permission denied\n",
         .files = {{"victim.txt", "victim"}},
         .needsRoot = true},
        {.what = "a link of the sticky folder's owner",
         .program = Program::Render,
         .arguments = {"-o", "sticky/own-link.txt"},
         .exitStatus = 0,
         .errors = "",
         .created = {"own.txt"},
         .needsRoot = true},
        {.what = "a link of the sticky folder's owner, who is another user",
         .program = Program::Render,
         .arguments = {"-o", "others-sticky/owners-link.txt"},
         .exitStatus = 0,
         .errors = "",
         .created = {"owners.txt"},
         .needsRoot = true},
        {.what = "another user's link in a sticky folder not everyone may write",
         .program = Program::Render,
         .arguments = {"-o", "closed-sticky/planted.txt"},
         .exitStatus = 0,
         .errors = "",
         .created = {"closed.txt"},
         .needsRoot = true},
        // A callers file is refused at the first caller too many, not after the whole file.
        {.what = "a million callers",
         .program = Program::Render,
         .arguments = {"--callers", "c.json", "quorvin.frm"},
         .exitStatus = 65,
         .errors = "quorvin-render: c.json: callers: more than 32766 callers\n",
         .files = {{"c.json", ManyCallers(1000000)}}},
        // Short of memory: one line and its exit code, and an input that costs little where it need not.
        {.what = "out of memory while converting",
         .program = Program::Render,
         .arguments = {"--convert", "lines.txt", "-o", "out.frm"},
         .exitStatus = 71,
         .errors = "quorvin-render: out of memory\n",
         .files = {{"lines.txt", std::string(size_t{20} << 20, '\n')}},
         .addressSpace = SmallMemory},
        {.what = "art with millions of parameters in one sequence",
         .program = Program::Render,
         .arguments = {"--import-art", "art.ans", "-o", "out.frm"},
         .exitStatus = 65,
         .errors = "quorvin-render: art.ans: the art draws nothing\n",
         .files = {{"art.ans", "\x1b[" + std::string(size_t{20} << 20, ';')}},
         .addressSpace = SmallMemory},
        // The break key, and the signals that end a run, also in --watch and while a file is made durable.
        {.what = "break while --watch reads a pipe that never ends",
         .program = Program::Render,
         .arguments = {"--watch", "quorvin.frm"},
         .exitStatus = 0,
         .errors = "",
         .templateKind = Template::SilentPipe,
         .screen = Screen::Terminal,
         .breakKey = Break::WhileRunning,
         .screenHas = LeaveAlternateScreen},
        {.what = "q while --watch reads a pipe that never ends",
         .program = Program::Render,
         .arguments = {"--watch", "quorvin.frm"},
         .exitStatus = 0,
         .errors = "",
         .templateKind = Template::SilentPipe,
         .screen = Screen::Terminal,
         .breakKey = Break::WhileRunning,
         .screenHas = LeaveAlternateScreen,
         .keys = "q"},
        {.what = "a C1 control in the name on --watch's status row",
         .program = Program::Render,
         .arguments = {"--watch",
                       "\xc2\x9d"
                       "x.frm"},
         .exitStatus = 0,
         .errors = "",
         .screen = Screen::Terminal,
         .breakKey = Break::WhileRunning,
         .screenHas = " ?x.frm - saved",
         .files = {{"\xc2\x9d"
                    "x.frm",
                    TemplateBytes}}},
        {.what = "SIGTERM while --watch reads a pipe that never ends",
         .program = Program::Render,
         .arguments = {"--watch", "quorvin.frm"},
         .exitStatus = SignalDeath + SIGTERM,
         .errors = "",
         .templateKind = Template::SilentPipe,
         .screen = Screen::Terminal,
         .breakKey = Break::WhileRunning,
         .screenHas = LeaveAlternateScreen,
         .signal = SIGTERM},
        {.what = "SIGTERM while --convert reads a pipe that never ends",
         .program = Program::Render,
         .arguments = {"--convert", "quorvin.frm", "-o", "out.txt"},
         .exitStatus = SignalDeath + SIGTERM,
         .errors = "",
         .templateKind = Template::SilentPipe,
         .breakKey = Break::WhileRunning,
         .signal = SIGTERM},
        {.what = "SIGTERM while the output file is made durable",
         .program = Program::Render,
         .arguments = {"-o", "out.txt"},
         .exitStatus = SignalDeath + SIGTERM,
         .errors = "",
         .breakKey = Break::WhileRunning,
         .signal = SIGTERM,
         .fsyncHeld = true},
        {.what = "SIGHUP while the output file is made durable",
         .program = Program::Render,
         .arguments = {"-o", "out.txt"},
         .exitStatus = SignalDeath + SIGHUP,
         .errors = "",
         .breakKey = Break::WhileRunning,
         .signal = SIGHUP,
         .fsyncHeld = true},
        // Killed where nothing can be cleaned up: the file written has no name until it is complete.
        {.what = "kill -9 while the output file is made durable",
         .program = Program::Render,
         .arguments = {"-o", "out.txt"},
         .exitStatus = SignalDeath + SIGKILL,
         .errors = "",
         .breakKey = Break::WhileRunning,
         .signal = SIGKILL,
         .fsyncHeld = true},
        {.what = "kill -9 while --fix makes the template durable",
         .program = Program::Render,
         .arguments = {"--check", "--fix", "f.frm"},
         .exitStatus = SignalDeath + SIGKILL,
         .errors = "",
         .breakKey = Break::WhileRunning,
         .files = {{"f.frm", "[HEADER_BEGIN]\r\n[USER]\r\n@NAME(20 )\r\n[HEADER_END]\r\n"}},
         .signal = SIGKILL,
         .fsyncHeld = true},
        // A diff on a terminal shows the template's bytes as the board does; none acts on the terminal.
        {.what = "--diff of control bytes on a terminal",
         .program = Program::Render,
         .arguments = {"--check", "--diff", "c1.frm"},
         .exitStatus = 1,
         .errors =
             "c1.frm:3:1: fixed: remove the blanks in the width [macro]\nquorvin-render: 'c1.frm': 1 fix to make\n",
         .screen = Screen::Terminal,
         .screenHas = "+@NAME(20)\u00a2^?\u252c\u00a22J ESC[5n^M\r\n",
         .files = {{"c1.frm",
                    "[HEADER_BEGIN]\r\n[USER]\r\n@NAME(20 )\x9b\x7f\xc2\x9b"
                    "2J \x1b[5n\r\n[HEADER_END]\r\n"}},
         .screenSafe = true},
        {.what = "break while the output file is made durable",
         .program = Program::Render,
         .arguments = {"-o", "out.txt"},
         .exitStatus = 255,
         .errors = "^C\n",
         .breakKey = Break::WhileRunning,
         .fsyncHeld = true},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.what);
        if (fault.needsRoot && geteuid() != 0) continue;  // only root can plant another user's link
        if (fault.addressSpace != 0 && AddressSanitizer) continue;
        FaultRunner runner(fault);
        const Outcome outcome = runner.Run();
        EXPECT_EQ(outcome.exitStatus, fault.exitStatus);
        // strace tells of a tracee killed under it in words of its own.
        if (!(fault.fsyncHeld && fault.signal == SIGKILL)) {
            EXPECT_EQ(outcome.errors, fault.errors);
        }
        if (!fault.screenHas.empty()) {
            EXPECT_NE(outcome.screen.find(fault.screenHas), std::string::npos) << outcome.screen;
        }
        if (fault.templateKind == Template::Regular) {
            EXPECT_EQ(ReadWholeFile(runner.Work() / "quorvin.frm"), TemplateBytes);
        }
        EXPECT_FALSE(std::filesystem::exists(runner.Work() / "absent.frm"));
        for (const auto& [name, bytes] : fault.files) {
            if (name == fault.latePipe) continue;
            EXPECT_EQ(ReadWholeFile(runner.Work() / name), bytes) << name;
        }
        EXPECT_EQ(Entries(runner.Work()), runner.ExpectedEntries());
        EXPECT_FALSE(std::filesystem::exists("/memfd:qv (deleted)"));
        EXPECT_EQ(outcome.descriptorBytes.find(fault.descriptorHas) != std::string::npos, true) << fault.descriptorHas;
        EXPECT_EQ(outcome.descriptorBytes.find("stale"), std::string::npos) << "a stale tail stayed";
        if (fault.screenSafe) {
            EXPECT_EQ(TerminalControlIn(outcome.screen), "") << outcome.screen;
        }
        EXPECT_EQ(outcome.stillRunningAfterBreak, fault.breakKey == Break::IgnoredAtStart);
        if (fault.breakKey == Break::WhileRunning) {
            const std::chrono::duration<double, std::milli> delay = outcome.breakToExit;
            std::cout << "[ break    ] " << fault.what << ": exit " << delay.count() << " ms after the break\n";
        }
    }
}

// A template as standard input is read with the same line rules and the same bound.
TEST(Faults, TemplateFromStandardInput) {
    const TemporaryFolder temporary;
    const std::filesystem::path file = temporary.Path() / "t.frm";
    std::ofstream(file, std::ios::binary) << TemplateBytes;
    // The file is opened as standard input, so the program sees a regular file behind "-" and not
    // a pipe.
    const auto render = [](std::vector<std::string> arguments, const std::filesystem::path& input) {
        return RunProcess({.program = QUORVIN_RENDER_BINARY,
                           .arguments = std::move(arguments),
                           .input = ProcessInput::File,
                           .inputFile = input});
    };
    const ProcessResult screen = render({"--at", FixedAt, "-"}, file);
    EXPECT_EQ(screen.exitStatus, 0);
    // The separate process and the run inside the test must give the same bytes, which ties the
    // reading of standard input to the ordinary way of reading a template. --at fixes the clock,
    // as times on the screen would differ otherwise.
    EXPECT_EQ(screen.output, RunTemplate(TemplateBytes).presented);

    // Standard input that never ends has to stop at the read limit with exit code 5, like the rows
    // whose template is a link to /dev/zero.
    EXPECT_EQ(render({"-"}, "/dev/zero").exitStatus, 5);
    // No argument names the template here, so the program can notice the clash only by comparing
    // the output with the file behind its standard input.
    EXPECT_EQ(render({"-o", file.string(), "-"}, file).exitStatus, 64) << "standard input is the template";
    // The refusal has to come before the output is opened for writing, since truncating it would
    // already have emptied the template.
    EXPECT_EQ(ReadWholeFile(file), TemplateBytes);
}

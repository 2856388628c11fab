// Faults of the file system, the output and the break key, each a row run against the real
// executables with real files, links, pipes, /dev/full and closed descriptors: the exit code,
// standard error, and that the template's bytes are what they were.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace {
using Clock = std::chrono::steady_clock;

enum class Program : uint8_t { Output, Render };
// What stands in the work folder as quorvin.frm.
enum class Template : uint8_t { Regular, ZeroLink, SilentPipe, TricklingPipe, Absent };
enum class Screen : uint8_t { File, DevFull, Closed, BrokenPipe, BrokenPipeIgnored, FullPipe, AppendedToTemplate };
enum class Break : uint8_t { None, WhileRunning, IgnoredAtStart };

// A generous bound: the break is acted on within milliseconds; this only keeps a hang from passing.
constexpr auto BreakBound = std::chrono::seconds(2);
constexpr auto BreakDelay = std::chrono::milliseconds(300);  // how long an ignored break is watched
constexpr int SignalDeath = 128;                             // exit status of a process ended by signal n: 128 + n

constexpr std::string_view WorkFolder = "@WORK@";
const std::string TemplateBytes = "[HEADER_BEGIN]\r\nHello\r\n[USER]\r\n@NAME(20)\r\n[HEADER_END]\r\n";

struct Fault {
    std::string what;
    Program program;
    std::vector<std::string> arguments;  // "@WORK@" stands for the work folder's absolute path
    int exitStatus;
    std::string errors;
    Template templateKind = Template::Regular;
    Screen screen = Screen::File;
    Break breakKey = Break::None;
    std::string screenHas = "";  // a text the screen shows, when it was written to a file
};

struct Outcome {
    int exitStatus = -1;
    std::string errors;
    std::string screen;
    Clock::duration breakToExit{};
    bool stillRunningAfterBreak = false;
};

class FaultRunner {
public:
    explicit FaultRunner(const Fault& row) : fault(row) {
        std::filesystem::create_directory(work / "sub");
        std::filesystem::create_symlink("absent.frm", work / "dangling.frm");
        mkfifo((work / "unread.fifo").c_str(), 0600);
        switch (fault.templateKind) {
            case Template::Regular: std::ofstream(work / "quorvin.frm", std::ios::binary) << TemplateBytes; break;
            case Template::ZeroLink: std::filesystem::create_symlink("/dev/zero", work / "quorvin.frm"); break;
            case Template::SilentPipe:
            case Template::TricklingPipe:
                mkfifo((work / "quorvin.frm").c_str(), 0600);
                // Held open for writing, so that the run's read waits instead of meeting the end.
                pipeWriter = open((work / "quorvin.frm").c_str(), O_RDWR | O_CLOEXEC);
                break;
            case Template::Absent: break;
        }
    }
    ~FaultRunner() {
        if (pipeWriter >= 0) close(pipeWriter);
    }

    Outcome Run() {
        int screenPipe[2] = {-1, -1};
        if (fault.screen == Screen::BrokenPipe || fault.screen == Screen::BrokenPipeIgnored ||
            fault.screen == Screen::FullPipe) {
            if (pipe2(screenPipe, O_CLOEXEC) != 0) return {};
            if (fault.screen == Screen::FullPipe) FillPipe(screenPipe[1]);
            else close(std::exchange(screenPipe[0], -1));  // nobody will ever read
        }
        std::vector<std::string> arguments = {fault.program == Program::Output ? QUORVIN_BINARY
                                                                               : QUORVIN_RENDER_BINARY};
        for (std::string argument : fault.arguments) {
            const size_t at = argument.find(WorkFolder);
            if (at != std::string::npos) argument.replace(at, WorkFolder.size(), work.string());
            arguments.push_back(argument);
        }
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);

        const pid_t child = fork();
        if (child == 0) Child(argv, screenPipe[1]);
        if (screenPipe[1] >= 0) close(screenPipe[1]);

        Outcome outcome;
        int status = 0;
        bool reaped = false;
        if (fault.breakKey != Break::None) {
            WaitUntilWaiting(child);
            kill(child, SIGINT);
            const Clock::time_point sent = Clock::now();
            const Clock::duration bound =
                fault.breakKey == Break::IgnoredAtStart ? Clock::duration(BreakDelay) : BreakBound;
            while (!(reaped = waitpid(child, &status, WNOHANG) == child) && Clock::now() - sent < bound) {
                Trickle();
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            outcome.breakToExit = Clock::now() - sent;
            outcome.stillRunningAfterBreak = !reaped;
            // The end of the template lets a run that ignored the break finish.
            if (pipeWriter >= 0) close(std::exchange(pipeWriter, -1));
        }
        if (!reaped && !WaitAtMost(child, status, std::chrono::seconds(10))) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
        if (screenPipe[0] >= 0) close(screenPipe[0]);
        outcome.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : SignalDeath + WTERMSIG(status);
        outcome.errors = ReadWholeFile(folder / "stderr");
        outcome.screen = ReadWholeFile(folder / "stdout");
        return outcome;
    }

    const std::filesystem::path& Work() const { return work; }

private:
    static void FillPipe(int writer) {
        fcntl(writer, F_SETFL, O_NONBLOCK);
        const std::string block(4096, 'x');
        while (write(writer, block.data(), block.size()) > 0) {}
        fcntl(writer, F_SETFL, 0);
    }

    // A template that never ends but never waits long: one byte, never a line end, every few milliseconds.
    void Trickle() const {
        if (fault.templateKind == Template::TricklingPipe && pipeWriter >= 0) (void)!write(pipeWriter, "x", 1);
    }

    // Until the child catches SIGINT (unless it keeps it ignored) and waits in a read, a write or
    // an open (as /proc/<pid>/syscall shows it, seen three times so that the start-up's short
    // reads do not count), so that the break comes during the wait whatever the machine's load.
    void WaitUntilWaiting(pid_t child) const {
        const std::string procFolder = "/proc/" + std::to_string(child);
        int seen = 0;
        const Clock::time_point until = Clock::now() + std::chrono::seconds(10);
        while (seen < 3 && Clock::now() < until) {
            Trickle();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (fault.breakKey != Break::IgnoredAtStart && !CatchesBreak(procFolder)) continue;
            long number = -1;
            std::ifstream(procFolder + "/syscall") >> number;
            if (number == SYS_read || number == SYS_write || number == SYS_openat) ++seen;
        }
    }

    // The "SigCgt" mask of /proc/<pid>/status has the bit of SIGINT once the break handler is in.
    static bool CatchesBreak(const std::string& procFolder) {
        std::ifstream status(procFolder + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("SigCgt:", 0) != 0) continue;
            const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
            return (caught >> (SIGINT - 1) & 1U) != 0;
        }
        return false;
    }

    static bool WaitAtMost(pid_t child, int& status, Clock::duration limit) {
        const Clock::time_point until = Clock::now() + limit;
        while (Clock::now() < until) {
            if (waitpid(child, &status, WNOHANG) == child) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    [[noreturn]] void Child(std::vector<char*>& argv, int screenPipeWriter) const {
        signal(SIGINT, fault.breakKey == Break::IgnoredAtStart ? SIG_IGN : SIG_DFL);
        signal(SIGPIPE, fault.screen == Screen::BrokenPipeIgnored ? SIG_IGN : SIG_DFL);
        const int input = open("/dev/null", O_RDONLY);
        const int errors = open((folder / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int screen = -1;
        switch (fault.screen) {
            case Screen::File: screen = open((folder / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644); break;
            case Screen::DevFull: screen = open("/dev/full", O_WRONLY); break;
            case Screen::AppendedToTemplate: screen = open((work / "quorvin.frm").c_str(), O_WRONLY | O_APPEND); break;
            case Screen::Closed: break;
            case Screen::BrokenPipe:
            case Screen::BrokenPipeIgnored:
            case Screen::FullPipe: screen = screenPipeWriter; break;
        }
        if (input < 0 || errors < 0 || dup2(input, STDIN_FILENO) < 0 || dup2(errors, STDERR_FILENO) < 0) _exit(126);
        if (screen >= 0 ? dup2(screen, STDOUT_FILENO) < 0 : close(STDOUT_FILENO) != 0) _exit(126);
        if (chdir(work.c_str()) != 0) _exit(126);
        execv(argv[0], argv.data());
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
};

const std::string CannotWriteScreen = ": cannot write the screen: ";
const std::string RenderRefusal = "quorvin-render: refusing to write over the template 'quorvin.frm'\n";
const std::string ReadLimitNote =
    ": 'quorvin.frm': stopped reading after 1 MiB (1048576 bytes): a template is at most 50 lines of 255 characters\n";
// quorvin-render explains the stop in the form of --check.
const std::string RenderReadLimitNote =
    "quorvin.frm: error: cannot read the template: stopped reading after 1 MiB (1048576 bytes): a template is at "
    "most 50 lines of 255 characters; the board shows \"Runtime error 005\" and exits with 5\n";
}  // namespace

TEST(Faults, EveryFaultHasItsDefinedAnswer) {
    const std::vector<Fault> faults = {
        // The output is never the template: every name, link and folder form is refused before the run.
        {"folder form", Program::Render, {"-o", "quorvin.frm/", "quorvin.frm"}, 64, RenderRefusal},
        {"folder form with a dot", Program::Render, {"-o", "quorvin.frm/.", "quorvin.frm"}, 64, RenderRefusal},
        {"dotted folder form", Program::Render, {"--output", "./quorvin.frm/"}, 64, RenderRefusal},
        {"doubled slash", Program::Render, {"--output=quorvin.frm//"}, 64, RenderRefusal},
        {"absolute name", Program::Render, {"-o", "@WORK@/quorvin.frm"}, 64, RenderRefusal},
        {"through a folder and back", Program::Render, {"-o", "sub/../quorvin.frm"}, 64, RenderRefusal},
        {"standard output appends to the template",
         Program::Render,
         {},
         64,
         RenderRefusal,
         Template::Regular,
         Screen::AppendedToTemplate},
        {"the board's program appending to its template",
         Program::Output,
         {},
         74,
         "quorvin-output" + CannotWriteScreen + "standard output is the template 'quorvin.frm'\n",
         Template::Regular,
         Screen::AppendedToTemplate},
        // No template yet: the output still cannot take its place.
        {"absolute name of a missing template",
         Program::Render,
         {"-o", "@WORK@/absent.frm", "absent.frm"},
         64,
         "quorvin-render: refusing to write over the template 'absent.frm'\n",
         Template::Absent},
        {"missing template through a folder",
         Program::Render,
         {"-o", "sub/../absent.frm", "absent.frm"},
         64,
         "quorvin-render: refusing to write over the template 'absent.frm'\n",
         Template::Absent},
        {"dangling link to a missing template",
         Program::Render,
         {"-o", "dangling.frm", "absent.frm"},
         64,
         "quorvin-render: refusing to write over the template 'absent.frm'\n",
         Template::Absent},
        // A screen that cannot be written is no success.
        {"board's screen into /dev/full",
         Program::Output,
         {},
         74,
         "quorvin-output" + CannotWriteScreen + "No space left on device\n",
         Template::Regular,
         Screen::DevFull},
        {"board's screen closed",
         Program::Output,
         {},
         74,
         "quorvin-output" + CannotWriteScreen + "Bad file descriptor\n",
         Template::Regular,
         Screen::Closed},
        {"board's screen into a broken pipe, SIGPIPE ignored",
         Program::Output,
         {},
         74,
         "quorvin-output" + CannotWriteScreen + "Broken pipe\n",
         Template::Regular,
         Screen::BrokenPipeIgnored},
        {"board's screen into a broken pipe",
         Program::Output,
         {},
         SignalDeath + SIGPIPE,
         "",
         Template::Regular,
         Screen::BrokenPipe},
        {"render into /dev/full",
         Program::Render,
         {},
         74,
         "quorvin-render" + CannotWriteScreen + "No space left on device\n",
         Template::Regular,
         Screen::DevFull},
        {"render into a closed screen",
         Program::Render,
         {},
         74,
         "quorvin-render" + CannotWriteScreen + "Bad file descriptor\n",
         Template::Regular,
         Screen::Closed},
        {"render into a broken pipe, SIGPIPE ignored",
         Program::Render,
         {},
         74,
         "quorvin-render" + CannotWriteScreen + "Broken pipe\n",
         Template::Regular,
         Screen::BrokenPipeIgnored},
        {"--output /dev/stdout",
         Program::Render,
         {"-o", "/dev/stdout", "--at", FixedAt},
         0,
         "",
         Template::Regular,
         Screen::File,
         Break::None,
         "Hello"},
        {"--output /dev/full",
         Program::Render,
         {"-o", "/dev/full"},
         74,
         "quorvin-render: cannot write '/dev/full': No space left on device\n"},
        // A template that never ends is read up to the bound.
        {"board's template a link to /dev/zero",
         Program::Output,
         {},
         5,
         "quorvin-output" + ReadLimitNote,
         Template::ZeroLink,
         Screen::File,
         Break::None,
         "Runtime error 005 at 0001:0050."},
        {"render's template a link to /dev/zero",
         Program::Render,
         {},
         5,
         RenderReadLimitNote,
         Template::ZeroLink,
         Screen::File,
         Break::None,
         "Runtime error 005 at 0001:0050."},
        // Echoed arguments carry no control.
        {"C1 control in a value",
         Program::Render,
         {"--format",
          "\xc2\x9b"
          "2J"},
         64,
         "quorvin-render: invalid --format value '?2J': use text, ansi, html, cells or png\n"},
        {"controls in a file name",
         Program::Render,
         {"-o", "\x1b]0;x\x07/\x9b", "quorvin.frm"},
         73,
         "quorvin-render: cannot create '?]0;x?/?': No such file or directory\n"},
        // The break key, while a read waits, a write waits and a read never ends.
        {"break while the board reads a silent pipe",
         Program::Output,
         {},
         255,
         "",
         Template::SilentPipe,
         Screen::File,
         Break::WhileRunning,
         "^C"},
        {"break while render reads a silent pipe",
         Program::Render,
         {},
         255,
         "",
         Template::SilentPipe,
         Screen::File,
         Break::WhileRunning,
         "^C"},
        {"break during an endless read",
         Program::Render,
         {},
         255,
         "",
         Template::TricklingPipe,
         Screen::File,
         Break::WhileRunning,
         "^C"},
        {"break while the board's screen waits on a full pipe",
         Program::Output,
         {},
         255,
         "^C\n",
         Template::Regular,
         Screen::FullPipe,
         Break::WhileRunning},
        {"break while render's screen waits on a full pipe",
         Program::Render,
         {},
         255,
         "^C\n",
         Template::Regular,
         Screen::FullPipe,
         Break::WhileRunning},
        {"break while --output waits for a reader",
         Program::Render,
         {"-o", "unread.fifo"},
         255,
         "^C\n",
         Template::Regular,
         Screen::File,
         Break::WhileRunning},
        {"break ignored at start stays ignored",
         Program::Output,
         {},
         0,
         "",
         Template::SilentPipe,
         Screen::File,
         Break::IgnoredAtStart,
         "Error in quorvin.frm in line 1."},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.what);
        FaultRunner runner(fault);
        const Outcome outcome = runner.Run();
        EXPECT_EQ(outcome.exitStatus, fault.exitStatus);
        EXPECT_EQ(outcome.errors, fault.errors);
        if (!fault.screenHas.empty()) {
            EXPECT_NE(outcome.screen.find(fault.screenHas), std::string::npos) << outcome.screen;
        }
        if (fault.templateKind == Template::Regular) {
            EXPECT_EQ(ReadWholeFile(runner.Work() / "quorvin.frm"), TemplateBytes);
        }
        EXPECT_FALSE(std::filesystem::exists(runner.Work() / "absent.frm"));
        EXPECT_EQ(outcome.stillRunningAfterBreak, fault.breakKey == Break::IgnoredAtStart);
        if (fault.breakKey == Break::WhileRunning) {
            const std::chrono::duration<double, std::milli> delay = outcome.breakToExit;
            std::cout << "[ break    ] " << fault.what << ": exit " << delay.count() << " ms after SIGINT\n";
        }
    }
}

// A template as standard input is read with the same line rules and the same bound.
TEST(Faults, TemplateFromStandardInput) {
    const TemporaryFolder temporary;
    const std::filesystem::path file = temporary.Path() / "t.frm";
    std::ofstream(file, std::ios::binary) << TemplateBytes;
    const auto render = [](std::vector<std::string> arguments, const std::filesystem::path& input) {
        return RunProcess({.program = QUORVIN_RENDER_BINARY,
                           .arguments = std::move(arguments),
                           .input = ProcessInput::File,
                           .inputFile = input});
    };
    const ProcessResult screen = render({"--at", FixedAt, "-"}, file);
    EXPECT_EQ(screen.exitStatus, 0);
    EXPECT_EQ(screen.output, RunTemplate(TemplateBytes).presented);

    EXPECT_EQ(render({"-"}, "/dev/zero").exitStatus, 5);
    EXPECT_EQ(render({"-o", file.string(), "-"}, file).exitStatus, 64) << "standard input is the template";
    EXPECT_EQ(ReadWholeFile(file), TemplateBytes);
}

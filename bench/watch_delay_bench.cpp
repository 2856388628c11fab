// The delay from writing a template to the finished frame of quorvin-render --watch, measured on
// the real executable in a pseudo-terminal: each iteration saves a changed template and waits for
// the frame that shows it, up to the status row that ends every frame. Also the parts in-process:
// the checks of the showcase and the composition of one frame.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "check/template_check.h"
#include "test_support.h"
#include "watch/watch_frame.h"

namespace {

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::string Showcase = ReadWholeFile(std::filesystem::path(QUORVIN_SOURCE_DIR) / "examples" / "quorvin.frm");

// The showcase with its title replaced by "Version N", so that each save changes the screen.
std::string Version(int number) {
    std::string bytes = Showcase;
    const std::string title = "Recent callers of the day";
    std::string replacement = "Version " + std::to_string(number);
    replacement.resize(title.size(), ' ');
    bytes.replace(bytes.find(title), title.size(), replacement);
    return bytes;
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Reads the terminal until `first` and, after it, the end of the frame have come.
bool AwaitFrame(int terminal, std::string& seen, const std::string& first) {
    for (;;) {
        const size_t at = seen.find(first);
        if (at != std::string::npos && seen.find(WatchStatusEnd, at) != std::string::npos) {
            seen.clear();
            return true;
        }
        pollfd wait{terminal, POLLIN, 0};
        if (poll(&wait, 1, 5000) <= 0) return false;
        char buffer[65536];
        const ssize_t got = read(terminal, buffer, sizeof buffer);
        if (got <= 0) return false;
        seen.append(buffer, static_cast<size_t>(got));
    }
}

void WatchWriteToFrame(benchmark::State& state) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quorvin-watch-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "quorvin.frm";
    WriteFile(file, Version(0));
    winsize size{};
    size.ws_row = 32;
    size.ws_col = 100;
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, &size);
    if (child == 0) {
        const std::string path = file.string();
        execl(QUORVIN_RENDER_BINARY, "quorvin-render", "--watch", "--at", FixedAt, path.c_str(), nullptr);
        _exit(127);
    }
    std::string seen;
    if (child < 0 || !AwaitFrame(terminal, seen, "Version 0 ")) {
        state.SkipWithError("quorvin-render --watch drew no first frame");
    } else {
        int number = 0;
        double slowest = 0;
        for (auto _ : state) {
            const std::string bytes = Version(++number);
            const auto start = std::chrono::steady_clock::now();
            WriteFile(file, bytes);
            if (!AwaitFrame(terminal, seen, "Version " + std::to_string(number) + " ")) {
                state.SkipWithError("no frame for a save");
                break;
            }
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            slowest = std::max(slowest, seconds);
            state.SetIterationTime(seconds);
        }
        state.counters["slowest_ms"] = slowest * 1000;
    }
    if (child > 0) {
        [[maybe_unused]] const ssize_t written = write(terminal, "q", 1);
        int status = 0;
        waitpid(child, &status, 0);
    }
    if (terminal >= 0) close(terminal);
    std::filesystem::remove_all(folder);
}
BENCHMARK(WatchWriteToFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

void CheckShowcase(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(CheckTemplate(Showcase, FixedClock));
}
BENCHMARK(CheckShowcase)->Unit(benchmark::kMicrosecond);

void ComposeShowcaseFrame(benchmark::State& state) {
    const std::filesystem::path file = std::filesystem::path(QUORVIN_SOURCE_DIR) / "examples" / "quorvin.frm";
    WatchOptions options;
    options.templatePath = file.string();
    options.clock = FixedClock;
    const WatchFrameInput input{options, "quorvin.frm", {32, 100}};
    for (auto _ : state) benchmark::DoNotOptimize(ComposeWatchFrame(input));
}
BENCHMARK(ComposeShowcaseFrame)->Unit(benchmark::kMicrosecond);
}  // namespace

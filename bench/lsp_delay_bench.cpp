// The delay from a didChange of quorvin-render --lsp to the publishDiagnostics it answers with,
// measured on the real executable on two pipes: the showcase opened once, then each iteration
// sends the whole text with its title changed and waits for the findings of that version. Also
// the server's own part in-process: the document's conversion and the checks of one change.

#include <benchmark/benchmark.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "check/template_check.h"
#include "lsp/editor_document.h"
#include "test_support.h"

namespace {
using Json = nlohmann::json;
constexpr std::string_view Uri = "file:///bench/quorvin.frm";

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The showcase as an editor holds it (code page 437 read, CR LF kept), with its title replaced by "Version N".
std::string Version(int number) {
    static const std::string showcase =
        EditorTextOfBytes(ReadWholeFile(std::filesystem::path(QUORVIN_SOURCE_DIR) / "examples" / "quorvin.frm"));
    std::string text = showcase;
    const std::string title = "Recent callers of the day";
    std::string replacement = "Version " + std::to_string(number);
    replacement.resize(title.size(), ' ');
    text.replace(text.find(title), title.size(), replacement);
    return text;
}

class Server {
public:
    Server() {
        int in[2];
        int out[2];
        if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("no pipes");
        child = fork();
        if (child == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            for (const int end : {in[0], in[1], out[0], out[1]}) close(end);
            execl(QUORVIN_RENDER_BINARY, QUORVIN_RENDER_BINARY, "--lsp", "--at", FixedAt, nullptr);
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        input = in[1];
        output = out[0];
    }
    ~Server() {
        Send({{"jsonrpc", "2.0"}, {"id", 2}, {"method", "shutdown"}});
        Send({{"jsonrpc", "2.0"}, {"method", "exit"}});
        close(input);
        waitpid(child, nullptr, 0);
        close(output);
    }
    void Send(const Json& message) {
        const std::string body = message.dump();
        const std::string framed = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        for (size_t at = 0; at < framed.size();) {
            const ssize_t put = write(input, framed.data() + at, framed.size() - at);
            if (put <= 0) throw std::runtime_error("the server took no input");
            at += static_cast<size_t>(put);
        }
    }
    // Reads until the findings of `version` have come whole.
    void AwaitFindings(int version) {
        const std::string mark = "\"version\":" + std::to_string(version) + "}";
        for (;;) {
            const size_t at = seen.find(mark);
            if (at != std::string::npos) {
                seen.erase(0, at + mark.size());
                return;
            }
            pollfd wait{output, POLLIN, 0};
            if (poll(&wait, 1, 5000) <= 0) throw std::runtime_error("no findings came");
            char buffer[65536];
            const ssize_t got = read(output, buffer, sizeof buffer);
            if (got <= 0) throw std::runtime_error("the server ended");
            seen.append(buffer, static_cast<size_t>(got));
        }
    }

private:
    pid_t child = -1;
    int input = -1;
    int output = -1;
    std::string seen;
};

void BM_LspChangeToDiagnostics(benchmark::State& state) {
    signal(SIGPIPE, SIG_IGN);
    Server server;
    server.Send(
        {{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"}, {"params", {{"capabilities", Json::object()}}}});
    server.Send({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", Json::object()}});
    server.Send(
        {{"jsonrpc", "2.0"},
         {"method", "textDocument/didOpen"},
         {"params",
          {{"textDocument", {{"uri", Uri}, {"languageId", "quorvin"}, {"version", 1}, {"text", Version(1)}}}}}});
    server.AwaitFindings(1);
    int version = 1;
    std::vector<double> delays;  // milliseconds, one per change
    for (auto _ : state) {
        ++version;
        state.PauseTiming();
        const Json change = {{"jsonrpc", "2.0"},
                             {"method", "textDocument/didChange"},
                             {"params",
                              {{"textDocument", {{"uri", Uri}, {"version", version}}},
                               {"contentChanges", Json::array({{{"text", Version(version)}}})}}}};
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        server.Send(change);
        server.AwaitFindings(version);
        delays.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    if (delays.empty()) return;
    std::sort(delays.begin(), delays.end());
    state.counters["p99_ms"] = delays[delays.size() * 99 / 100];
    state.counters["slowest_ms"] = delays.back();
}
BENCHMARK(BM_LspChangeToDiagnostics)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One change in-process: the editor's text to template bytes and places, then every check.
void BM_LspDocumentAndChecks(benchmark::State& state) {
    const std::string text = Version(7);
    for (auto _ : state) {
        const EditorDocument document(text);
        benchmark::DoNotOptimize(CheckTemplate(document.TemplateBytes(), FixedClock));
    }
}
BENCHMARK(BM_LspDocumentAndChecks)->Unit(benchmark::kMillisecond);
}  // namespace

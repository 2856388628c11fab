// The fuzz invariant of the editor server: a whole session of quorvin-render --lsp in-process,
// on descriptors of memory. Even first byte: the rest is the raw input after a sound initialize;
// odd: the rest is a template, opened and then asked for hover, completion and code actions on
// every line before shutdown and exit. Every output is framed JSON-RPC, the exit status is the
// session's, and every published range lies in the document, its start before its end.

#include <sys/mman.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "fuzz_invariants.h"
#include "lsp/editor_document.h"
#include "lsp/language_server.h"
#include "test_support.h"

namespace {
using Json = nlohmann::json;

std::string Framed(const Json& message) {
    const std::string body = message.dump(-1, ' ', false, Json::error_handler_t::replace);
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

Json Request(int id, std::string_view method, Json params) {
    return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}};
}

// The template's session: open, three requests on every line, shutdown and exit; `requests` counts them.
std::string TemplateSession(std::string_view bytes, int& requests) {
    const std::string uri = "file:///fuzz/quorvin.frm";
    const std::string text = EditorTextOfBytes(bytes);
    std::string session = Framed({{"jsonrpc", "2.0"},
                                  {"method", "textDocument/didOpen"},
                                  {"params", {{"textDocument", {{"uri", uri}, {"version", 1}, {"text", text}}}}}});
    const EditorDocument document(text);
    const int64_t lines = document.PositionOfByte(bytes.size(), PositionEncoding::Utf16).line + 1;
    for (int64_t line = 0; line < lines && line < 60; ++line) {
        const Json at = {{"textDocument", {{"uri", uri}}},
                         {"position", {{"line", line}, {"character", line * 7 % 41}}}};
        session += Framed(Request(++requests, "textDocument/hover", at));
        session += Framed(Request(++requests, "textDocument/completion", at));
        Json range = {
            {"textDocument", {{"uri", uri}}},
            {"range", {{"start", {{"line", line}, {"character", 0}}}, {"end", {{"line", line + 1}, {"character", 0}}}}},
            {"context", {{"diagnostics", Json::array()}}}};
        session += Framed(Request(++requests, "textDocument/codeAction", range));
    }
    session += Framed(Request(++requests, "shutdown", nullptr));
    return session + Framed({{"jsonrpc", "2.0"}, {"method", "exit"}});
}

int MemoryFile(std::string_view bytes) {
    const int descriptor = memfd_create("session", 0);
    if (descriptor < 0) return -1;
    for (size_t at = 0; at < bytes.size();) {
        const ssize_t put = write(descriptor, bytes.data() + at, bytes.size() - at);
        if (put <= 0) {
            close(descriptor);
            return -1;
        }
        at += static_cast<size_t>(put);
    }
    lseek(descriptor, 0, SEEK_SET);
    return descriptor;
}

std::string ReadBack(int descriptor) {
    std::string bytes;
    lseek(descriptor, 0, SEEK_SET);
    char buffer[65536];
    for (ssize_t got; (got = read(descriptor, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<size_t>(got));
    return bytes;
}

// Every message of the output, or the fault of its framing.
std::string CheckOutput(std::string_view output, int64_t documentLines, int& answers) {
    while (!output.empty()) {
        const size_t end = output.find("\r\n\r\n");
        if (!output.starts_with("Content-Length: ") || end == std::string_view::npos) return "an unframed output";
        const size_t length = std::stoul(std::string(output.substr(16, end - 16)));
        if (output.size() < end + 4 + length) return "a message cut short";
        const Json message = Json::parse(output.substr(end + 4, length), nullptr, false);
        output.remove_prefix(end + 4 + length);
        if (!message.is_object() || message.value("jsonrpc", "") != "2.0") return "a message that is no JSON-RPC";
        if (message.contains("id")) ++answers;
        if (message.value("method", "") != "textDocument/publishDiagnostics") continue;
        for (const Json& diagnostic : message["params"]["diagnostics"]) {
            const Json& start = diagnostic["range"]["start"];
            const Json& stop = diagnostic["range"]["end"];
            const auto place = [](const Json& p) {
                return std::pair(p["line"].get<int64_t>(), p["character"].get<int64_t>());
            };
            if (place(stop) < place(start) || place(start).first < 0 || place(stop).first >= documentLines)
                return "a range outside the document or ending before its start: " + diagnostic.dump();
        }
    }
    return {};
}
}  // namespace

std::string CheckEditorSession(FuzzInput input) {
    if (input.empty()) return {};
    const std::string_view rest(reinterpret_cast<const char*>(input.data()) + 1, input.size() - 1);
    const bool templateSession = (input[0] & 1) != 0;
    int requests = 1;
    std::string session = Framed(Request(1, "initialize", {{"capabilities", Json::object()}}));
    session += templateSession ? TemplateSession(rest, requests) : std::string(rest);
    const int in = MemoryFile(session);
    const int out = memfd_create("answers", 0);
    if (in < 0 || out < 0) return {};  // no memory files here: nothing to check
    const ServerSettings settings{FixedClock, nullptr};
    const int status = RunLanguageServer(in, out, settings);
    const std::string output = ReadBack(out);
    close(in);
    close(out);
    const int64_t lines =
        templateSession
            ? EditorDocument(EditorTextOfBytes(rest)).PositionOfByte(rest.size(), PositionEncoding::Utf16).line + 1
            : INT64_MAX;
    int answers = 0;
    if (std::string fault = CheckOutput(output, lines, answers); !fault.empty()) return fault;
    if (templateSession && (status != 0 || answers != requests))
        return "the session ended with " + std::to_string(status) + " after " + std::to_string(answers) + " of " +
               std::to_string(requests) + " answers";
    if (status != 0 && status != 1) return "the raw session ended with " + std::to_string(status);
    return {};
}

// The fuzz invariant of the editor server: a whole session of quorvin-render --lsp in-process,
// on descriptors of memory. Even first byte: the rest is the raw input after a sound initialize;
// odd: the rest is a template, opened, asked for hover at a place the first byte picks, for the
// code actions there or of the whole document, for completion and changed by a ranged edit there
// as the first byte asks, then shut down. Every output is framed JSON-RPC, the exit status is the
// session's, every request is answered, and every published range lies in the document, its
// start before its end. The sessions are small, so that the fuzzer makes hundreds of them a second.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "fuzz_invariants.h"
#include "lsp/editor_document.h"
#include "lsp/language_server.h"
#include "test_support.h"

namespace {
using Json = nlohmann::json;

// The session's messages are written as text: a session is thousands of allocations under the
// sanitizers, and building each message as a value first made a good share of them.
std::string Framed(std::string_view body) {
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

std::string Request(int id, std::string_view method, std::string_view params) {
    return Framed(R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":")" + std::string(method) +
                  R"(","params":)" + std::string(params) + "}");
}

std::string Notification(std::string_view method, std::string_view params) {
    return Framed(R"({"jsonrpc":"2.0","method":")" + std::string(method) + R"(","params":)" + std::string(params) +
                  "}");
}

std::string Place(int64_t line, int64_t character) {
    return R"({"line":)" + std::to_string(line) + R"(,"character":)" + std::to_string(character) + "}";
}

std::string RangeOf(int64_t fromLine, int64_t fromCharacter, int64_t toLine, int64_t toCharacter) {
    return R"({"start":)" + Place(fromLine, fromCharacter) + R"(,"end":)" + Place(toLine, toCharacter) + "}";
}

// The template's session: open, hover at the picked place and the code actions there or of the
// whole document, completion there and a ranged edit there when the first byte asks for them,
// shutdown and exit; `requests` counts the requests, `lines` the document's lines.
std::string TemplateSession(uint8_t pick, std::string_view bytes, int64_t& lines, int& requests) {
    const std::string document = R"({"uri":"file:///fuzz/quorvin.frm")";
    const std::string text = EditorTextOfBytes(bytes);
    std::string session = Notification("textDocument/didOpen",
                                       R"({"textDocument":)" + document + R"(,"version":1,"text":)" +
                                           Json(text).dump(-1, ' ', false, Json::error_handler_t::replace) + "}}");
    // The editor's lines: each LF, and each CR without an LF after it, ends one.
    lines = 1;
    for (size_t at = 0; at < text.size(); ++at)
        if (text[at] == '\n' || (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n'))) ++lines;
    const int64_t line = (pick >> 4) % lines;
    const int64_t character = (pick >> 4) * 7 % 41;
    const std::string at = R"({"textDocument":)" + document + R"(},"position":)" + Place(line, character) + "}";
    const std::string here = RangeOf(line, character, line, character + 1);
    session += Request(++requests, "textDocument/hover", at);
    if ((pick & 2) != 0) session += Request(++requests, "textDocument/completion", at);
    const std::string range = (pick & 8) != 0 ? RangeOf(0, 0, lines, 0) : here;
    session +=
        Request(++requests, "textDocument/codeAction",
                R"({"textDocument":)" + document + R"(},"range":)" + range + R"(,"context":{"diagnostics":[]}})");
    if ((pick & 4) != 0) {
        session += Notification("textDocument/didChange", R"({"textDocument":)" + document +
                                                              R"(,"version":2},"contentChanges":[{"range":)" + here +
                                                              R"(,"text":"@"}]})");
    }
    session += Request(++requests, "shutdown", "null");
    return session + Notification("exit", "null");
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

constexpr std::string_view Publication = R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics",)";

// The ranges of a publication, read as the parser meets them rather than from a whole value:
// each range's two places, each with its line and character, once it closes.
class RangeReader : public nlohmann::json_sax<Json> {
public:
    explicit RangeReader(int64_t lines) : documentLines(lines) {}
    std::string fault;

    bool key(string_t& name) override {
        member = name;
        return true;
    }
    bool start_object(std::size_t) override { return Enter(); }
    bool start_array(std::size_t) override { return Enter(); }
    bool end_array() override { return Leave(); }
    bool end_object() override {
        if (InRange(0) && (seen & 15) != 15) fault = "a range without its two places";
        else if (InRange(0)) Judge();
        return Leave();
    }
    bool number_integer(number_integer_t value) override { return Number(value); }
    bool number_unsigned(number_unsigned_t value) override {
        return Number(value > INT64_MAX ? INT64_MAX : static_cast<int64_t>(value));
    }
    bool number_float(number_float_t, const string_t&) override { return Number(INT64_MIN); }
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        fault = "a publication that is no JSON";
        return false;
    }

private:
    // The member names down to here: "range" then "start" or "end" ends the path of a place.
    bool Enter() {
        path.push_back(member);
        member.clear();
        if (InRange(0)) seen = 0;
        return true;
    }
    bool Leave() {
        path.pop_back();
        return fault.empty();
    }
    bool InRange(size_t below) const {
        return path.size() > below && path[path.size() - 1 - below] == "range" && path.size() >= 4 + below &&
               path[2] == "diagnostics";
    }
    bool Number(int64_t value) {
        if (!InRange(1) || (member != "line" && member != "character")) return true;
        const size_t index = (path.back() == "end" ? 2U : 0U) + (member == "character" ? 1U : 0U);
        place[index] = value;
        seen |= 1U << index;
        return true;
    }
    void Judge() {
        const std::pair start(place[0], place[1]);
        const std::pair stop(place[2], place[3]);
        if (stop < start || start.first < 0 || start.second < 0 || stop.first >= documentLines)
            fault = "a range outside the document or ending before its start: " + std::to_string(start.first) + ":" +
                    std::to_string(start.second) + " to " + std::to_string(stop.first) + ":" +
                    std::to_string(stop.second);
    }
    int64_t documentLines;
    std::vector<std::string> path;
    std::string member;
    int64_t place[4] = {};
    unsigned seen = 0;
};

// Every message of the output, or the fault of its framing.
std::string CheckOutput(std::string_view output, int64_t documentLines, int& answers) {
    while (!output.empty()) {
        const size_t end = output.find("\r\n\r\n");
        if (!output.starts_with("Content-Length: ") || end == std::string_view::npos) return "an unframed output";
        const size_t length = std::stoul(std::string(output.substr(16, end - 16)));
        if (output.size() < end + 4 + length) return "a message cut short";
        const std::string_view body = output.substr(end + 4, length);
        output.remove_prefix(end + 4 + length);
        // The server writes the keys of its objects in order: an answer begins with "error" or
        // "id", a notification with "jsonrpc"; only the publications' ranges are read.
        if (!body.starts_with(Publication)) {
            const bool answer = body.starts_with(R"({"error":)") || body.starts_with(R"({"id":)");
            if (!Json::accept(body) || body.find(R"("jsonrpc":"2.0")") == std::string_view::npos ||
                !(answer || body.starts_with(R"({"jsonrpc":"2.0","method":)")))
                return "a message that is no JSON-RPC";
            answers += answer ? 1 : 0;
            continue;
        }
        RangeReader ranges(documentLines);
        if (!Json::sax_parse(body, &ranges) && ranges.fault.empty()) return "a publication that is no JSON";
        if (!ranges.fault.empty()) return ranges.fault;
    }
    return {};
}
}  // namespace

// A template session takes this much of the input: enough lines for every request of the session,
// few enough that the checks of each publication stay quick (the authoring fuzzer goes further).
constexpr size_t TemplateSessionBytes = 512;
// The server holds documents of up to twice that here, and publishes ten findings, so that a
// session reaches the limits in a few KiB and the fuzzer's inputs stay that short.
constexpr size_t SessionDocumentLimit = 2 * TemplateSessionBytes;
constexpr size_t SessionFindingLimit = 10;

std::string CheckEditorSession(FuzzInput input) {
    if (input.empty()) return {};
    const bool templateSession = (input[0] & 1) != 0;
    const std::string_view rest(reinterpret_cast<const char*>(input.data()) + 1,
                                std::min(input.size() - 1, templateSession ? TemplateSessionBytes : SIZE_MAX));
    int requests = 1;
    std::string session = Request(1, "initialize", R"({"capabilities":{}})");
    int64_t lines = INT64_MAX;
    session += templateSession ? TemplateSession(input[0], rest, lines, requests) : std::string(rest);
    const int in = MemoryFile(session);
    const int out = memfd_create("answers", 0);
    if (in < 0 || out < 0) return {};  // no memory files here: nothing to check
    const ServerSettings settings{FixedClock, nullptr, SessionDocumentLimit, SessionFindingLimit};
    const int status = RunLanguageServer(in, out, settings);
    const std::string output = ReadBack(out);
    close(in);
    close(out);
    int answers = 0;
    if (std::string fault = CheckOutput(output, lines, answers); !fault.empty()) return fault;
    if (templateSession && (status != 0 || answers != requests))
        return "the session ended with " + std::to_string(status) + " after " + std::to_string(answers) + " of " +
               std::to_string(requests) + " answers";
    if (status != 0 && status != 1) return "the raw session ended with " + std::to_string(status);
    return {};
}

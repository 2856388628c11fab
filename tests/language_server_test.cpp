// quorvin-render --lsp as an editor drives it: the executable on two pipes, requests and
// notifications in, answers and published findings out, read as they come; the malformed
// messages, the position encodings and the ways a session ends.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "lsp/editor_document.h"
#include "test_support.h"

namespace {
using Json = nlohmann::json;
using namespace std::chrono_literals;

// The length counts bytes, not characters, and excludes the header: "[1,2]" is sent as
// "Content-Length: 5", a blank line and the five bytes.
std::string Framed(std::string_view body) {
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

// How the server runs beside its arguments: its standard error into a file.
struct ServerLimits {
    std::string errorFile = "/dev/null";
};

// The server as a child process: its standard input and output are pipes of this test.
class ServerProcess {
public:
    explicit ServerProcess(std::vector<std::string> extraArguments = {}, const ServerLimits& limits = {}) {
        int in[2];
        int out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        child = fork();
        if (child == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            const int errors = open(limits.errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (errors >= 0) dup2(errors, STDERR_FILENO);
            for (const int end : {in[0], in[1], out[0], out[1]}) close(end);
            std::vector<std::string> arguments = {QUORVIN_RENDER_BINARY, "--lsp"};
            arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
            std::vector<char*> argv;
            for (std::string& argument : arguments) argv.push_back(argument.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        toServer = in[1];
        fromServer = out[0];
        signal(SIGPIPE, SIG_IGN);
    }
    ~ServerProcess() {
        if (toServer >= 0) close(toServer);
        if (child > 0 && status == Running) Finish();
        if (fromServer >= 0) close(fromServer);
    }

    // Writes until all bytes are taken, since one write may accept only a part. An error ends the
    // sending silently; the test then notices it by the answer that does not come.
    void SendRaw(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t put = write(toServer, bytes.data(), bytes.size());
            if (put <= 0) return;
            bytes.remove_prefix(static_cast<size_t>(put));
        }
    }
    void Send(const Json& message) { SendRaw(Framed(message.dump())); }
    void Request(int id, std::string_view method, const Json& params = Json::object()) {
        Send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
    }
    // Without an id the message is a JSON-RPC notification, which gets no answer of its own.
    void Notify(std::string_view method, const Json& params = Json::object()) {
        Send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
    }

    // The next message of the server, empty when none comes within the time.
    std::optional<Json> Receive(std::chrono::milliseconds wait = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        for (;;) {
            const size_t headerEnd = buffer.find("\r\n\r\n");
            if (headerEnd != std::string::npos) {
                const size_t length = std::stoul(buffer.substr(buffer.find(':') + 1, headerEnd));
                if (buffer.size() >= headerEnd + 4 + length) {
                    Json message = Json::parse(buffer.substr(headerEnd + 4, length));
                    buffer.erase(0, headerEnd + 4 + length);
                    return message;
                }
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd ready{fromServer, POLLIN, 0};
            if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
            char chunk[65536];
            const ssize_t got = read(fromServer, chunk, sizeof chunk);
            if (got <= 0) return std::nullopt;
            buffer.append(chunk, static_cast<size_t>(got));
        }
    }
    // Messages up to the answer with this id (or the first of a method), which is returned; the
    // others stay in `seen`.
    Json Await(const Json& key) {
        while (std::optional<Json> message = Receive()) {
            const bool match =
                key.is_string() ? message->value("method", "") == key : message->value("id", Json()) == key;
            if (match) return *message;
            seen.push_back(*message);
        }
        ADD_FAILURE() << "no message " << key.dump() << " came";
        return Json();
    }
    void Initialize(const Json& capabilities = Json::object()) {
        Request(0, "initialize", {{"processId", nullptr}, {"rootUri", nullptr}, {"capabilities", capabilities}});
        initializeAnswer = Await(0);
        Notify("initialized");
    }
    // The exit status once the input is closed, -1 when the server does not end within 10 s.
    int Finish() {
        if (toServer >= 0) close(toServer);
        toServer = -1;
        int waited = 0;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (waitpid(child, &waited, WNOHANG) != child) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(child, SIGKILL);
                waitpid(child, &waited, 0);
                return status = -1;
            }
            usleep(2000);
        }
        endSignal = WIFSIGNALED(waited) ? WTERMSIG(waited) : 0;
        return status = WIFEXITED(waited) ? WEXITSTATUS(waited) : -1;
    }
    void Signal(int number) const { kill(child, number); }
    // The server's address space held to what it maps now and `headroom` more (prlimit on the
    // running child, so that the limit follows this machine's libraries, not a guess); false
    // when that cannot be done.
    bool LimitAddressSpace(rlim_t headroom) const {
        std::ifstream statusFile("/proc/" + std::to_string(child) + "/status");
        for (std::string line; std::getline(statusFile, line);) {
            if (!line.starts_with("VmSize:")) continue;
            const rlimit limit{(std::stoull(line.substr(7)) << 10) + headroom, RLIM_INFINITY};
            return prlimit(child, RLIMIT_AS, &limit, nullptr) == 0;
        }
        return false;
    }
    int endSignal = 0;  // the signal that ended the server, once Finish has seen it end

    Json initializeAnswer;
    // What Await passed over, in order of arrival. A test can require it to be empty to show that
    // no unexpected message came.
    std::vector<Json> seen;

private:
    // Differs from -1, the result for a server that did not exit by itself, and from the exit
    // statuses 0 to 255.
    static constexpr int Running = -2;
    pid_t child = -1;
    int toServer = -1;
    int fromServer = -1;
    int status = Running;
    // Bytes read from the server that do not yet belong to a returned message.
    std::string buffer;
};

constexpr std::string_view Uri = "file:///work/broken.frm";

// A template with a fault in each part; the caller section prints @NAME(20) for the past caller.
const std::string BrokenTemplate =
    "; notes\r\n"
    "[HEADER_BEGIN]\r\n"
    "Callers of @DAY.@MONTH @NAME(20) @HOUER\r\n"
    "[USER]\r\n"
    " @NAME(20) @LOGIN_TIME(:) $PERCENT(3\r\n"
    "[HEADER_END]\r\n"
    "Last: @NAME(20) @SPEDD\r\n";

// Opens the text under the shared Uri and returns the params of the next published diagnostics,
// which hold its uri, version and findings.
Json Open(ServerProcess& server, const std::string& text, int version = 1) {
    server.Notify("textDocument/didOpen",
                  {{"textDocument", {{"uri", Uri}, {"languageId", "quorvin"}, {"version", version}, {"text", text}}}});
    return server.Await("textDocument/publishDiagnostics")["params"];
}

// Params for a request at one position. Line and character both count from 0, as the protocol has
// it.
Json At(int line, int character) {
    return {{"textDocument", {{"uri", Uri}}}, {"position", {{"line", line}, {"character", character}}}};
}

TEST(LanguageServerTest, InitializeAnnouncesWhatItServes) {
    ServerProcess server;
    server.Initialize();
    const Json& capabilities = server.initializeAnswer["result"]["capabilities"];
    EXPECT_EQ(capabilities["positionEncoding"], "utf-16");
    // 1 is the protocol's full synchronisation: the client sends the whole text with each change.
    EXPECT_EQ(capabilities["textDocumentSync"]["change"], 1);
    EXPECT_EQ(capabilities["hoverProvider"], true);
    // The characters that begin a macro, a percent call and a section marker.
    EXPECT_EQ(capabilities["completionProvider"]["triggerCharacters"], Json::array({"@", "$", "["}));
    EXPECT_EQ(server.initializeAnswer["result"]["serverInfo"]["name"], "quorvin-render");
}

TEST(LanguageServerTest, PublishesTheFindingsOfEveryPartOnOpenAndOnChange) {
    ServerProcess server;
    server.Initialize();
    const Json published = Open(server, BrokenTemplate);
    EXPECT_EQ(published["uri"], Uri);
    EXPECT_EQ(published["version"], 1);
    // Each finding as --check words it, at its own line, named by its check.
    std::vector<std::tuple<int, std::string, int>> found;  // line, check, severity
    for (const Json& diagnostic : published["diagnostics"]) {
        found.emplace_back(diagnostic["range"]["start"]["line"], diagnostic["code"], diagnostic["severity"]);
        EXPECT_EQ(diagnostic["source"], "quorvin-render");
        EXPECT_FALSE(diagnostic["message"].get<std::string>().empty());
    }
    const std::vector<std::tuple<int, std::string, int>> expected = {{2, "macro", 2},
                                                                     {4, "percent", 1},
                                                                     {6, "macro", 2}};
    // Each expected finding is looked up instead of comparing the lists, so further findings do
    // not fail the test.
    for (const auto& finding : expected)
        EXPECT_NE(std::find(found.begin(), found.end(), finding), found.end()) << std::get<0>(finding);
    // The range starts at the finding's column: "@HOUER" is the 34th byte of its line.
    for (const Json& diagnostic : published["diagnostics"])
        if (diagnostic["range"]["start"]["line"] == 2) {
            // Counted from 0: "Callers of " has 11 characters, "@DAY." 5, "@MONTH " 7 and
            // "@NAME(20) " 10, together 33.
            EXPECT_EQ(diagnostic["range"]["start"]["character"], 33);
        }

    // Corrects all three faults at once, so the answer has to be an empty list. The replaced
    // lengths 6, 10 and 6 are those of the faulty texts.
    std::string mended = BrokenTemplate;
    mended.replace(mended.find("@HOUER"), 6, "@HOUR");
    mended.replace(mended.find("$PERCENT(3"), 10, "$PERCENT(3,1)");
    mended.replace(mended.find("@SPEDD"), 6, "@SPEED");
    server.Notify("textDocument/didChange", {{"textDocument", {{"uri", Uri}, {"version", 2}}},
                                             {"contentChanges", Json::array({{{"text", mended}}})}});
    const Json republished = server.Await("textDocument/publishDiagnostics")["params"];
    EXPECT_EQ(republished["version"], 2);
    EXPECT_EQ(republished["diagnostics"], Json::array()) << republished.dump();

    // A ranged change, which a client may send although the server asks for whole texts.
    server.Notify(
        "textDocument/didChange",
        {{"textDocument", {{"uri", Uri}, {"version", 3}}},
         {"contentChanges",
          Json::array(
              {{{"range", {{"start", {{"line", 6}, {"character", 17}}}, {"end", {{"line", 6}, {"character", 22}}}}},
                {"text", "SPEDD"}}})}});
    // "Last: @NAME(20) " is 16 characters long, so characters 17 to 22 are the word "SPEED" behind
    // its "@". The change applies to the text of version 2 and brings back exactly one of the old
    // findings.
    const Json ranged = server.Await("textDocument/publishDiagnostics")["params"];
    ASSERT_EQ(ranged["diagnostics"].size(), 1u) << ranged.dump();
    EXPECT_EQ(ranged["diagnostics"][0]["range"]["start"]["line"], 6);

    // Closing must publish an empty list, or the editor would keep showing findings of a document
    // that is no longer open.
    server.Notify("textDocument/didClose", {{"textDocument", {{"uri", Uri}}}});
    EXPECT_EQ(server.Await("textDocument/publishDiagnostics")["params"]["diagnostics"], Json::array());
}

// A box character (one byte of the board, 3 UTF-8 bytes, 1 UTF-16 unit) and a character code page
// 437 lacks (4 UTF-8 bytes, 2 UTF-16 units) before two macros: their columns in each encoding.
TEST(LanguageServerTest, PositionsFollowTheNegotiatedEncoding) {
    const std::string line = "\xE2\x94\x80\xF0\x9F\x98\x80 @HOUR @HOUER";  // "─😀 @HOUR @HOUER"
    const std::string text = "[HEADER_BEGIN]\r\n" + line + "\r\n[USER]\r\n[HEADER_END]\r\n";
    struct EncodingCase {
        Json offered;
        std::string chosen;
        int unmapped;  // where the character without a byte begins
        int hour;      // where "@HOUR" begins; "@HOUER" begins 6 further
    };
    // "@HOUR" begins after the box character, the emoji and a blank: 1 + 2 + 1 = 4 in UTF-16, 3 +
    // 4 + 1 = 8 in UTF-8 and 1 + 1 + 1 = 3 in UTF-32. Without an offer the answer is UTF-16;
    // otherwise the first offered encoding that the server knows wins, so "latin-1" is passed
    // over.
    const EncodingCase cases[] = {
        {Json(), "utf-16", 1, 4},
        {Json::array({"utf-8"}), "utf-8", 3, 8},
        {Json::array({"utf-32", "utf-16"}), "utf-32", 1, 3},
        {Json::array({"latin-1", "utf-8"}), "utf-8", 3, 8},
    };
    for (const EncodingCase& encoding : cases) {
        SCOPED_TRACE(encoding.chosen);
        ServerProcess server;
        // For the case without an offer the capability is left out altogether, not sent as null.
        server.Initialize(encoding.offered.is_null() ? Json::object()
                                                     : Json{{"general", {{"positionEncodings", encoding.offered}}}});
        EXPECT_EQ(server.initializeAnswer["result"]["capabilities"]["positionEncoding"], encoding.chosen);
        const Json published = Open(server, text);
        // Finds the start of the first finding of one check, so the order in which the findings
        // are published does not matter.
        const auto start = [&](std::string_view check) {
            for (const Json& diagnostic : published["diagnostics"])
                if (diagnostic["code"] == check) return diagnostic["range"]["start"];
            ADD_FAILURE() << "no " << check << " finding in " << published.dump();
            return Json();
        };
        EXPECT_EQ(start("encoding"), (Json{{"line", 1}, {"character", encoding.unmapped}}));
        // "@HOUR " is six ASCII characters, hence 6 further in each of the encodings.
        EXPECT_EQ(start("macro"), (Json{{"line", 1}, {"character", encoding.hour + 6}}));
        // Inside "@HOUR": the hover's range is the macro's, in the same encoding.
        server.Request(1, "textDocument/hover", At(1, encoding.hour + 4));
        // The request points at the "R", the macro's last character. The end of the range is
        // exclusive: 5 characters from the start.
        EXPECT_EQ(server.Await(1)["result"]["range"], (Json{{"start", {{"line", 1}, {"character", encoding.hour}}},
                                                            {"end", {{"line", 1}, {"character", encoding.hour + 5}}}}));
    }
}

TEST(LanguageServerTest, HoverShowsWhatAMacroPrintsForTheSectionsCaller) {
    ServerProcess server;
    server.Initialize();
    Open(server, BrokenTemplate);
    struct HoverCase {
        int line;
        int character;
        std::string shows;  // empty: no hover
    };
    const HoverCase cases[] = {
        {4, 1, "the sample caller Test Luser: `\"Test Luser          \"` (20 characters)"},
        {4, 9, "Test Luser"},                        // on ")": still the macro
        {4, 13, "`\"12:00\"`"},                      // @LOGIN_TIME(:) of the past caller
        {2, 25, "In the header, with no caller"},    // @NAME(20) before any caller is loaded
        {6, 8, "the sample caller Testos Luseros"},  // the footer: the caller on line
        {2, 13, "today's day of the month"},
        {0, 3, ""},  // a note
        {4, 0, ""},  // the blank before the macro
    };
    int id = 1;
    for (const HoverCase& hover : cases) {
        SCOPED_TRACE(std::to_string(hover.line) + ":" + std::to_string(hover.character));
        server.Request(id, "textDocument/hover", At(hover.line, hover.character));
        // The id moves on for each case, so a late answer to an earlier request cannot be taken
        // for this one.
        const Json answer = server.Await(id++)["result"];
        if (hover.shows.empty()) {
            // No hover is a result of null, not an error.
            EXPECT_EQ(answer, nullptr);
            continue;
        }
        ASSERT_TRUE(answer.is_object()) << answer.dump();
        EXPECT_EQ(answer["contents"]["kind"], "markdown");
        EXPECT_NE(answer["contents"]["value"].get<std::string>().find(hover.shows), std::string::npos)
            << answer["contents"]["value"].get<std::string>();
    }
    server.Request(id, "textDocument/hover", At(4, 3));
    const Json answer = server.Await(id)["result"];
    // The end, 10, is one past the ")" at character 9, and the start is the "@" although the
    // request pointed further in.
    EXPECT_EQ(answer["range"],
              (Json{{"start", {{"line", 4}, {"character", 1}}}, {"end", {{"line", 4}, {"character", 10}}}}));
    EXPECT_NE(answer["contents"]["value"].get<std::string>().find("Width rule: the argument is a width"),
              std::string::npos);
}

TEST(LanguageServerTest, HoverTakesTheCallersFile) {
    ServerProcess server({"--callers", std::string(QUORVIN_SOURCE_DIR) + "/examples/callers.json"});
    server.Initialize();
    Open(server, BrokenTemplate);
    server.Request(1, "textDocument/hover", At(4, 2));
    const std::string shown = server.Await(1)["result"]["contents"]["value"];
    EXPECT_NE(shown.find("the first caller of the callers file"), std::string::npos) << shown;
    // The caller from the file must replace the built-in sample, not appear beside it.
    EXPECT_EQ(shown.find("Test Luser"), std::string::npos) << shown;
}

// The findings of --check, line, check and message, for the same bytes at the same clock: for a
// broken template and for every example (the showcase has none).
TEST(LanguageServerTest, PublishesWhatCheckFinds) {
    TemporaryFolder folder;
    std::vector<std::filesystem::path> templates = {folder.Path() / "broken.frm", folder.Path() / "escapes.frm"};
    { std::ofstream(templates[0], std::ios::binary) << BrokenTemplate; }
    // Messages that quote a backslash and a quote, which the JSON text escapes.
    {
        std::ofstream(templates[1], std::ios::binary)
            << "[HEADER_BEGIN]\r\n@NAME(\\5)\r\n[USER]\r\n[HEADER_END]\r\n$PERCENT(1\\2)\r\n";
    }
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(QUORVIN_SOURCE_DIR) / "examples"))
        if (entry.path().extension() == ".frm") templates.push_back(entry.path());
    ServerProcess server({"--at", FixedAt});
    server.Initialize();
    for (const std::filesystem::path& path : templates) {
        SCOPED_TRACE(path.string());
        const ProcessResult check =
            RunProcess({.program = QUORVIN_RENDER_BINARY, .arguments = {"--check", "--at", FixedAt, path.string()}});
        std::multiset<std::string> expected;
        for (size_t start = 0; start < check.output.size();) {
            const size_t end = check.output.find('\n', start);
            const std::string line =
                check.output.substr(start + path.string().size() + 1, end - start - path.string().size() - 1);
            expected.insert(line.substr(0, line.find(':')) + " " + line.substr(line.find(": ") + 2));
            start = end + 1;
        }
        // The editor holds the bytes in their code-page-437 reading, CR LF kept.
        const Json published = Open(server, EditorTextOfBytes(ReadWholeFile(path)));
        std::multiset<std::string> found;
        for (const Json& diagnostic : published["diagnostics"]) {
            constexpr const char* Severities[] = {"", "error", "warning", "note"};
            found.insert(std::to_string(diagnostic["range"]["start"]["line"].get<int>() + 1) + " " +
                         Severities[diagnostic["severity"].get<int>()] + ": " +
                         diagnostic["message"].get<std::string>() + " [" + diagnostic["code"].get<std::string>() + "]");
        }
        EXPECT_EQ(found, expected);
        // The showcase's findings are how callers' terminals draw it; all-terminals.frm avoids them all.
        if (path == templates[0] || path.filename() == "quorvin.frm") {
            EXPECT_FALSE(expected.empty());
        }
        if (path.filename() == "all-terminals.frm") {
            EXPECT_TRUE(expected.empty());
        }
    }
}

TEST(LanguageServerTest, CompletionOffersMacrosMarkersAndDirectivesFromTheWordStart) {
    ServerProcess server;
    server.Initialize();
    Open(server, BrokenTemplate + "x @NA");
    server.Request(1, "textDocument/completion", At(7, 5));
    const Json answer = server.Await(1)["result"];
    std::vector<std::string> labels;
    for (const Json& item : answer["items"]) {
        labels.push_back(item["label"]);
        // The edit replaces the typed "@NA" as a whole, so accepting "@NAME(" does not leave
        // "@NA@NAME(" behind.
        EXPECT_EQ(item["textEdit"]["range"]["start"], (Json{{"line", 7}, {"character", 2}}));
        EXPECT_EQ(item["textEdit"]["range"]["end"], (Json{{"line", 7}, {"character", 5}}));
    }
    // Markers and directives are offered although "@NA" was typed: the server does not narrow the
    // list by the word.
    for (const char* expected :
         {"@NAME(", "@SPEED", "@TOTAL_USERS(", "$PERCENT(", "[USER]", "[SKIP]", "ONLINE=", "SHOW="})
        EXPECT_NE(std::find(labels.begin(), labels.end(), expected), labels.end()) << expected;
    // An exact total, so a new macro, marker or directive has to be counted here too.
    EXPECT_EQ(labels.size(), 32u + 1 + 4 + 3);
}

TEST(LanguageServerTest, CodeActionsAreTheFixesOfTheFindingsInTheRange) {
    ServerProcess server;
    server.Initialize();
    // A box character before the marker's trailing comment, so that bytes and positions differ; an
    // LF among CR LF line ends, which has no fix.
    const std::string text =
        "[HEADER_BEGIN]\r\n\xE2\x95\x94\r\n[USER] ;callers\r\n @NAME(20 )\r\n[HEADER_END]\r\nbye\n";
    Open(server, text);
    const auto actions = [&](int id, int fromLine, int toLine) {
        server.Request(
            id, "textDocument/codeAction",
            {{"textDocument", {{"uri", Uri}}},
             {"range",
              {{"start", {{"line", fromLine}, {"character", 0}}}, {"end", {{"line", toLine}, {"character", 0}}}}},
             {"context", {{"diagnostics", Json::array()}}}});
        return server.Await(id)["result"];
    };
    const Json all = actions(1, 0, 7);
    ASSERT_EQ(all.size(), 2u) << all.dump();
    EXPECT_EQ(all[0]["title"], "remove the text after [USER]");
    EXPECT_EQ(all[0]["kind"], "quickfix");
    EXPECT_EQ(all[0]["diagnostics"][0]["code"], "marker");
    const Json edit = all[0]["edit"]["changes"][Uri][0];
    EXPECT_EQ(edit["range"],
              (Json{{"start", {{"line", 2}, {"character", 6}}}, {"end", {{"line", 2}, {"character", 15}}}}));
    EXPECT_EQ(edit["newText"], "");
    EXPECT_EQ(all[1]["title"], "remove the blanks in the width");
    EXPECT_EQ(all[1]["edit"]["changes"][Uri][0]["newText"], "20");
    EXPECT_EQ(actions(2, 4, 6), Json::array());  // no finding with a fix there

    // The mended text, as the editor applies the edit: the marker's findings are gone.
    std::string mended = text;
    mended.erase(mended.find(" ;callers"), 9);
    server.Notify("textDocument/didChange", {{"textDocument", {{"uri", Uri}, {"version", 2}}},
                                             {"contentChanges", Json::array({{{"text", mended}}})}});
    // Held by name: a range-for over a part of the temporary answer would outlive it.
    const Json published = server.Await("textDocument/publishDiagnostics");
    for (const Json& diagnostic : published["params"]["diagnostics"])
        EXPECT_NE(diagnostic["code"], "marker") << diagnostic.dump();
}

// Every fault of a message gets its error, and the server goes on answering after it.
TEST(LanguageServerTest, MalformedMessagesGetAnErrorAndTheSessionGoesOn) {
    struct FaultCase {
        std::string name;
        std::string bytes;
        int code;
        bool answeredById;  // the error carries the request's id rather than null
    };
    const std::string huge(size_t{1} << 20 | 1, ' ');
    const auto hoverAt = [](std::string_view line, std::string_view character) {
        return Framed(R"({"jsonrpc":"2.0","id":7,"method":"textDocument/hover","params":{"textDocument":)"
                      R"({"uri":"file:///work/broken.frm"},"position":{"line":)" +
                      std::string(line) + R"(,"character":)" + std::string(character) + "}}}");
    };
    const std::string request = R"({"jsonrpc":"2.0","id":8,"method":"textDocument/hover"})";
    std::string manyValues = "[0";
    for (int value = 0; value < 200000; ++value) manyValues += ",0";
    manyValues += "]";
    const FaultCase cases[] = {
        {"no JSON", Framed("{\"jsonrpc\":\"2.0\",\"id\":7,"), -32700, false},
        {"no JSON object", Framed("[1,2]"), -32600, false},
        {"no method", Framed(R"({"jsonrpc":"2.0","id":7})"), -32600, true},
        {"no jsonrpc", Framed(R"({"id":7,"method":"shutdown"})"), -32600, true},
        {"an id of an object", Framed(R"({"jsonrpc":"2.0","id":{},"method":"shutdown"})"), -32600, false},
        {"an unknown method", Framed(R"({"jsonrpc":"2.0","id":7,"method":"textDocument/rename"})"), -32601, true},
        {"params of the wrong type",
         Framed(R"({"jsonrpc":"2.0","id":7,"method":"textDocument/hover",)"
                R"("params":{"textDocument":{"uri":"file:///work/broken.frm"},)"
                R"("position":{"line":"two","character":1}}})"),
         -32602, true},
        {"no params", Framed(R"({"jsonrpc":"2.0","id":7,"method":"textDocument/hover"})"), -32602, true},
        {"no Content-Length", "Content-Type: application/json\r\n\r\n", -32600, false},
        // The next message begins at the next Content-Length, not in the body that follows.
        {"no Content-Length before a body", "Content-Type: application/json\r\n\r\n" + request, -32600, false},
        {"Content-Length headers that disagree",
         "Content-Length: 3\r\nContent-Length: " + std::to_string(request.size()) + "\r\n\r\n" + request, -32600,
         false},
        {"a fraction", hoverAt("4", "2.5"), -32602, true},
        {"a number out of every range", hoverAt("1e300", "2"), -32602, true},
        {"a line past 31 bits", hoverAt("2147483648", "2"), -32602, true},
        {"a negative character", hoverAt("4", "-1"), -32602, true},
        {"nesting deeper than the budget", Framed(std::string(100, '[') + std::string(100, ']')), -32600, false},
        {"more values than the budget", Framed(manyValues), -32600, false},
        {"a Content-Length of letters", "Content-Length: ten\r\n\r\n", -32600, false},
        {"an overlong header", std::string(10000, 'x') + "\r\n\r\n", -32600, false},
        {"a message over the limit", Framed(huge), -32600, false},
        {"invalid UTF-8", Framed("{\"jsonrpc\":\"2.0\",\"id\":7,\"method\":\"\xFF\"}"), -32700, false},
    };
    ServerProcess server;
    server.Initialize();
    Open(server, BrokenTemplate);
    int id = 100;
    for (const FaultCase& fault : cases) {
        SCOPED_TRACE(fault.name);
        server.SendRaw(fault.bytes);
        const std::optional<Json> error = server.Receive();
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ((*error)["error"]["code"], fault.code) << error->dump();
        EXPECT_EQ((*error)["id"], fault.answeredById ? Json(7) : Json()) << error->dump();
        server.Request(++id, "textDocument/hover", At(4, 2));
        EXPECT_TRUE(server.Await(id)["result"].is_object());
    }
    // A header that never ends is answered while it goes on; LF alone ends header lines too.
    server.SendRaw(std::string(5000, 'x'));
    EXPECT_EQ(server.Await(Json())["error"]["code"], -32600);
    const std::string body = R"({"jsonrpc":"2.0","id":555,"method":"x/y"})";
    server.SendRaw(std::string(50000, 'y') + "\r\n\r\nContent-Length: " + std::to_string(body.size()) + "\n\n" + body);
    EXPECT_EQ(server.Await(555)["error"]["code"], -32601);
    // A notification the server does not serve goes unanswered; a served one with bad params is logged.
    server.Notify("workspace/didChangeWatchedFiles");
    server.Notify("$/setTrace");
    server.Notify("textDocument/didOpen", {{"textDocument", {{"uri", 5}}}});
    EXPECT_EQ(server.Await("window/logMessage")["params"]["type"], 2);
    // Nesting as deep as the message allows is refused at the budget's depth.
    server.SendRaw(Framed(std::string(500000, '[') + std::string(500000, ']')));
    EXPECT_EQ(server.Await(Json())["error"]["code"], -32600);
    // Equal Content-Length headers are one.
    const std::string twice = R"({"jsonrpc":"2.0","id":556,"method":"x/y"})";
    server.SendRaw("Content-Length: " + std::to_string(twice.size()) +
                   "\r\ncontent-length: " + std::to_string(twice.size()) + "\r\n\r\n" + twice);
    EXPECT_EQ(server.Await(556)["error"]["code"], -32601);
    server.Request(++id, "shutdown");
    EXPECT_EQ(server.Await(id)["result"], nullptr);
    EXPECT_TRUE(server.seen.empty()) << server.seen.front().dump();
}

TEST(LanguageServerTest, RequestsWaitForInitializeAndStopAfterShutdown) {
    ServerProcess server;
    // Sent before any handshake; -32002 is the protocol's code for a server that is not
    // initialized yet.
    server.Request(1, "textDocument/hover", At(0, 0));
    EXPECT_EQ(server.Await(1)["error"]["code"], -32002);
    server.Initialize();
    // The handshake may happen only once.
    server.Request(2, "initialize", {{"capabilities", Json::object()}});
    EXPECT_EQ(server.Await(2)["error"]["code"], -32600);
    server.Request(3, "shutdown");
    EXPECT_EQ(server.Await(3)["result"], nullptr);
    // After shutdown a request that would otherwise be served is refused, while the process keeps
    // running until "exit".
    server.Request(4, "textDocument/hover", At(0, 0));
    EXPECT_EQ(server.Await(4)["error"]["code"], -32600);
    server.Notify("exit");
    EXPECT_EQ(server.Finish(), 0);
}

// How a session ends, and its exit status: never a hang, not even inside a message.
TEST(LanguageServerTest, EndsWithZeroOnlyAfterShutdown) {
    struct EndCase {
        std::string name;
        std::vector<std::string> bytes;
        int status;
    };
    const std::string shutdown = Framed(R"({"jsonrpc":"2.0","id":9,"method":"shutdown"})");
    const std::string exit = Framed(R"({"jsonrpc":"2.0","method":"exit"})");
    // Only the cases with a shutdown expect 0, whether "exit" or the end of the input follows. The
    // last one announces 100 bytes and delivers 10, so the server is waiting inside a body when
    // the input ends.
    const EndCase cases[] = {
        {"shutdown, then exit", {shutdown, exit}, 0},
        {"shutdown, then the end of the input", {shutdown}, 0},
        {"exit without shutdown", {exit}, 1},
        {"the end of the input", {}, 1},
        {"the end inside a header", {"Content-Len"}, 1},
        {"the end inside a body", {"Content-Length: 100\r\n\r\n{\"jsonrpc\""}, 1},
    };
    for (const EndCase& end : cases) {
        SCOPED_TRACE(end.name);
        ServerProcess server;
        server.Initialize();
        for (const std::string& bytes : end.bytes) server.SendRaw(bytes);
        // Finish closes the input, which makes the end that several cases are about. A server that
        // hangs gives -1 and so fails its case.
        EXPECT_EQ(server.Finish(), end.status);
    }
}
}  // namespace

namespace {
Json Change(int version, Json changes) {
    return {{"textDocument", {{"uri", Uri}, {"version", version}}}, {"contentChanges", std::move(changes)}};
}

Json RangeChange(int fromLine, int fromCharacter, int toLine, int toCharacter, std::string_view text) {
    return {{"range",
             {{"start", {{"line", fromLine}, {"character", fromCharacter}}},
              {"end", {{"line", toLine}, {"character", toCharacter}}}}},
            {"text", text}};
}

// The checks' names of a publication, in order.
std::vector<std::string> CodesOf(const Json& published) {
    std::vector<std::string> codes;
    for (const Json& diagnostic : published["diagnostics"]) codes.push_back(diagnostic.value("code", "-"));
    return codes;
}

// A notification with params the server cannot take is logged and changes nothing: a change
// refused whole (a reversed range among sound ones, numbers that are no protocol integers).
TEST(LanguageServerTest, RefusedChangesLeaveTheDocumentAsItWas) {
    ServerProcess server;
    server.Initialize();
    const std::string text = "[HEADER_BEGIN]\r\n@HOUR\r\n[USER]\r\n[HEADER_END]\r\n";
    EXPECT_EQ(Open(server, text)["diagnostics"], Json::array());
    const Json misspelt = RangeChange(1, 1, 1, 5, "HOUER");
    struct RefusedCase {
        std::string name;
        Json params;
    };
    const RefusedCase cases[] = {
        {"a reversed range", Change(2, Json::array({misspelt, RangeChange(1, 5, 1, 1, "x")}))},
        {"a version of 1e300", Change(2, Json::array({misspelt}))},
        {"a fractional character", Change(2, Json::array({RangeChange(1, 1, 1, 5, "HOUER")}))},
        {"a line of 1e300", Change(2, Json::array({misspelt}))},
    };
    Json params[std::size(cases)];
    for (size_t i = 0; i < std::size(cases); ++i) params[i] = cases[i].params;
    params[1]["textDocument"]["version"] = 1e300;
    params[2]["contentChanges"][0]["range"]["end"]["character"] = 4.5;
    params[3]["contentChanges"][0]["range"]["start"]["line"] = 1e300;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        server.Notify("textDocument/didChange", params[i]);
        const std::string logged = server.Await("window/logMessage")["params"]["message"];
        EXPECT_NE(logged.find("invalid params"), std::string::npos) << logged;
    }
    EXPECT_TRUE(server.seen.empty()) << server.seen.front().dump();
    // The text is still the opened one: the same sound change now finds the misspelt macro.
    server.Notify("textDocument/didChange", Change(3, Json::array({misspelt})));
    const Json published = server.Await("textDocument/publishDiagnostics")["params"];
    EXPECT_EQ(published["version"], 3);
    EXPECT_EQ(CodesOf(published), std::vector<std::string>{"macro"}) << published.dump();
}

// Range edits count in the negotiated encoding: "─" before the edit is three UTF-8 units.
TEST(LanguageServerTest, RangeEditsCountInTheNegotiatedEncoding) {
    ServerProcess server;
    server.Initialize({{"general", {{"positionEncodings", Json::array({"utf-8"})}}}});
    const std::string text = "[HEADER_BEGIN]\r\n\xE2\x94\x80@HOUR\r\n[USER]\r\n[HEADER_END]\r\n";
    Open(server, text);
    server.Notify("textDocument/didChange", Change(2, Json::array({RangeChange(1, 4, 1, 8, "HOUER")})));
    const Json published = server.Await("textDocument/publishDiagnostics")["params"];
    // The note first: "─" is byte 0xC4, which an untouched UTF-8 terminal shows otherwise.
    ASSERT_EQ(CodesOf(published), (std::vector<std::string>{"terminals", "macro"})) << published.dump();
    EXPECT_NE(published["diagnostics"][1]["message"].get<std::string>().find("\"@HOUER\""), std::string::npos);
    EXPECT_EQ(published["diagnostics"][1]["range"]["start"], (Json{{"line", 1}, {"character", 3}}));
}

// The board reads 50 lines: the first findings are published in line order, then one note that
// counts those left out, as many as --check finds beyond them.
TEST(LanguageServerTest, PublishesTheFirstFindingsAndCountsTheRest) {
    std::string text;
    for (int line = 0; line < 3000; ++line) text += "\xE2\x82\xAC\r\n";  // a euro sign, which code page 437 lacks
    TemporaryFolder folder;
    const std::filesystem::path path = folder.Path() / "quorvin.frm";
    { std::ofstream(path, std::ios::binary) << text; }
    const ProcessResult check = RunProcess({.program = QUORVIN_RENDER_BINARY, .arguments = {"--check", path.string()}});
    const auto all = static_cast<size_t>(std::count(check.output.begin(), check.output.end(), '\n'));
    ASSERT_GT(all, 100u);

    ServerProcess server;
    server.Initialize();
    const Json published = Open(server, text);
    const Json& diagnostics = published["diagnostics"];
    ASSERT_EQ(diagnostics.size(), 101u);
    for (size_t i = 0; i + 1 < 100; ++i)
        EXPECT_LE(diagnostics[i]["range"]["start"]["line"], diagnostics[i + 1]["range"]["start"]["line"]);
    EXPECT_EQ(diagnostics[99]["code"], "encoding");
    EXPECT_EQ(diagnostics[100]["severity"], 3);
    EXPECT_EQ(diagnostics[100]["range"], diagnostics[99]["range"]);
    EXPECT_EQ(diagnostics[100]["message"], std::to_string(all - 100) +
                                               " more findings after this one are not shown; quorvin-render --check "
                                               "lists them all");
}

// A document over 16 KiB is not held: one error, also while ranged changes grow it, until a
// whole text under the cap comes.
TEST(LanguageServerTest, ADocumentOverTheCapGetsOneError) {
    ServerProcess server;
    server.Initialize();
    const std::string sound = "[HEADER_BEGIN]\r\n@HOUER\r\n[USER]\r\n[HEADER_END]\r\n";
    const std::string block(4096, 'x');
    std::string boxes;
    for (int i = 0; i < 16384; ++i) boxes += "\xE2\x95\x94";
    struct CapCase {
        std::string name;
        Json changes;
        std::vector<std::string> codes;  // "read" for the read check's error: the document is not held
    };
    const CapCase cases[] = {
        {"four blocks and the template: over",
         Json::array({RangeChange(0, 0, 0, 0, block + block + block + block)}),
         {"read"}},
        {"a ranged change of a document not held", Json::array({RangeChange(0, 0, 0, 9, "")}), {"read"}},
        {"a whole text under the cap", Json::array({{{"text", sound}}}), {"macro"}},
        {"three blocks: under",
         Json::array({RangeChange(4, 0, 4, 0, block + block + block)}),
         {"macro", "layout", "line-length"}},
        // Past the missing markers the line is read as the header it would be: it wraps.
        {"16384 bytes of box drawings: at the cap",
         Json::array({{{"text", boxes}}}),
         {"marker", "line-length", "layout"}},
        {"one more", Json::array({RangeChange(0, 0, 0, 0, "x")}), {"read"}},
    };
    Open(server, sound);
    int version = 2;
    for (const CapCase& cap : cases) {
        SCOPED_TRACE(cap.name);
        server.Notify("textDocument/didChange", Change(version++, cap.changes));
        const Json published = server.Await("textDocument/publishDiagnostics")["params"];
        const std::vector<std::string> codes = CodesOf(published);
        EXPECT_EQ(std::set(codes.begin(), codes.end()), std::set(cap.codes.begin(), cap.codes.end()))
            << published.dump().substr(0, 2000);
        if (cap.codes[0] == "read") {
            EXPECT_NE(published["diagnostics"][0]["message"].get<std::string>().find("over 16384 bytes"),
                      std::string::npos);
        }
    }
}

// SIGTERM ends the server by that signal, and says nothing: it is no break key.
TEST(LanguageServerTest, AnEndSignalEndsTheSessionSilently) {
    TemporaryFolder folder;
    const std::string errors = (folder.Path() / "errors").string();
    ServerProcess server({}, {.errorFile = errors});
    server.Initialize();
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Finish(), -1);
    EXPECT_EQ(server.endSignal, SIGTERM);
    EXPECT_EQ(ReadWholeFile(errors), "");
}
}  // namespace

namespace {
// A code action is offered for a range that touches the finding's bytes, at either edge, and
// for none that stops short of them.
TEST(LanguageServerTest, CodeActionsReachTheFindingsEdges) {
    ServerProcess server;
    server.Initialize();
    // "[USER] ;callers": the trailing text's finding covers characters 6 to 15 of line 2.
    Open(server, "[HEADER_BEGIN]\r\nx\r\n[USER] ;callers\r\n @NAME(20)\r\n[HEADER_END]\r\n");
    struct EdgeCase {
        int from;
        int to;
        bool offered;
    };
    const EdgeCase cases[] = {
        {6, 6, true},    // the cursor at the finding's start
        {15, 15, true},  // at its end
        {0, 6, true},    // a range that ends at its start
        {3, 5, false},   // one that ends a character before it
        {0, 0, false},
    };
    int id = 1;
    for (const EdgeCase& edge : cases) {
        SCOPED_TRACE(std::to_string(edge.from) + "-" + std::to_string(edge.to));
        server.Request(
            id, "textDocument/codeAction",
            {{"textDocument", {{"uri", Uri}}},
             {"range",
              {{"start", {{"line", 2}, {"character", edge.from}}}, {"end", {{"line", 2}, {"character", edge.to}}}}},
             {"context", {{"diagnostics", Json::array()}}}});
        const Json actions = server.Await(id++)["result"];
        EXPECT_EQ(actions.size(), edge.offered ? 1u : 0u) << actions.dump();
    }
}

// Completion replaces the word from its "@", "$" or "[", and the file-name check reads the
// URI's escapes, one at its very end too.
TEST(LanguageServerTest, CompletionAndFileNamesAtTheirEdges) {
    ServerProcess server;
    server.Initialize();
    Open(server, BrokenTemplate + "[US");
    struct WordCase {
        int character;
        int start;  // where the completed word begins
    };
    const WordCase words[] = {{3, 0}, {1, 0}, {2, 0}};
    int id = 1;
    for (const WordCase& word : words) {
        server.Request(id, "textDocument/completion", At(7, word.character));
        const Json items = server.Await(id++)["result"]["items"];
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items[0]["textEdit"]["range"]["start"], (Json{{"line", 7}, {"character", word.start}}));
    }
    struct NameCase {
        std::string uri;
        bool note;  // the file-name check's note: the board would not find the file
    };
    const NameCase names[] = {
        {"file:///work/QUORVIN.FR%4D", true},
        {"file:///work/quorvin.fr%6D", false},
        {"file:///work/QUORVIN.FRM%4", false},  // no escape: not the board's name at all
        {"file:///work/%51UORVIN.FRM", true},
    };
    for (const NameCase& name : names) {
        SCOPED_TRACE(name.uri);
        server.Notify(
            "textDocument/didOpen",
            {{"textDocument",
              {{"uri", name.uri}, {"version", 1}, {"text", "[HEADER_BEGIN]\r\n[USER]\r\n[HEADER_END]\r\n"}}}});
        const Json published = server.Await("textDocument/publishDiagnostics")["params"];
        EXPECT_EQ(CodesOf(published), name.note ? std::vector<std::string>{"file-name"} : std::vector<std::string>{})
            << published.dump();
    }
}
}  // namespace

namespace {
// Hover tells what the board prints for the call where it stands in its line: a value, or the
// call's own text where the passes leave it (a sixth "@NAME(1)", a second "$PERCENT(" without a
// "$percent" in small letters after it); a "$PERCENT(" shows its arguments filled in and its share.
TEST(LanguageServerTest, HoverFollowsTheLinesPrintedExpansion) {
    ServerProcess server({"--at", FixedAt});
    server.Initialize();
    std::string names;
    for (int i = 0; i < 7; ++i) names += "@NAME(1)";
    Open(server, "[HEADER_BEGIN]\r\n[USER]\r\n" + names +
                     "\r\n$PERCENT(10,5) $PERCENT(10,2)\r\n$PERCENT(10,5) $PERCENT(10,2) $percent(4,1)\r\n"
                     "$PERCENT(@DAY,@DAY,219,176,4)\r\n[HEADER_END]\r\n");
    constexpr std::string_view AsWritten = "the call as written: the board does not replace it in this line";
    struct PrintedCase {
        int line;
        int character;
        std::string shows;
    };
    const PrintedCase cases[] = {
        {2, 1, "`\"T Luser..\"`"},
        {2, 33, "`\"T Luser..\"`"},  // the fifth
        {2, 41, std::string(AsWritten)},
        {2, 49, std::string(AsWritten)},
        {3, 1, "`\" 50\"`"},
        {3, 16, std::string(AsWritten)},
        {4, 16, "`\" 20\"`"},  // a "$percent" after it keeps the passes going
        {5, 2, "`\"\xE2\x96\x88\xE2\x96\x88\xE2\x96\x88\xE2\x96\x88\"`"},  // the bar: four full blocks
        {5, 2, "Its arguments with the macros filled in: `21,21,219,176,4`; the share `\"100\"`"},
        {5, 10, "**@DAY** prints today's day of the month"},  // in the arguments: its own value
    };
    int id = 1;
    for (const PrintedCase& hover : cases) {
        SCOPED_TRACE(std::to_string(hover.line) + ":" + std::to_string(hover.character));
        server.Request(id, "textDocument/hover", At(hover.line, hover.character));
        const Json answer = server.Await(id++)["result"];
        ASSERT_TRUE(answer.is_object());
        const std::string shown = answer["contents"]["value"];
        EXPECT_NE(shown.find(hover.shows), std::string::npos) << shown;
    }
}
}  // namespace

namespace {
// A finding with one obvious mending is a code action that makes it: a misspelt macro with one
// nearest macro, a misspelt marker, a width with blanks.
TEST(LanguageServerTest, CodeActionsMendMisspeltWords) {
    ServerProcess server;
    server.Initialize();
    Open(server, "[HEADER_BEGIN]\r\n@HOUER @NAM(20) @NAME(20 )\r\n[USR]\r\n[HEADER_END]\r\n");
    struct MendCase {
        int line;
        int from;
        std::string title;  // empty: no action
        std::string newText;
    };
    const MendCase cases[] = {
        {1, 1, "write @HOUR", "@HOUR"},
        {1, 9, "write @NAME(", "@NAME("},
        {1, 23, "remove the blanks in the width", "20"},
        {2, 1, "write [USER]", "[USER]"},
    };
    int id = 1;
    for (const MendCase& mend : cases) {
        SCOPED_TRACE(mend.title);
        server.Request(id, "textDocument/codeAction",
                       {{"textDocument", {{"uri", Uri}}},
                        {"range",
                         {{"start", {{"line", mend.line}, {"character", mend.from}}},
                          {"end", {{"line", mend.line}, {"character", mend.from}}}}},
                        {"context", {{"diagnostics", Json::array()}}}});
        const Json actions = server.Await(id++)["result"];
        ASSERT_EQ(actions.size(), 1u) << actions.dump();
        EXPECT_EQ(actions[0]["title"], mend.title);
        EXPECT_EQ(actions[0]["edit"]["changes"][Uri][0]["newText"], mend.newText);
    }
}
}  // namespace

namespace {
#if defined(__SANITIZE_ADDRESS__)
constexpr bool AddressSanitizer = true;  // it maps far more address space than any limit leaves
#elif defined(__has_feature)
constexpr bool AddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool AddressSanitizer = false;
#endif

// Short of memory, the server refuses the message that needs more and serves the next ones: the
// JSON library needs memory to free what it parsed, also while an exception unwinds and after an
// answer, and the way out must not need what is gone. Each message is about a MiB of JSON, some
// 4 MiB as values; the headrooms put the end of the memory at different places in its way.
TEST(LanguageServerTest, AMessageTheMemoryCannotHoldIsRefusedAndTheSessionGoesOn) {
    if (AddressSanitizer) GTEST_SKIP() << "an address-space limit does not apply under AddressSanitizer";
    Json words = Json::array();
    while (words.size() < 30000) words.push_back(std::string(28, 'w') + std::to_string(words.size() % 10));
    Json pairs = Json::array();  // more values than a message may have: refused while it is parsed
    while (pairs.size() < 17000) pairs.push_back({{"k", 1}});
    struct MemoryCase {
        std::string name;
        Json params;
        std::string fitting;  // the error when the memory holds it; empty: a result
    };
    Json hover = At(4, 1);
    hover["words"] = words;
    const MemoryCase cases[] = {
        {"a hover", hover, ""},
        {"a hover without a position", {{"textDocument", {{"uri", Uri}}}, {"words", words}}, "invalid params"},
        {"a hover of too many values", {{"textDocument", {{"uri", Uri}}}, {"pairs", pairs}}, "more than 32768 values"},
    };
    const std::string outOfMemory = "out of memory: the message is refused, and the session goes on";
    for (const MemoryCase& memory : cases) {
        for (const rlim_t headroom : {512U, 1024U, 1536U, 2048U, 3072U, 4096U, 6144U}) {
            SCOPED_TRACE(memory.name + " with " + std::to_string(headroom) + " KiB to spare");
            ServerProcess server;
            server.Initialize();
            Open(server, BrokenTemplate);
            server.Request(1, "textDocument/hover", At(4, 1));
            ASSERT_TRUE(server.Await(1).contains("result"));
            ASSERT_TRUE(server.LimitAddressSpace(headroom << 10));
            server.Request(2, "textDocument/hover", memory.params);
            // The answer, or the refusal of a message the memory could not parse, whose id is not known.
            std::optional<Json> answer;
            while ((answer = server.Receive()) && answer->value("id", Json()) != 2 && !answer->contains("error")) {}
            ASSERT_TRUE(answer.has_value());
            const std::string error = answer->contains("error") ? (*answer)["error"]["message"] : "";
            if (error == outOfMemory) {
                EXPECT_EQ((*answer)["error"]["code"], -32603);
            } else {
                EXPECT_NE(error.find(memory.fitting), std::string::npos) << error;
            }
            if (headroom <= 2048 && memory.fitting.empty()) {
                EXPECT_EQ(error, outOfMemory);
            }
            server.Request(3, "textDocument/hover", At(4, 1));
            EXPECT_NE(server.Await(3)["result"]["contents"]["value"].get<std::string>().find("Test Luser"),
                      std::string::npos);
            server.Request(4, "shutdown");
            EXPECT_TRUE(server.Await(4).contains("result"));
            server.Notify("exit");
            EXPECT_EQ(server.Finish(), 0);
            EXPECT_EQ(server.endSignal, 0);
        }
    }
}
}  // namespace

#include "lsp/language_server.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <exception>
#include <map>
#include <memory>
#include <new>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "check/check_catalogue.h"
#include "check/json_text.h"
#include "check/template_check.h"
#include "conversion/code_page_437.h"
#include "lsp/editor_document.h"
#include "lsp/message_framing.h"
#include "lsp/template_insight.h"
#include "process/process_io.h"
#include "run/program_version.h"
#include "text/break_key.h"

namespace {
using Json = nlohmann::json;

// The error codes of JSON-RPC and of the protocol.
enum RpcError : int32_t {
    ParseError = -32700,
    // Also the answer to a frame that cannot be taken, to a second initialize and to a request
    // after shutdown.
    InvalidRequest = -32600,
    MethodNotFound = -32601,
    InvalidParams = -32602,
    InternalError = -32603,
    ServerNotInitialized = -32002,
};
// The protocol's DiagnosticSeverity by Severity: Error, Warning, Information.
constexpr int32_t ProtocolSeverity[] = {1, 2, 3};
static_assert(std::size(ProtocolSeverity) == SeverityNames.size());
// The protocol's CompletionItemKind by WordKind: Constant, Function, Keyword, Keyword.
constexpr int32_t ProtocolWordKind[] = {21, 3, 14, 14};
constexpr int32_t FullDocumentSync = 1;
constexpr int32_t LogWarning = 2;
constexpr std::string_view ServerName = RenderProgramName;
constexpr std::string_view OutOfMemory = "out of memory: the message is refused, and the session goes on";

// A document's text is refused before the conversion beyond the most UTF-8 that its limit of
// bytes comes from (3 bytes a character of code page 437).
constexpr size_t TextOfDocumentLimit(size_t limit) { return 3 * limit; }
// A message is parsed only while it stays within these: an editor's deepest message nests about
// ten levels, its largest holds some thousand values beside the text, which is one value.
constexpr int MaxJsonDepth = 64;
constexpr size_t MaxJsonValues = size_t{1} << 15;
// The protocol's positions are unsigned 31-bit numbers, its versions signed ones.
constexpr int64_t MaxProtocolInteger = INT32_MAX;

// A string as the JSON writer writes it. Printable ASCII, which is most of what the server sends,
// needs only its quotes and backslashes escaped; the rest goes through the writer.
void AppendJsonString(std::string& text, std::string_view value) {
    if (!std::all_of(value.begin(), value.end(), [](char c) { return c >= ' ' && c <= '~'; })) {
        text += JsonText(Json(value));
        return;
    }
    text += '"';
    for (const char c : value) {
        if (c == '"' || c == '\\') text += '\\';
        text += c;
    }
    text += '"';
}

struct OpenDocument {
    int64_t version;
    EditorDocument document;
    std::vector<Diagnostic> findings;  // those published, with their fixes for code actions
    size_t unpublished = 0;            // how many more the check found
    bool oversized = false;            // a document too large to hold: then empty
};

// A request that cannot be answered with a result.
struct RequestError {
    int32_t code;
    std::string message;
};

// A message over the parse budget: refused before it costs more.
struct OverBudget {
    std::string problem;
};

Json::type_error InvalidParam(const std::string& message) { return Json::type_error::create(302, message, nullptr); }

// An integer member of the params from `low` to MaxProtocolInteger; a fraction, a number out of
// range (1e300) or anything else is invalid params.
int64_t IntegerParam(const Json& object, const char* key, int64_t low) {
    const Json& number = object.at(key);
    const bool fits = number.is_number_unsigned() ? number.get<uint64_t>() <= MaxProtocolInteger
                      : number.is_number_integer()
                          ? number.get<int64_t>() >= low && number.get<int64_t>() <= MaxProtocolInteger
                          : false;
    if (!fits)
        throw InvalidParam(std::string(key) + " is no integer from " + std::to_string(low) + " to " +
                           std::to_string(MaxProtocolInteger));
    return number.get<int64_t>();
}

EditorPosition PositionParam(const Json& position) {
    return {IntegerParam(position, "line", 0), IntegerParam(position, "character", 0)};
}

int64_t VersionParam(const Json& item, int64_t otherwise) {
    return item.contains("version") ? IntegerParam(item, "version", INT32_MIN) : otherwise;
}

// Memory held back for the way out of a message that needs more than there is. The JSON library
// frees a value through a stack of its own, so even a destructor needs memory, and one that does
// not get it ends the process; no allocation can tell whether a destructor made it. So no failed
// allocation throws while a part of the reserve is left: the first gives back the message's part
// and marks the memory short, and the message fails at its next check (`ThrowIfShort`: each
// value parsed, each message sent), in no destructor; a second one, the unwinding's own, gives
// back the way out's part. Only once both are gone does an allocation fail. The reserve is taken
// again before the next message. Like the break key's flag, it is process-wide: the handler is
// installed only while a session runs. The reserve is mapped, not allocated, so that holding it
// costs no allocator any work (a sanitizer's allocator would mark every byte of it twice a
// session), and it is never touched, so it costs no pages either.
class MemoryReserve {
public:
    MemoryReserve() : previous(std::set_new_handler(GiveBack)) {
        held = this;
        Renew();
    }
    ~MemoryReserve() {
        std::set_new_handler(previous);
        held = nullptr;
        Release();
    }
    MemoryReserve(const MemoryReserve&) = delete;
    MemoryReserve& operator=(const MemoryReserve&) = delete;
    bool Held() const { return parts[0] != nullptr && parts[1] != nullptr; }
    // Short no longer: what the failed message held is given back, and the reserve taken again if it can be.
    void Renew() {
        shortOfMemory = false;
        for (void*& part : parts) {
            if (part != nullptr) continue;
            part = MapPart();
            // The allocator may keep what a large message left at its heap's top, room that a
            // mapping cannot use: that is given back first.
            if (part == nullptr && malloc_trim(0) != 0) part = MapPart();
        }
    }
    static void ThrowIfShort() {
        if (held != nullptr && held->shortOfMemory) throw std::bad_alloc();
    }

private:
    // Each part more than the library's stack for the most values a message may hold (32768 of
    // 16 bytes, grown by doubling), and than the least the allocator maps when its heap cannot grow (1 MiB).
    static constexpr size_t PartBytes = size_t{2} << 20;
    static void* MapPart() {
        void* mapped = mmap(nullptr, PartBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return mapped == MAP_FAILED ? nullptr : mapped;
    }
    static void UnmapPart(void*& part) {
        if (part != nullptr) munmap(std::exchange(part, nullptr), PartBytes);
    }
    void Release() {
        for (void*& part : parts) UnmapPart(part);
    }
    static void GiveBack() {
        void** part = held == nullptr ? nullptr : held->parts[0] != nullptr ? &held->parts[0] : &held->parts[1];
        if (part == nullptr || *part == nullptr) throw std::bad_alloc();
        held->shortOfMemory = true;
        UnmapPart(*part);
    }
    static inline MemoryReserve* held = nullptr;
    std::new_handler previous;
    void* parts[2] = {nullptr, nullptr};  // the message's part, then the way out's
    bool shortOfMemory = false;
};

// The message as JSON, parsed only as deep and as many values as the budget allows.
Json ParseWithinBudget(std::string_view body) {
    size_t values = 0;
    const Json::parser_callback_t count = [&values](int depth, Json::parse_event_t, Json&) {
        MemoryReserve::ThrowIfShort();
        if (depth > MaxJsonDepth)
            throw OverBudget{"a message nested deeper than " + std::to_string(MaxJsonDepth) + " levels"};
        if (++values > MaxJsonValues)
            throw OverBudget{"a message of more than " + std::to_string(MaxJsonValues) + " values"};
        return true;
    };
    return Json::parse(body, count, false);
}

class Server {
public:
    Server(int outputDescriptor, const ServerSettings& serverSettings)
        : output(outputDescriptor), settings(serverSettings) {}

    void Receive(std::string_view body);
    void RefuseFrame(const Frame& frame) { SendError(nullptr, InvalidRequest, frame.problem); }
    // The answer to the message that ran out of memory, once everything it held is given back;
    // `unread` for one refused before it was read, whose id is unknown.
    void RefuseForMemory(bool unread);
    bool Ended() const { return exited || outputFailed; }
    int ExitStatus() const { return outputFailed ? ExitOutputError : shutDown ? ExitNormal : ExitNoShutdown; }

private:
    // A handler gives its result as JSON text: "null" for none.
    using Handler = std::string (Server::*)(const Json& params);
    struct Method {
        std::string_view name;
        Handler handler;
    };
    static const Method Methods[];

    std::string Initialize(const Json& params);
    std::string Initialized(const Json&) { return "null"; }
    std::string Shutdown(const Json&);
    std::string Exit(const Json&);
    std::string DidOpen(const Json& params);
    std::string DidChange(const Json& params);
    std::string DidClose(const Json& params);
    std::string Hover(const Json& params);
    std::string Completion(const Json& params);
    std::string CodeAction(const Json& params);

    void Dispatch(const Json& message);
    OpenDocument* Find(const Json& textDocument);
    size_t ByteAt(const OpenDocument& open, const Json& position) const;
    void AppendPosition(std::string& text, const EditorDocument& document, size_t byte) const;
    void AppendRange(std::string& text, const EditorDocument& document, size_t from, size_t to) const;
    void AppendDiagnostic(std::string& text, const EditorDocument& document, std::pair<size_t, size_t> bytes,
                          Severity severity, std::string_view code, std::string_view message) const;
    void AppendFinding(std::string& text, const EditorDocument& document, const Diagnostic& finding) const;
    void AppendSummary(std::string& text, const OpenDocument& open) const;
    void Publish(const std::string& uri, OpenDocument& open);
    void Send(const Json& message);
    void SendText(const std::string& body);
    void SendError(const Json& id, int32_t code, std::string_view message);
    void Log(std::string_view message);

    int output;
    ServerSettings settings;
    PositionEncoding encoding = PositionEncoding::Utf16;
    std::map<std::string, OpenDocument> documents;
    // The message being served, noted before its work begins, so that running out of memory in
    // it needs nothing more to be answered.
    struct Serving {
        Json id;  // null until the message is known to be a request
        bool isRequest = false;
        std::string method;
    } serving;
    bool initialized = false;
    bool shutDown = false;
    bool exited = false;
    // Set by Send and not reset: the message at hand is finished, then the loop in
    // RunLanguageServer ends.
    bool outputFailed = false;
};

// Adding a method takes an entry here besides the handler. The table does not say which entries
// are notifications; the presence of an id in the message decides whether an answer goes out.
const Server::Method Server::Methods[] = {
    {"initialize", &Server::Initialize},
    {"initialized", &Server::Initialized},
    {"shutdown", &Server::Shutdown},
    {"exit", &Server::Exit},
    {"textDocument/didOpen", &Server::DidOpen},
    {"textDocument/didChange", &Server::DidChange},
    {"textDocument/didClose", &Server::DidClose},
    {"textDocument/hover", &Server::Hover},
    {"textDocument/completion", &Server::Completion},
    {"textDocument/codeAction", &Server::CodeAction},
};

// Every text of ours is UTF-8; should one not be, it goes out mended rather than not at all.
void Server::Send(const Json& message) { SendText(JsonText(message)); }

void Server::SendText(const std::string& body) {
    MemoryReserve::ThrowIfShort();
    if (!WriteMessage(output, body)) outputFailed = true;
}

void Server::SendError(const Json& id, int32_t code, std::string_view message) {
    Send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

void Server::Log(std::string_view message) {
    Send({{"jsonrpc", "2.0"},
          {"method", "window/logMessage"},
          {"params", {{"type", LogWarning}, {"message", std::string(ServerName) + ": " + std::string(message)}}}});
}

void Server::RefuseForMemory(bool unread) {
    if (unread) serving = {};
    if (serving.isRequest || serving.method.empty()) SendError(serving.id, InternalError, OutOfMemory);
    else Log(serving.method + ": " + std::string(OutOfMemory));
}

void Server::Receive(std::string_view body) {
    serving.id = nullptr;
    serving.isRequest = false;
    serving.method.clear();
    Json message;
    try {
        message = ParseWithinBudget(body);
    } catch (const OverBudget& over) {
        return SendError(nullptr, InvalidRequest, over.problem);
    }
    if (message.is_discarded()) return SendError(nullptr, ParseError, "the message is no JSON");
    if (!message.is_object() || message.value("jsonrpc", Json()) != "2.0" || !message.contains("method") ||
        !message["method"].is_string()) {
        const Json id = message.is_object() && message.contains("id") ? message["id"] : Json();
        if (message.is_object() && !message.contains("method") &&
            (message.contains("result") || message.contains("error")))
            return;  // an answer to a request of ours: the server sends none that wait for one
        return SendError(id.is_number_integer() || id.is_string() ? id : Json(), InvalidRequest,
                         "a request needs \"jsonrpc\": \"2.0\" and a \"method\"");
    }
    const bool isRequest = message.contains("id");
    const Json& id = isRequest ? message["id"] : serving.id;
    if (isRequest && !id.is_number_integer() && !id.is_string())
        return SendError(nullptr, InvalidRequest, "the id of a request is a number or a string");
    serving.id = id;
    serving.isRequest = isRequest;
    serving.method = message["method"].get<std::string>();
    Dispatch(message);
}

// Out of memory, the message is refused only by RunLanguageServer, after the unwinding has given
// back all it held: an answer made here would need memory while the message still holds it, and
// the JSON library's values need memory to be destroyed.
void Server::Dispatch(const Json& message) {
    const Json& id = serving.id;
    const bool isRequest = serving.isRequest;
    const std::string& method = serving.method;
    const Method* found = nullptr;
    for (const Method& entry : Methods)
        if (entry.name == method) found = &entry;
    const bool lifecycle = method == "initialize" || method == "exit";
    std::optional<RequestError> requestError;
    if (found == nullptr) requestError = RequestError{MethodNotFound, "no method " + method};
    else if (!initialized && !lifecycle)
        requestError = RequestError{ServerNotInitialized, "the server is not initialized"};
    else if (initialized && method == "initialize") requestError = RequestError{InvalidRequest, "initialized already"};
    else if (shutDown && method != "exit") requestError = RequestError{InvalidRequest, "the server is shutting down"};
    if (requestError) {
        // A notification gets no answer, and one the server does not serve is none of its business.
        if (isRequest) SendError(id, requestError->code, requestError->message);
        return;
    }
    const Json noParams = Json::object();
    const Json& params = message.contains("params") ? message["params"] : noParams;
    try {
        const std::string result = (this->*found->handler)(params);
        // The members in the order the JSON writer puts them, as in every other message.
        if (isRequest) SendText(R"({"id":)" + JsonText(id) + R"(,"jsonrpc":"2.0","result":)" + result + "}");
    } catch (const Json::exception& fault) {
        if (isRequest) SendError(id, InvalidParams, std::string("invalid params: ") + fault.what());
        else Log(method + ": invalid params: " + fault.what());
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& fault) {
        if (isRequest) SendError(id, InternalError, fault.what());
        else Log(method + ": " + fault.what());
    }
}

// The first encoding of the client's list that the server knows; UTF-16 when it offers none.
PositionEncoding ChooseEncoding(const Json& params) {
    // A path that does not exist gives the empty array, but value() throws if params is no object,
    // which is why Initialize tests that before calling.
    const Json offered = params.value("/capabilities/general/positionEncodings"_json_pointer, Json::array());
    if (!offered.is_array()) return PositionEncoding::Utf16;
    for (const Json& name : offered) {
        // The index is cast to the enum, so PositionEncodingNames has to keep the enum's order.
        // The client's order wins: for "utf-32", "utf-16" the choice is Utf32.
        for (size_t e = 0; e < PositionEncodingNames.size(); ++e)
            if (name.is_string() && name.get<std::string>() == PositionEncodingNames[e])
                return static_cast<PositionEncoding>(e);
    }
    return PositionEncoding::Utf16;
}

std::string Server::Initialize(const Json& params) {
    if (!params.is_object()) throw Json::type_error::create(302, "initialize takes an object", nullptr);
    encoding = ChooseEncoding(params);
    initialized = true;
    std::string text = R"({"capabilities":{"codeActionProvider":{"codeActionKinds":["quickfix"]},)"
                       R"("completionProvider":{"triggerCharacters":["@","$","["]},"hoverProvider":true,)"
                       R"("positionEncoding":)";
    AppendJsonString(text, PositionEncodingNames[static_cast<size_t>(encoding)]);
    text += R"(,"textDocumentSync":{"change":)" + std::to_string(FullDocumentSync) +
            R"(,"openClose":true}},"serverInfo":{"name":)";
    AppendJsonString(text, ServerName);
    text += R"(,"version":)";
    AppendJsonString(text, ProgramVersion);
    return text + "}}";
}

std::string Server::Shutdown(const Json&) {
    shutDown = true;
    return "null";
}

std::string Server::Exit(const Json&) {
    exited = true;
    return "null";
}

size_t Server::ByteAt(const OpenDocument& open, const Json& position) const {
    return open.document.ByteOf(PositionParam(position), encoding);
}

// A finding's bytes, as the check places them, widened to whole editor characters.
std::pair<size_t, size_t> BytesOf(const EditorDocument& document, const Diagnostic& finding) {
    return {document.CharacterStart(finding.start), document.CharacterEnd(finding.end)};
}

// Findings and answers are written as JSON text straight into their message, a hundred findings
// on every change, rather than built as values first, each of which is an allocation or more.
// The members come in the order the JSON writer puts them, so that they read as the other
// messages do.
void Server::AppendPosition(std::string& text, const EditorDocument& document, size_t byte) const {
    const EditorPosition position = document.PositionOfByte(byte, encoding);
    text += R"({"character":)";
    text += std::to_string(position.character);
    text += R"(,"line":)";
    text += std::to_string(position.line);
    text += "}";
}

void Server::AppendRange(std::string& text, const EditorDocument& document, size_t from, size_t to) const {
    text += R"({"end":)";
    AppendPosition(text, document, to);
    text += R"(,"start":)";
    AppendPosition(text, document, from);
    text += "}";
}

// The protocol's Diagnostic; an empty `code` is left out.
void Server::AppendDiagnostic(std::string& text, const EditorDocument& document, std::pair<size_t, size_t> bytes,
                              Severity severity, std::string_view code, std::string_view message) const {
    text += "{";
    if (!code.empty()) {
        text += R"("code":)";
        AppendJsonString(text, code);
        text += ",";
    }
    text += R"("message":)";
    AppendJsonString(text, message);
    text += R"(,"range":)";
    AppendRange(text, document, bytes.first, bytes.second);
    text += R"(,"severity":)" + std::to_string(ProtocolSeverity[static_cast<size_t>(severity)]) + R"(,"source":)";
    AppendJsonString(text, ServerName);
    text += "}";
}

void Server::AppendFinding(std::string& text, const EditorDocument& document, const Diagnostic& finding) const {
    AppendDiagnostic(text, document, BytesOf(document, finding), finding.severity, CheckName(finding.check),
                     ShownMessage(finding));
}

// The findings to publish: at most `limit` of them; `unpublished` counts the rest.
std::vector<Diagnostic> PublishedFindings(std::vector<Diagnostic> checked, size_t limit, size_t& unpublished) {
    unpublished = checked.size() > limit ? checked.size() - limit : 0;
    checked.resize(checked.size() - unpublished);
    return checked;
}

// The last segment of a file URI, its %XX escapes read, for the file-name check.
std::string FileNameOf(std::string_view uri) {
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole text is the
    // segment. Splitting comes before decoding, so an escaped slash does not cut the name.
    const std::string_view segment = uri.substr(uri.find_last_of('/') + 1);
    std::string name;
    for (size_t at = 0; at < segment.size(); ++at) {
        // Setting bit 0x20 turns 'A' to 'F' into lower case, so both cases give 10 to 15. It is
        // meant for hexadecimal digits alone, which the isxdigit tests ensure.
        const auto hex = [](char ch) { return ch >= '0' && ch <= '9' ? ch - '0' : (ch | 0x20) - 'a' + 10; };
        const bool escape = segment[at] == '%' && at + 2 < segment.size() &&
                            std::isxdigit(static_cast<unsigned char>(segment[at + 1])) &&
                            std::isxdigit(static_cast<unsigned char>(segment[at + 2]));
        if (!escape) {
            name += segment[at];
            continue;
        }
        // "my%20menu" becomes "my menu": 2 * 16 + 0 = 32, a space. A percent sign without two
        // hexadecimal digits after it stays as it is.
        name += static_cast<char>(hex(segment[at + 1]) * 16 + hex(segment[at + 2]));
        at += 2;
    }
    return name;
}

// What stands for the findings past the cap: one note at the last one published.
void Server::AppendSummary(std::string& text, const OpenDocument& open) const {
    AppendDiagnostic(text, open.document, BytesOf(open.document, open.findings.back()), Severity::Note, {},
                     std::to_string(open.unpublished) + " more findings after this one are not shown; " +
                         std::string(ServerName) + " --check lists them all");
}

// A document over the limit, which is not held: the read check's error for the whole file.
std::string OversizedReason(size_t limit) {
    return "it is over " + std::to_string(limit) +
           " bytes, more than the editor server checks (the board shows at most 50 lines of 255 characters); "
           "shorten it, or check it with " +
           std::string(ServerName) + " --check";
}

void Server::Publish(const std::string& uri, OpenDocument& open) {
    CheckInput input;
    input.clock = GivenClockOrNow(settings.clock);
    input.callers = settings.callers;
    const std::string name = FileNameOf(uri);
    input.fileName = name;
    input.unmappedCharacters = open.document.UnmappedCharacters();
    const std::string oversized = open.oversized ? OversizedReason(settings.documentLimit) : std::string();
    if (open.oversized) input.unread = ReadFailure{oversized, 0, {}, 0};
    open.findings =
        PublishedFindings(CheckTemplate(open.document.TemplateBytes(), input), settings.findingLimit, open.unpublished);
    std::string text = R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"diagnostics":[)";
    for (const Diagnostic& finding : open.findings) {
        if (&finding != &open.findings.front()) text += ",";
        AppendFinding(text, open.document, finding);
    }
    if (open.unpublished != 0) {
        text += ",";
        AppendSummary(text, open);
    }
    text += R"(],"uri":)";
    AppendJsonString(text, uri);
    text += R"(,"version":)" + std::to_string(open.version) + "}}";
    SendText(text);
}

// Null means the document is not open, which the callers treat differently: DidChange throws, the
// queries answer with nothing.
OpenDocument* Server::Find(const Json& textDocument) {
    const auto found = documents.find(textDocument.at("uri").get<std::string>());
    return found == documents.end() ? nullptr : &found->second;
}

// The document holds `text` unless its bytes would be over `limit`; then it holds nothing.
void Hold(OpenDocument& open, std::string text, size_t limit) {
    open.oversized = text.size() > TextOfDocumentLimit(limit);
    if (!open.oversized) {
        EditorDocument document(std::move(text));
        open.oversized = document.TemplateBytes().size() > limit;
        if (!open.oversized) open.document = std::move(document);
    }
    if (open.oversized) open.document = EditorDocument({});
}

std::string Server::DidOpen(const Json& params) {
    const Json& item = params.at("textDocument");
    const std::string uri = item.at("uri").get<std::string>();
    OpenDocument open{VersionParam(item, 0), EditorDocument({}), {}, 0, false};
    Hold(open, item.at("text").get<std::string>(), settings.documentLimit);
    auto [place, added] = documents.insert_or_assign(uri, std::move(open));
    Publish(uri, place->second);
    return "null";
}

// The text after a change of a range; a range that ends before it starts is refused. A client
// that sends ranges although the server asked for whole texts is served too.
void ApplyRangeChange(std::string& text, const Json& change, PositionEncoding encoding) {
    const Json& range = change.at("range");
    const EditorPosition start = PositionParam(range.at("start"));
    const EditorPosition end = PositionParam(range.at("end"));
    if (std::pair(end.line, end.character) < std::pair(start.line, start.character))
        throw InvalidParam("a range whose end comes before its start");
    const size_t from = TextOffsetIn(text, start, encoding);
    const size_t to = std::max(from, TextOffsetIn(text, end, encoding));
    text.replace(from, to - from, change.at("text").get<std::string>());
}

// The whole change is made on a copy, so that a refused part leaves the document as it was.
std::string Server::DidChange(const Json& params) {
    const Json& item = params.at("textDocument");
    OpenDocument* open = Find(item);
    if (open == nullptr) throw Json::out_of_range::create(403, "a change of a document that is not open", nullptr);
    const int64_t version = VersionParam(item, open->version);
    std::string text = open->document.Text();
    bool whole = false;  // the text is the client's, whether or not the server held the old one
    for (const Json& change : params.at("contentChanges")) {
        if (!change.contains("range")) {
            text = change.at("text").get<std::string>();
            whole = true;
        } else if (!open->oversized || whole) {
            ApplyRangeChange(text, change, encoding);
        }
        if (text.size() > TextOfDocumentLimit(settings.documentLimit)) break;
    }
    open->version = version;
    if (!open->oversized || whole) Hold(*open, std::move(text), settings.documentLimit);
    Publish(item.at("uri").get<std::string>(), *open);
    return "null";
}

std::string Server::DidClose(const Json& params) {
    const std::string uri = params.at("textDocument").at("uri").get<std::string>();
    if (documents.erase(uri) == 0) return "null";
    Send({{"jsonrpc", "2.0"},
          {"method", "textDocument/publishDiagnostics"},
          {"params", {{"uri", uri}, {"diagnostics", Json::array()}}}});
    return "null";
}

std::string Server::Hover(const Json& params) {
    const OpenDocument* open = Find(params.at("textDocument"));
    if (open == nullptr) return "null";
    const size_t byte = ByteAt(*open, params.at("position"));
    const std::optional<MacroHover> hover =
        HoverAt(open->document, byte, GivenClockOrNow(settings.clock), settings.callers);
    if (!hover) return "null";
    std::string text = R"({"contents":{"kind":"markdown","value":)";
    AppendJsonString(text, hover->markdown);
    text += R"(},"range":)";
    AppendRange(text, open->document, hover->from, hover->to);
    return text + "}";
}

// Every word of the language, each replacing the word begun before the place: written as text,
// for the list is the same long one at every request.
std::string Server::Completion(const Json& params) {
    const OpenDocument* open = Find(params.at("textDocument"));
    if (open == nullptr) return "[]";
    const size_t byte = ByteAt(*open, params.at("position"));
    std::string range;
    AppendRange(range, open->document, WordStartBefore(open->document, byte), byte);
    std::string text = R"({"isIncomplete":false,"items":[)";
    for (const TemplateWord& word : TemplateWords()) {
        if (&word != &TemplateWords().front()) text += ",";
        text += R"({"detail":)";
        AppendJsonString(text, word.detail);
        text += R"(,"filterText":)";
        AppendJsonString(text, word.text);
        text += R"(,"kind":)" + std::to_string(ProtocolWordKind[static_cast<size_t>(word.kind)]) + R"(,"label":)";
        AppendJsonString(text, word.text);
        text += R"(,"textEdit":{"newText":)";
        AppendJsonString(text, word.text);
        text += R"(,"range":)" + range + "}}";
    }
    return text + "]}";
}

// Each fix of a finding in the range, naming the finding as it is published.
std::string Server::CodeAction(const Json& params) {
    const OpenDocument* open = Find(params.at("textDocument"));
    if (open == nullptr) return "[]";
    const Json& range = params.at("range");
    const size_t from = ByteAt(*open, range.at("start"));
    const size_t to = ByteAt(*open, range.at("end"));
    const std::string uri = params.at("textDocument").at("uri").get<std::string>();
    std::string text = "[";
    for (const Diagnostic& finding : open->findings) {
        const auto [start, end] = BytesOf(open->document, finding);
        if (!finding.fix || start > to || end < from) continue;
        const Fix& fix = *finding.fix;
        if (text.size() > 1) text += ",";
        text += R"({"diagnostics":[)";
        AppendFinding(text, open->document, finding);
        text += R"(],"edit":{"changes":{)";
        AppendJsonString(text, uri);
        text += R"(:[{"newText":)";
        AppendJsonString(text, EditorTextOfBytes(fix.replacement));
        text += R"(,"range":)";
        AppendRange(text, open->document, open->document.CharacterStart(fix.start),
                    open->document.CharacterEnd(std::max(fix.start, fix.end)));
        text += R"(}]}},"kind":"quickfix","title":)";
        AppendJsonString(text, fix.title);
        text += "}";
    }
    return text + "]";
}

// A message this small is served even while the reserve cannot be taken again (the memory its
// values need is a few times its size), so that a session short of memory can still be ended.
constexpr size_t SmallMessageBytes = 4096;

// One frame. A message that runs out of memory is refused once what it took is given back; a
// larger one that comes while the reserve cannot be taken again is refused unread, for without
// the reserve its failure could not be unwound. Should even the refusal find no memory, the
// message goes unanswered rather than the session ending.
void Serve(Server& server, MemoryReserve& reserve, const Frame& frame) {
    try {
        const bool unheld =
            frame.status == FrameStatus::Message && !reserve.Held() && frame.body.size() > SmallMessageBytes;
        if (frame.status == FrameStatus::Unheld || unheld) return server.RefuseForMemory(true);
        if (frame.status == FrameStatus::Message) return server.Receive(frame.body);
        server.RefuseFrame(frame);
    } catch (const std::bad_alloc&) {
        reserve.Renew();
        try {
            server.RefuseForMemory(frame.status != FrameStatus::Message);
        } catch (const std::bad_alloc&) {}
    }
}
}  // namespace

int RunLanguageServer(int input, int output, const ServerSettings& settings) {
    MemoryReserve reserve;
    // A closed editor fails the next write instead of ending the process unseen.
    std::signal(SIGPIPE, SIG_IGN);
    MessageReader reader(input, MaxMessageBytes);
    Server server(output, settings);
    while (!server.Ended()) {
        reserve.Renew();
        const Frame frame = reader.Next();
        switch (frame.status) {
            case FrameStatus::Message:
            case FrameStatus::Malformed:
            case FrameStatus::TooLarge:
            case FrameStatus::Unheld: Serve(server, reserve, frame); break;
            case FrameStatus::End: return server.ExitStatus();
            case FrameStatus::Broken:
                if (!BreakPending()) return ExitNoShutdown;
                // An end signal says nothing; the process then ends by it.
                if (!EndSignalCaught()) ReportBreakOnStandardError();
                return ExitBreak;
        }
    }
    return server.ExitStatus();
}

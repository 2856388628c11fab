#include "lsp/message_framing.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>
#include <utility>

#include "process/process_io.h"
#include "text/break_key.h"
#include "text/break_wait.h"

namespace {
constexpr std::string_view HeaderEnd = "\r\n\r\n";
constexpr std::string_view LineFeedHeaderEnd = "\n\n";
constexpr std::string_view LengthField = "content-length";
constexpr size_t ReadChunk = 65536;

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& ch : lower)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return lower;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The Content-Length of a header block: empty when it has none, or one that is not a number;
// Conflicting when two of its Content-Length lines disagree.
struct HeaderLength {
    std::optional<uint64_t> length;
    bool conflicting = false;
};

std::optional<uint64_t> LengthValue(std::string_view value) {
    constexpr size_t MaxDigits = 18;  // far above any limit, and no overflow
    if (value.empty() || value.size() > MaxDigits) return std::nullopt;
    uint64_t number = 0;
    for (const char ch : value) {
        if (ch < '0' || ch > '9') return std::nullopt;
        number = number * 10 + static_cast<uint64_t>(ch - '0');
    }
    return number;
}

HeaderLength ContentLength(std::string_view header) {
    HeaderLength found;
    while (!header.empty()) {
        const size_t end = std::min(header.find('\n'), header.size());
        std::string_view line = header.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        header.remove_prefix(std::min(end + 1, header.size()));
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos || Lower(Trimmed(line.substr(0, colon))) != LengthField) continue;
        const std::optional<uint64_t> number = LengthValue(Trimmed(line.substr(colon + 1)));
        if (!number) return {};
        if (found.length && *found.length != *number) return {std::nullopt, true};
        found.length = number;
    }
    return found;
}

// Where the next "Content-Length:" begins in `text`, any case; npos when none does. It takes no
// memory, so that the reader gets on after running out of it.
size_t NextLengthField(std::string_view text) {
    const auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; };
    const size_t fieldSize = LengthField.size() + 1;
    for (size_t at = 0; at + fieldSize <= text.size(); ++at) {
        size_t matched = 0;
        while (matched < LengthField.size() && lower(text[at + matched]) == LengthField[matched]) ++matched;
        if (matched == LengthField.size() && text[at + matched] == ':') return at;
    }
    return std::string_view::npos;
}
}  // namespace

bool MessageReader::Fill() {
    char buffer[ReadChunk];
    for (;;) {
        // The wait for the editor is the break key's to end; the read then does not wait.
        if (!WaitUnlessBroken(input, POLLIN)) {
            failed = true;
            return false;
        }
        const ssize_t got = read(input, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) failed = true;
        if (got <= 0) return false;
        pending.append(buffer, static_cast<size_t>(got));
        return true;
    }
}

// Where the header block at the start of `pending` ends, and the length of its empty line: CR LF
// CR LF, or LF LF from a client that ends its lines with LF alone.
std::pair<size_t, size_t> HeaderEndIn(std::string_view pending) {
    const size_t crlf = pending.find(HeaderEnd);
    const size_t lf = pending.find(LineFeedHeaderEnd);
    if (lf < crlf) return {lf, LineFeedHeaderEnd.size()};
    return {crlf, HeaderEnd.size()};
}

// The next header block without its empty line; HeaderRead::Overlong as soon as it runs past
// MaxHeaderBytes, and the rest of that block is dropped before the next one is read.
HeaderRead MessageReader::ReadHeader(std::string& header) {
    for (;;) {
        if (resyncing) {
            const size_t field = NextLengthField(pending);
            if (field == std::string::npos) {
                // Keep the last bytes: the field may begin among them.
                pending.erase(0, pending.size() - std::min(pending.size(), LengthField.size()));
                if (!Fill()) return HeaderRead::End;
                continue;
            }
            pending.erase(0, field);
            resyncing = false;
        }
        const auto [end, length] = HeaderEndIn(pending);
        if (end != std::string::npos) {
            header = pending.substr(0, end);
            pending.erase(0, end + length);
            if (!skipping) return HeaderRead::Complete;
            skipping = false;  // the end of the overlong block: the next one begins here
            continue;
        }
        if (pending.size() > MaxHeaderBytes) {
            // Keep the last bytes: the empty line may begin among them.
            pending.erase(0, pending.size() - (HeaderEnd.size() - 1));
            if (!skipping) {
                skipping = true;
                return HeaderRead::Overlong;
            }
        }
        if (!Fill()) return HeaderRead::End;
    }
}

bool MessageReader::Drop(size_t count) {
    while (pending.size() < count) {
        count -= pending.size();
        pending.clear();
        if (!Fill()) return false;
    }
    pending.erase(0, count);
    return true;
}

// Out of memory outside a body of known length, the reader cannot tell where the next message
// begins: it skips a byte and reads on at the next Content-Length, so that it always gets on.
Frame MessageReader::Next() {
    try {
        return NextFrame();
    } catch (const std::bad_alloc&) {
        resyncing = true;
        skipping = false;
        if (!pending.empty()) pending.erase(0, 1);
        Frame frame;
        frame.status = FrameStatus::Unheld;
        return frame;
    }
}

Frame MessageReader::NextFrame() {
    Frame frame;
    std::string header;
    switch (ReadHeader(header)) {
        case HeaderRead::Complete: break;
        case HeaderRead::Overlong:
            frame.status = FrameStatus::Malformed;
            frame.problem = "a header block without its end within " + std::to_string(MaxHeaderBytes) + " bytes";
            return frame;
        case HeaderRead::End: frame.status = failed ? FrameStatus::Broken : FrameStatus::End; return frame;
    }
    const HeaderLength field = ContentLength(header);
    if (!field.length) {
        // What follows is the body of a message whose length is unknown: the next message
        // begins at the next Content-Length.
        resyncing = true;
        frame.status = FrameStatus::Malformed;
        frame.problem = field.conflicting ? "a header block with Content-Length headers that disagree"
                                          : "a header block without a Content-Length of digits";
        return frame;
    }
    const std::optional<uint64_t> length = field.length;
    if (*length > limit) {
        frame.status = Drop(static_cast<size_t>(*length)) ? FrameStatus::TooLarge
                       : failed                           ? FrameStatus::Broken
                                                          : FrameStatus::End;
        frame.problem =
            "a message of " + std::to_string(*length) + " bytes, over the limit of " + std::to_string(limit);
        return frame;
    }
    try {
        while (pending.size() < *length) {
            if (!Fill()) {
                frame.status = failed ? FrameStatus::Broken : FrameStatus::End;
                return frame;
            }
        }
        frame.status = FrameStatus::Message;
        // The whole of `pending` is handed over where it holds only this body, not copied.
        if (pending.size() == *length) frame.body.swap(pending);
        else frame.body = pending.substr(0, static_cast<size_t>(*length));
    } catch (const std::bad_alloc&) {
        // Dropping takes no memory: what is read goes into the room `pending` has.
        frame.status = Drop(static_cast<size_t>(*length)) ? FrameStatus::Unheld
                       : failed                           ? FrameStatus::Broken
                                                          : FrameStatus::End;
    }
    if (frame.status == FrameStatus::Message) pending.erase(0, std::min(pending.size(), static_cast<size_t>(*length)));
    // The room of a large body is given back, not kept for the small messages that follow (a
    // shrink that finds no memory keeps it).
    if (pending.capacity() > 2 * ReadChunk && pending.size() <= ReadChunk) pending.shrink_to_fit();
    return frame;
}

bool WriteMessage(int descriptor, std::string_view body) {
    std::string message = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    message += body;
    int error = 0;
    return WriteAllBytes(descriptor, message, error) == WriteOutcome::Written;
}

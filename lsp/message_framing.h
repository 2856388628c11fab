#pragma once
// The editor server's messages on a byte stream: a header block of "Name: value" lines with a
// Content-Length, an empty line (CR LF, or LF from a lax client), then that many bytes of JSON. Every fault of the
// framing gets its own answer, and no message is held in memory beyond MaxMessageBytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The longest template the editor server holds (16 KiB) in its longest JSON form (every
// character a 12-byte escaped surrogate pair: 192 KiB), with room to spare.
inline constexpr size_t MaxMessageBytes = size_t{1} << 20;
inline constexpr size_t MaxHeaderBytes = 4096;

enum class FrameStatus : uint8_t {
    Message,    // `body` holds one message
    Malformed,  // a header block without a usable Content-Length (none, not digits, two that disagree),
                // skipped with everything up to the next "Content-Length:"
    TooLarge,   // a body over the limit, read and dropped
    Unheld,     // a body the memory cannot hold, read and dropped
    End,        // the input ended (inside a message or between two)
    Broken,     // the break key, or the input failed
};

struct Frame {
    FrameStatus status = FrameStatus::End;
    std::string body;
    std::string problem;  // with Malformed and TooLarge: what was wrong, for the error answer
};

enum class HeaderRead : uint8_t { Complete, Overlong, End };

class MessageReader {
public:
    MessageReader(int descriptor, size_t maxBody) : input(descriptor), limit(maxBody) {}
    Frame Next();

private:
    bool Fill();  // more bytes into `pending`; false at the end or a failure (`failed` set)
    HeaderRead ReadHeader(std::string& header);
    bool Drop(size_t count);
    Frame NextFrame();

    int input;
    size_t limit;
    std::string pending;
    bool failed = false;
    bool skipping = false;   // inside an overlong header block, already answered
    bool resyncing = false;  // after a header block without a usable length: up to the next Content-Length
};

// One message with its header; false when the output fails.
bool WriteMessage(int descriptor, std::string_view body);

#pragma once
// The editor server's messages on a byte stream: a header block of "Name: value" lines with a
// Content-Length, an empty line (CR LF, or LF from a lax client), then that many bytes of JSON. Every fault of the
// framing gets its own answer, and no message is held in memory beyond MaxMessageBytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A template the board reads at all (1 MiB) in its longest JSON form, with room to spare.
inline constexpr size_t MaxMessageBytes = size_t{8} << 20;
inline constexpr size_t MaxHeaderBytes = 4096;

enum class FrameStatus : uint8_t {
    Message,    // `body` holds one message
    Malformed,  // a header block without a usable Content-Length, skipped whole
    TooLarge,   // a body over the limit, read and dropped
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

    int input;
    size_t limit;
    std::string pending;
    bool failed = false;
    bool skipping = false;  // inside an overlong header block, already answered
};

// One message with its header; false when the output fails.
bool WriteMessage(int descriptor, std::string_view body);

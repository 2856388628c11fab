#pragma once
// Line-by-line reading of a text file: CR ends a line, an LF right after it belongs to the line
// end, a lone LF is an ordinary byte, byte 26 ends the file. Every failure ends the run through
// RunTimeStop with the operating system's error mapped to 2, 3, 4 or 5. Reading stops with code 5
// beyond TextFileReadLimit bytes, so that an endless device cannot hold the run, and a break key
// pressed while a read waits ends the run at once.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "text/exit_codes.h"
#include "text/short_text.h"

inline constexpr size_t TextFileBufferSize = 16384;
// Far above any real template (50 lines of 255 characters are 12.8 KB); a multiple of the buffer.
inline constexpr uint64_t TextFileReadLimit = 1048576;
inline constexpr uint8_t ReadLimitStopCode = ExitAccessDenied;
extern const char* const ReadLimitReason;

struct InputTextFile {
    int descriptor = -1;
    const uint8_t* memory = nullptr;  // set when the file's bytes were handed in instead of a path
    size_t memorySize = 0;
    size_t memoryOffset = 0;
    uint8_t buffer[TextFileBufferSize];
    size_t bufferStart = 0;
    size_t bufferEnd = 0;
    uint64_t bytesRead = 0;
    bool exhausted = false;
};

// Where OpenTextFile takes its bytes from: a memory image, else a descriptor, else the named file.
// A descriptor stays the caller's: the file reads from a duplicate of it.
struct TextSource {
    const char* path = nullptr;
    std::optional<std::string_view> bytes;
    int descriptor = -1;

    static TextSource Named(const char* path) { return {path, std::nullopt, -1}; }
    static TextSource Image(std::string_view bytes) { return {nullptr, bytes, -1}; }
};

// Bytes of a memory image consumed so far: where the next line begins.
inline size_t TextFileImageOffset(const InputTextFile& file) {
    return file.memoryOffset - (file.bufferEnd - file.bufferStart);
}

void OpenTextFile(InputTextFile& file, const TextSource& source);
bool TextFileAtEnd(InputTextFile& file);
ShortText ReadTextLine(InputTextFile& file);
void CloseTextFile(InputTextFile& file);
// Closes without reporting, for a file left open by a run that ended early.
void AbandonTextFile(InputTextFile& file);

uint8_t RunTimeCodeForSystemError(int error);

/*
 * Reads a text line by line from bytes in memory, a duplicated descriptor or a path, through one
 * buffer. Opening picks the source, and PeekByte alone refills the buffer, so the end test and the
 * line reader share its waiting, its read limit and its break handling. A line ends at CR, with an
 * LF after it taken along, and byte 26 ends the file. Failures and breaks release the file before
 * they end the run.
 */
#include "text/text_file.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "text/break_key.h"
#include "text/break_wait.h"
#include "text/control_bytes.h"
#include "text/run_stop.h"

namespace {
using ControlByte::CarriageReturn;
using ControlByte::EndOfFileMark;
using ControlByte::LineFeed;

// Each step has an address of its own, so the message tells them apart: a failed open prints
// 0001:0010, a failed close 0001:0040.
constexpr StopLocation OpenSite{0x0001, 0x0010};
constexpr StopLocation AtEndSite{0x0001, 0x0020};
constexpr StopLocation ReadLineSite{0x0001, 0x0030};
constexpr StopLocation CloseSite{0x0001, 0x0040};
constexpr StopLocation ReadLimitSite{0x0001, 0x0050};

// Releases the file first, because RunTimeStop throws and does not come back. The code is worked
// out by the caller, before this close can change errno.
[[noreturn]] void StopReading(InputTextFile& file, uint8_t code, StopLocation site, const char* reason = nullptr) {
    AbandonTextFile(file);
    RunTimeStop(code, site, reason);
}

[[noreturn]] void BreakReading(InputTextFile& file) {
    AbandonTextFile(file);
    StopOnBreak();
}

// Next byte without consuming it; -1 at the end of the data.
int PeekByte(InputTextFile& file, StopLocation site) {
    if (file.bufferStart < file.bufferEnd) return file.buffer[file.bufferStart];
    // The end is remembered, so a source that has once given no bytes is not waited for or read
    // again.
    if (file.exhausted) return -1;
    if (file.memory) {
        size_t take = file.memorySize - file.memoryOffset;
        if (take > TextFileBufferSize) take = TextFileBufferSize;
        for (size_t i = 0; i < take; ++i) file.buffer[i] = file.memory[file.memoryOffset + i];
        file.memoryOffset += take;
        file.bufferStart = 0;
        file.bufferEnd = take;
    } else {
        ssize_t got;
        do {
            // The wait for the bytes is the break key's to end; the read then does not wait.
            if (!WaitUnlessBroken(file.descriptor, POLLIN)) BreakReading(file);
            got = read(file.descriptor, file.buffer, TextFileBufferSize);
        } while (got < 0 && errno == EINTR);
        if (got < 0) StopReading(file, RunTimeCodeForSystemError(errno), site);
        // A break that arrived during the read wins over the bytes just read, which are dropped.
        if (BreakPending()) BreakReading(file);
        file.bufferStart = 0;
        file.bufferEnd = static_cast<size_t>(got);
    }
    file.bytesRead += file.bufferEnd;
    // A total of exactly the limit passes; the refill that goes beyond it stops the run before any
    // of its bytes are handed out. Memory images count as well.
    if (file.bytesRead > TextFileReadLimit) StopReading(file, ReadLimitStopCode, ReadLimitSite, ReadLimitReason);
    if (file.bufferEnd == 0) {
        file.exhausted = true;
        return -1;
    }
    return file.buffer[0];
}
}  // namespace

const char* const ReadLimitReason =
    "stopped reading after 1 MiB (1048576 bytes): a template is at most 50 lines of 255 characters";

uint8_t RunTimeCodeForSystemError(int error) {
    switch (error) {
        case ENOENT: return ExitFileNotFound;
        case ENOTDIR: return ExitPathNotFound;
        case EMFILE:
        case ENFILE: return ExitTooManyOpenFiles;
        default: return ExitAccessDenied;  // access denied, a directory, and every other failure
    }
}

void OpenTextFile(InputTextFile& file, const TextSource& source) {
    file.bufferStart = file.bufferEnd = 0;
    file.exhausted = false;
    // A non-null pointer marks the image as in use, also for an empty file.
    static constexpr uint8_t EmptyImage = 0;
    // Bytes in memory come before a descriptor, and a descriptor before a path. The image is
    // pointed to, not copied, so the source's bytes must outlive the reading.
    file.memory = !source.bytes           ? nullptr
                  : source.bytes->empty() ? &EmptyImage
                                          : reinterpret_cast<const uint8_t*>(source.bytes->data());
    file.memorySize = source.bytes ? source.bytes->size() : 0;
    file.memoryOffset = 0;
    file.bytesRead = 0;
    file.descriptor = -1;
    if (file.memory) return;
    if (source.descriptor >= 0) {
        // A duplicate of its own lets this file be closed while the source's descriptor stays
        // open; the two share one read position.
        file.descriptor = fcntl(source.descriptor, F_DUPFD_CLOEXEC, 0);
        if (file.descriptor < 0) RunTimeStop(RunTimeCodeForSystemError(errno), OpenSite);
        return;
    }
    // A named pipe is read as the file it stands for: its writer is waited for, and the break key
    // ends the wait.
    int descriptor = -1;
    switch (OpenForReading(source.path, descriptor)) {
        case OpenOutcome::Opened: break;
        case OpenOutcome::Broken: StopOnBreak();
        case OpenOutcome::Failed: RunTimeStop(RunTimeCodeForSystemError(errno), OpenSite);
    }
    file.descriptor = descriptor;
}

// The byte stays unread, so a ReadTextLine that follows still gets it. Byte 26 counts as the end
// even when more bytes follow it.
bool TextFileAtEnd(InputTextFile& file) {
    const int next = PeekByte(file, AtEndSite);
    return next < 0 || next == EndOfFileMark;
}

namespace {
// Bytes from the buffer's start, at most `limit`, before the first CR or end-of-file mark.
size_t BytesBeforeLineEnd(const InputTextFile& file, size_t limit) {
    const uint8_t* from = file.buffer + file.bufferStart;
    const void* lineEnd = std::memchr(from, CarriageReturn, limit);
    size_t count = lineEnd ? static_cast<size_t>(static_cast<const uint8_t*>(lineEnd) - from) : limit;
    // Searching only the bytes before the CR finds the mark only if it comes first; a mark in a
    // later line does not cut this one.
    const void* fileEnd = std::memchr(from, EndOfFileMark, count);
    if (fileEnd) count = static_cast<size_t>(static_cast<const uint8_t*>(fileEnd) - from);
    return count;
}
}  // namespace

// Works through the buffer a run of bytes at a time; a refill happens only when it is empty.
ShortText ReadTextLine(InputTextFile& file) {
    ShortText line;
    while (line.length < ShortTextCapacity && PeekByte(file, ReadLineSite) >= 0) {
        const size_t available = file.bufferEnd - file.bufferStart;
        const size_t take = std::min<size_t>(available, static_cast<size_t>(ShortTextCapacity - line.length));
        const size_t count = BytesBeforeLineEnd(file, take);
        std::memcpy(line.chars + line.length, file.buffer + file.bufferStart, count);
        line.length = static_cast<uint8_t>(line.length + count);
        file.bufferStart += count;
        // Fewer bytes than asked for means that a CR or the mark is next; otherwise the buffer ran
        // out or the line is full.
        if (count < take) break;
    }
    // Drops what did not fit and then takes the line end: of a line of 300 characters 255 are kept
    // and 45 skipped here.
    for (;;) {
        if (PeekByte(file, ReadLineSite) < 0) return line;
        const size_t available = file.bufferEnd - file.bufferStart;
        const size_t count = BytesBeforeLineEnd(file, available);
        file.bufferStart += count;
        if (count == available) continue;
        // The mark is left unread, so TextFileAtEnd stays true and further reads give empty lines.
        if (file.buffer[file.bufferStart] == EndOfFileMark) return line;
        ++file.bufferStart;
        break;
    }
    // Peeking refills the buffer when the CR was its last byte, so a CR LF split between two reads
    // is still one line end. An LF without a CR before it stays in the text.
    if (PeekByte(file, ReadLineSite) == LineFeed) ++file.bufferStart;
    return line;
}

void CloseTextFile(InputTextFile& file) {
    if (file.descriptor >= 0) {
        const int result = close(file.descriptor);
        // Cleared before a possible stop, so that a later AbandonTextFile does not close the same
        // number twice.
        file.descriptor = -1;
        if (result < 0 && errno != EINTR) RunTimeStop(RunTimeCodeForSystemError(errno), CloseSite);
    }
    file.memory = nullptr;
}

// Unlike CloseTextFile it ignores a failing close, since it runs when a stop is already on its
// way, and calling it again does nothing.
void AbandonTextFile(InputTextFile& file) {
    if (file.descriptor >= 0) close(file.descriptor);
    file.descriptor = -1;
    file.memory = nullptr;
}

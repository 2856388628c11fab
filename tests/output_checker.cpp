/*
 * Walks the presented bytes once from the front and stops at the first fault. ESC, BEL and LF have
 * branches of their own; everything else is decoded as UTF-8 and judged by its code point. Each
 * branch moves the position past what it accepted. Row counts matter for plain text only and are
 * settled after the walk.
 */
#include "output_checker.h"

#include <cstdint>

#include "terminal/console.h"
#include "text/control_bytes.h"
#include "text/utf8.h"

namespace {
constexpr uint8_t Delete = 127;
// Compared with decoded code points, so the two-byte form C2 9B, which is U+009B, is caught as
// well.
constexpr uint32_t FirstC1 = 0x80;
constexpr uint32_t LastC1 = 0x9F;

std::string Fault(std::string_view what, size_t at) { return std::string(what) + " at byte " + std::to_string(at); }

// Length of the SGR sequence starting with the ESC at `at`; 0 when it is not of that shape.
size_t SgrLength(std::string_view bytes, size_t at) {
    // The length includes the ESC and the final m: ESC[0;31m gives 7, ESC[m gives 3.
    size_t i = at + 1;
    if (i >= bytes.size() || bytes[i] != '[') return 0;
    for (++i; i < bytes.size(); ++i) {
        const char ch = bytes[i];
        if (ch == 'm') return i + 1 - at;
        if (ch != ';' && (ch < '0' || ch > '9')) return 0;
    }
    return 0;
}
}  // namespace

std::string FindOutputFault(std::string_view presented, PresentationMode mode) {
    const bool terminal = mode != PresentationMode::PlainText;
    size_t rows = 0;
    size_t rowCharacters = 0;
    for (size_t at = 0; at < presented.size();) {
        const auto byte = static_cast<uint8_t>(presented[at]);
        if (byte == ControlByte::Escape) {
            if (!terminal) return Fault("ESC in plain text", at);
            const size_t length = SgrLength(presented, at);
            // Has to return here, since adding a length of 0 would repeat the loop at the same
            // byte forever.
            if (length == 0) return Fault("ESC that starts no SGR sequence", at);
            at += length;
            continue;
        }
        if (byte == ControlByte::Bell) {
            if (!terminal) return Fault("BEL in plain text", at);
            if (at + 1 != presented.size()) return Fault("BEL before the end of the frame", at);
            ++at;
            continue;
        }
        if (byte == ControlByte::LineFeed) {
            ++rows;
            rowCharacters = 0;
            ++at;
            continue;
        }
        const Utf8Character character = DecodeUtf8(presented, at);
        const uint32_t point = character.code;
        const size_t taken = character.length;
        if (taken == 0) return Fault("invalid UTF-8", at);
        // Tab and carriage return end up here too, as only LF, BEL and ESC were taken out earlier.
        if (point < 32) return Fault("control character " + std::to_string(point), at);
        if (point == Delete) return Fault("DEL", at);
        if (point >= FirstC1 && point <= LastC1) return Fault("C1 control " + std::to_string(point), at);
        // Counts code points, not bytes; the 80th passes and the 81st fails.
        if (!terminal && ++rowCharacters > ScreenColumns) return Fault("row longer than 80 characters", at);
        at += taken;
    }
    if (!terminal) {
        // Empty text skips this check and is left to the row count below.
        if (!presented.empty() && presented.back() != '\n')
            return Fault("last row without its line end", presented.size());
        if (rows != ScreenRows) return "plain text of " + std::to_string(rows) + " rows";
    }
    return {};
}

#include "output_checker.h"

#include <cstdint>

#include "terminal/console.h"

namespace {
constexpr uint8_t Bell = 7;
constexpr uint8_t LineFeed = 10;
constexpr uint8_t Escape = 27;
constexpr uint8_t Delete = 127;
constexpr uint32_t FirstC1 = 0x80;
constexpr uint32_t LastC1 = 0x9F;
constexpr uint32_t FirstSurrogate = 0xD800;
constexpr uint32_t LastSurrogate = 0xDFFF;
constexpr uint32_t LastCodePoint = 0x10FFFF;

std::string Fault(std::string_view what, size_t at) { return std::string(what) + " at byte " + std::to_string(at); }

// Decodes one UTF-8 character at `at`; 0 bytes taken when the encoding is not valid.
size_t DecodeUtf8(std::string_view bytes, size_t at, uint32_t& point) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
    const uint8_t lead = byte(at);
    size_t count;
    uint32_t minimum;
    if (lead < 0x80) {
        point = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        count = 2, minimum = 0x80, point = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        count = 3, minimum = 0x800, point = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        count = 4, minimum = 0x10000, point = lead & 0x07;
    } else {
        return 0;
    }
    if (at + count > bytes.size()) return 0;
    for (size_t i = 1; i < count; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        point = point << 6 | (byte(at + i) & 0x3F);
    }
    if (point < minimum || point > LastCodePoint || (point >= FirstSurrogate && point <= LastSurrogate)) return 0;
    return count;
}

// Length of the SGR sequence starting with the ESC at `at`; 0 when it is not of that shape.
size_t SgrLength(std::string_view bytes, size_t at) {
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
        if (byte == Escape) {
            if (!terminal) return Fault("ESC in plain text", at);
            const size_t length = SgrLength(presented, at);
            if (length == 0) return Fault("ESC that starts no SGR sequence", at);
            at += length;
            continue;
        }
        if (byte == Bell) {
            if (!terminal) return Fault("BEL in plain text", at);
            if (at + 1 != presented.size()) return Fault("BEL before the end of the frame", at);
            ++at;
            continue;
        }
        if (byte == LineFeed) {
            ++rows;
            rowCharacters = 0;
            ++at;
            continue;
        }
        uint32_t point = 0;
        const size_t taken = DecodeUtf8(presented, at, point);
        if (taken == 0) return Fault("invalid UTF-8", at);
        if (point < 32) return Fault("control character " + std::to_string(point), at);
        if (point == Delete) return Fault("DEL", at);
        if (point >= FirstC1 && point <= LastC1) return Fault("C1 control " + std::to_string(point), at);
        if (!terminal && ++rowCharacters > ScreenColumns) return Fault("row longer than 80 characters", at);
        at += taken;
    }
    if (!terminal) {
        if (!presented.empty() && presented.back() != '\n')
            return Fault("last row without its line end", presented.size());
        if (rows != ScreenRows) return "plain text of " + std::to_string(rows) + " rows";
    }
    return {};
}

#pragma once
// UTF-8 as the tools read and write it: one character decoded where it starts, one appended.

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/byte_scan.h"

inline constexpr char32_t LastCodePoint = 0x10FFFF;

struct Utf8Character {
    char32_t code;
    size_t length;  // 0 when the bytes at the position form no well-formed character
};

// Well formed: the shortest form, no surrogate, at most U+10FFFF, not cut off by the end of `text`.
constexpr Utf8Character DecodeUtf8(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(at);
    if (lead < 0x80) return {lead, 1};
    size_t length = 0;
    char32_t code = 0;
    char32_t smallest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
        smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
        smallest = 0x10000;
    } else {
        return {0, 0};
    }
    if (at + length > text.size()) return {0, 0};
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return {0, 0};
        code = code << 6 | (byte(at + i) & 0x3Fu);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (code < smallest || code > LastCodePoint || surrogate) return {0, 0};
    return {code, length};
}

inline void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// `text` safe to show on a terminal: every C0 control, DEL, C1 control (as a raw byte or as UTF-8)
// and every byte that starts no well-formed character becomes one '?'.
inline std::string TerminalSafeText(std::string_view text) {
    constexpr uint8_t Delete = 0x7F;
    constexpr char32_t FirstC1 = 0x80;
    constexpr char32_t LastC1 = 0x9F;
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        // Printable ASCII, most of any text, goes over in runs.
        const size_t run = at + static_cast<size_t>(FirstByteNotPrintableAscii(
                                    reinterpret_cast<const uint8_t*>(text.data() + at),
                                    static_cast<int32_t>(std::min<size_t>(text.size() - at, INT32_MAX))));
        if (run > at) {
            out.append(text.substr(at, run - at));
            at = run;
            continue;
        }
        const auto lead = static_cast<uint8_t>(text[at]);
        const Utf8Character character = lead < 0x20 || lead == Delete ? Utf8Character{0, 0} : DecodeUtf8(text, at);
        const bool printable = character.length > 0 && (character.code < FirstC1 || character.code > LastC1);
        if (printable) out.append(text.substr(at, character.length));
        else out += '?';
        at += character.length > 0 ? character.length : 1;
    }
    return out;
}

#pragma once
// The SAUCE record that drawing programs append to a file after byte 26: what it says about the
// art (width, rows, iCE colours, letter spacing), and where it and its comment block begin. The
// one reader of it, for the art importer and the checks.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr size_t SauceRecordSize = 128;

enum class LetterSpacing : uint8_t { Unset, EightPixels, NinePixels, Invalid };

struct SauceRecord {
    bool present = false;
    bool characterData = false;  // data type 1: text art, so the widths below mean columns and rows
    uint16_t columns = 0;        // 0 when the record gives none
    uint16_t rows = 0;
    bool iceColours = false;  // blink stands for a bright background
    LetterSpacing letterSpacing = LetterSpacing::Unset;
    size_t start = 0;       // where the comment block, or else the record, begins
    size_t contentEnd = 0;  // the end of what comes before it, without the byte 26 right before it
};

// The record at the end of `bytes`; without one, `present` is false and contentEnd is the size.
SauceRecord ReadSauce(std::string_view bytes);

// What the art form of a screen says about itself in its record.
struct SauceFields {
    std::string_view title;    // at most 35 characters are kept
    std::string_view date;     // "CCYYMMDD"
    uint32_t contentSize = 0;  // the bytes before the end-of-file mark
    uint16_t columns = 0;
    uint16_t rows = 0;
    bool iceColours = false;
};

// The end-of-file mark and the 128-byte record of character data of the ANSI type, with no comments.
std::string SauceRecordBytes(const SauceFields& fields);

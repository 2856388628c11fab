#pragma once
// The SAUCE record that drawing programs append to a file after byte 26: what it says about the
// art (width, rows, iCE colours, letter spacing), and where it and its comment block begin. The
// one reader of it, for the art importer and the checks.

#include <cstddef>
#include <cstdint>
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

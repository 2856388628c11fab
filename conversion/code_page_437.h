#pragma once
// Code page 437 and UTF-8: a template as a UTF-8 editor saves it to the board's bytes and back,
// and a text typed in UTF-8 to the board's bytes, through the one mapping of
// terminal/glyph_characters.h.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ConversionFault {
    int32_t line;    // 1-based
    int32_t column;  // 1-based, counted in characters
    std::string message;
};

// At most this many faults are kept; the rest are only counted.
inline constexpr size_t KeptConversionFaults = 1000;

struct Cp437Conversion {
    std::string bytes;                    // complete only when there is no fault
    std::vector<ConversionFault> faults;  // in the order of the text
    size_t faultsLeftOut = 0;             // past KeptConversionFaults

    // The first fault, for a caller that names one place.
    std::optional<ConversionFault> FirstFault() const {
        return faults.empty() ? std::nullopt : std::optional<ConversionFault>(faults.front());
    }
};

// UTF-8 to template bytes: every character to its code-page-437 byte, LF line ends to CR LF, a
// leading byte-order mark dropped. Every character without a byte, and every byte that is no
// UTF-8, is a fault.
Cp437Conversion Utf8ToTemplate(std::string_view utf8);
// Template bytes to UTF-8 for editing; Utf8ToTemplate gives back the same bytes for every input.
std::string TemplateToUtf8(std::string_view template437);
// One text without line ends (a caller's name, say): each character to its byte, CR and LF too.
Cp437Conversion Utf8TextToCp437(std::string_view utf8);

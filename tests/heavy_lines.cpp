/*
 * Turns a non-empty run of bytes into one line of exactly 255 characters that is dense with macro
 * calls. A table of pieces, built once from the macro catalogue and some fixed strings, holds the
 * tokens in varied case and with varied arguments. HeavyLine reads its input as indices into that
 * table, joins the chosen pieces in a cycle until the line is full, then cuts it, so the last
 * piece may be incomplete.
 */
#include "heavy_lines.h"

#include <string_view>
#include <vector>

#include "macros/macro_catalogue.h"

namespace {
constexpr size_t LineLength = 255;
constexpr size_t MaxPieces = 24;  // a line repeats at most this many chosen pieces

constexpr std::string_view Widths[] = {"0", "1", "2", "7", "12", "40", "255", "-3", "$1F", " 5", "x", ""};
constexpr std::string_view Texts[] = {":", "", "h", "@DAY", "@min", "@NAME(4)", "(", "@"};
constexpr std::string_view Extras[] = {
    "@",
    "@@",
    ")",
    " ",
    "$percent(@TOTAL_MIN(1),@ONLINE_MIN)",
    "$PERCENT(100,@DAY,219,176,@NODE(1))",
    "$percent(7,@MIN)",
    "$percent(@TIMES_ON,@MSG_READ)",
    "$Percent(@NEW_USERS(2),3)",
    "@NAME(",
    "@NEWU(65,66",
    "@NEWU(64,64)",
};

// The token as written, or with its letters in lower case, or with every other letter so.
std::string InCase(std::string_view token, int32_t variant) {
    std::string text(token);
    for (size_t i = 0; i < text.size(); ++i) {
        // Variant 2 lowers even positions, the "@" being position 0: "@NAME(" becomes "@NaMe(".
        const bool lower = variant == 1 || (variant == 2 && i % 2 == 0);
        if (lower && text[i] >= 'A' && text[i] <= 'Z') text[i] = static_cast<char>(text[i] + 32);
    }
    return text;
}

std::vector<std::string> BuildPieces() {
    std::vector<std::string> pieces;
    for (const MacroEntry& entry : MacroCatalogue) {
        for (int32_t variant = 0; variant < 3; ++variant) {
            const std::string token = InCase(entry.token, variant);
            switch (entry.argument) {
                case ArgumentKind::None: pieces.push_back(token); break;
                case ArgumentKind::Width:
                    for (const std::string_view width : Widths) pieces.push_back(token + std::string(width) + ")");
                    break;
                case ArgumentKind::Text:
                    for (const std::string_view text : Texts) pieces.push_back(token + std::string(text) + ")");
                    break;
            }
            // Without its last character, which the new-user mark behind it supplies.
            const std::string code = std::to_string(static_cast<uint8_t>(token.back()));
            // For "@DAY" this gives "@DA@NEWU(89,89)", as 89 is the code of "Y".
            pieces.push_back(token.substr(0, token.size() - 1) + "@NEWU(" + code + "," + code + ")");
        }
    }
    for (const std::string_view extra : Extras) pieces.emplace_back(extra);
    return pieces;
}
}  // namespace

std::string HeavyLine(std::span<const uint8_t> choices) {
    // Built on the first call and shared by later ones, so equal choices give equal lines.
    static const std::vector<std::string> pieces = BuildPieces();
    if (choices.empty()) return {};
    std::vector<size_t> chosen;
    // Two bytes a piece, for more pieces than a byte can name.
    for (size_t i = 0; i < choices.size() && chosen.size() < MaxPieces; i += 2) {
        // An odd last byte stands alone with a high byte of 0; the bytes 5, 1 give 261 before the
        // modulo.
        const size_t high = i + 1 < choices.size() ? choices[i + 1] : 0;
        chosen.push_back((high << 8 | choices[i]) % pieces.size());
    }
    std::string line;
    // The early return above ensures at least one chosen piece, so the modulo never divides by
    // zero.
    for (size_t k = 0; line.size() < LineLength; k = (k + 1) % chosen.size()) line += pieces[chosen[k]];
    line.resize(LineLength);
    return line;
}

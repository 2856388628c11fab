#include "macros/template_lexicon.h"

#include "text/short_text.h"

std::string UpperCasedLine(std::string_view line) {
    std::string upper(line);
    for (char& ch : upper) ch = static_cast<char>(UpCaseChar(static_cast<uint8_t>(ch)));
    return upper;
}

const MacroEntry* MacroTokenAt(std::string_view upper, size_t at) {
    // No token begins another, so at most one matches; the token index narrows the candidates.
    if (at + 2 >= upper.size()) return nullptr;
    const TokenIndex& index = MacroTokenIndex;
    const size_t key = TokenKey(static_cast<uint8_t>(upper[at + 1]), static_cast<uint8_t>(upper[at + 2]));
    for (uint8_t k = index.start[key]; k < index.start[key + 1]; ++k) {
        const MacroEntry& candidate = MacroCatalogue[index.order[k]];
        if (upper.compare(at, candidate.token.size(), candidate.token) == 0) return &candidate;
    }
    return nullptr;
}

size_t ArgumentClose(std::string_view upper, size_t open) {
    for (size_t at = open; at < upper.size(); ++at) {
        if (upper[at] == ArgumentEnd) return at;
        if (upper[at] != MacroLead) continue;
        // A macro call inside the argument is replaced first, its own ")" with it.
        const MacroEntry* entry = MacroTokenAt(upper, at);
        if (entry == nullptr || entry->argument == ArgumentKind::None) continue;
        const size_t inner = upper.find(static_cast<char>(ArgumentEnd), at + entry->token.size());
        if (inner == std::string_view::npos) return inner;
        at = inner;
    }
    return std::string_view::npos;
}

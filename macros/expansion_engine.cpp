#include "macros/expansion_engine.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "macros/macro_catalogue.h"
#include "macros/percent_bar.h"

namespace {
constexpr std::string_view PercentToken = "$PERCENT(";
constexpr std::string_view PercentLoopTest = "$percent";
constexpr uint8_t MacroLead = '@';

using EntrySet = uint32_t;  // bit i: catalogue entry i
static_assert(MacroCount <= 32);
constexpr EntrySet AllEntries = MacroCount == 32 ? ~EntrySet{0} : (EntrySet{1} << MacroCount) - 1;

bool TokenAt(const ShortText& match, int32_t position, std::string_view token) {
    return position - 1 + static_cast<int32_t>(token.size()) <= match.length &&
           std::memcmp(match.chars + position - 1, token.data(), token.size()) == 0;
}

// found[e] := the first position from `from` to `to` where the token of each entry in `wanted`
// begins in the match copy, 0 where none does.
void FindTokens(const ShortText& match, int32_t from, int32_t to, EntrySet wanted, int16_t (&found)[MacroCount]) {
    const TokenIndex& index = MacroTokenIndex;
    for (EntrySet bits = wanted; bits != 0; bits &= bits - 1) found[std::countr_zero(bits)] = 0;
    to = std::min<int32_t>(to, match.length);
    for (int32_t q = std::max(from, 1); wanted != 0 && q <= to; ++q) {
        const void* lead = std::memchr(match.chars + q - 1, MacroLead, static_cast<size_t>(to - q + 1));
        if (lead == nullptr) return;
        q = static_cast<int32_t>(static_cast<const uint8_t*>(lead) - match.chars) + 1;
        const uint8_t second = match.At(q + 1);
        for (uint8_t k = index.start[second]; k < index.start[second + 1]; ++k) {
            const uint8_t e = index.order[k];
            if ((wanted >> e & 1) && TokenAt(match, q, MacroCatalogue[e].token)) {
                found[e] = static_cast<int16_t>(q);
                wanted &= ~(EntrySet{1} << e);
            }
        }
    }
}

int32_t TokenLength(size_t entry) { return static_cast<int32_t>(MacroCatalogue[entry].token.size()); }

// After entry `done` replaced text at p, brings firstAt of the later entries up to date without
// searching the whole line again. Before the replacement the characters p..removedEnd held the
// token and its argument; now p..p + inserted - 1 hold the value and the old rest follows,
// shifted. An occurrence wholly before p stays; one wholly in the shifted rest was there before;
// any other begins less than a token's length before the end of the value.
void UpdateFirstOccurrences(const ShortText& match, size_t done, int32_t p, int32_t removedEnd, int32_t inserted,
                            int16_t (&firstAt)[MacroCount]) {
    const int32_t shift = p + inserted - 1 - removedEnd;
    EntrySet near = 0;
    EntrySet lost = 0;  // first occurrence lay in the removed text: search the shifted rest
    for (size_t e = done + 1; e < MacroCount; ++e) {
        const int32_t at = firstAt[e];
        if (at != 0 && at + TokenLength(e) <= p) continue;
        near |= EntrySet{1} << e;
        if (at == 0) continue;
        if (at > removedEnd) {
            const int32_t moved = at + shift;
            firstAt[e] = static_cast<int16_t>(moved + TokenLength(e) - 1 <= match.length ? moved : 0);
        } else {
            lost |= EntrySet{1} << e;
        }
    }
    if (near == 0) return;
    int16_t inRest[MacroCount];
    if (lost != 0) FindTokens(match, p + inserted, ShortTextCapacity, lost, inRest);
    int16_t inValue[MacroCount];
    FindTokens(match, p - MacroTokenIndex.longestToken + 1, p + inserted - 1, near, inValue);
    for (size_t e = done + 1; e < MacroCount; ++e) {
        if (!(near >> e & 1)) continue;
        int16_t best = lost >> e & 1 ? inRest[e] : firstAt[e];
        // inValue may hold an occurrence that does not reach into the value; it is then also
        // the old one, wholly before p, and that case was kept above.
        if (inValue[e] != 0 && inValue[e] + TokenLength(e) > p && (best == 0 || inValue[e] < best)) best = inValue[e];
        firstAt[e] = best;
    }
}

int32_t Find(std::string_view pattern, const ShortText& text) {
    const size_t at = text.View().find(pattern);
    return at == std::string_view::npos ? 0 : static_cast<int32_t>(at) + 1;
}

// Cuts the argument that starts at p out of the working line, with its ")". Without a ")" the
// computed end is p - 1, so nothing is removed and the argument is empty, unless p is 1.
ShortText TakeArgument(ShortText& working, int32_t p) {
    const int32_t c = TextFindChar(')', TextSlice(working, p, ShortTextCapacity)) + p - 1;
    ShortText argument = working;
    TextDelete(argument, c, argument.length);
    TextDelete(argument, 1, p - 1);
    TextDelete(working, p, c - p + 1);
    return argument;
}

MacroArgument ReadArgument(ShortText& working, int32_t p, ArgumentKind kind) {
    MacroArgument argument{0, TakeArgument(working, p)};
    if (kind == ArgumentKind::Width) argument.width = TextToInteger(argument.text).value;
    return argument;
}
}  // namespace

void ExpandMacros(ShortText& line) {
    // Every token begins with "@" and the percent function with "$": without both, nothing changes.
    if (TextFindChar(MacroLead, line) == 0 && TextFindChar('$', line) == 0) return;
    ShortText working = line;
    ShortText settled = working;
    uint8_t passes = 0;
    do {
        // The match copy follows the settled line; it only changes when a macro was replaced.
        ShortText match = UpperCasedText(settled);
        int16_t firstAt[MacroCount];
        FindTokens(match, 1, ShortTextCapacity, AllEntries, firstAt);
        for (size_t e = 0; e < MacroCount; ++e) {
            const int32_t p = firstAt[e];
            if (p == 0) continue;
            const MacroEntry& entry = MacroCatalogue[e];
            const int32_t before = working.length;
            TextDelete(working, p, TokenLength(e));
            MacroArgument argument{};
            if (entry.argument != ArgumentKind::None) argument = ReadArgument(working, p, entry.argument);
            const int32_t removedEnd = p - 1 + before - working.length;
            const ShortText value = entry.value(argument);
            TextInsert(value, working, p);
            settled = working;
            // Only from p on did the line change; the match copy before it stays as it was.
            std::memcpy(match.chars + p - 1, settled.chars + p - 1, static_cast<size_t>(settled.length - (p - 1)));
            match.length = settled.length;
            UpperCaseTextFrom(match, p);
            UpdateFirstOccurrences(match, e, p, removedEnd, std::min<int32_t>(value.length, ShortTextCapacity - (p - 1)),
                                   firstAt);
        }
        ++passes;
    } while (TextFindChar(MacroLead, settled) != 0 && passes != MacroPassLimit);

    // Percent passes find nothing in a line without "$" (a value may have brought one in).
    if (TextFindChar('$', settled) == 0) {
        line = settled;
        return;
    }
    passes = 0;
    do {
        const int32_t p = Find(PercentToken, UpperCasedText(settled));
        if (p != 0) {
            TextDelete(working, p, static_cast<int32_t>(PercentToken.size()));
            const ShortText argument = TakeArgument(working, p);
            TextInsert(EvaluatePercent(argument), working, p);
            settled = working;
        }
        ++passes;
    } while (Find(PercentLoopTest, settled) != 0 && passes != PercentPassLimit);
    line = settled;
}

#include "macros/expansion_engine.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "macros/macro_catalogue.h"
#include "macros/percent_bar.h"
#include "macros/width_rules.h"

namespace {
constexpr uint8_t MacroLead = '@';
constexpr uint8_t PercentLead = '$';
constexpr uint8_t ArgumentEnd = ')';
constexpr TokenPattern PercentToken = PatternOf("$PERCENT(", true);
constexpr TokenPattern PercentLoopTest = PatternOf("$percent", false);

using EntrySet = uint32_t;  // bit e: catalogue entry e
static_assert(MacroCount <= 32);

constexpr EntrySet EntriesAfter(size_t e) { return ~((EntrySet{2} << e) - 1); }

// The line being expanded. The bytes behind it are there so that a pattern compare can read its
// 16 bytes, and a search for "@" its 8, at any position of the line.
struct WorkingLine {
    int32_t length;
    uint8_t chars[ShortTextCapacity + TokenPatternWidth];

    explicit WorkingLine(const ShortText& text) : length(text.length) {
        std::memcpy(chars, text.chars, text.length);
        std::memset(chars + length, 0, sizeof chars - static_cast<size_t>(length));
    }
    void CopyTo(ShortText& text) const {
        text.length = static_cast<uint8_t>(length);
        std::memcpy(text.chars, chars, static_cast<size_t>(length));
    }
    bool Holds(uint8_t ch) const { return std::memchr(chars, ch, static_cast<size_t>(length)) != nullptr; }
};

uint64_t WordAt(const uint8_t* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

bool PatternAt(const WorkingLine& line, int32_t q, const TokenPattern& pattern) {
    const uint8_t* at = line.chars + q - 1;
    return q - 1 + pattern.length <= line.length &&
           ((WordAt(at) | pattern.letterBits[0]) & pattern.inToken[0]) == pattern.folded[0] &&
           ((WordAt(at + 8) | pattern.letterBits[1]) & pattern.inToken[1]) == pattern.folded[1];
}

// The eight bytes with the first in the lowest bits, whatever the machine's byte order.
uint64_t LowFirstWord(const uint8_t* bytes) {
    return uint64_t{bytes[0]} | uint64_t{bytes[1]} << 8 | uint64_t{bytes[2]} << 16 | uint64_t{bytes[3]} << 24 |
           uint64_t{bytes[4]} << 32 | uint64_t{bytes[5]} << 40 | uint64_t{bytes[6]} << 48 | uint64_t{bytes[7]} << 56;
}

// Bit 8k + 7 set where byte k of the eight is "@"; exact, as no carry crosses a byte.
uint64_t LeadBits(const uint8_t* bytes) {
    constexpr uint64_t Ones = 0x0101010101010101u;
    constexpr uint64_t Low7 = Ones * 0x7F;
    const uint64_t x = LowFirstWord(bytes) ^ (Ones * MacroLead);
    return ~(((x & Low7) + Low7) | x) & ~Low7;
}

// The first position from `from` on where the pattern begins, 0 where it does not.
int32_t FindPattern(const WorkingLine& line, int32_t from, const TokenPattern& pattern, uint8_t lead) {
    for (int32_t q = from; q <= line.length; ++q) {
        const void* hit = std::memchr(line.chars + q - 1, lead, static_cast<size_t>(line.length - q + 1));
        if (hit == nullptr) return 0;
        q = static_cast<int32_t>(static_cast<const uint8_t*>(hit) - line.chars) + 1;
        if (PatternAt(line, q, pattern)) return q;
    }
    return 0;
}

// The entry whose token begins at q, which holds "@"; MacroCount when none does.
size_t EntryAt(const WorkingLine& line, int32_t q) {
    const TokenIndex& index = MacroTokenIndex;
    const size_t key = TokenKey(line.chars[q], line.chars[q + 1]);
    for (uint8_t k = index.start[key]; k < index.start[key + 1]; ++k) {
        if (PatternAt(line, q, index.pattern[index.order[k]])) return index.order[k];
    }
    return MacroCount;
}

int32_t TokenLength(size_t entry) { return MacroTokenIndex.pattern[entry].length; }

// One replacement in the working line: old positions at..removedEnd now hold `inserted` new
// characters, followed by the first keptRest characters of what followed them.
struct Splice {
    int32_t at;
    int32_t removedEnd;
    int32_t inserted;
    int32_t keptRest;
    bool cut;  // the 255 characters left some of the rest out
};

// What passes 255 characters is cut. Text: a ShortText, or the TextBytes a line keeps.
template <typename Text>
Splice Replace(WorkingLine& line, int32_t at, int32_t removedEnd, const Text& value) {
    const int32_t head = at - 1;
    const int32_t inserted = std::min<int32_t>(value.length, ShortTextCapacity - head);
    const int32_t keptRest = std::min(line.length - removedEnd, ShortTextCapacity - head - inserted);
    std::memmove(line.chars + head + inserted, line.chars + removedEnd, static_cast<size_t>(keptRest));
    std::memcpy(line.chars + head, value.chars, static_cast<size_t>(inserted));
    const bool cut = keptRest < line.length - removedEnd;
    line.length = head + inserted + keptRest;
    return {at, removedEnd, inserted, keptRest, cut};
}

// memcpy for texts that are mostly a few characters: the first 16 at once, whatever lies behind
// the count (both sides hold 16 bytes at least), then the rest.
void CopyMostlyShort(uint8_t* to, const uint8_t* from, int32_t count) {
    constexpr int32_t AtOnce = 16;
    std::memcpy(to, from, AtOnce);
    if (count > AtOnce) std::memcpy(to + AtOnce, from + AtOnce, static_cast<size_t>(count - AtOnce));
}

// The argument of a token at `at` that ends at tokenEnd runs to the first ")", which goes with
// it; returns the last position to remove. Without a ")" the argument is empty and only the
// token goes, except at the start of the line, where the rest of the line is the argument and stays.
int32_t TakeArgument(const WorkingLine& line, int32_t at, int32_t tokenEnd, ShortText& argument) {
    const auto restLength = static_cast<size_t>(line.length - tokenEnd);
    const void* close = std::memchr(line.chars + tokenEnd, ArgumentEnd, restLength);
    const int32_t end =
        close == nullptr ? 0 : static_cast<int32_t>(static_cast<const uint8_t*>(close) - line.chars) + 1;
    if (end == 0 && at != 1) return tokenEnd;
    argument.length = static_cast<uint8_t>(end == 0 ? line.length - tokenEnd : end - 1 - tokenEnd);
    CopyMostlyShort(argument.chars, line.chars + tokenEnd, argument.length);
    return end == 0 ? tokenEnd : end;
}

// Invariant: lists every occurrence of a catalogue token in the working line, by position, among
// the replaced ones left in place. Occurrences never overlap (a token holds one "@" and is three
// characters at least).
class TokenOccurrences {
public:
    explicit TokenOccurrences(const WorkingLine& line) {
        count_ = Scan(line, 1, line.length, position_, entry_, mayHold_);
    }

    // The entries the line may hold: every one it holds, and some it held.
    EntrySet MayHold() const { return mayHold_; }
    // The index of the first occurrence of the entry, -1 when the line holds none.
    int32_t FirstOf(size_t e) {
        const void* hit = std::memchr(entry_, static_cast<int>(e), static_cast<size_t>(count_));
        if (hit == nullptr) mayHold_ &= ~(EntrySet{1} << e);
        return hit == nullptr ? -1 : static_cast<int32_t>(static_cast<const uint8_t*>(hit) - entry_);
    }
    int32_t PositionOf(int32_t i) const { return position_[i]; }

    // After the splice that replaced occurrence i: the occurrences before it stay, as they end
    // before it; those in the kept rest move by the shift; any other begins in the inserted text
    // or behind the last one kept before it, where the line is searched again (unless the value
    // can neither continue a token nor begin one). Returns the entries found there.
    EntrySet Update(const WorkingLine& line, int32_t i, const Splice& splice, bool valueMayJoin) {
        // Whether the edit keeps every other occurrence: none lay in the removed argument or the cut.
        const bool othersKept = !splice.cut && (i + 1 == count_ || position_[i + 1] > splice.removedEnd);
        // A value that cannot continue a token nor begin one leaves nothing new to search for.
        if (othersKept && !valueMayJoin) {
            Tombstone(i, splice);
            return 0;
        }
        const int32_t at = splice.at;
        int32_t searchFrom = std::max(1, at - MacroTokenIndex.longestToken + 1);
        // The replaced ones are passed over: new text may join theirs.
        for (int32_t k = i - 1; k >= 0 && PositionOf(k) >= searchFrom; --k) {
            if (entry_[k] == Replaced) continue;
            searchFrom = std::max(searchFrom, PositionOf(k) + TokenLength(entry_[k]));
            break;
        }
        uint8_t foundPosition[Capacity];
        uint8_t foundEntry[Capacity];
        EntrySet entries = 0;
        const int32_t found = Scan(line, searchFrom, at + splice.inserted - 1, foundPosition, foundEntry, entries);
        const int32_t shift = splice.inserted - (splice.removedEnd - at + 1);
        if (othersKept && found == 0) {
            Tombstone(i, splice);
            return 0;
        }
        i = DropReplaced(i);

        int32_t restFrom = i + 1;  // the first occurrence behind the removed text
        while (restFrom < count_ && position_[restFrom] <= splice.removedEnd) ++restFrom;
        // Those the cut took lie at the end, as occurrences do not overlap.
        const int32_t keptEnd = splice.removedEnd + splice.keptRest;
        int32_t restTo = count_;
        if (splice.cut) {
            while (restTo > restFrom && position_[restTo - 1] + TokenLength(entry_[restTo - 1]) - 1 > keptEnd) --restTo;
        }
        const int32_t restCount = restTo - restFrom;
        const int32_t movedTo = i + found;
        if (movedTo <= restFrom) {
            MoveDown(position_ + movedTo, position_ + restFrom, restCount, shift);
            MoveDown(entry_ + movedTo, entry_ + restFrom, restCount, 0);
        } else {
            std::memmove(position_ + movedTo, position_ + restFrom, static_cast<size_t>(restCount));
            std::memmove(entry_ + movedTo, entry_ + restFrom, static_cast<size_t>(restCount));
            for (int32_t k = movedTo; k < movedTo + restCount; ++k)
                position_[k] = static_cast<uint8_t>(position_[k] + shift);
        }
        std::memcpy(position_ + i, foundPosition, static_cast<size_t>(found));
        std::memcpy(entry_ + i, foundEntry, static_cast<size_t>(found));
        count_ = movedTo + restCount;
        mayHold_ |= entries;
        return entries;
    }

private:
    static constexpr int32_t Capacity = ShortTextCapacity / 2 + 1;
    static constexpr int32_t Slack = 8;        // MoveDown works in words and may read and write past the end
    static constexpr uint8_t Replaced = 0xFF;  // in entry_: an occurrence already replaced
    static_assert(MacroCount < Replaced);

    // Marks occurrence i replaced, in place, and moves the occurrences behind it by the shift.
    void Tombstone(int32_t i, const Splice& splice) {
        const int32_t shift = splice.inserted - (splice.removedEnd - splice.at + 1);
        entry_[i] = Replaced;
        MoveDown(position_ + i + 1, position_ + i + 1, count_ - i - 1, shift);
    }

    // Drops the replaced occurrences; returns the new index of occurrence i.
    int32_t DropReplaced(int32_t i) {
        int32_t kept = 0;
        int32_t keptI = 0;
        for (int32_t k = 0; k < count_; ++k) {
            if (k == i) keptI = kept;
            if (entry_[k] == Replaced) continue;
            position_[kept] = position_[k];
            entry_[kept] = entry_[k];
            ++kept;
        }
        count_ = kept;
        return keptI;
    }

    // Moves count positions from `from` down to `to` (not above it), each by shift, eight at a
    // time (entries with shift 0). Every position moved stays within the line, so on a
    // little-endian machine the word sum carries into no position, only into the bytes past the
    // last; elsewhere each byte's carry is kept out of the others.
    static void MoveDown(uint8_t* to, const uint8_t* from, int32_t count, int32_t shift) {
        constexpr uint64_t Ones = 0x0101010101010101u;
        constexpr uint64_t Low7 = Ones * 0x7F;
        const uint64_t up = Ones * static_cast<uint8_t>(std::max(shift, 0));
        const uint64_t down = Ones * static_cast<uint8_t>(std::max(-shift, 0));
        const uint64_t addend = Ones * static_cast<uint8_t>(shift);
        for (int32_t k = 0; k < count; k += 8) {
            uint64_t word;
            std::memcpy(&word, from + k, sizeof word);
            if constexpr (std::endian::native == std::endian::little) {
                word = word + up - down;
            } else {
                word = ((word & Low7) + (addend & Low7)) ^ ((word ^ addend) & ~Low7);
            }
            std::memcpy(to + k, &word, sizeof word);
        }
    }

    // Writes the occurrences that begin from `from` to `to`, in order, and adds their entries to
    // foundEntries; returns how many.
    static int32_t Scan(const WorkingLine& line, int32_t from, int32_t to, uint8_t* positions, uint8_t* entries,
                        EntrySet& foundEntries) {
        int32_t found = 0;
        to = std::min(to, line.length - MacroTokenIndex.shortestToken + 1);
        for (int32_t first = from; first <= to; first += 8) {
            for (uint64_t leads = LeadBits(line.chars + first - 1); leads != 0; leads &= leads - 1) {
                const int32_t q = first + std::countr_zero(leads) / 8;
                if (q > to) return found;
                const size_t e = EntryAt(line, q);
                if (e == MacroCount) continue;
                positions[found] = static_cast<uint8_t>(q);
                entries[found] = static_cast<uint8_t>(e);
                foundEntries |= EntrySet{1} << e;
                ++found;
            }
        }
        return found;
    }

    int32_t count_ = 0;
    EntrySet mayHold_ = 0;
    uint8_t position_[Capacity + Slack] = {};
    uint8_t entry_[Capacity + Slack] = {};
};

// A text's length and characters, uninitialised when made (unlike a ShortText's length), for the
// arrays of texts that every line makes and fills only in part.
struct TextBytes {
    uint8_t length;
    uint8_t chars[ShortTextCapacity];
};

// Arguments are a few characters, compared and kept one by one.
template <typename A, typename B>
bool SameText(const A& a, const B& b) {
    if (a.length != b.length) return false;
    for (int32_t k = 0; k < a.length; ++k) {
        if (a.chars[k] != b.chars[k]) return false;
    }
    return true;
}

template <typename A, typename B>
void KeepText(A& kept, const B& text) {
    kept.length = text.length;
    for (int32_t k = 0; k < text.length; ++k) kept.chars[k] = text.chars[k];
}

// An empty value joins what was before it to what follows it; otherwise a token can reach into the
// value only through its first character, and begin in it only at an "@".
bool MayJoinToken(const ShortText& value) {
    if (value.length == 0 || MacroTokenIndex.inTokenTail[value.chars[0]]) return true;
    for (int32_t k = 0; k < value.length; ++k) {
        if (value.chars[k] == MacroLead) return true;
    }
    return false;
}

// While a line is expanded a value depends only on its entry and argument (the run's records stay
// as they are), so each entry keeps the last argument it was given and the value it gave.
class LineValues {
public:
    explicit LineValues(const BoardRecords& records) : records_(records) {}

    const TextBytes& Of(size_t e, const MacroArgument& argument) {
        if ((known_ >> e & 1) == 0 || !SameText(argument_[e], argument.text)) {
            const ShortText value = MacroCatalogue[e].value(records_, argument);
            value_[e].length = value.length;
            CopyMostlyShort(value_[e].chars, value.chars, value.length);
            KeepText(argument_[e], argument.text);
            mayJoin_[e] = MayJoinToken(value);
            known_ |= EntrySet{1} << e;
        }
        return value_[e];
    }
    // Whether the last value of the entry may continue a token written before it or hold one.
    bool MayJoin(size_t e) const { return mayJoin_[e]; }

private:
    const BoardRecords& records_;
    EntrySet known_ = 0;
    TextBytes argument_[MacroCount];
    TextBytes value_[MacroCount];
    bool mayJoin_[MacroCount];
};

// Replaces occurrence i, of entry e, by its value; returns the entries the edit brought in.
EntrySet ReplaceOccurrence(WorkingLine& line, TokenOccurrences& occurrences, int32_t i, size_t e,
                           MacroArgument& argument, LineValues& values) {
    const MacroEntry& entry = MacroCatalogue[e];
    const int32_t at = occurrences.PositionOf(i);
    int32_t removedEnd = at + TokenLength(e) - 1;
    argument.width = 0;
    argument.text.length = 0;
    if (entry.argument != ArgumentKind::None) {
        removedEnd = TakeArgument(line, at, removedEnd, argument.text);
        if (entry.argument == ArgumentKind::Width) argument.width = ArgumentValue(argument.text);
    }
    const TextBytes& value = values.Of(e, argument);
    return occurrences.Update(line, i, Replace(line, at, removedEnd, value), values.MayJoin(e));
}

// Each pass replaces the first occurrence of every entry in catalogue order; an entry sees the
// line as the entries before it left it.
void ReplaceMacros(const BoardRecords& records, WorkingLine& line) {
    TokenOccurrences occurrences(line);
    MacroArgument argument;
    LineValues values(records);
    uint8_t passes = 0;
    do {
        bool replaced = false;
        EntrySet pending = occurrences.MayHold();
        while (pending != 0) {
            const auto e = static_cast<size_t>(std::countr_zero(pending));
            pending &= pending - 1;
            const int32_t i = occurrences.FirstOf(e);
            if (i < 0) continue;
            pending |= ReplaceOccurrence(line, occurrences, i, e, argument, values) & EntriesAfter(e);
            replaced = true;
        }
        ++passes;
        // The line stays as it is through every later pass as well; so does a line left without
        // "@", whose next pass replaces nothing.
        if (!replaced) return;
    } while (passes != MacroPassLimit);
}

// A percent value depends only on its argument; a line often repeats the last one. The passes go
// on while a lower-case "$percent" remains, which the next function found may be itself.
void ReplacePercents(Console& console, WorkingLine& line) {
    ShortText lastArgument;
    ShortText lastValue;
    uint8_t passes = 0;
    int32_t at = FindPattern(line, 1, PercentToken, PercentLead);
    while (at != 0) {
        ShortText argument;
        const int32_t removedEnd = TakeArgument(line, at, at + PercentToken.length - 1, argument);
        if (passes == 0 || !SameText(argument, lastArgument)) {
            lastValue = EvaluatePercent(console, argument);
            KeepText(lastArgument, argument);
        }
        Replace(line, at, removedEnd, lastValue);
        if (++passes == PercentPassLimit) return;
        at = FindPattern(line, 1, PercentToken, PercentLead);
        const bool goesOn = (at != 0 && PatternAt(line, at, PercentLoopTest)) ||
                            FindPattern(line, 1, PercentLoopTest, PercentLead) != 0;
        if (!goesOn) return;
    }
}
}  // namespace

void ExpandMacros(Terminal& terminal, const BoardRecords& records, ShortText& line) {
    // Every token begins with "@" and the percent function with "$": without both, nothing changes.
    if (TextFindChar(MacroLead, line) == 0 && TextFindChar(PercentLead, line) == 0) return;
    WorkingLine working(line);
    ReplaceMacros(records, working);
    // Percent passes find nothing in a line without "$" (a value may have brought one in).
    if (working.Holds(PercentLead)) ReplacePercents(terminal.console, working);
    working.CopyTo(line);
}

#include "macros/expansion_engine.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>

#include "macros/macro_catalogue.h"
#include "macros/percent_bar.h"
#include "macros/template_lexicon.h"
#include "macros/width_rules.h"

namespace {
constexpr TokenPattern PercentPattern = PatternOf(PercentToken, true);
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

// A line with the edits of a pass made at once, before the cut to 255 characters: values can
// make it longer than a line on the way. The bytes behind it are read as behind a WorkingLine.
struct EditedLine {
    static constexpr int32_t Capacity = 2 * ShortTextCapacity;
    int32_t length;
    uint8_t chars[Capacity + TokenPatternWidth];
};

uint64_t WordAt(const uint8_t* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Line: a WorkingLine, or the wider line a pass made at once is written into.
template <typename Line>
bool PatternAt(const Line& line, int32_t q, const TokenPattern& pattern) {
    constexpr int32_t WordLength = 8;
    const uint8_t* at = line.chars + q - 1;
    // The first word decides most compares; most tokens fit in it.
    if (((WordAt(at) | pattern.letterBits[0]) & pattern.inToken[0]) != pattern.folded[0]) return false;
    if (q - 1 + pattern.length > line.length) return false;
    return pattern.length <= WordLength ||
           ((WordAt(at + WordLength) | pattern.letterBits[1]) & pattern.inToken[1]) == pattern.folded[1];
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

// The entry whose token begins at q, which holds "@"; MacroCount when none does. Most keys
// belong to one token, compared at once.
template <typename Line>
size_t EntryAt(const Line& line, int32_t q) {
    const TokenIndex& index = MacroTokenIndex;
    const size_t key = TokenKey(line.chars[q], line.chars[q + 1]);
    const uint8_t only = index.onlyEntry[key];
    if (only != SharedKey) return only != MacroCount && PatternAt(line, q, index.pattern[only]) ? only : MacroCount;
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
    // Arguments are a few characters: a walk to the ")" costs less than a call.
    int32_t close = tokenEnd;
    while (close < line.length && line.chars[close] != ArgumentEnd) ++close;
    const int32_t end = close == line.length ? 0 : close + 1;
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
    static constexpr int32_t Capacity = ShortTextCapacity / 2 + 1;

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
    int32_t Count() const { return count_; }
    // The entry of occurrence i; Replaced for one already replaced and left in place.
    uint8_t EntryOf(int32_t i) const { return entry_[i]; }
    static constexpr uint8_t Replaced = 0xFF;

    // After a pass that replaced some occurrences and kept the others where the edits moved
    // them, none joined or cut: the kept ones, in order, become the index.
    void Keep(const uint8_t* positions, const uint8_t* entries, int32_t count, EntrySet held) {
        std::memcpy(position_, positions, static_cast<size_t>(count));
        std::memcpy(entry_, entries, static_cast<size_t>(count));
        count_ = count;
        mayHold_ = held;
    }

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
    static constexpr int32_t Slack = 8;  // MoveDown works in words and may read and write past the end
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

public:
    // Writes the occurrences that begin from `from` to `to`, in order, and adds their entries to
    // foundEntries; returns how many.
    template <typename Line>
    static int32_t Scan(const Line& line, int32_t from, int32_t to, uint8_t* positions, uint8_t* entries,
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

private:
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
bool MayJoinToken(const ShortText& value, bool holdsLead) {
    return value.length == 0 || MacroTokenIndex.inTokenTail[value.chars[0]] || holdsLead;
}

// The characters of a value that matter to the edits after it, found in one walk.
constexpr uint8_t LeadMark = 1;   // "@": a token may begin in it
constexpr uint8_t CloseMark = 2;  // ")": an argument read through it may end in it
constexpr std::array<uint8_t, 256> ValueMarks = [] {
    std::array<uint8_t, 256> marks{};
    marks[MacroLead] = LeadMark;
    marks[ArgumentEnd] = CloseMark;
    return marks;
}();

uint8_t MarksOf(const ShortText& value) {
    uint8_t marks = 0;
    for (int32_t k = 0; k < value.length; ++k) marks |= ValueMarks[value.chars[k]];
    return marks;
}

// While a line is expanded a value depends only on its entry and argument (the run's records stay
// as they are), so each entry keeps the last argument it was given and the value it gave.
class LineValues {
public:
    explicit LineValues(const BoardRecords& records) : records_(records) {}

    const TextBytes& Of(size_t e, const MacroArgument& argument) {
        const bool known = (known_ >> e & 1) != 0;
        // An entry without an argument has one value a line.
        if (known && MacroCatalogue[e].argument == ArgumentKind::None) return value_[e];
        if (!known || !SameText(argument_[e], argument.text)) {
            const ShortText value = MacroCatalogue[e].value(records_, argument);
            value_[e].length = value.length;
            CopyMostlyShort(value_[e].chars, value.chars, value.length);
            KeepText(argument_[e], argument.text);
            const uint8_t marks = MarksOf(value);
            mayJoin_[e] = MayJoinToken(value, (marks & LeadMark) != 0);
            holdsClose_[e] = (marks & CloseMark) != 0;
            known_ |= EntrySet{1} << e;
        }
        return value_[e];
    }
    // Whether the last value of the entry may continue a token written before it or hold one.
    bool MayJoin(size_t e) const { return mayJoin_[e]; }
    // Whether the last value of the entry holds a ")", which could end an argument read after it.
    bool HoldsClose(size_t e) const { return holdsClose_[e]; }

private:
    const BoardRecords& records_;
    EntrySet known_ = 0;
    TextBytes argument_[MacroCount];
    TextBytes value_[MacroCount];
    bool mayJoin_[MacroCount];
    bool holdsClose_[MacroCount];
};

// The argument of entry e's token at `at`, read into `argument`; returns the last position the
// replacement removes.
int32_t ReadArgument(const WorkingLine& line, int32_t at, size_t e, MacroArgument& argument) {
    const MacroEntry& entry = MacroCatalogue[e];
    int32_t removedEnd = at + TokenLength(e) - 1;
    argument.width = 0;
    argument.text.length = 0;
    if (entry.argument != ArgumentKind::None) {
        removedEnd = TakeArgument(line, at, removedEnd, argument.text);
        if (entry.argument == ArgumentKind::Width) argument.width = ArgumentValue(argument.text);
    }
    return removedEnd;
}

// Replaces occurrence i, of entry e, by its value; returns the entries the edit brought in.
EntrySet ReplaceOccurrence(WorkingLine& line, TokenOccurrences& occurrences, int32_t i, size_t e,
                           MacroArgument& argument, LineValues& values) {
    const int32_t at = occurrences.PositionOf(i);
    const int32_t removedEnd = ReadArgument(line, at, e, argument);
    const TextBytes& value = values.Of(e, argument);
    return occurrences.Update(line, i, Replace(line, at, removedEnd, value), values.MayJoin(e));
}

// One pass edit by edit: the first occurrence of every entry in catalogue order, each entry
// seeing the line as the entries before it left it. Returns whether it replaced any.
bool ReplaceOneByOne(WorkingLine& line, TokenOccurrences& occurrences, MacroArgument& argument, LineValues& values) {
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
    return replaced;
}

// All passes at once: every occurrence among the first five of its entry is replaced in one
// walk, the k-th in pass k. That gives what the passes give edit by edit wherever no argument
// holds another occurrence, no value joins a token (found in the line so made: a token that an
// edit would join on the way is there too, its characters unchanged by the edits made after it),
// no argument without ")" could be given one by a value, and the 255 limit cuts off only
// characters behind every occurrence. Returns false, with the line as it was, where that is not so.
class AllPassesAtOnce {
public:
    bool Replace(WorkingLine& line, const TokenOccurrences& occurrences, MacroArgument& argument, LineValues& values);

private:
    // Where a value that may join a token is searched around in the edited line.
    struct Window {
        int32_t from;
        int32_t to;
    };
    // Where the walk over the line is; kept apart from the edited characters, so that it stays
    // in registers while they are written.
    struct Walk {
        int32_t length = 0;    // of the edited line so far
        int32_t from = 1;      // the first character of the line not yet copied
        int32_t shift = 0;     // how far the edits so far moved what follows them
        int32_t pieceEnd = 0;  // where the last occurrence kept or value written ends in the edited line
        int32_t growth = 0;
        int32_t windows = 0;
        bool withoutClose = false;
        bool closeInValues = false;
    };
    bool Edit(Walk& walk, const WorkingLine& line, int32_t at, int32_t removedEnd, size_t e,
              const MacroArgument& argument, LineValues& values);
    int32_t CutOneByOne(int32_t length) const;
    bool JoinsAToken(int32_t windows) const;

    EditedLine edited_;
    uint8_t rank_[MacroCount] = {};                // by entry: its occurrences replaced so far
    EntrySet byPass_[MacroPassLimit] = {};         // the entries each pass replaces
    int16_t change_[MacroPassLimit][MacroCount];   // their length changes, where replaced
    int32_t growthFrom_[MacroPassLimit + 1] = {};  // the lengthening changes of each pass, then summed from it on
    Window windows_[TokenOccurrences::Capacity];
};

// The characters up to the occurrence at `at`, then its value in place of at..removedEnd.
bool AllPassesAtOnce::Edit(Walk& walk, const WorkingLine& line, int32_t at, int32_t removedEnd, size_t e,
                           const MacroArgument& argument, LineValues& values) {
    const uint8_t pass = rank_[e]++;
    const TextBytes& value = values.Of(e, argument);
    const int32_t kept = at - walk.from;
    if (walk.length + kept + value.length > EditedLine::Capacity) return false;
    CopyMostlyShort(edited_.chars + walk.length, line.chars + walk.from - 1, kept);
    walk.length += kept;
    CopyMostlyShort(edited_.chars + walk.length, value.chars, value.length);
    if (values.MayJoin(e)) {
        const int32_t valueAt = walk.length + 1;
        windows_[walk.windows++] = {std::max({1, valueAt - MacroTokenIndex.longestToken + 1, walk.pieceEnd + 1}),
                                    valueAt + value.length - 1};
    }
    walk.closeInValues = walk.closeInValues || values.HoldsClose(e);
    walk.length += value.length;
    walk.pieceEnd = walk.length;
    const int32_t change = value.length - (removedEnd - at + 1);
    change_[pass][e] = static_cast<int16_t>(change);
    byPass_[pass] |= EntrySet{1} << e;
    walk.growth += std::max(change, 0);
    growthFrom_[pass] += std::max(change, 0);
    walk.shift += change;
    walk.from = removedEnd + 1;
    return true;
}

bool AllPassesAtOnce::Replace(WorkingLine& line, const TokenOccurrences& occurrences, MacroArgument& argument,
                              LineValues& values) {
    const int32_t count = occurrences.Count();
    if (count == 0) return true;
    Walk walk;
    for (int32_t k = 0; k < count; ++k) {
        const auto e = static_cast<size_t>(occurrences.EntryOf(k));
        const int32_t at = occurrences.PositionOf(k);
        if (rank_[e] == MacroPassLimit) {
            walk.pieceEnd = at + walk.shift + TokenLength(e) - 1;
            continue;
        }
        const int32_t removedEnd = ReadArgument(line, at, e, argument);
        if (MacroCatalogue[e].argument != ArgumentKind::None) {
            if (removedEnd == at + TokenLength(e) - 1) {
                // Without ")": at the line's start the argument is the rest of the line as the
                // edits behind it leave it; elsewhere it is empty unless a value brings a ")" in.
                if (at == 1) return false;
                walk.withoutClose = true;
            } else if (k + 1 < count && occurrences.PositionOf(k + 1) <= removedEnd) {
                return false;
            }
        }
        if (!Edit(walk, line, at, removedEnd, e, argument, values)) return false;
    }
    const int32_t rest = line.length - walk.from + 1;
    if (walk.length + rest > EditedLine::Capacity || (walk.withoutClose && walk.closeInValues)) return false;
    // Only the characters behind every occurrence may be cut.
    int32_t cut = 0;
    if (line.length + walk.growth > ShortTextCapacity) {
        for (int32_t pass = MacroPassLimit - 1; pass >= 0; --pass) growthFrom_[pass] += growthFrom_[pass + 1];
        cut = CutOneByOne(line.length);
    }
    if (cut > rest - std::max(0, walk.pieceEnd - walk.length)) return false;
    std::memcpy(edited_.chars + walk.length, line.chars + walk.from - 1, static_cast<size_t>(rest));
    edited_.length = walk.length + rest;
    if (JoinsAToken(walk.windows)) return false;
    line.length = edited_.length - cut;
    std::memcpy(line.chars, edited_.chars, static_cast<size_t>(line.length));
    return true;
}

// How many characters the edits, pass by pass in catalogue order, cut off the line's end in all;
// no more once the growth the passes left could bring keeps within 255 characters.
int32_t AllPassesAtOnce::CutOneByOne(int32_t length) const {
    int32_t cut = 0;
    for (uint8_t pass = 0; pass < MacroPassLimit; ++pass) {
        if (length + growthFrom_[pass] <= ShortTextCapacity) break;
        for (EntrySet rest = byPass_[pass]; rest != 0; rest &= rest - 1) {
            length += change_[pass][std::countr_zero(rest)];
            if (length > ShortTextCapacity) {
                cut += length - ShortTextCapacity;
                length = ShortTextCapacity;
            }
        }
    }
    return cut;
}

// A token found in a window is a new one: the piece before the value ends before the window.
bool AllPassesAtOnce::JoinsAToken(int32_t windows) const {
    uint8_t positions[TokenOccurrences::Capacity];
    uint8_t entries[TokenOccurrences::Capacity];
    for (int32_t w = 0; w < windows; ++w) {
        EntrySet found = 0;
        if (TokenOccurrences::Scan(edited_, windows_[w].from, windows_[w].to, positions, entries, found) != 0)
            return true;
    }
    return false;
}

// Each pass replaces the first occurrence of every entry in catalogue order; an entry sees the
// line as the entries before it left it. All at once where that gives the same line.
MacroPassPath ReplaceMacros(const BoardRecords& records, WorkingLine& line, bool forceOneByOne) {
    TokenOccurrences occurrences(line);
    MacroArgument argument;
    LineValues values(records);
    if (!forceOneByOne) {
        AllPassesAtOnce atOnce;  // default-initialised: only the members that say so are set
        if (atOnce.Replace(line, occurrences, argument, values)) return MacroPassPath::OneWalk;
    }
    uint8_t passes = 0;
    do {
        ++passes;
        // The line stays as it is through every later pass as well; so does a line left without
        // "@", whose next pass replaces nothing.
        if (!ReplaceOneByOne(line, occurrences, argument, values)) break;
    } while (passes != MacroPassLimit);
    return MacroPassPath::OneByOne;
}

// A percent value depends only on its argument; a line often repeats the last one. The passes go
// on while a lower-case "$percent" remains, which the next function found may be itself.
void ReplacePercents(Console& console, WorkingLine& line) {
    ShortText lastArgument;
    ShortText lastValue;
    uint8_t passes = 0;
    int32_t at = FindPattern(line, 1, PercentPattern, PercentLead);
    while (at != 0) {
        ShortText argument;
        const int32_t removedEnd = TakeArgument(line, at, at + PercentPattern.length - 1, argument);
        if (passes == 0 || !SameText(argument, lastArgument)) {
            lastValue = EvaluatePercent(console, argument);
            KeepText(lastArgument, argument);
        }
        Replace(line, at, removedEnd, lastValue);
        if (++passes == PercentPassLimit) return;
        at = FindPattern(line, 1, PercentPattern, PercentLead);
        const bool goesOn = (at != 0 && PatternAt(line, at, PercentLoopTest)) ||
                            FindPattern(line, 1, PercentLoopTest, PercentLead) != 0;
        if (!goesOn) return;
    }
}

// Every token begins with "@" and the percent function with "$": without both, nothing changes.
// The way the "@" passes went is told before a percent pass can stop the run.
void Expand(Terminal& terminal, const BoardRecords& records, ShortText& line, bool forceOneByOne,
            MacroPassPath* taken) {
    if (TextFindChar(MacroLead, line) == 0 && TextFindChar(PercentLead, line) == 0) return;
    WorkingLine working(line);
    const MacroPassPath path = ReplaceMacros(records, working, forceOneByOne);
    if (taken != nullptr) *taken = path;
    // Percent passes find nothing in a line without "$" (a value may have brought one in).
    if (working.Holds(PercentLead)) ReplacePercents(terminal.console, working);
    working.CopyTo(line);
}
}  // namespace

void ExpandMacros(Terminal& terminal, const BoardRecords& records, ShortText& line) {
    Expand(terminal, records, line, false, nullptr);
}

void ExpandMacros(Terminal& terminal, const BoardRecords& records, ShortText& line, ExpansionProbe& probe) {
    probe.taken = MacroPassPath::None;
    Expand(terminal, records, line, probe.forceOneByOne, &probe.taken);
}

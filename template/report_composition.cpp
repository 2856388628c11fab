#include "template/report_composition.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "macros/board_records.h"
#include "macros/expansion_engine.h"
#include "macros/width_rules.h"
#include "template/board.h"
#include "template/template_loader.h"
#include "terminal/ansi_writer.h"
#include "text/run_record.h"

namespace {
// Expands `line` in place; a run that carries a record notes the expansion when `noted`.
void ExpandNoted(Board& board, ShortText& line, std::optional<ExpandedFor> noted) {
    RunRecord* record = board.terminal.console.record;
    if (record == nullptr || !record->keepsExpansions || !noted) {
        ExpandMacros(board.terminal, board.records, line);
        return;
    }
    const ShortText written = line;
    ExpandMacros(board.terminal, board.records, line);
    NoteRunExpansion(record, *noted, written, line);
}

void PrintExpanded(Board& board, int16_t from, int16_t to, std::optional<ExpandedFor> noted) {
    for (int16_t j = from; j <= to; ++j) {
        NoteRunLine(board.terminal.console.record, j);
        ShortText line = TemplateLine(board.lines, j);
        ExpandNoted(board, line, noted);
        WriteAnsiLine(board.terminal, line);
    }
}

// A line that would be entry 201 is expanded like every other and then dropped.
void AddEntry(CallerLineTable& table, const ShortText& text, const ShortText& key, int16_t sourceLine) {
    if (table.count == CallerLineCapacity) return;
    CallerLineEntry& entry = table.entries[static_cast<size_t>(table.count++)];
    entry.text = text;
    entry.sourceLine = sourceLine;
    entry.sortKey = SortKeyOf(key);
}
}  // namespace

SortKey SortKeyOf(const ShortText& text) {
    SortKey key;
    key.length = static_cast<uint8_t>(std::min<int32_t>(text.length, SortKeyCapacity));
    std::copy_n(text.chars, key.length, key.chars.begin());
    return key;
}

ShortText MakeTimeKey(int16_t hour, int16_t minute) {
    return TextConcat(FormatTwoDigits(static_cast<uint16_t>(hour)), FormatTwoDigits(static_cast<uint16_t>(minute)));
}

namespace {
// A key as one number in the order TextCompare gives: its bytes, padded with zeros, then its
// length, so that a key sorts before the longer ones it begins.
static_assert(SortKeyCapacity <= 7, "a key and its length fit in 64 bits");

uint64_t PackedKey(const SortKey& key) {
    uint64_t packed = 0;
    for (int32_t k = 0; k < SortKeyCapacity; ++k)
        packed = packed << 8 | (k < key.length ? key.chars[static_cast<size_t>(k)] : 0u);
    return packed << 8 | key.length;
}

// The exchange sort, with sortsAfter(i, j) comparing the keys at 0-based places i and j and
// swap(i, j) exchanging them.
template <typename SortsAfter, typename Swap>
void ExchangeSort(int32_t n, SortsAfter sortsAfter, Swap swap) {
    for (int32_t i = 1; i <= n - 1; ++i) {
        for (int32_t j = n; j >= i; --j) {
            if (sortsAfter(i - 1, j - 1)) swap(i - 1, j - 1);
        }
    }
}
}  // namespace

// The keys are compared as numbers, made once.
void SortCallerLines(CallerLineTable& sorted) {
    const int32_t n = sorted.count;
    auto entry = [&sorted](int32_t k) -> CallerLineEntry& { return sorted.entries[static_cast<size_t>(k)]; };
    std::array<uint64_t, CallerLineCapacity> keys;
    for (int32_t k = 0; k < n; ++k) keys[static_cast<size_t>(k)] = PackedKey(entry(k).sortKey);
    auto key = [&keys](int32_t k) -> uint64_t& { return keys[static_cast<size_t>(k)]; };
    // Keys already in order are never swapped: each pair compared is in order.
    bool inOrder = true;
    for (int32_t k = 1; k < n && inOrder; ++k) inOrder = key(k - 1) <= key(k);
    if (inOrder) return;
    ExchangeSort(
        n, [&](int32_t a, int32_t b) { return key(a) > key(b); },
        [&](int32_t a, int32_t b) {
            std::swap(key(a), key(b));
            std::swap(entry(a), entry(b));
        });
}

namespace {
// The caller-section lines expanded for each of `callers`, loaded in turn, into the table.
void AddCallerLines(Board& board, const std::vector<DayCaller>& callers, int32_t count, bool online) {
    const TemplateLayout& layout = board.layout;
    RunRecord* record = board.terminal.console.record;
    for (int32_t k = 1; k <= count; ++k) {
        board.records.caller = LoadedCaller(callers[static_cast<size_t>(k - 1)], board.records.clock);
        const CallerRecord& caller = board.records.caller;
        const std::optional<ExpandedFor> noted =
            k > 1 ? std::nullopt
                  : std::optional(online ? ExpandedFor::FirstOnlineCaller : ExpandedFor::FirstPastCaller);
        const ShortText key = online ? ShortText{} : MakeTimeKey(caller.loginHour, caller.loginMinute);
        // A caller on line gets the ONLINE line once for every caller-section line. Its expansion
        // depends only on the line and the caller, so it is made at the first and kept for the
        // rest (a stop, which only the first can meet, ends the run there as it would).
        ShortText onlineLine;
        for (int16_t j = static_cast<int16_t>(layout.userLine + 1); j <= layout.headerEndLine - 1; ++j) {
            // Without an ONLINE directive the empty line stands in for caller-section line j.
            const int16_t source = !online ? j : layout.onlineLineNumber != 0 ? layout.onlineLineNumber : j;
            NoteRunLine(record, source);
            if (online) {
                if (j == layout.userLine + 1) {
                    onlineLine = layout.onlineLine;
                    ExpandNoted(board, onlineLine, noted);
                }
                AddEntry(board.callerLines, onlineLine, key, source);
                continue;
            }
            ShortText line = TemplateLine(board.lines, j);
            ExpandNoted(board, line, noted);
            AddEntry(board.callerLines, line, key, source);
        }
    }
}
}  // namespace

void RenderReport(Board& board, const CallerDay& day) {
    const TemplateLayout& layout = board.layout;
    CallerLineTable& table = board.callerLines;
    table.count = 0;

    PrintExpanded(board, static_cast<int16_t>(layout.headerBeginLine + 1), static_cast<int16_t>(layout.userLine - 1),
                  ExpandedFor::NoCaller);
    const int32_t pastLoaded = board.records.totals.callerSlots - 1;
    const int32_t onlineLoaded = board.records.totals.onlineCount;
    AddCallerLines(board, day.past, pastLoaded, false);
    SortCallerLines(table);
    AddCallerLines(board, day.online, onlineLoaded, true);
    // The footer expands with the caller loaded last.
    std::optional<ExpandedFor> footerCaller;
    if (onlineLoaded == 1) footerCaller = ExpandedFor::FirstOnlineCaller;
    else if (onlineLoaded <= 0 && pastLoaded == 1) footerCaller = ExpandedFor::FirstPastCaller;
    else if (onlineLoaded <= 0 && pastLoaded <= 0) footerCaller = ExpandedFor::NoCaller;

    for (int16_t e = 0; e < table.count; ++e) {
        NoteRunLine(board.terminal.console.record, table.entries[static_cast<size_t>(e)].sourceLine);
        WriteAnsiLine(board.terminal, table.entries[static_cast<size_t>(e)].text);
    }

    PrintExpanded(board, static_cast<int16_t>(layout.headerEndLine + 1), static_cast<int16_t>(layout.skipLine - 1),
                  footerCaller);
}

#include "template/report_composition.h"

#include <utility>

#include "macros/expansion_engine.h"
#include "macros/run_records.h"
#include "macros/width_rules.h"
#include "template/board.h"
#include "template/template_loader.h"
#include "terminal/ansi_writer.h"
#include "text/run_record.h"

namespace {
void PrintExpanded(Board& board, int16_t from, int16_t to) {
    for (int16_t j = from; j <= to; ++j) {
        NoteRunLine(board.terminal.console.record, j);
        ShortText line = TemplateLine(board.lines, j);
        ExpandMacros(board.terminal, board.records, line);
        WriteAnsiLine(board.terminal, line);
    }
}

// A line that would be entry 201 is expanded like every other and then dropped.
void AddEntry(CallerLineTable& table, const ShortText& text, const ShortText& key, int16_t sourceLine) {
    if (table.count == CallerLineCapacity) return;
    CallerLineEntry& entry = table.entries[static_cast<size_t>(table.count++)];
    entry.text = text;
    entry.sourceLine = sourceLine;
    TextAssign(entry.sortKey, key, SortKeyCapacity);
}
}  // namespace

ShortText MakeTimeKey(int16_t hour, int16_t minute) {
    return TextConcat(FormatTwoDigits(static_cast<uint16_t>(hour)), FormatTwoDigits(static_cast<uint16_t>(minute)));
}

void SortCallerLines(CallerLineTable& sorted) {
    const int32_t n = sorted.count;
    for (int32_t i = 1; i <= n - 1; ++i) {
        for (int32_t j = n; j >= i; --j) {
            CallerLineEntry& a = sorted.entries[static_cast<size_t>(i - 1)];
            CallerLineEntry& b = sorted.entries[static_cast<size_t>(j - 1)];
            if (TextCompare(a.sortKey, b.sortKey) == TextOrder::Greater) std::swap(a, b);
        }
    }
}

namespace {
// The caller-section lines expanded for each of `callers`, loaded in turn, into the table.
void AddCallerLines(Board& board, const std::vector<DayCaller>& callers, int32_t count, bool online) {
    const TemplateLayout& layout = board.layout;
    RunRecord* record = board.terminal.console.record;
    for (int32_t k = 1; k <= count; ++k) {
        board.records.caller = LoadedCaller(callers[static_cast<size_t>(k - 1)], board.records.clock);
        for (int16_t j = static_cast<int16_t>(layout.userLine + 1); j <= layout.headerEndLine - 1; ++j) {
            // Without an ONLINE directive the empty line stands in for caller-section line j.
            const int16_t source = !online ? j : layout.onlineLineNumber != 0 ? layout.onlineLineNumber : j;
            NoteRunLine(record, source);
            ShortText line = online ? layout.onlineLine : TemplateLine(board.lines, j);
            ExpandMacros(board.terminal, board.records, line);
            const CallerRecord& caller = board.records.caller;
            AddEntry(board.callerLines, line, online ? ShortText{} : MakeTimeKey(caller.loginHour, caller.loginMinute),
                     source);
        }
    }
}
}  // namespace

void RenderReport(Board& board, const CallerDay& day) {
    const TemplateLayout& layout = board.layout;
    CallerLineTable& table = board.callerLines;
    table.count = 0;

    PrintExpanded(board, static_cast<int16_t>(layout.headerBeginLine + 1), static_cast<int16_t>(layout.userLine - 1));
    AddCallerLines(board, day.past, board.records.totals.callerSlots - 1, false);
    SortCallerLines(table);
    AddCallerLines(board, day.online, board.records.totals.onlineCount, true);

    for (int16_t e = 0; e < table.count; ++e) {
        NoteRunLine(board.terminal.console.record, table.entries[static_cast<size_t>(e)].sourceLine);
        WriteAnsiLine(board.terminal, table.entries[static_cast<size_t>(e)].text);
    }

    PrintExpanded(board, static_cast<int16_t>(layout.headerEndLine + 1), static_cast<int16_t>(layout.skipLine - 1));
}

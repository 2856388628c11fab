#include "template/report_composition.h"

#include <utility>

#include "macros/expansion_engine.h"
#include "macros/run_records.h"
#include "macros/width_rules.h"
#include "template/template_loader.h"
#include "terminal/ansi_writer.h"
#include "text/run_record.h"

namespace {
void PrintExpanded(int16_t from, int16_t to) {
    for (int16_t j = from; j <= to; ++j) {
        NoteRunLine(j);
        ShortText line = TemplateLine(j);
        ExpandMacros(line);
        WriteAnsiLine(line);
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

CallerLineTable table{};  // lives for one RenderReport call only; kept off the stack for its size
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

void RenderReport(const CallerSource& callers) {
    const TemplateLayout& layout = templateLayout;
    table.count = 0;

    PrintExpanded(static_cast<int16_t>(layout.headerBeginLine + 1), static_cast<int16_t>(layout.userLine - 1));

    for (int32_t k = 1; k <= runTotals.callerSlots - 1; ++k) {
        callers.fillPastCaller(static_cast<int16_t>(k - 1));
        for (int16_t j = static_cast<int16_t>(layout.userLine + 1); j <= layout.headerEndLine - 1; ++j) {
            NoteRunLine(j);
            ShortText line = TemplateLine(j);
            ExpandMacros(line);
            AddEntry(table, line, MakeTimeKey(currentCaller.loginHour, currentCaller.loginMinute), j);
        }
    }
    SortCallerLines(table);

    // A caller on line gets the ONLINE line once for every caller-section line. Its expansion
    // depends only on the line and the caller, so it is made at the first and kept for the rest
    // (a stop, which only the first can meet, ends the run there as it would).
    for (int32_t k = 1; k <= runTotals.onlineCount; ++k) {
        callers.fillOnlineCaller(static_cast<int16_t>(k - 1));
        ShortText line;
        for (int16_t j = static_cast<int16_t>(layout.userLine + 1); j <= layout.headerEndLine - 1; ++j) {
            // Without an ONLINE directive the empty line stands in for caller-section line j.
            const int16_t source = layout.onlineLineNumber != 0 ? layout.onlineLineNumber : j;
            NoteRunLine(source);
            if (j == layout.userLine + 1) {
                line = layout.onlineLine;
                ExpandMacros(line);
            }
            AddEntry(table, line, ShortText{}, source);
        }
    }

    for (int16_t e = 0; e < table.count; ++e) {
        NoteRunLine(table.entries[static_cast<size_t>(e)].sourceLine);
        WriteAnsiLine(table.entries[static_cast<size_t>(e)].text);
    }

    PrintExpanded(static_cast<int16_t>(layout.headerEndLine + 1), static_cast<int16_t>(layout.skipLine - 1));
}

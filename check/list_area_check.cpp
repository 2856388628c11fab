// The list area of an imported template: its note says how many callers the area holds, and a
// run with more of them (the given day, or the samples) runs past it: the callers past the area
// are not shown, and the caller block's moves for them leave the screen. Those moves are the
// importer's own, which the sysop does not write: their escape findings are folded into this one,
// which says what to change in the art.

#include <algorithm>

#include "check/check_context.h"
#include "macros/board_records.h"
#include "run/sample_callers.h"
#include "template/list_area_note.h"
#include "template/report_composition.h"

namespace {
// The lines the importer wrote for the caller block: the caller section and the ONLINE line.
bool DrawsTheCallerBlock(const CheckContext& context, int32_t line) {
    const Sections& sections = context.sections;
    return (line > sections.User() && line < sections.End()) || line == sections.layout.onlineLineNumber;
}

// Drops the escape findings of the caller block's lines; true when there were any.
bool FoldBlockEscapes(CheckContext& context) {
    const auto before = context.found.size();
    std::erase_if(context.found, [&](const Diagnostic& found) {
        return found.check == CheckId::Escape && DrawsTheCallerBlock(context, found.line);
    });
    return context.found.size() != before;
}

std::string Overflow(const ListAreaNote& note, size_t callers, bool given) {
    const auto capacity = static_cast<size_t>(note.capacity);
    return std::string(given ? "with the given callers" : "with the sample callers") +
           " the list runs past its area: rows " + std::to_string(note.firstRow) + " to " +
           std::to_string(note.lastRow) + " hold " + Plural(capacity, "caller", "callers") + ", and there are " +
           std::to_string(callers) + "; " +
           (callers - capacity == 1 ? std::string("the last is")
                                    : "the last " + std::to_string(callers - capacity) + " are") +
           " not shown";
}
}  // namespace

void CheckListArea(CheckContext& context) {
    for (int16_t line = 1; line <= context.LineCount(); ++line) {
        if (context.sections.StateOf(line) != LineState::NotPrinted) continue;
        const std::optional<ListAreaNote> note = ReadListAreaNote(context.Text(line).View());
        if (!note) continue;
        const CallerDay* given = context.input.callers;
        const CallerDay& day = given ? *given : SampleCallerDay();
        // The board's table holds 200 lines.
        const size_t callers = std::min<size_t>(day.past.size() + day.online.size(), CallerLineCapacity);
        if (callers <= static_cast<size_t>(note->capacity)) return;
        const bool folded = FoldBlockEscapes(context);
        context.Add(
            line, 0, 0, Severity::Warning, CheckId::Layout,
            Overflow(*note, callers, given != nullptr) +
                (folded ? ", and the caller block's moves for them leave the screen, which the board ignores" : "") +
                (given ? ": give the list more rows in the art, or fewer callers"
                       : ": give the list more rows in the art, or move the caller block up"));
        return;
    }
}

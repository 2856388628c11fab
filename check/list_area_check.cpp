// The list area of an imported template: its note says how many callers the area holds, and a
// given day (--callers) with more of them runs past it (the callers past the area are not shown).
// The samples are no day of the sysop's: an area drawn for fewer of them is the art's own choice.

#include <algorithm>

#include "check/check_context.h"
#include "macros/board_records.h"
#include "template/list_area_note.h"
#include "template/report_composition.h"

void CheckListArea(CheckContext& context) {
    for (int16_t line = 1; line <= context.LineCount(); ++line) {
        if (context.sections.StateOf(line) != LineState::NotPrinted) continue;
        const std::optional<ListAreaNote> note = ReadListAreaNote(context.Text(line).View());
        if (!note) continue;
        const CallerDay* day = context.input.callers;
        if (day == nullptr) return;
        // The board's table holds 200 lines.
        const size_t callers = std::min<size_t>(day->past.size() + day->online.size(), CallerLineCapacity);
        if (callers <= static_cast<size_t>(note->capacity)) return;
        context.Add(line, 0, 0, Severity::Warning, CheckId::Layout,
                    std::string("with the given callers the list runs past its area: rows ") +
                        std::to_string(note->firstRow) + " to " + std::to_string(note->lastRow) + " hold " +
                        Plural(static_cast<size_t>(note->capacity), "caller", "callers") + ", and there are " +
                        std::to_string(callers) + "; " +
                        (callers - static_cast<size_t>(note->capacity) == 1
                             ? std::string("the last is")
                             : "the last " + std::to_string(callers - static_cast<size_t>(note->capacity)) + " are") +
                        " not shown: give the list more rows in the art, or fewer callers");
        return;
    }
}

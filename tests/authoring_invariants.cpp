// The fuzz invariant of the authoring checks: they agree with the preview of the same bytes.

#include <algorithm>

#include "check/template_check.h"
#include "fuzz_invariants.h"
#include "run/program_run.h"
#include "test_support.h"
#include "text/run_record.h"

namespace {

// A wrap, a filled row and a scroll form one class here, because the check answers them with a
// single kind of diagnostic, CheckId::Layout.
bool IsLayout(RunEventKind kind) {
    return kind == RunEventKind::Wrapped || kind == RunEventKind::FilledRow || kind == RunEventKind::Scrolled;
}
}  // namespace

// Returns an empty string on agreement, otherwise one sentence on the first rule that fails.
// Recording and check get the same bytes and the same fixed clock, so a difference cannot come
// from the time.
std::string CheckAuthoringAgreement(FuzzInput input) {
    const std::string_view bytes(reinterpret_cast<const char*>(input.data()), input.size());
    const RunRecord record = RecordRun(bytes, FixedClock);
    int32_t stopLine = 0;
    bool laidOutBadly = false;
    for (const RunEvent& event : record.events) {
        // stopLine stays 0 when no stop is recorded, which switches off the error comparison
        // below.
        if (IsRunStop(event.kind)) stopLine = event.line;
        if (IsLayout(event.kind) && event.line > 0) laidOutBadly = true;
    }

    const std::vector<Diagnostic> found = CheckTemplate(bytes, FixedClock);
    for (const Diagnostic& diagnostic : found) {
        if (diagnostic.line < 1 || diagnostic.column < 0 || diagnostic.message.empty())
            return "a diagnostic without a place or a message";
        // The cast matters where char is signed: a byte such as 0x84 would be negative and pass
        // for a control.
        const bool control = std::any_of(diagnostic.message.begin(), diagnostic.message.end(),
                                         [](char ch) { return static_cast<uint8_t>(ch) < 0x20 || ch == 0x7F; });
        if (control) return "a control byte in the message: " + diagnostic.message;
    }
    const bool errorThere = std::any_of(found.begin(), found.end(), [&](const Diagnostic& d) {
        return d.severity == Severity::Error && d.line == stopLine;
    });
    if (stopLine > 0 && !errorThere)
        return "the preview stops in line " + std::to_string(stopLine) + ", the check has no error there";
    const bool layoutWarned =
        std::any_of(found.begin(), found.end(), [](const Diagnostic& d) { return d.check == CheckId::Layout; });
    // This holds one way: a layout warning without a recorded wrap or scroll is accepted.
    if (laidOutBadly && !layoutWarned) return "the preview wraps or scrolls, the check has no layout warning";
    if (!std::is_sorted(found.begin(), found.end(), [](const Diagnostic& a, const Diagnostic& b) {
            return a.line != b.line ? a.line < b.line : a.column < b.column;
        })) {
        return "the diagnostics are not sorted by line and column";
    }
    return {};
}

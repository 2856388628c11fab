#include "check/template_fixes.h"

#include <algorithm>
#include <array>
#include <functional>

namespace {
// Rounds of fixes, a round made again fix by fix counted as one more for each fix it tries.
constexpr int32_t FixSteps = 24;
constexpr size_t ContextLines = 3;

// The errors and warnings of each check: a fix may lower a count, never raise one.
using Tally = std::array<std::array<uint32_t, 2>, CheckCount>;

// `fixedNext`: a finding with a fix of its own is left out, as the next round mends it.
Tally TallyOf(const std::vector<Diagnostic>& found, bool fixedNext) {
    Tally tally{};
    for (const Diagnostic& diagnostic : found)
        if (IsErrorOrWarning(diagnostic) && !(fixedNext && diagnostic.fix))
            ++tally[static_cast<size_t>(diagnostic.check)][static_cast<size_t>(diagnostic.severity)];
    return tally;
}

// The first finding of `after` of a check and severity that `before` has fewer of; null when none.
const Diagnostic* NewFinding(const Tally& before, const std::vector<Diagnostic>& after, bool fixedNext) {
    const Tally tally = TallyOf(after, fixedNext);
    for (const Diagnostic& diagnostic : after) {
        if (!IsErrorOrWarning(diagnostic) || (fixedNext && diagnostic.fix)) continue;
        const auto check = static_cast<size_t>(diagnostic.check);
        const auto severity = static_cast<size_t>(diagnostic.severity);
        if (tally[check][severity] > before[check][severity]) return &diagnostic;
    }
    return nullptr;
}

size_t FixKey(std::string_view bytes, const Diagnostic& diagnostic) {
    const Fix& fix = *diagnostic.fix;
    const std::hash<std::string_view> hash;
    return hash(bytes.substr(fix.start, fix.end - fix.start)) ^ (hash(fix.replacement) * 31) ^ (hash(fix.title) * 131) ^
           static_cast<size_t>(diagnostic.check);
}

// The findings whose fixes can be made together: none refused, none overlapping an earlier one,
// no insertion where the fix before ends.
std::vector<const Diagnostic*> FixesOf(std::string_view bytes, const std::vector<Diagnostic>& found,
                                       const std::vector<size_t>& refused) {
    std::vector<const Diagnostic*> fixes;
    for (const Diagnostic& diagnostic : found)
        if (diagnostic.fix && diagnostic.fix->end <= bytes.size() &&
            std::find(refused.begin(), refused.end(), FixKey(bytes, diagnostic)) == refused.end())
            fixes.push_back(&diagnostic);
    std::stable_sort(fixes.begin(), fixes.end(),
                     [](const Diagnostic* a, const Diagnostic* b) { return a->fix->start < b->fix->start; });
    std::vector<const Diagnostic*> apart;
    size_t copied = 0;
    for (const Diagnostic* diagnostic : fixes) {
        const Fix& fix = *diagnostic->fix;
        if (fix.start < copied || (fix.start == copied && copied > 0 && fix.start == fix.end)) continue;
        apart.push_back(diagnostic);
        copied = fix.end;
    }
    return apart;
}

std::string Apply(std::string_view bytes, const std::vector<const Diagnostic*>& fixes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    size_t copied = 0;
    for (const Diagnostic* diagnostic : fixes) {
        const Fix& fix = *diagnostic->fix;
        out.append(bytes.substr(copied, fix.start - copied));
        out += fix.replacement;
        copied = fix.end;
    }
    out.append(bytes.substr(copied));
    return out;
}

ptrdiff_t Growth(size_t replaced, size_t replacement) {
    return static_cast<ptrdiff_t>(replacement) - static_cast<ptrdiff_t>(replaced);
}
size_t Shifted(size_t at, ptrdiff_t by) { return static_cast<size_t>(static_cast<ptrdiff_t>(at) + by); }

// The edits from the original to `current`, and then `fixes` made on `current` giving `next`, as
// edits from the original to `next`: what touches or overlaps becomes one edit.
std::vector<TemplateEdit> Compose(std::string_view original, const std::vector<TemplateEdit>& edits,
                                  const std::vector<const Diagnostic*>& fixes, std::string_view next) {
    struct Span {
        size_t start;  // in `current`
        size_t end;
        ptrdiff_t oldGrowth;  // what an earlier edit added to the current bytes
        ptrdiff_t fixGrowth;  // what a fix adds to the next bytes
    };
    std::vector<Span> spans;
    ptrdiff_t growth = 0;
    for (const TemplateEdit& edit : edits) {
        const size_t start = Shifted(edit.start, growth);
        const ptrdiff_t grows = Growth(edit.end - edit.start, edit.replacement.size());
        spans.push_back({start, start + edit.replacement.size(), grows, 0});
        growth += grows;
    }
    for (const Diagnostic* diagnostic : fixes) {
        const Fix& fix = *diagnostic->fix;
        spans.push_back({fix.start, fix.end, 0, Growth(fix.end - fix.start, fix.replacement.size())});
    }
    std::stable_sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
    std::vector<TemplateEdit> composed;
    ptrdiff_t oldBefore = 0;
    ptrdiff_t fixBefore = 0;
    for (size_t k = 0; k < spans.size();) {
        const size_t start = spans[k].start;
        size_t end = spans[k].end;
        ptrdiff_t oldGrowth = 0;
        ptrdiff_t fixGrowth = 0;
        for (; k < spans.size() && spans[k].start <= end; ++k) {
            end = std::max(end, spans[k].end);
            oldGrowth += spans[k].oldGrowth;
            fixGrowth += spans[k].fixGrowth;
        }
        TemplateEdit edit{Shifted(start, -oldBefore), Shifted(end, -(oldBefore + oldGrowth)), {}};
        const size_t nextStart = Shifted(start, fixBefore);
        edit.replacement = std::string(next.substr(nextStart, Shifted(end, fixBefore + fixGrowth) - nextStart));
        oldBefore += oldGrowth;
        fixBefore += fixGrowth;
        if (original.substr(edit.start, edit.end - edit.start) != edit.replacement) composed.push_back(std::move(edit));
    }
    return composed;
}

FixNote NoteOf(const Diagnostic& diagnostic, std::string refusal = {}) {
    return {diagnostic.line, diagnostic.column, diagnostic.check, diagnostic.fix->title, std::move(refusal)};
}

std::string Refusal(const Diagnostic& brought) {
    return "it would bring a new " + std::string(SeverityNames[static_cast<size_t>(brought.severity)]) + " in line " +
           std::to_string(brought.line) + " (" + std::string(CheckName(brought.check)) + ")";
}

// The fixes made in rounds from `bytes`; with `fixedNext`, a finding a later round can mend is no
// new finding.
FixedTemplate FixRounds(std::string_view bytes, const CheckInput& input, bool fixedNext) {
    FixedTemplate fixed{std::string(bytes), {}, {}, {}};
    std::vector<size_t> refused;
    std::vector<Diagnostic> found = CheckTemplate(fixed.bytes, input);
    for (int32_t step = 0; step < FixSteps; ++step) {
        const std::vector<const Diagnostic*> fixes = FixesOf(fixed.bytes, found, refused);
        if (fixes.empty()) break;
        const Tally before = TallyOf(found, false);
        std::string next = Apply(fixed.bytes, fixes);
        std::vector<Diagnostic> nextFound = CheckTemplate(next, input);
        const Diagnostic* brought = NewFinding(before, nextFound, fixedNext);
        std::vector<const Diagnostic*> made = fixes;
        if (brought != nullptr && fixes.size() == 1) {
            refused.push_back(FixKey(fixed.bytes, *fixes.front()));
            fixed.refused.push_back(NoteOf(*fixes.front(), Refusal(*brought)));
            continue;
        }
        if (brought != nullptr) {  // made again one fix at a time: the first that brings nothing new
            made.clear();
            for (const Diagnostic* fix : fixes) {
                next = Apply(fixed.bytes, {fix});
                nextFound = CheckTemplate(next, input);
                brought = NewFinding(before, nextFound, fixedNext);
                if (brought == nullptr) {
                    made.push_back(fix);
                    break;
                }
                refused.push_back(FixKey(fixed.bytes, *fix));
                fixed.refused.push_back(NoteOf(*fix, Refusal(*brought)));
                ++step;
            }
            if (made.empty()) continue;
        }
        for (const Diagnostic* fix : made) fixed.made.push_back(NoteOf(*fix));
        fixed.edits = Compose(bytes, fixed.edits, made, next);
        fixed.bytes = std::move(next);
        found = std::move(nextFound);
    }
    return fixed;
}

size_t LineStartAt(std::string_view text, size_t at) {
    if (at == 0) return 0;
    const size_t feed = text.rfind('\n', at - 1);
    return feed == std::string_view::npos ? 0 : feed + 1;
}
size_t LineEndFrom(std::string_view text, size_t at) {
    const size_t feed = text.find('\n', at);
    return feed == std::string_view::npos ? text.size() : feed + 1;
}
size_t LinesIn(std::string_view text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) +
           (!text.empty() && text.back() != '\n' ? 1 : 0);
}

// Whole lines: [beforeStart, beforeEnd) of the old bytes became [afterStart, afterEnd) of the new.
struct Change {
    size_t beforeStart;
    size_t beforeEnd;
    size_t afterStart;
    size_t afterEnd;
};

std::vector<Change> ChangedLines(std::string_view before, const std::vector<TemplateEdit>& edits) {
    std::vector<Change> changes;
    ptrdiff_t growth = 0;
    for (const TemplateEdit& edit : edits) {
        const size_t newStart = Shifted(edit.start, growth);
        const size_t newEnd = newStart + edit.replacement.size();
        growth += Growth(edit.end - edit.start, edit.replacement.size());
        const size_t start = LineStartAt(before, edit.start);
        // An insertion changes the line it is made in.
        const size_t last = std::max(edit.end, edit.start + 1);
        const size_t end = last > before.size() ? before.size() : LineEndFrom(before, last - 1);
        const Change change{start, end, newStart - (edit.start - start), newEnd + (end - edit.end)};
        if (!changes.empty() && start < changes.back().beforeEnd) {
            changes.back().beforeEnd = change.beforeEnd;
            changes.back().afterEnd = change.afterEnd;
        } else {
            changes.push_back(change);
        }
    }
    return changes;
}

void AppendLines(std::string& out, char mark, std::string_view text, LineShower show) {
    for (size_t start = 0; start < text.size();) {
        const size_t end = LineEndFrom(text, start);
        const bool ended = text[end - 1] == '\n';
        out += mark;
        if (show == nullptr) out.append(text.substr(start, end - start));
        else out += show(text.substr(start, end - start - (ended ? 1 : 0))) + (ended ? "\n" : "");
        if (!ended) out += "\n\\ No newline at end of file\n";
        start = end;
    }
}

std::string Range(size_t start, size_t count) {
    // An empty range names the line before it: (4, 3) gives "5,3", (4, 1) gives "5" and (0, 0)
    // gives "0,0".
    std::string range = std::to_string(count == 0 ? start : start + 1);
    if (count != 1) range.append(1, ',').append(std::to_string(count));
    return range;
}

size_t BackLines(std::string_view text, size_t at, size_t count) {
    for (size_t n = 0; n < count && at > 0; ++n) at = LineStartAt(text, at - 1);
    return at;
}
size_t ForwardLines(std::string_view text, size_t at, size_t count) {
    for (size_t n = 0; n < count && at < text.size(); ++n) at = LineEndFrom(text, at);
    return at;
}

// A running count of the lines before a position that only moves forward.
struct LineCounter {
    std::string_view text;
    size_t at = 0;
    size_t lines = 0;
    size_t Before(size_t position) {
        lines += static_cast<size_t>(std::count(text.begin() + static_cast<ptrdiff_t>(at),
                                                text.begin() + static_cast<ptrdiff_t>(position), '\n'));
        at = position;
        return lines;
    }
};

// One hunk: the changes [first, last] with the context around and between them.
void AppendHunk(std::string& out, std::string_view before, std::string_view after, const Change* first,
                const Change* last, LineCounter& oldLines, LineCounter& newLines, LineShower show) {
    const size_t lead = BackLines(before, first->beforeStart, ContextLines);
    const size_t trail = ForwardLines(before, last->beforeEnd, ContextLines);
    const size_t newLead = first->afterStart - (first->beforeStart - lead);
    const size_t newTrail = last->afterEnd + (trail - last->beforeEnd);
    out += "@@ -" + Range(oldLines.Before(lead), LinesIn(before.substr(lead, trail - lead))) + " +" +
           Range(newLines.Before(newLead), LinesIn(after.substr(newLead, newTrail - newLead))) + " @@\n";
    size_t kept = lead;
    for (const Change* change = first; change <= last; ++change) {
        AppendLines(out, ' ', before.substr(kept, change->beforeStart - kept), show);
        AppendLines(out, '-', before.substr(change->beforeStart, change->beforeEnd - change->beforeStart), show);
        AppendLines(out, '+', after.substr(change->afterStart, change->afterEnd - change->afterStart), show);
        kept = change->beforeEnd;
    }
    AppendLines(out, ' ', before.substr(kept, trail - kept), show);
}
}  // namespace

FixedTemplate FixTemplate(std::string_view bytes, const CheckInput& input) {
    CheckInput round = input;
    round.preview = nullptr;  // the record is of the first bytes only
    // Findings a later round mends do not count against a round; if the last round leaves one
    // that the template did not have, every fix is judged again on its own result alone.
    FixedTemplate fixed = FixRounds(bytes, round, true);
    if (fixed.made.empty()) return fixed;
    if (NewFinding(TallyOf(CheckTemplate(bytes, round), false), CheckTemplate(fixed.bytes, round), false) == nullptr)
        return fixed;
    return FixRounds(bytes, round, false);
}

std::string UnifiedDiff(std::string_view name, std::string_view before, std::string_view after,
                        const std::vector<TemplateEdit>& edits, LineShower show) {
    if (edits.empty()) return {};
    const std::vector<Change> changes = ChangedLines(before, edits);
    std::string out = "--- a/" + std::string(name) + "\n+++ b/" + std::string(name) + "\n";
    LineCounter oldLines{before};
    LineCounter newLines{after};
    for (size_t k = 0; k < changes.size();) {
        size_t last = k;
        while (last + 1 < changes.size() &&
               LinesIn(before.substr(changes[last].beforeEnd,
                                     changes[last + 1].beforeStart - changes[last].beforeEnd)) <= 2 * ContextLines)
            ++last;
        AppendHunk(out, before, after, &changes[k], &changes[last], oldLines, newLines, show);
        k = last + 1;
    }
    return out;
}

/*
 * Makes the corrections that check findings carry, and shows the difference between two texts as a
 * unified diff. FixTemplate alternates CheckTemplate and ApplyFixes, checking anew each round
 * because a finding's offsets hold only for the bytes it was found in. UnifiedDiff splits both
 * texts into lines, has DiffLines merge them into one ordered edit list, and cuts that into hunks.
 */
#include "check/template_fixes.h"

#include <algorithm>

namespace {
constexpr int32_t FixRounds = 8;
constexpr size_t ContextLines = 3;

std::vector<std::string_view> SplitLines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    for (size_t start = 0; start < bytes.size();) {
        // With no LF left the minimum falls back to the last byte, so a final line without one is
        // still taken. Empty input never gets here, which keeps size() - 1 from wrapping.
        const size_t end = std::min(bytes.find('\n', start), bytes.size() - 1) + 1;
        lines.push_back(bytes.substr(start, end - start));
        start = end;
    }
    return lines;
}

enum class Edit : uint8_t { Keep, Remove, Add };
struct DiffLine {
    Edit edit;
    std::string_view text;
};

// The shortest edit by the longest common subsequence of lines.
std::vector<DiffLine> DiffLines(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b) {
    const size_t n = a.size();
    const size_t m = b.size();
    // at(i, j) is the length of the longest common subsequence of a from i on and b from j on; the
    // extra row and column of zeros stand for a side that has run out.
    std::vector<uint32_t> common((n + 1) * (m + 1), 0);
    auto at = [&](size_t i, size_t j) -> uint32_t& { return common[i * (m + 1) + j]; };
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            at(i, j) = a[i] == b[j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
    std::vector<DiffLine> edits;
    size_t i = 0;
    size_t j = 0;
    // On a tie the removal goes first, so a changed line appears as its old text, then its new.
    while (i < n || j < m) {
        if (i < n && j < m && a[i] == b[j]) {
            edits.push_back({Edit::Keep, a[i++]});
            ++j;
        } else if (i < n && (j == m || at(i + 1, j) >= at(i, j + 1))) {
            edits.push_back({Edit::Remove, a[i++]});
        } else {
            edits.push_back({Edit::Add, b[j++]});
        }
    }
    return edits;
}

std::string Range(size_t start, size_t count) {
    // An empty range names the line before it: (4, 3) gives "5,3", (4, 1) gives "5" and (0, 0)
    // gives "0,0".
    std::string range = std::to_string(count == 0 ? start : start + 1);
    if (count != 1) range.append(1, ',').append(std::to_string(count));
    return range;
}

void AppendLine(std::string& out, char mark, std::string_view text) {
    out += mark;
    out += text;
    if (text.empty() || text.back() != '\n') out += "\n\\ No newline at end of file\n";
}
}  // namespace

std::string ApplyFixes(std::string_view bytes, const std::vector<Diagnostic>& found, size_t& made) {
    std::vector<const Fix*> fixes;
    for (const Diagnostic& diagnostic : found)
        if (diagnostic.fix && diagnostic.fix->end <= bytes.size()) fixes.push_back(&*diagnostic.fix);
    std::stable_sort(fixes.begin(), fixes.end(), [](const Fix* a, const Fix* b) { return a->start < b->start; });
    std::string out;
    size_t copied = 0;
    for (const Fix* fix : fixes) {
        // Of the fixes [2,5), [4,6) and [5,7) the second is skipped, as 4 lies before copied = 5,
        // and the third is made.
        if (fix->start < copied || (fix->start == copied && copied > 0 && fix->start == fix->end)) continue;
        out.append(bytes.substr(copied, fix->start - copied));
        out += fix->replacement;
        copied = fix->end;
        ++made;
    }
    out.append(bytes.substr(copied));
    return out;
}

FixedTemplate FixTemplate(std::string_view bytes, const CheckInput& input) {
    FixedTemplate fixed{std::string(bytes), 0};
    CheckInput round = input;
    round.preview = nullptr;  // the record is of the first bytes only
    for (int32_t r = 0; r < FixRounds; ++r) {
        size_t made = 0;
        std::string next = ApplyFixes(fixed.bytes, CheckTemplate(fixed.bytes, round), made);
        // Fixes that leave the bytes unchanged would come back every round, so they end the loop
        // uncounted.
        if (made == 0 || next == fixed.bytes) break;
        fixed.bytes = std::move(next);
        fixed.fixesMade += made;
    }
    return fixed;
}

std::string UnifiedDiff(std::string_view name, std::string_view before, std::string_view after) {
    if (before == after) return {};
    const std::vector<DiffLine> edits = DiffLines(SplitLines(before), SplitLines(after));
    std::string out = "--- " + std::string(name) + "\n+++ " + std::string(name) + "\n";
    size_t oldLine = 0;
    size_t newLine = 0;
    for (size_t k = 0; k < edits.size();) {
        if (edits[k].edit == Edit::Keep) {
            ++k, ++oldLine, ++newLine;
            continue;
        }
        // A hunk: the changes up to a run of more than twice the context, with context around.
        const size_t lead = std::min(ContextLines, oldLine < newLine ? oldLine : newLine);
        // Six kept lines between two changes stay in one hunk, since three after and three before
        // would touch; a seventh ends the scan.
        size_t end = k;
        for (size_t keeps = 0; end < edits.size() && keeps <= 2 * ContextLines; ++end)
            keeps = edits[end].edit == Edit::Keep ? keeps + 1 : 0;
        while (end > k && edits[end - 1].edit == Edit::Keep) --end;
        const size_t last = std::min(edits.size(), end + ContextLines);
        size_t oldCount = 0;
        size_t newCount = 0;
        for (size_t e = k - lead; e < last; ++e) {
            oldCount += edits[e].edit != Edit::Add;
            newCount += edits[e].edit != Edit::Remove;
        }
        out += "@@ -" + Range(oldLine - lead, oldCount) + " +" + Range(newLine - lead, newCount) + " @@\n";
        for (size_t e = k - lead; e < last; ++e) {
            const Edit edit = edits[e].edit;
            AppendLine(out, edit == Edit::Keep ? ' ' : edit == Edit::Remove ? '-' : '+', edits[e].text);
            // The leading context was counted when the outer loop passed it.
            if (e >= k) {
                oldLine += edit != Edit::Add;
                newLine += edit != Edit::Remove;
            }
        }
        k = last;
    }
    return out;
}

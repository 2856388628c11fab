// The markers-and-directives family: the layout as the loader reads it, the lines it stops at,
// and the mended lines that let the later families reach past such a stop.

#include <algorithm>

#include "check/check_context.h"
#include "text/control_bytes.h"

namespace {
// Looks for template markers that are misspelt, trailed by text, missing, repeated or out of
// order, and for directives that the board refuses or reads out of printed text. Each becomes a
// diagnostic, with a fix where the wanted text is clear. Two layouts are compared throughout:
// context.reading.layout is what the board found, context.sections.layout is what holds once lines
// are mended. MendLayout works on the second while context.Text keeps giving the original line, so
// the marker checks can tell a mended line from a written one. The mending therefore has to come
// before the checks.
constexpr int32_t MaximumEdits = 2;
// Only the first three entries of MarkerTexts must be present; [SKIP], the fourth, may be absent
// and is neither mended nor reported as missing.
constexpr size_t RequiredMarkers = 3;

// The array keeps the order of MarkerTexts and MarkerKind, so one index serves all three and their
// orders must change together. Callers must pass 0 to 3, and they take a result of 0 or less as
// "not there".
int16_t MarkerLine(const TemplateLayout& layout, size_t marker) {
    const int16_t lines[] = {layout.headerBeginLine, layout.userLine, layout.headerEndLine, layout.skipLine};
    return lines[marker];
}

// What a line that is no marker looks like it was meant to be.
struct MarkerLike {
    std::optional<size_t> marker;  // index into MarkerTexts
    size_t trailingFrom = 0;       // with trailing text: where it begins in the line, 0-based; else 0
};

// "[USER] ;callers" is [USER] with text after it; "[HEADER_BEGN]" is [HEADER_BEGIN] misspelt.
MarkerLike ReadMarkerLike(const ShortText& text) {
    const std::string_view raw = text.View();
    // An empty or all-blank line gives npos, which has to be caught before it is used as an index
    // into raw.
    const size_t first = raw.find_first_not_of(' ');
    // The key begins with the first non-blank character and ends with the last: a line with
    // neither "[" nor "]" there cannot be near a marker.
    if (first == std::string_view::npos || (raw[first] != '[' && raw[raw.find_last_not_of(' ')] != ']')) return {};
    // A sound marker would also pass both searches below, at distance 0, so it has to leave here.
    if (ReadMarker(text) != MarkerKind::None) return {};
    const ShortText keyText = MarkerKey(text);
    const std::string_view key = keyText.View();
    // Trailing text is tried before spelling: "[USER]x" is also just one edit from [USER], but the
    // spelling search would lose the place where the extra text begins.
    if (raw[first] == '[') {
        for (size_t m = 0; m < std::size(MarkerTexts); ++m) {
            const std::string_view marker = MarkerTexts[m];
            if (key.substr(0, marker.size()) != marker) continue;
            size_t at = first;  // past the marker's last non-blank byte
            // Counts non-blank bytes until the whole marker is passed, since blanks may stand
            // inside it: for "[US ER] x" the seven bytes up to "]" hold the six that match, so
            // `at` ends at 7.
            for (size_t matched = 0; matched < marker.size(); ++at) matched += raw[at] != ' ';
            // Lines run together by LF line ends are the line-ends check's finding.
            if (raw.find(static_cast<char>(ControlByte::LineFeed), at) != std::string_view::npos) return {};
            return {m, at};
        }
    }
    // "[USR]" is one edit from [USER] and is taken; "[HEADER]" lacks four characters of
    // [HEADER_END] and is left as ordinary text. The first marker near enough wins.
    for (size_t m = 0; m < std::size(MarkerTexts); ++m)
        if (EditDistance(key, MarkerTexts[m], MaximumEdits) <= MaximumEdits) return {m, 0};
    return {};
}

// Mends the lines that the board stops at but whose intent is plain; empties faulty directives.
void MendLayout(CheckContext& context) {
    const TemplateLayout& board = context.reading.layout;
    bool mended[RequiredMarkers] = {};
    for (int16_t line = 1; line <= context.LineCount(); ++line) {
        if (ReadDirective(context.Text(line)).faulty) {
            // The whole line is emptied, not repaired, because the value it was meant to have is
            // unknown; the original text is still there for CheckDirectives to report.
            context.Mend(line, ShortText{});
            continue;
        }
        const MarkerLike like = ReadMarkerLike(context.Text(line));
        // The size test must stand before mended is indexed, as a look-alike of [SKIP] has index
        // 3. The first look-alike of each marker is mended and later ones stay as they are.
        if (!like.marker || *like.marker >= RequiredMarkers || mended[*like.marker]) continue;
        if (MarkerLine(board, *like.marker) > 0) continue;
        mended[*like.marker] = true;
        context.Mend(line, ShortText::From(MarkerTexts[*like.marker]));
    }
}

// The line mended into `marker`, 0 for none.
int16_t MendedInto(const CheckContext& context, size_t marker) {
    // A line that the mended layout names as a marker, while its original text reads as none, can
    // only have come from mending.
    const int16_t line = MarkerLine(context.sections.layout, marker);
    // The layout may name a line past the ones the reader kept.
    const bool kept = line > 0 && static_cast<size_t>(line) <= context.file.lines.size();
    return kept && ReadMarker(context.Text(line)) == MarkerKind::None ? line : 0;
}

void CheckMissingMarkers(CheckContext& context) {
    if (!context.LoaderGetsThere()) return;
    const int16_t after = static_cast<int16_t>(context.LineCount() + 1);
    for (size_t m = 0; m < RequiredMarkers; ++m) {
        // Asks the board's own layout, not the mended one, so a marker that was mended in still
        // counts as missing.
        if (MarkerLine(context.reading.layout, m) > 0) continue;
        const std::string marker(MarkerTexts[m]);
        std::string message = marker + " is missing: the board stops with \"Error in quorvin.frm in line " +
                              std::to_string(after) + ".\" (the line after the last); ";
        if (const int16_t near = MendedInto(context, m); near > 0) {
            message += "line " + std::to_string(near) + ", " + Quoted(context.Text(near).View()) +
                       ", looks like it; write it as " + marker + " alone";
        } else {
            message += "add a line " + marker;
        }
        // The error sits on the line after the last, 41 for a template of 40 lines, and column 0
        // makes it cover the whole line.
        context.Add(after, 0, 0, Severity::Error, CheckId::Marker, std::move(message));
    }
}

void CheckMarkerLike(CheckContext& context, int16_t line) {
    const ShortText& text = context.Text(line);
    const MarkerLike like = ReadMarkerLike(text);
    if (!like.marker) return;
    const std::string marker(MarkerTexts[*like.marker]);
    // True just for the line that stands in for a missing marker. A second look-alike, or one of a
    // marker that is present, gets the warning but no fix, since writing the marker there could
    // change which line counts.
    const bool mends = MendedInto(context, *like.marker) == line;
    const int32_t length = text.length;
    if (like.trailingFrom > 0) {
        const std::string_view trailing = text.View().substr(like.trailingFrom);
        // Columns are 1-based and trailingFrom is 0-based: "[USER] ;callers" has 15 characters and
        // trailingFrom 6, so the finding starts at column 7 and is 9 long, blank included.
        Diagnostic& found = context.Add(
            line, static_cast<int32_t>(like.trailingFrom + 1), length - static_cast<int32_t>(like.trailingFrom),
            Severity::Warning, CheckId::Marker,
            Quoted(text.View()) + " is no marker: a marker stands alone on its line (blanks aside), so the board " +
                "takes this line as text; remove " + Quoted(trailing) + " after " + marker);
        const size_t start = context.LineStart(line);
        if (mends)
            found.fix = Fix{start + like.trailingFrom, start + text.length, "", "remove the text after " + marker};
        return;
    }
    Diagnostic& found = context.Add(
        line, 1, length, Severity::Warning, CheckId::Marker,
        Quoted(text.View()) + " is no marker (a marker is exactly " + marker +
            " once blanks are removed, in any case), so the board treats it as an ordinary line; did you mean " +
            marker + "?");
    if (mends)
        found.fix = Fix{context.LineStart(line), context.LineStart(line) + text.length, marker, "write " + marker};
}

void CheckMarkerOrder(CheckContext& context) {
    const TemplateLayout& layout = context.sections.layout;
    // A marker the layout adds stands where it mends the template, never out of order.
    auto written = [&](size_t marker) {
        const int16_t line = MarkerLine(layout, marker);
        return line >= 1 && line <= context.LineCount() &&
               ReadMarker(context.Mended(line)) == static_cast<MarkerKind>(marker);
    };
    auto order = [&](size_t first, size_t second, std::string_view what) {
        const int16_t before = MarkerLine(layout, first);
        const int16_t after = MarkerLine(layout, second);
        if (before < after || !written(first) || !written(second)) return;
        context.Add(after, 0, 0, Severity::Warning, CheckId::Marker,
                    std::string(MarkerTexts[second]) + " (line " + std::to_string(after) + ") comes before " +
                        std::string(MarkerTexts[first]) + " (line " + std::to_string(before) + "), so the " +
                        std::string(what) +
                        " is empty; put the markers in the order [HEADER_BEGIN], [USER], [HEADER_END], [SKIP]");
    };
    order(0, 1, "header");
    order(1, 2, "caller section");
    order(2, 3, "footer");
}

void CheckMarkers(CheckContext& context) {
    CheckMissingMarkers(context);
    for (int16_t line = 1; line <= context.LineCount(); ++line) {
        const MarkerKind marker = ReadMarker(context.Text(line));
        if (marker == MarkerKind::None) {
            CheckMarkerLike(context, line);
            continue;
        }
        const int16_t counting = MarkerLine(context.sections.layout, static_cast<size_t>(marker));
        if (counting == line) continue;
        context.Add(line, 0, 0, Severity::Warning, CheckId::Marker,
                    std::string(MarkerTexts[static_cast<size_t>(marker)]) + " comes again in line " +
                        std::to_string(counting) + "; only the last one counts, so this line is an ordinary line");
    }
    CheckMarkerOrder(context);
}

// Positions in ShortText count from 1, so lead + 1 is the next character to test and the result is
// the number of blanks.
int32_t LeadingBlanks(const ShortText& text) {
    int32_t lead = 0;
    while (text.HasAt(lead + 1, ' ')) ++lead;
    return lead;
}

// "SHOW = 12" and "SHOW=12 ;note": blanks around a whole number, which the loader refuses.
std::optional<Fix> ShowValueFix(const CheckContext& context, int16_t line) {
    const std::string_view raw = context.Text(line).View();
    const auto lead = static_cast<size_t>(LeadingBlanks(context.Text(line)));
    const size_t valueFrom = lead + DirectiveKeywords[static_cast<size_t>(DirectiveKind::Show)].size();
    // Without a ";" find gives npos, and min turns that into the end of the line.
    const size_t valueEnd = std::min(raw.find(';'), raw.size());
    std::string_view value = raw.substr(valueFrom, valueEnd - valueFrom);
    auto trim = [](std::string_view text) {
        const size_t from = text.find_first_not_of(' ');
        return from == std::string_view::npos ? std::string_view()
                                              : text.substr(from, text.find_last_not_of(' ') - from + 1);
    };
    value = trim(value);
    // The "=" may have blanks on both sides, hence the second trim: " = 12" becomes "= 12", then
    // "12".
    if (!value.empty() && value.front() == '=') value = trim(value.substr(1));
    // An inner blank as in "1 2" leaves open which number was meant, so no fix is offered.
    if (value.empty() || value.find(' ') != std::string_view::npos) return std::nullopt;
    const IntegerReading number = TextToInteger(ShortText::From(value));
    if (number.errorPosition != 0) return std::nullopt;
    const size_t start = context.LineStart(line) + lead;
    const std::string keyword(raw.substr(lead, valueFrom - lead));
    // The fix runs from the keyword to the ";" or line end, so leading blanks and a note survive:
    // "SHOW=12 ;note" becomes "SHOW=12;note".
    return Fix{start, context.LineStart(line) + valueEnd, keyword + "=" + std::string(value),
               "remove the blanks in the SHOW value"};
}

void ReportFaultyDirective(CheckContext& context, int16_t line, const DirectiveReading& reading) {
    const ShortText& text = context.Text(line);
    const std::string keyword(DirectiveKeywords[static_cast<size_t>(reading.kind)]);
    const int32_t lead = LeadingBlanks(text) + 1;
    const int32_t after = lead + static_cast<int32_t>(keyword.size());
    // A negative column means the character right after the keyword is wrong; otherwise the column
    // points at the faulty character of the value.
    if (reading.column < 0) {
        const std::string next = text.At(after) == 0
                                     ? "the line ends"
                                     : "it is " + Quoted(std::string(1, static_cast<char>(text.At(after))));
        context.Add(line, after, 1, Severity::Error, CheckId::Directive,
                    "the line begins with " + keyword + ", so the board reads it as the " + keyword +
                        " directive; a blank or \"=\" must follow " + keyword + " but " + next +
                        "; the board stops with \"Error in quorvin.frm in line " + std::to_string(line) +
                        ".\"; write " + keyword +
                        "=value, or begin a text line with another character (ESC[0m, for one)");
        return;
    }
    // The reading counts columns from the keyword, the diagnostic from the line's start. In "
    // SHOW=1x" the "x" is column 7 for the board, and 3 + 7 - 1 = 9 in the line. The quoted board
    // message keeps the 7.
    const char wrong = static_cast<char>(text.At(lead + reading.column - 1));
    Diagnostic& found = context.Add(
        line, lead + reading.column - 1, 1, Severity::Error, CheckId::Directive,
        "the SHOW value must be a whole number, up to a \";\" and with nothing behind it (SHOW=12 or SHOW=12;note); "
        "here the board stops at " +
            Quoted(std::string(1, wrong)) + " with \"Error in quorvin.frm in " + std::to_string(line) + ":" +
            std::to_string(reading.column) + ".\"");
    found.fix = ShowValueFix(context, line);
}

void CheckSoundDirective(CheckContext& context, int16_t line, const DirectiveReading& reading) {
    const Sections& sections = context.sections;
    const std::string keyword(DirectiveKeywords[static_cast<size_t>(reading.kind)]);
    const int32_t lead = LeadingBlanks(context.Text(line)) + 1;
    const int16_t online = sections.layout.onlineLineNumber;
    const LineState state = sections.StateOf(line);
    // A directive on a line that is not printed, or on the online line itself, is in its proper
    // place; anywhere else it is also text that callers see.
    if (state != LineState::NotPrinted && state != LineState::OnlineLine) {
        std::string message = "this printed line begins with " + keyword + ", so the board also reads it as the " +
                              keyword + " directive";
        if (reading.kind == DirectiveKind::Online) {
            message += line == online ? "; the rest of the line, " + Quoted(reading.value.View()) +
                                            ", becomes the line shown for every caller on line"
                                      : " (a later ONLINE line counts instead)";
        }
        context.Add(line, lead, static_cast<int32_t>(keyword.size()), Severity::Warning, CheckId::Directive,
                    message + "; begin a text line with another character (ESC[0m, for one)");
    } else if (reading.kind == DirectiveKind::Online && line != online && online > 0) {
        // Just a note, since nothing printed is affected; the last ONLINE line wins, as with
        // repeated markers.
        context.Add(line, lead, static_cast<int32_t>(keyword.size()), Severity::Note, CheckId::Directive,
                    "a later ONLINE line (line " + std::to_string(online) + ") counts instead of this one");
    }
}

void CheckDirectives(CheckContext& context) {
    for (int16_t line = 1; line <= context.LineCount(); ++line) {
        // Reads the original text, so directives that MendLayout emptied are still found and
        // reported.
        const DirectiveReading reading = ReadDirective(context.Text(line));
        if (reading.kind == DirectiveKind::None) continue;
        if (reading.faulty) ReportFaultyDirective(context, line, reading);
        else CheckSoundDirective(context, line, reading);
    }
}
}  // namespace

void CheckMarkersAndDirectives(CheckContext& context) {
    MendLayout(context);
    CheckMarkers(context);
    CheckDirectives(context);
}

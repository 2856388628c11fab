/*
 * Splits a template into lines, keeps a copy of them that can be mended beside the originals, and
 * collects the findings that the families of checks add. The constructor reads lines, layout and
 * sections in that order, since each step needs the one before. Mend then changes the copy and its
 * sections only. Expansions and the board's run are made on first use and kept, so that later
 * checks share them. The free functions turn template bytes and counts into message text and
 * measure how near two words are.
 */
#include "check/check_context.h"

#include <algorithm>
#include <array>

#include "run/program_run.h"
#include "run/sample_callers.h"
#include "terminal/glyphs.h"
#include "text/control_bytes.h"
#include "text/utf8.h"

// Keeps a view of the bytes and a reference to the input, not copies, so both must outlive the
// context.
CheckContext::CheckContext(std::string_view templateBytes, const CheckInput& checkInput)
    : bytes(templateBytes), input(checkInput), file(ReadLines(templateBytes)) {
    lines = file.texts;
    reading = ReadTemplateLayout(lines);
    ReadSections();
}

ShortText CheckContext::TextOfAnyLine(int32_t line) const {
    const auto index = static_cast<size_t>(line - 1);
    if (index < file.texts.size()) return file.texts[index];
    const LineSpan& raw = file.lines[index];
    return ShortText::From(bytes.substr(raw.start, raw.contentEnd - raw.start));
}

bool CheckContext::LoaderGetsThere() const {
    return file.lines.size() <= static_cast<size_t>(TemplateLineCapacity) && !file.overReadLimit;
}

void CheckContext::ReadSections() { sections = SectionsOf(lines); }

// Kept expansions stay usable after a mend, since they are looked up by text and state, not by
// line number; `reading` goes on describing the unmended lines.
void CheckContext::Mend(int16_t line, const ShortText& text) {
    lines[static_cast<size_t>(line - 1)] = text;
    ReadSections();
}

Diagnostic& CheckContext::Add(int32_t line, int32_t column, int32_t width, Severity severity, CheckId check,
                              std::string message) {
    Diagnostic& diagnostic = found.emplace_back();
    diagnostic.line = line;
    diagnostic.column = column;
    diagnostic.severity = severity;
    diagnostic.check = check;
    diagnostic.message = std::move(message);
    diagnostic.endLine = line;
    // The end column is exclusive: column 5 with width 3 ends at 8, and width 0 still covers one
    // column. Column 0, the whole line, gets end column 0.
    diagnostic.endColumn = column == 0 ? 0 : column + std::max(width, 1);
    return diagnostic;
}

namespace {
// Whose record CallerOfState gives the state with the sample callers.
ExpandedFor SampleCallerOf(LineState state) {
    const CallerDay& day = SampleCallerDay();
    const DayCaller* caller = CallerOfState(state, day);
    if (caller == nullptr) return ExpandedFor::NoCaller;
    // Compared by address, not by content, so two callers with equal records are still told apart.
    return !day.online.empty() && caller == &day.online[0] ? ExpandedFor::FirstOnlineCaller
                                                           : ExpandedFor::FirstPastCaller;
}
}  // namespace

// The result refers into a vector that grows, so it holds only until the next call that adds an
// expansion.
const Expansion& CheckContext::ExpandedOnce(const ShortText& printed, LineState state, int16_t line) {
    for (const KnownExpansion& known : expansions)
        if (known.state == state && known.printed.View() == printed.View()) return known.expansion;
    // The board's run with the sample callers expanded most printed lines already, with the records
    // that ExpandAsPrinted sets up (the same day, clock and caller).
    if (input.callers == nullptr) {
        const ExpandedFor caller = SampleCallerOf(state);
        for (const RunExpansion& noted : BoardRun().expansions) {
            if (noted.line != line || noted.caller != caller || noted.written.View() != printed.View()) continue;
            expansions.push_back({state, printed, Expansion{noted.expanded, std::nullopt}});
            return expansions.back().expansion;
        }
    }
    expansions.push_back({state, printed, ExpandAsPrinted(printed, state, input.clock)});
    return expansions.back().expansion;
}

const RunRecord& CheckContext::BoardRun() {
    if (input.preview) return *input.preview;
    // The stream too, for the terminals family, when it runs.
    const bool stream = !input.boardRunOnly && !input.ignored.test(static_cast<size_t>(CheckId::Terminals));
    // Made from the unmended bytes at the first call; the choice about the stream then holds for
    // every later call.
    if (!ownRun) ownRun = RecordRun(bytes, input.clock, input.callers, true, false, stream);
    return *ownRun;
}

std::string CheckContext::MendedBytes() const {
    std::string joined;
    for (const ShortText& line : lines) {
        joined += line.View();
        joined += "\r\n";
    }
    return joined;
}

std::string BytesAsGlyphs(std::string_view bytes) {
    std::string out;
    for (const char ch : bytes) {
        const auto byte = static_cast<uint8_t>(ch);
        if (byte == ControlByte::Escape) out += "ESC";
        else if (byte < 32 || byte == 127) {
            out += '^';
            // Byte 14 becomes ^N (14 + 64 = 78); 127 is set apart because adding 64 would leave
            // ASCII.
            out += byte == 127 ? '?' : static_cast<char>(byte + 64);
        } else AppendUtf8(out, Cp437Glyphs[byte]);
    }
    return out;
}

std::string Quoted(std::string_view bytes) {
    std::string quoted(1, '"');
    quoted += BytesAsGlyphs(bytes);
    quoted += '"';
    return quoted;
}

std::string Plural(size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// Fills the table of distances row by row, one row for each character of the longer word. "full"
// against "ful" with limit 1: the rows end in 2, 1, 0 and 1, so the answer is 1.
int32_t EditDistance(std::string_view a, std::string_view b, int32_t limit) {
    // The swap also keeps the unsigned difference of the sizes below from wrapping around.
    if (b.size() > a.size()) std::swap(a, b);  // rows as long as the shorter word
    const int32_t beyond = limit + 1;
    // The distance is at least the difference of the lengths; rows longer than a board's text
    // are words no check compares.
    if (a.size() - b.size() > static_cast<size_t>(limit) || b.size() > ShortTextCapacity) return beyond;
    std::array<int32_t, ShortTextCapacity + 1> rows[2];
    int32_t* previous = rows[0].data();
    int32_t* current = rows[1].data();  // the two rows change places, not their cells
    for (size_t j = 0; j <= b.size(); ++j) previous[j] = static_cast<int32_t>(j);
    for (size_t i = 1; i <= a.size(); ++i) {
        current[0] = static_cast<int32_t>(i);
        int32_t nearest = current[0];
        for (size_t j = 1; j <= b.size(); ++j) {
            const int32_t substitute = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitute});
            nearest = std::min(nearest, current[j]);
        }
        if (nearest > limit) return beyond;  // every later row is at least as far
        // The finished row is now `previous`, which is why the result is read from there.
        std::swap(previous, current);
    }
    return std::min(previous[b.size()], beyond);
}

#include "check/check_context.h"

#include <algorithm>
#include <memory>

#include "run/program_run.h"
#include "run/sample_callers.h"
#include "macros/expansion_engine.h"
#include "terminal/glyphs.h"
#include "text/control_bytes.h"
#include "text/run_stop.h"
#include "text/text_file.h"
#include "text/utf8.h"

namespace {
using ControlByte::CarriageReturn;
using ControlByte::EndOfFileMark;

void ReadAllLines(std::string_view bytes, InputTextFile& reader, FileLines& file) {
    while (!TextFileAtEnd(reader)) {
        const size_t start = TextFileImageOffset(reader);
        RawLine line{start, start, ReadTextLine(reader)};
        const size_t next = TextFileImageOffset(reader);
        // The content ends at the first CR or end-of-file mark the reader passed, else where it stopped.
        const std::string_view passed = bytes.substr(start, next - start);
        line.contentEnd = start + std::min({passed.find(static_cast<char>(CarriageReturn)),
                                            passed.find(static_cast<char>(EndOfFileMark)), passed.size()});
        file.lines.push_back(line);
    }
}

}  // namespace

FileLines ReadLines(std::string_view bytes) {
    FileLines file{{}, 0, false};
    const auto reader = std::make_unique<InputTextFile>();
    OpenTextFile(*reader, TextSource::Image(bytes));
    try {
        ReadAllLines(bytes, *reader, file);
    } catch (const RunEnded&) {
        file.overReadLimit = true;
    }
    file.readEnd = TextFileImageOffset(*reader);
    AbandonTextFile(*reader);
    return file;
}

const DayCaller* CallerOfState(LineState state, const CallerDay& day) {
    if ((state == LineState::OnlineLine || state == LineState::Footer) && !day.online.empty()) return &day.online[0];
    if (state != LineState::Header && !day.past.empty()) return &day.past[0];
    return nullptr;
}

Expansion ExpandAsPrinted(const ShortText& line, LineState state, const ClockReading& clock, const CallerDay* callers) {
    const std::unique_ptr<Board> board = ExpansionBoard(clock, callers);
    BoardRecords& records = board->records;
    const DayCaller* caller = CallerOfState(state, callers != nullptr ? *callers : SampleCallerDay());
    if (caller != nullptr) records.caller = LoadedCaller(*caller, records.clock);
    Expansion expansion{line, std::nullopt};
    try {
        ExpandMacros(board->terminal, records, expansion.text);
    } catch (const RunEnded& ended) {
        expansion.stop = ended.exitCode;
    }
    return expansion;
}

LineState Sections::StateOf(int16_t line) const {
    if (line > Begin() && line < User()) return LineState::Header;
    if (line > User() && line < End()) return LineState::PastCaller;
    if (line > End() && line < Skip()) return LineState::Footer;
    if (line == layout.onlineLineNumber && CallerSectionPrinted()) return LineState::OnlineLine;
    return LineState::NotPrinted;
}

int32_t Sections::PrintRank(int16_t line) const {
    // The ONLINE line is printed after the caller lines, before the footer.
    const LineState state = StateOf(line);
    if (state == LineState::OnlineLine) return End() * 2 - 1;
    return state == LineState::NotPrinted ? 0 : line * 2;
}

CheckContext::CheckContext(std::string_view templateBytes, const CheckInput& checkInput)
    : bytes(templateBytes), input(checkInput), file(ReadLines(templateBytes)) {
    const size_t count = std::min(file.lines.size(), static_cast<size_t>(TemplateLineCapacity));
    lines.reserve(count);
    for (size_t i = 0; i < count; ++i) lines.push_back(file.lines[i].text);
    reading = ReadTemplateLayout(lines);
    ReadSections();
}

bool CheckContext::LoaderGetsThere() const {
    return file.lines.size() <= static_cast<size_t>(TemplateLineCapacity) && !file.overReadLimit;
}

void CheckContext::ReadSections() {
    // Past a template error, a 51st line or the read bound the board prints nothing; the first 50
    // lines are checked as printed all the same, as findings past the board's stop.
    sections.layout = ReadTemplateLayout(lines).mended;
}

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
    diagnostic.endColumn = column == 0 ? 0 : column + std::max(width, 1);
    return diagnostic;
}

std::pair<int32_t, int32_t> CheckContext::Locate(size_t offset) const {
    if (file.lines.empty()) return {1, static_cast<int32_t>(offset + 1)};
    const auto after = std::upper_bound(file.lines.begin(), file.lines.end(), offset,
                                        [](size_t at, const RawLine& line) { return at < line.start; });
    const size_t index = after == file.lines.begin() ? 0 : static_cast<size_t>(after - file.lines.begin() - 1);
    return {static_cast<int32_t>(index + 1), static_cast<int32_t>(offset - file.lines[index].start + 1)};
}

namespace {
// Whose record CallerOfState gives the state with the sample callers.
ExpandedFor SampleCallerOf(LineState state) {
    const CallerDay& day = SampleCallerDay();
    const DayCaller* caller = CallerOfState(state, day);
    if (caller == nullptr) return ExpandedFor::NoCaller;
    return !day.online.empty() && caller == &day.online[0] ? ExpandedFor::FirstOnlineCaller
                                                           : ExpandedFor::FirstPastCaller;
}
}  // namespace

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
    if (!ownRun) ownRun = RecordRun(bytes, input.clock, input.callers, true);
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

std::string Shown(std::string_view bytes) {
    std::string out;
    for (const char ch : bytes) {
        const auto byte = static_cast<uint8_t>(ch);
        if (byte == ControlByte::Escape) out += "ESC";
        else if (byte < 32 || byte == 127) {
            out += '^';
            out += byte == 127 ? '?' : static_cast<char>(byte + 64);
        } else AppendUtf8(out, Cp437Glyphs[byte]);
    }
    return out;
}

std::string Quoted(std::string_view bytes) {
    std::string quoted(1, '"');
    quoted += Shown(bytes);
    quoted += '"';
    return quoted;
}

std::string Plural(size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

int32_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<int32_t> previous(b.size() + 1);
    std::vector<int32_t> current(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) previous[j] = static_cast<int32_t>(j);
    for (size_t i = 1; i <= a.size(); ++i) {
        current[0] = static_cast<int32_t>(i);
        for (size_t j = 1; j <= b.size(); ++j) {
            const int32_t substitute = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitute});
        }
        std::swap(previous, current);
    }
    return previous[b.size()];
}

const MacroEntry* MacroTokenAt(std::string_view upper, size_t at) {
    // No token begins another, so at most one matches; the token index narrows the candidates.
    if (at + 2 >= upper.size()) return nullptr;
    const TokenIndex& index = MacroTokenIndex;
    const size_t key = TokenKey(static_cast<uint8_t>(upper[at + 1]), static_cast<uint8_t>(upper[at + 2]));
    for (uint8_t k = index.start[key]; k < index.start[key + 1]; ++k) {
        const MacroEntry& candidate = MacroCatalogue[index.order[k]];
        if (upper.compare(at, candidate.token.size(), candidate.token) == 0) return &candidate;
    }
    return nullptr;
}

size_t ArgumentClose(std::string_view upper, size_t open) {
    for (size_t at = open; at < upper.size(); ++at) {
        if (upper[at] == ')') return at;
        if (upper[at] != '@') continue;
        // A macro call inside the argument is replaced first, its own ")" with it.
        const MacroEntry* entry = MacroTokenAt(upper, at);
        if (entry == nullptr || entry->argument == ArgumentKind::None) continue;
        const size_t inner = upper.find(')', at + entry->token.size());
        if (inner == std::string_view::npos) return inner;
        at = inner;
    }
    return std::string_view::npos;
}

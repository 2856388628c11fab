#include "check/template_check.h"

#include <algorithm>
#include <cstdint>
#include <tuple>

#include "check/check_context.h"

namespace {
// The families behind the catalogue, in the order they run; a new family is one more entry.
struct CheckFamily {
    std::string_view name;
    void (*run)(CheckContext& context);
};
constexpr CheckFamily CheckFamilies[] = {
    {"file shape", CheckFileShape},
    {"markers and directives", CheckMarkersAndDirectives},
    {"macros and percent", CheckMacrosAndPercent},
    {"escapes and layout", CheckEscapesAndLayout},
    {"list area", CheckListArea},
    {"terminals", CheckCallerTerminals},
};

// A caller line is printed once per caller: a finding made again at the same place is reported
// once, as first made (the sort keeps the order of making within one place).
// Kept in place: a finding moves only once a repeat before it has been dropped.
void DropRepeats(std::vector<Diagnostic>& found) {
    size_t kept = 0;
    size_t placeStart = 0;
    for (size_t at = 0; at < found.size(); ++at) {
        Diagnostic& diagnostic = found[at];
        if (kept > 0 &&
            std::tie(found[kept - 1].line, found[kept - 1].column) != std::tie(diagnostic.line, diagnostic.column))
            placeStart = kept;
        const auto from = found.begin() + static_cast<std::ptrdiff_t>(placeStart);
        const bool repeat = std::any_of(from, found.begin() + static_cast<std::ptrdiff_t>(kept),
                                        [&](const Diagnostic& k) { return k.message == diagnostic.message; });
        if (repeat) continue;
        if (kept != at) found[kept] = std::move(diagnostic);
        ++kept;
    }
    found.resize(kept);
}

// Where the board first stops: a loader's stop prints nothing, a run's stop prints what came before.
struct FirstStop {
    int32_t line = 0;  // 0: the board runs to the end (or cannot read the file)
    bool loader = false;
};

// The tests follow the board's own course: too many lines, too many bytes, a loader error, and
// only then the run. A later cause is never reached when an earlier one applies.
FirstStop FindFirstStop(CheckContext& context) {
    if (context.file.lines.size() > static_cast<size_t>(TemplateLineCapacity)) return {TemplateLineCapacity + 1, true};
    if (context.file.overReadLimit) return {static_cast<int32_t>(context.file.lines.size() + 1), true};
    if (context.reading.error) return {context.reading.error->line, true};
    for (const RunEvent& event : context.BoardRun().events)
        if (IsRunStop(event.kind)) return {event.line < 1 ? 0 : event.line, false};
    return {};
}

bool IsAboutTheWholeFile(CheckId check) {
    return check == CheckId::LineEnds || check == CheckId::LineCount || check == CheckId::EndOfFile ||
           check == CheckId::FileName;
}

void MarkPastStop(CheckContext& context) {
    const FirstStop stop = FindFirstStop(context);
    if (stop.line == 0) return;
    const Sections& sections = context.sections;
    const auto rank = [&](int32_t line) {
        return line > context.LineCount() ? 0 : sections.PrintRank(static_cast<int16_t>(line));
    };
    for (Diagnostic& diagnostic : context.found) {
        if (IsAboutTheWholeFile(diagnostic.check)) continue;
        if (diagnostic.line == stop.line && diagnostic.severity == Severity::Error) continue;
        const bool past = stop.loader ? diagnostic.line > stop.line || rank(diagnostic.line) > 0
                                      : rank(diagnostic.line) > rank(stop.line);
        if (!past) continue;
        diagnostic.pastStop = true;
        diagnostic.stopLine = stop.line;
    }
}

// "; accept CHECK[,CHECK...] ["TEXT"]" on a line the board never prints.
struct Acceptance {
    std::bitset<CheckCount> checks;
    std::string text;  // upper case; empty: every line
};

std::optional<Acceptance> ReadAcceptance(std::string_view line) {
    constexpr std::string_view Word = "ACCEPT";
    const ShortText upperText = UpperCasedText(ShortText::From(line));
    std::string_view rest = upperText.View();
    auto skipBlanks = [&] { rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size())); };
    skipBlanks();
    if (rest.empty() || rest.front() != ';') return std::nullopt;
    rest.remove_prefix(1);
    skipBlanks();
    if (rest.substr(0, Word.size()) != Word || rest.size() == Word.size() || rest[Word.size()] != ' ')
        return std::nullopt;
    rest.remove_prefix(Word.size());
    skipBlanks();
    Acceptance acceptance;
    const std::string_view names = rest.substr(0, std::min(rest.find(' '), rest.size()));
    // With "x,y" `from` goes 0, 2, 4 and the loop ends, as 4 exceeds the size 3. The "<=" means
    // that an empty name, as after the comma in "x,", is looked up too and not skipped.
    for (size_t from = 0; from <= names.size();) {
        const size_t comma = std::min(names.find(',', from), names.size());
        std::string name(names.substr(from, comma - from));
        for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        const std::optional<CheckId> id = CheckNamed(name);
        // One unknown name voids the whole line, the valid names before it included.
        if (!id) return std::nullopt;
        acceptance.checks.set(static_cast<size_t>(*id));
        from = comma + 1;
    }
    rest.remove_prefix(names.size());
    skipBlanks();
    if (rest.empty()) return acceptance;
    // A bare pair of quotes is refused, because an empty text would otherwise accept the checks on
    // every line.
    if (rest.size() < 3 || rest.front() != '"' || rest.back() != '"') return std::nullopt;
    acceptance.text = std::string(rest.substr(1, rest.size() - 2));
    return acceptance;
}

void DropAccepted(CheckContext& context) {
    std::vector<Acceptance> accepted;
    for (int16_t line = 1; line <= context.LineCount(); ++line) {
        if (context.sections.StateOf(line) != LineState::NotPrinted) continue;
        if (std::optional<Acceptance> acceptance = ReadAcceptance(context.Text(line).View()))
            accepted.push_back(std::move(*acceptance));
    }
    const std::bitset<CheckCount>& ignored = context.input.ignored;
    if (accepted.empty() && ignored.none()) return;
    std::erase_if(context.found, [&](const Diagnostic& diagnostic) {
        const auto check = static_cast<size_t>(diagnostic.check);
        if (ignored.test(check)) return true;
        // An accept line travels with the template: it may quiet a warning, never pass an error.
        if (diagnostic.severity == Severity::Error) return false;
        const bool inFile = diagnostic.line >= 1 && diagnostic.line <= static_cast<int32_t>(context.file.lines.size());
        const std::string upper =
            inFile ? std::string(UpperCasedText(context.TextOfAnyLine(diagnostic.line)).View()) : "";
        return std::any_of(accepted.begin(), accepted.end(), [&](const Acceptance& acceptance) {
            return acceptance.checks.test(check) &&
                   (acceptance.text.empty() || (inFile && upper.find(acceptance.text) != std::string::npos));
        });
    });
}
// Each finding's lines and columns as bytes, in the one index of the board's lines.
void PlaceInBytes(CheckContext& context) {
    const LineIndex index = context.file.Index();
    const size_t end = context.bytes.size();
    for (Diagnostic& diagnostic : context.found) {
        const size_t start = index.OffsetOf(diagnostic.line, diagnostic.column, end);
        const bool wholeLine = diagnostic.column == 0 || diagnostic.endColumn == 0;
        const int32_t endLine = diagnostic.endLine > 0 ? diagnostic.endLine : diagnostic.line;
        diagnostic.start = static_cast<uint32_t>(start);
        diagnostic.end = static_cast<uint32_t>(
            std::max(start, index.OffsetOf(endLine, wholeLine ? INT32_MAX : diagnostic.endColumn, end)));
    }
}
}  // namespace

std::vector<Diagnostic> CheckTemplate(std::string_view bytes, const CheckInput& input) {
    CheckContext context(bytes, input);
    // A template that could not be read has nothing else to check, and the board no run to stop.
    if (input.unread) {
        CheckReading(context);
        DropAccepted(context);
        return std::move(context.found);
    }
    for (const CheckFamily& family : CheckFamilies) family.run(context);
    std::stable_sort(context.found.begin(), context.found.end(), [](const Diagnostic& a, const Diagnostic& b) {
        return std::tie(a.line, a.column) < std::tie(b.line, b.column);
    });
    DropRepeats(context.found);
    MarkPastStop(context);
    DropAccepted(context);
    PlaceInBytes(context);
    return std::move(context.found);
}

// The file name stays empty and no check is ignored in this form; callers who need either fill a
// CheckInput themselves.
std::vector<Diagnostic> CheckTemplate(std::string_view bytes, const ClockReading& clock, const CallerDay* callers,
                                      const RunRecord* preview) {
    CheckInput input;
    input.clock = clock;
    input.callers = callers;
    input.preview = preview;
    return CheckTemplate(bytes, input);
}

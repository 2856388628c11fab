#include "check/template_check.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <optional>
#include <set>
#include <tuple>

#include "driver/program_run.h"
#include "driver/sample_callers.h"
#include "driver/widest_callers.h"
#include "macros/expansion_engine.h"
#include "macros/macro_catalogue.h"
#include "template/template_loader.h"
#include "terminal/ansi_writer.h"
#include "terminal/glyphs.h"
#include "text/control_bytes.h"
#include "text/exit_codes.h"
#include "text/run_record.h"
#include "text/run_stop.h"
#include "text/sauce_record.h"
#include "text/text_file.h"
#include "text/utf8.h"

namespace {
using ControlByte::CarriageReturn;
using ControlByte::EndOfFileMark;
using ControlByte::Escape;
using ControlByte::LineFeed;
constexpr int32_t LineKeep = ShortTextCapacity;
constexpr int32_t MaximumEdits = 2;
constexpr std::string_view PercentToken = "$PERCENT(";
constexpr uint8_t PercentBarArguments = 5;
constexpr uint8_t PercentShareArguments = 2;

// How each macro's argument acts, for the messages about widths; keyed by catalogue token.
enum class WidthRule : uint8_t { NoArgument, TextWidth, NumberWidth, YearSwitch, Separator, CharacterCodes };
struct MacroRule {
    std::string_view token;
    WidthRule rule;
};
// clang-format off
constexpr MacroRule MacroRules[] = {
    {"@FIRST_NAME(", WidthRule::TextWidth},   {"@LAST_NAME(", WidthRule::TextWidth},
    {"@NAME(", WidthRule::TextWidth},         {"@WHOTEXT(", WidthRule::TextWidth},
    {"@LOGIN_TIME(", WidthRule::Separator},   {"@LOGOUT_TIME(", WidthRule::Separator},
    {"@LOGIN_YEAR(", WidthRule::YearSwitch},  {"@ONLINE_TIME(", WidthRule::Separator},
    {"@NODE(", WidthRule::NumberWidth},       {"@NEWU(", WidthRule::CharacterCodes},
    {"@YEAR(", WidthRule::YearSwitch},        {"@TOTAL_MIN(", WidthRule::NumberWidth},
    {"@TOTAL_TIME(", WidthRule::Separator},   {"@TOTAL_USERS(", WidthRule::NumberWidth},
    {"@NEW_USERS(", WidthRule::NumberWidth},
};
// clang-format on

WidthRule RuleOf(const MacroEntry& entry) {
    static const std::array<WidthRule, MacroCount> byEntry = [] {
        std::array<WidthRule, MacroCount> rules{};
        for (size_t e = 0; e < MacroCount; ++e)
            for (const MacroRule& rule : MacroRules)
                if (rule.token == MacroCatalogue[e].token) rules[e] = rule.rule;
        return rules;
    }();
    return byEntry[static_cast<size_t>(&entry - MacroCatalogue.data())];
}

// One line as the board's reader delivers it, with where its bytes lie in the file.
struct RawLine {
    size_t start;
    size_t contentEnd;  // the CR, the end-of-file mark or the end of the data
    ShortText text;
};

struct FileLines {
    std::vector<RawLine> lines;  // every line, also past the 50th
    size_t readEnd;              // where reading stopped: the end-of-file mark or the end
    bool overReadLimit;          // the board stops reading before the end, past TextFileReadLimit
};

InputTextFile reader{};

void ReadAllLines(std::string_view bytes, FileLines& file);

FileLines ReadLines(std::string_view bytes) {
    FileLines file{{}, 0, false};
    UseMemoryImageForTextFiles(bytes);
    OpenTextFile(reader, "");
    try {
        ReadAllLines(bytes, file);
    } catch (const RunEnded&) {
        file.overReadLimit = true;
    }
    file.readEnd = TextFileImageOffset(reader);
    AbandonTextFile(reader);
    UseFileSystemForTextFiles();
    return file;
}

void ReadAllLines(std::string_view bytes, FileLines& file) {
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

// Template bytes for a message: ESC as "ESC", other control bytes as ^X, the rest as the glyph the
// board shows, so that nothing of a template reaches the author's terminal as a control.
std::string Shown(std::string_view bytes) {
    std::string out;
    for (const char ch : bytes) {
        const auto byte = static_cast<uint8_t>(ch);
        if (byte == Escape) out += "ESC";
        else if (byte < 32 || byte == 127) {
            out += '^';
            out += byte == 127 ? '?' : static_cast<char>(byte + 64);
        } else AppendUtf8(out, Cp437Glyphs[byte]);
    }
    return out;
}

std::string Quoted(std::string_view bytes) { return "\"" + Shown(bytes) + "\""; }

// How many bytes at the start of `text` are below 0x80, found eight at a time.
size_t AsciiRun(std::string_view text) {
    constexpr uint64_t Highs = 0x8080808080808080u;
    size_t k = 0;
    for (; k + 8 <= text.size(); k += 8) {
        uint64_t word;
        std::memcpy(&word, text.data() + k, sizeof word);
        if ((word & Highs) != 0) break;
    }
    while (k < text.size() && static_cast<uint8_t>(text[k]) < 0x80) ++k;
    return k;
}

// The catalogue entry whose token begins at `at` of an upper-cased line, nullptr for none. No
// token begins another, so at most one matches; the token index narrows the candidates.
const MacroEntry* MacroTokenAt(std::string_view upper, size_t at) {
    if (at + 2 >= upper.size()) return nullptr;
    const TokenIndex& index = MacroTokenIndex;
    const size_t key = TokenKey(static_cast<uint8_t>(upper[at + 1]), static_cast<uint8_t>(upper[at + 2]));
    for (uint8_t k = index.start[key]; k < index.start[key + 1]; ++k) {
        const MacroEntry& candidate = MacroCatalogue[index.order[k]];
        if (upper.compare(at, candidate.token.size(), candidate.token) == 0) return &candidate;
    }
    return nullptr;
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

std::string Plural(size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// Which record the expander sees when it expands a printed line.
enum class LineState : uint8_t { NotPrinted, Header, PastCaller, OnlineLine, Footer };

struct Sections {
    bool valid = false;  // the three required markers are there
    int16_t lineCount = 0;
    int16_t markerLine[4] = {-1, -1, -1, -1};
    int16_t onlineLine = 0;  // the ONLINE directive that counts, 0 for none

    int16_t Begin() const { return markerLine[0]; }
    int16_t User() const { return markerLine[1]; }
    int16_t End() const { return markerLine[2]; }
    int16_t Skip() const { return markerLine[3] < 0 ? static_cast<int16_t>(lineCount + 1) : markerLine[3]; }
    bool CallerSectionPrinted() const { return End() - User() >= 2; }

    LineState StateOf(int16_t line) const {
        if (!valid) return LineState::NotPrinted;
        if (line > Begin() && line < User()) return LineState::Header;
        if (line > User() && line < End()) return LineState::PastCaller;
        if (line > End() && line < Skip()) return LineState::Footer;
        if (line == onlineLine && CallerSectionPrinted()) return LineState::OnlineLine;
        return LineState::NotPrinted;
    }
};

struct Expansion {
    ShortText text;
    std::optional<uint8_t> stop;  // the exit code when the expansion ended the run
};

Expansion ExpandAsPrinted(const ShortText& line, LineState state, const ClockReading& clock) {
    PrepareExpansionState(clock);
    if (state != LineState::Header) FillSampleCaller(0);
    if (state == LineState::OnlineLine || state == LineState::Footer) FillSampleOnlineCaller(0);
    Expansion expansion{line, std::nullopt};
    try {
        ExpandMacros(expansion.text);
    } catch (const RunEnded& ended) {
        expansion.stop = ended.exitCode;
    }
    return expansion;
}

class Checker {
public:
    Checker(std::string_view templateBytes, const ClockReading& runClock, const CallerDay* day,
            const RunRecord* previewRecord)
        : bytes(templateBytes), clock(runClock), callers(day), preview(previewRecord), file(ReadLines(templateBytes)) {}

    std::vector<Diagnostic> Run() {
        CheckLineEnds();
        CheckEncoding();
        CheckLineLength();
        CheckReadLimit();
        CheckLineCount();
        ReadLayout();
        CheckMarkers();
        CheckDirectives();
        for (int16_t line = 1; line <= sections.lineCount; ++line) {
            const LineState state = sections.StateOf(line);
            if (state == LineState::NotPrinted) continue;
            // The ONLINE line prints the directive's value: the line starts after "ONLINE=" there.
            const size_t printedFrom = state == LineState::OnlineLine ? OnlineValueStart(line) : 0;
            CheckMacros(line, printedFrom);
            CheckPercent(line, state, printedFrom);
        }
        CheckRun();
        CheckEndOfFile();
        std::stable_sort(found.begin(), found.end(), [](const Diagnostic& a, const Diagnostic& b) {
            return std::tie(a.line, a.column) < std::tie(b.line, b.column);
        });
        DropRepeats();
        return std::move(found);
    }

private:
    std::string_view bytes;
    ClockReading clock;
    const CallerDay* callers;
    const RunRecord* preview;  // the run of these bytes already made, nullptr to make it here
    FileLines file;
    Sections sections;
    std::vector<Diagnostic> found;

    // Expansions already made: the same printed text in the same state expands the same way.
    struct KnownExpansion {
        LineState state;
        ShortText printed;
        Expansion expansion;
    };
    std::vector<KnownExpansion> expansions;

    const Expansion& ExpandedOnce(const ShortText& printed, LineState state) {
        for (const KnownExpansion& known : expansions)
            if (known.state == state && known.printed.View() == printed.View()) return known.expansion;
        expansions.push_back({state, printed, ExpandAsPrinted(printed, state, clock)});
        return expansions.back().expansion;
    }

    void Add(int32_t line, int32_t column, Severity severity, CheckId check, std::string message) {
        found.push_back({line, column, severity, check, std::move(message)});
    }

    // A caller line is printed once per caller: a finding made again at the same place is
    // reported once, as first made (the sort keeps the order of making within one place).
    void DropRepeats() {
        std::vector<Diagnostic> kept;
        kept.reserve(found.size());
        size_t placeStart = 0;
        for (Diagnostic& diagnostic : found) {
            if (!kept.empty() &&
                std::tie(kept.back().line, kept.back().column) != std::tie(diagnostic.line, diagnostic.column))
                placeStart = kept.size();
            const bool repeat = std::any_of(kept.begin() + static_cast<std::ptrdiff_t>(placeStart), kept.end(),
                                            [&](const Diagnostic& k) { return k.message == diagnostic.message; });
            if (!repeat) kept.push_back(std::move(diagnostic));
        }
        found = std::move(kept);
    }

    // The board's line holding file offset `offset`, and the column there.
    std::pair<int32_t, int32_t> Locate(size_t offset) const {
        int32_t line = 1;
        for (size_t i = 0; i < file.lines.size(); ++i) {
            if (file.lines[i].start <= offset) line = static_cast<int32_t>(i + 1);
        }
        if (file.lines.empty()) return {1, static_cast<int32_t>(offset + 1)};
        return {line, static_cast<int32_t>(offset - file.lines[static_cast<size_t>(line - 1)].start + 1)};
    }

    const ShortText& Text(int16_t line) const { return file.lines[static_cast<size_t>(line - 1)].text; }

    void CheckLineEnds() {
        size_t count = 0;
        size_t first = 0;
        const std::string_view read = bytes.substr(0, file.readEnd);
        for (size_t i = read.find(static_cast<char>(LineFeed)); i != std::string_view::npos;
             i = read.find(static_cast<char>(LineFeed), i + 1)) {
            if (i > 0 && read[i - 1] == CarriageReturn) continue;
            if (count++ == 0) first = i;
        }
        if (count == 0) return;
        const auto [line, column] = Locate(first);
        Add(line, column, Severity::Warning, CheckId::LineEnds,
            Plural(count, "line feed", "line feeds") +
                " without a carriage return: the board ends a line only at CR, so it reads this file as " +
                Plural(file.lines.size(), "line", "lines") +
                " and shows each LF as a glyph; save the template with CR LF line ends (unix2dos, or :set ff=dos "
                "in vim)");
    }

    void CheckEncoding() {
        for (size_t index = 0; index < file.lines.size(); ++index) {
            const RawLine& line = file.lines[index];
            // A line whose high bytes do not all form UTF-8 is code-page-437 text, box drawings and all.
            const std::string_view content = bytes.substr(0, line.contentEnd);
            size_t at = 0;  // where the first UTF-8 character starts
            Utf8Character first{0, 0};
            size_t count = 0;
            bool allUtf8 = true;
            for (size_t i = line.start; i < line.contentEnd && allUtf8;) {
                if (static_cast<uint8_t>(bytes[i]) < 0x80) {
                    i += AsciiRun(bytes.substr(i, line.contentEnd - i));
                    continue;
                }
                // A high byte starts a character of two bytes or more, or none (length 0).
                const Utf8Character character = DecodeUtf8(content, i);
                if (character.length == 0) {
                    allUtf8 = false;
                } else if (count++ == 0) {
                    at = i;
                    first = character;
                }
                i += character.length == 0 ? 1 : character.length;
            }
            if (!allUtf8 || count == 0) continue;
            const char32_t code = first.code;
            const size_t length = first.length;
            std::string typed;
            AppendUtf8(typed, code);
            std::string message = "\"" + typed + "\" is written in UTF-8 as " + Plural(length, "byte", "bytes") +
                                  ", which the board shows as " + Quoted(bytes.substr(at, length));
            const auto cp437 = std::find(Cp437Glyphs.begin() + 1, Cp437Glyphs.end() - 1, code);
            if (cp437 != Cp437Glyphs.end() - 1) {
                const auto byte = static_cast<unsigned>(cp437 - Cp437Glyphs.begin());
                constexpr char Hex[] = "0123456789ABCDEF";
                message += std::string(" (code page 437 has it as byte ") + Hex[byte >> 4] + Hex[byte & 15] + ")";
            }
            if (count > 1)
                message += "; " + Plural(count - 1, "more UTF-8 character", "more UTF-8 characters") + " in this line";
            message += "; save the template in code page 437 (quorvin-render --convert, or iconv -f UTF-8 -t CP437)";
            Add(static_cast<int32_t>(index + 1), static_cast<int32_t>(at - line.start + 1), Severity::Warning,
                CheckId::Encoding, std::move(message));
        }
    }

    void CheckLineLength() {
        for (size_t index = 0; index < file.lines.size(); ++index) {
            const RawLine& line = file.lines[index];
            const size_t length = line.contentEnd - line.start;
            if (length <= static_cast<size_t>(LineKeep)) continue;
            const std::string_view whole = bytes.substr(line.start, length);
            std::string upper(whole);
            for (char& ch : upper) ch = static_cast<char>(UpCaseChar(static_cast<uint8_t>(ch)));
            std::vector<std::string> lost;
            // Whatever begins in the lost part, or begins before it and reaches into it.
            for (size_t at = 0; at < upper.size() && lost.size() < 6; ++at) {
                auto reaches = [&](size_t size) { return at + size > static_cast<size_t>(LineKeep); };
                if (upper[at] == '@') {
                    for (const MacroEntry& entry : MacroCatalogue) {
                        if (upper.compare(at, entry.token.size(), entry.token) == 0 && reaches(entry.token.size())) {
                            lost.push_back(std::string(entry.token) + " at column " + std::to_string(at + 1));
                        }
                    }
                } else if (upper.compare(at, PercentToken.size(), PercentToken) == 0 && reaches(PercentToken.size())) {
                    lost.push_back("$PERCENT( at column " + std::to_string(at + 1));
                } else if (static_cast<uint8_t>(upper[at]) == Escape && reaches(2)) {
                    lost.push_back("an escape sequence at column " + std::to_string(at + 1));
                } else if (upper[at] == '[' && reaches(1)) {
                    for (const std::string_view marker : MarkerTexts) {
                        if (upper.compare(at, marker.size(), marker) == 0) {
                            lost.push_back(std::string(marker) + " at column " + std::to_string(at + 1));
                        }
                    }
                }
            }
            std::string message = "the line is " + std::to_string(length) +
                                  " characters long; the board keeps the first 255 and loses the last " +
                                  std::to_string(length - static_cast<size_t>(LineKeep));
            if (!lost.empty()) {
                message += ", with";
                for (size_t i = 0; i < lost.size(); ++i) message += (i == 0 ? " " : ", ") + lost[i];
            }
            message += "; split it into shorter lines";
            Add(static_cast<int32_t>(index + 1), LineKeep + 1, Severity::Warning, CheckId::LineLength,
                std::move(message));
        }
    }

    void CheckReadLimit() {
        if (!file.overReadLimit) return;
        const auto line = static_cast<int32_t>(file.lines.size() + 1);  // the line being read
        Add(line, 0, Severity::Error, CheckId::LineLength,
            "the board stops reading after " + std::to_string(TextFileReadLimit) +
                " bytes, in the middle of this line, with \"Runtime error 005\" (exit 5); a template is at most 50 "
                "lines of 255 characters");
    }

    void CheckLineCount() {
        if (file.lines.size() <= static_cast<size_t>(TemplateLineCapacity)) return;
        Add(TemplateLineCapacity + 1, 0, Severity::Error, CheckId::LineCount,
            "the template has " + std::to_string(file.lines.size()) +
                " lines; the board reads at most 50 and stops with \"Error in quorvin.frm in line 51.\"; remove " +
                Plural(file.lines.size() - static_cast<size_t>(TemplateLineCapacity), "line", "lines") +
                " (notes after [SKIP] count too)");
    }

    void ReadLayout() {
        sections.lineCount =
            static_cast<int16_t>(std::min(file.lines.size(), static_cast<size_t>(TemplateLineCapacity)));
        for (int16_t line = 1; line <= sections.lineCount; ++line) {
            const MarkerKind marker = ReadMarker(Text(line));
            if (marker != MarkerKind::None) sections.markerLine[static_cast<size_t>(marker)] = line;
            const DirectiveReading directive = ReadDirective(Text(line));
            if (directive.kind == DirectiveKind::Online && !directive.faulty) sections.onlineLine = line;
        }
        sections.valid = file.lines.size() <= static_cast<size_t>(TemplateLineCapacity) && !file.overReadLimit &&
                         sections.Begin() > 0 && sections.User() > 0 && sections.End() > 0;
    }

    void CheckMarkers() {
        const int16_t count = sections.lineCount;
        const bool loaderGetsThere =
            file.lines.size() <= static_cast<size_t>(TemplateLineCapacity) && !file.overReadLimit;
        for (size_t m = 0; m < 3 && loaderGetsThere; ++m) {
            if (sections.markerLine[m] > 0) continue;
            Add(count + 1, 0, Severity::Error, CheckId::Marker,
                std::string(MarkerTexts[m]) + " is missing: the board stops with \"Error in quorvin.frm in line " +
                    std::to_string(count + 1) + ".\" (the line after the last); add a line " +
                    std::string(MarkerTexts[m]));
        }
        for (int16_t line = 1; line <= count; ++line) {
            const MarkerKind marker = ReadMarker(Text(line));
            if (marker != MarkerKind::None) {
                const int16_t counting = sections.markerLine[static_cast<size_t>(marker)];
                if (counting != line) {
                    Add(line, 0, Severity::Warning, CheckId::Marker,
                        std::string(MarkerTexts[static_cast<size_t>(marker)]) + " comes again in line " +
                            std::to_string(counting) + "; only the last one counts, so this line is an ordinary line");
                }
                continue;
            }
            // The key begins with the first non-blank character and ends with the last: a line
            // with neither "[" nor "]" there cannot be near a marker.
            const std::string_view raw = Text(line).View();
            const size_t first = raw.find_first_not_of(' ');
            if (first == std::string_view::npos || (raw[first] != '[' && raw[raw.find_last_not_of(' ')] != ']'))
                continue;
            const ShortText key = MarkerKey(Text(line));
            const std::string_view view = key.View();
            for (const std::string_view text : MarkerTexts) {
                if (EditDistance(view, text) > MaximumEdits) continue;
                Add(line, 0, Severity::Warning, CheckId::Marker,
                    Quoted(Text(line).View()) + " is no marker (a marker is exactly " + std::string(text) +
                        " once blanks are removed, in any case), so the board treats it as an ordinary line; did "
                        "you mean " +
                        std::string(text) + "?");
                break;
            }
        }
        if (!sections.valid) return;
        auto order = [&](int16_t before, int16_t after, std::string_view what) {
            if (before < after) return;
            Add(after, 0, Severity::Warning, CheckId::Marker,
                std::string(MarkerTexts[static_cast<size_t>(LineIndexOf(after))]) + " (line " + std::to_string(after) +
                    ") comes before " + std::string(MarkerTexts[static_cast<size_t>(LineIndexOf(before))]) + " (line " +
                    std::to_string(before) + "), so the " + std::string(what) +
                    " is empty; put the markers in the order [HEADER_BEGIN], [USER], [HEADER_END], [SKIP]");
        };
        order(sections.Begin(), sections.User(), "header");
        order(sections.User(), sections.End(), "caller section");
        if (sections.markerLine[3] > 0) order(sections.End(), sections.markerLine[3], "footer");
    }

    int16_t LineIndexOf(int16_t line) const {
        for (int16_t m = 0; m < 4; ++m)
            if (sections.markerLine[m] == line) return m;
        return 0;
    }

    void CheckDirectives() {
        for (int16_t line = 1; line <= sections.lineCount; ++line) {
            const ShortText& text = Text(line);
            const DirectiveReading reading = ReadDirective(text);
            if (reading.kind == DirectiveKind::None) continue;
            const std::string keyword(DirectiveKeywords[static_cast<size_t>(reading.kind)]);
            int32_t lead = 1;
            while (text.HasAt(lead, ' ')) ++lead;
            const int32_t after = lead + static_cast<int32_t>(keyword.size());
            if (reading.faulty && reading.column < 0) {
                const std::string next = text.At(after) == 0
                                             ? "the line ends"
                                             : "it is " + Quoted(std::string(1, static_cast<char>(text.At(after))));
                Add(line, after, Severity::Error, CheckId::Directive,
                    "the line begins with " + keyword + ", so the board reads it as the " + keyword +
                        " directive; a blank or \"=\" must follow " + keyword + " but " + next +
                        "; the board stops with \"Error in quorvin.frm in line " + std::to_string(line) +
                        ".\"; write " + keyword +
                        "=value, or begin a text line with another character (ESC[0m, for one)");
                continue;
            }
            if (reading.faulty) {
                const char wrong = static_cast<char>(text.At(lead + reading.column - 1));
                Add(line, lead + reading.column - 1, Severity::Error, CheckId::Directive,
                    "the SHOW value must be a whole number, up to a \";\" and with nothing behind it (SHOW=12 or "
                    "SHOW=12;note); here the board stops at " +
                        Quoted(std::string(1, wrong)) + " with \"Error in quorvin.frm in " + std::to_string(line) +
                        ":" + std::to_string(reading.column) + ".\"");
                continue;
            }
            const LineState state = sections.StateOf(line);
            if (state != LineState::NotPrinted && state != LineState::OnlineLine) {
                std::string message = "this printed line begins with " + keyword +
                                      ", so the board also reads it as the " + keyword + " directive";
                if (reading.kind == DirectiveKind::Online) {
                    message += line == sections.onlineLine ? "; the rest of the line, " + Quoted(reading.value.View()) +
                                                                 ", becomes the line shown for every caller on line"
                                                           : " (a later ONLINE line counts instead)";
                }
                message += "; begin a text line with another character (ESC[0m, for one)";
                Add(line, lead, Severity::Warning, CheckId::Directive, std::move(message));
            } else if (reading.kind == DirectiveKind::Online && line != sections.onlineLine &&
                       sections.onlineLine > 0) {
                Add(line, lead, Severity::Note, CheckId::Directive,
                    "a later ONLINE line (line " + std::to_string(sections.onlineLine) +
                        ") counts instead of this one");
            }
        }
    }

    size_t OnlineValueStart(int16_t line) const {
        size_t lead = 0;
        while (Text(line).HasAt(static_cast<int32_t>(lead + 1), ' ')) ++lead;
        return lead + DirectiveKeywords[static_cast<size_t>(DirectiveKind::Online)].size() + 1;
    }

    void CheckMacros(int16_t line, size_t printedFrom) {
        const ShortText& text = Text(line);
        const ShortText upper = UpperCasedText(text);
        const std::string_view view = upper.View();
        std::array<int32_t, MacroCount> uses{};
        for (size_t at = view.find('@'); at != std::string_view::npos; at = view.find('@', at + 1)) {
            const MacroEntry* entry = MacroTokenAt(view, at);
            const auto column = static_cast<int32_t>(at + 1);
            if (entry == nullptr) {
                CheckNearMacro(line, view, at);
                continue;
            }
            if (++uses[static_cast<size_t>(entry - MacroCatalogue.data())] == MacroPassLimit + 1) {
                Add(line, column, Severity::Warning, CheckId::Macro,
                    std::string(entry->token.substr(0, entry->token.find('('))) +
                        " comes more than five times in this line; the board replaces the first five and prints this "
                        "sixth one as written");
            }
            if (entry->argument == ArgumentKind::None) {
                CheckWordAfterMacro(line, text, at, *entry);
                continue;
            }
            const size_t open = at + entry->token.size();
            const size_t close = view.find(')', open);
            const WidthRule rule = RuleOf(*entry);
            if (close != std::string_view::npos && rule != WidthRule::TextWidth && rule != WidthRule::NumberWidth)
                continue;
            const std::string name(entry->token);
            if (close == std::string_view::npos && at == printedFrom) {
                // At the start of a line the computed end falls before the line: the whole rest
                // becomes the argument, and stays printed as well.
                Add(line, column, Severity::Warning, CheckId::Macro,
                    name +
                        " has no \")\": at the start of a line the board takes the rest of the line as the "
                        "argument and prints that rest as well; close the argument with \")\"");
                continue;
            }
            if (close == std::string_view::npos) {
                std::string effect = rule == WidthRule::TextWidth ? "a width of 0, so the value gets \"..\" appended"
                                     : rule == WidthRule::NumberWidth ? "a width of 0, so the bare number is shown"
                                     : rule == WidthRule::YearSwitch  ? "switch 0, so the year has two digits"
                                     : rule == WidthRule::Separator ? "no separator, so hours and minutes run together"
                                                                    : "character code 0, a blank";
                Add(line, column, Severity::Warning, CheckId::Macro,
                    name + " has no \")\": the board takes an empty argument (" + effect +
                        ") and prints the rest of the line as written; close the argument with \")\"");
                continue;
            }
            const ShortText argument = ShortText::From(text.View().substr(open, close - open));
            const IntegerReading width = TextToInteger(argument);
            const std::string effect =
                rule == WidthRule::TextWidth ? "the value gets \"..\" appended" : "the bare number is shown";
            if (width.errorPosition != 0) {
                Add(line, column, Severity::Warning, CheckId::Macro,
                    "the width " + Quoted(argument.View()) + " of " + name +
                        " is no whole number, so it counts as 0 and " + effect + "; write a number such as " + name +
                        "20)");
            } else if (width.value < 0) {
                Add(line, column, Severity::Warning, CheckId::Macro,
                    "the width " + std::to_string(width.value) + " of " + name + " is negative, so " + effect);
            } else if (width.value > LineKeep) {
                Add(line, column, Severity::Warning, CheckId::Macro,
                    "the width " + std::to_string(width.value) + " of " + name +
                        " is above 255: the value is filled to 255 characters and the rest of the line is lost");
            }
        }
    }

    // "@MINUTES" is @MIN and "UTES": a macro matched at the start of a longer word.
    void CheckWordAfterMacro(int16_t line, const ShortText& text, size_t at, const MacroEntry& entry) {
        const std::string_view view = text.View();
        size_t end = at + entry.token.size();
        while (end < view.size() && (std::isalpha(static_cast<unsigned char>(view[end])) || view[end] == '_')) ++end;
        if (end == at + entry.token.size()) return;
        const std::string_view rest = view.substr(at + entry.token.size(), end - at - entry.token.size());
        Add(line, static_cast<int32_t>(at + 1), Severity::Warning, CheckId::Macro,
            Quoted(view.substr(at, end - at)) + " is the macro " + std::string(entry.token) + " followed by " +
                Quoted(rest) + ": the board replaces " + std::string(entry.token) + " and prints " + Quoted(rest) +
                " after its value; end the macro with a character that is no letter, or check its name");
    }

    void CheckNearMacro(int16_t line, std::string_view view, size_t at) {
        // An "@" right after a letter or digit is most likely an address, not a macro.
        if (at > 0 && std::isalnum(static_cast<unsigned char>(view[at - 1]))) return;
        size_t end = at + 1;
        while (end < view.size() && (std::isalnum(static_cast<unsigned char>(view[end])) || view[end] == '_')) ++end;
        if (end - at - 1 < 3) return;
        if (end < view.size() && view[end] == '(') ++end;
        const std::string_view word = view.substr(at, end - at);
        std::string_view best;
        int32_t bestDistance = MaximumEdits + 1;
        for (const MacroEntry& entry : MacroCatalogue) {
            const int32_t distance = EditDistance(word, entry.token);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = entry.token;
            }
        }
        if (best.empty()) return;
        const bool withoutParenthesis =
            best.back() == '(' && word.back() != '(' && word == best.substr(0, best.size() - 1);
        Add(line, static_cast<int32_t>(at + 1), Severity::Warning, CheckId::Macro,
            withoutParenthesis
                ? Quoted(word) + " is no macro without its \"(\": the board prints it as written; write " +
                      std::string(best) + "width)"
                : Quoted(word) + " is no macro, so the board prints it as written; did you mean " + std::string(best) +
                      "?");
    }

    void CheckPercent(int16_t line, LineState state, size_t printedFrom) {
        const ShortText& text = Text(line);
        const ShortText upperText = UpperCasedText(text);
        const std::string_view upper = upperText.View();
        std::vector<size_t> calls;
        for (size_t at = upper.find(PercentToken); at != std::string_view::npos; at = upper.find(PercentToken, at + 1))
            calls.push_back(at);
        const Expansion& expansion =
            ExpandedOnce(TextSlice(text, static_cast<int32_t>(printedFrom + 1), ShortTextCapacity), state);
        if (expansion.stop) {
            ReportPercentStop(line, text, calls, *expansion.stop);
            return;
        }
        if (calls.empty()) return;
        if (calls.front() == printedFrom && text.View().find(')') == std::string_view::npos) {
            Add(line, 1, Severity::Warning, CheckId::Percent,
                "$PERCENT( has no \")\": at the start of a line the board takes the rest of the line as its "
                "arguments and prints that rest as well; close the arguments with \")\"");
        }
        // A call still there after the expansion stays as text on the screen.
        const ShortText afterText = UpperCasedText(expansion.text);
        const std::string_view after = afterText.View();
        size_t stays = 0;
        for (size_t at = after.find(PercentToken); at != std::string_view::npos; at = after.find(PercentToken, at + 1))
            ++stays;
        // The passes replace the first call each time, so the calls left are the last ones.
        if (stays == 0 || stays > calls.size()) return;
        const size_t first = calls[calls.size() - stays];
        Add(line, static_cast<int32_t>(first + 1), Severity::Warning, CheckId::Percent,
            "this $PERCENT( stays as text: after a replacement the board looks for another only while a \"$percent\" "
            "in small letters is left; write the calls as $percent( to have up to five replaced");
    }

    void ReportPercentStop(int16_t line, const ShortText& text, const std::vector<size_t>& calls, uint8_t code) {
        // The call to blame: the first whose written argument is wrong, else the first.
        int32_t column = calls.empty() ? 0 : static_cast<int32_t>(calls.front() + 1);
        std::string message;
        for (const size_t at : calls) {
            const std::string_view rest = text.View().substr(at + PercentToken.size());
            const size_t close = rest.find(')');
            if (close == std::string_view::npos) {
                column = static_cast<int32_t>(at + 1);
                message = "$PERCENT( has no \")\": the board takes no arguments";
                break;
            }
            const auto arguments =
                static_cast<size_t>(std::count(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(close), ',')) +
                1;
            if (arguments != PercentShareArguments && arguments != PercentBarArguments) {
                column = static_cast<int32_t>(at + 1);
                message = "$PERCENT( gets " + Plural(arguments, "argument", "arguments") + " here";
                break;
            }
        }
        if (code == ExitWrongParameterCount) {
            if (message.empty()) message = "after the macros are expanded, $PERCENT( gets a wrong number of arguments";
            message +=
                "; it takes 2 (total,part) or 5 (total,part,fill,empty,width), and the board rings the bell, "
                "shows \"Error #11: Invalid number of parameters in function $percent\" and stops (exit 11)";
        } else if (code == ExitDivisionByZero) {
            message =
                "the bar width of this $PERCENT( is 0: the board divides by zero and stops with \"Runtime "
                "error 200\" (exit 200); give the bar a width of 1 or more";
        } else {
            message = "this $PERCENT( computes a number out of range: the board stops with \"Runtime error " +
                      std::to_string(code) + "\" (exit " + std::to_string(code) + "); use smaller totals and parts";
        }
        Add(line, column, Severity::Error, CheckId::Percent, std::move(message));
    }

    // The column of `sequence` (without its ESC) in the template line, 0 when the line does not hold it.
    int32_t SequenceColumn(int16_t line, std::string_view sequence, bool last = false) const {
        if (line < 1 || line > sections.lineCount) return 0;
        const std::string needle = std::string(1, static_cast<char>(Escape)) + std::string(sequence);
        const size_t at = last ? Text(line).View().rfind(needle) : Text(line).View().find(needle);
        return at == std::string_view::npos ? 0 : static_cast<int32_t>(at + 1);
    }

    void CheckSequence(const RunEvent& event) {
        const std::string_view sequence = event.text.View();
        const int32_t column = SequenceColumn(event.line, event.text.View());
        const std::string shown = Quoted("\x1b" + std::string(sequence));
        const uint8_t final = event.text.At(event.text.length);
        for (size_t i = 1; i + 1 < sequence.size(); ++i) {
            if (!std::isalpha(static_cast<unsigned char>(sequence[i]))) continue;
            Add(event.line, column, Severity::Warning, CheckId::Escape,
                "the board knows no sequence ending in " + Quoted(sequence.substr(i, 1)) +
                    ": it goes on collecting, so the sequence becomes " + shown +
                    " and the text in it vanishes; the board understands only the finals A B C D H f s u K k m J");
            return;
        }
        if (final == ControlByte::ShiftOut) {
            Add(event.line, column, Severity::Warning, CheckId::Escape,
                "the sequence " + shown + " ends in Ctrl-N, which ends it without effect: the board shows it as text");
            return;
        }
        for (size_t i = 0; i + 2 < sequence.size(); ++i) {
            if (std::isdigit(static_cast<unsigned char>(sequence[i])) &&
                std::isdigit(static_cast<unsigned char>(sequence[i + 1])) &&
                std::isdigit(static_cast<unsigned char>(sequence[i + 2])) &&
                (i == 0 || !std::isdigit(static_cast<unsigned char>(sequence[i - 1])))) {
                Add(event.line, column, Severity::Warning, CheckId::Escape,
                    "in " + shown + " a number has three or more digits; the board reads only two (" +
                        std::string(sequence.substr(i, 2)) + ") and takes the rest as a further number");
                return;
            }
        }
    }

    void ReportOpenSequence(const RunEvent& event) {
        const std::string_view sequence = event.text.View();
        const int32_t column = SequenceColumn(event.line, sequence, true);
        std::string message;
        if (sequence.empty()) {
            message =
                "ESC ends the line: the board takes the first character of the next printed line as the one "
                "after it; end the sequence on this line";
        } else {
            const auto letter = std::find_if(sequence.begin() + 1, sequence.end(),
                                             [](char ch) { return std::isalpha(static_cast<unsigned char>(ch)); });
            message = letter != sequence.end()
                          ? "the board knows no sequence ending in " + Quoted(std::string(1, *letter)) +
                                ": it goes on collecting past the end of the line, so the next printed line vanishes "
                                "up to a final character; the board understands only the finals A B C D H f s u K k m J"
                          : "the sequence " + Quoted("\x1b" + std::string(sequence)) +
                                " is still open at the end of the line: it continues on the next printed line and "
                                "swallows its text up to a final character; end it on this line";
        }
        Add(event.line, column, Severity::Warning, CheckId::Escape, std::move(message));
    }

    // `with` names the callers of the run; `day` holds them, nullptr for the built-in samples.
    void CheckRunEvents(const std::vector<RunEvent>& events, const std::string& with, const CallerDay* day,
                        std::set<std::pair<RunEventKind, int16_t>>& seen) {
        size_t scrolls = 0;
        int16_t firstScroll = 0;
        for (const RunEvent& event : events) {
            if (event.line < 1) continue;
            // A line's wrap is reported once, by the first run that makes it.
            auto fresh = [&] { return seen.insert({event.kind, event.line}).second; };
            switch (event.kind) {
                case RunEventKind::Wrapped:
                    if (fresh())
                        Add(event.line, 0, Severity::Warning, CheckId::Layout,
                            with +
                                " this printed line passes column 80 and wraps onto the next row; shorten it or narrow "
                                "its widths");
                    break;
                case RunEventKind::FilledRow:
                    if (fresh())
                        Add(event.line, 0, Severity::Warning, CheckId::Layout,
                            with +
                                " this printed line fills all 80 columns, so the cursor wraps and the line end leaves "
                                "a blank row under it; keep it to 79 columns");
                    break;
                case RunEventKind::Scrolled:
                    if (scrolls++ == 0) firstScroll = event.line;
                    break;
                default: break;
            }
        }
        const size_t callerLines = sections.valid && sections.End() > sections.User()
                                       ? static_cast<size_t>(sections.End() - sections.User() - 1)
                                       : 0;
        if (scrolls == 0 || !seen.insert({RunEventKind::Scrolled, 0}).second) return;
        // Each caller-section line is printed for every past caller and, as the ONLINE line, for every one on line.
        const size_t callerCount = day ? day->past.size() + day->online.size() : 2;
        const size_t printedCallerLines = callerLines * callerCount;
        const size_t fit = printedCallerLines > scrolls ? printedCallerLines - scrolls : 0;
        std::string message = with + " the report is taller than the screen: from this line on " +
                              Plural(scrolls, "row scrolls", "rows scroll") + " away at the top";
        if (printedCallerLines > 0) {
            message += "; with this header and footer " + Plural(fit, "caller line fits", "caller lines fit") +
                       " (the " + Plural(callerCount, "caller prints", "callers print") + " " +
                       std::to_string(printedCallerLines) + ")";
        }
        Add(firstScroll, 0, Severity::Warning, CheckId::Layout, message + "; shorten the header or the footer");
    }

    void CheckRun() {
        const RunRecord own = preview ? RunRecord{} : RecordRun(bytes, clock, callers);
        const RunRecord& record = preview ? *preview : own;
        const RunRecord widest = RecordRun(bytes, clock, &WidestCallerDay());
        ReportRunStop(record);

        // A sequence left open is reported where it opened; its continuation adds nothing.
        bool continuing = false;
        for (const RunEvent& event : record.events) {
            if (event.line < 1) continue;
            const int32_t column = SequenceColumn(event.line, event.text.View());
            switch (event.kind) {
                case RunEventKind::SequenceExecuted:
                    if (!continuing) CheckSequence(event);
                    continuing = false;
                    break;
                case RunEventKind::SequenceOpen:
                    if (continuing) break;
                    continuing = true;
                    ReportOpenSequence(event);
                    break;
                case RunEventKind::EscapeWithoutBracket:
                    Add(event.line, SequenceColumn(event.line, std::string(1, static_cast<char>(event.value))),
                        Severity::Warning, CheckId::Escape,
                        "ESC is followed by " + Quoted(std::string(1, static_cast<char>(event.value))) +
                            " instead of \"[\": the board shows ESC's glyph and drops that character");
                    break;
                case RunEventKind::MoveIgnored:
                    Add(event.line, column, Severity::Warning, CheckId::Escape,
                        "the move " + Quoted("\x1b" + std::string(event.text.View())) +
                            " would leave the screen from where the cursor is, so the board ignores it whole");
                    break;
                case RunEventKind::PositionIgnored:
                    Add(event.line, column, Severity::Warning, CheckId::Escape,
                        "the position " + Quoted("\x1b" + std::string(event.text.View())) + " is row " +
                            std::to_string(event.value / 100) + ", column " + std::to_string(event.value % 100) +
                            ", off the 80x25 screen, so the board ignores it");
                    break;
                default: break;
            }
        }
        std::set<std::pair<RunEventKind, int16_t>> seen;
        CheckRunEvents(record.events, callers ? "with the given callers" : "with the sample callers", callers, seen);
        CheckRunEvents(widest.events, "with the widest values (" + std::string(WidestCallersSummary) + ")",
                       &WidestCallerDay(), seen);
    }

    // A stop that only the given callers' values bring about, which no line's own check found.
    void ReportRunStop(const RunRecord& record) {
        for (const RunEvent& event : record.events) {
            if (event.line < 1 ||
                (event.kind != RunEventKind::NumberedError && event.kind != RunEventKind::RunTimeStop))
                continue;
            const bool known = std::any_of(found.begin(), found.end(), [&](const Diagnostic& d) {
                return d.severity == Severity::Error && d.line == event.line;
            });
            if (known) continue;
            const std::string code = std::to_string(event.value);
            Add(event.line, 0, Severity::Error, CheckId::Percent,
                event.kind == RunEventKind::NumberedError
                    ? "with the callers' values in it, a $PERCENT( in this line gets a wrong number of arguments: the "
                      "board rings the bell, shows \"Error #11: Invalid number of parameters in function $percent\" "
                      "and stops (exit 11)"
                    : "with the callers' values in it, a $PERCENT( in this line stops the board with \"Runtime error " +
                          code + "\" (exit " + code + ")");
        }
    }

    void CheckEndOfFile() {
        if (file.readEnd >= bytes.size() || static_cast<uint8_t>(bytes[file.readEnd]) != EndOfFileMark) return;
        const std::string_view rest = bytes.substr(file.readEnd + 1);
        if (rest.empty()) return;
        // A mark at the start of a line stands where the line after the last would be.
        const bool atLineStart = file.lines.empty() || file.readEnd > file.lines.back().contentEnd;
        const auto [line, column] = atLineStart
                                        ? std::pair<int32_t, int32_t>{static_cast<int32_t>(file.lines.size() + 1), 1}
                                        : Locate(file.readEnd);
        const SauceRecord record = ReadSauce(rest);
        const bool sauce = record.present && record.start == 0;
        if (sauce) {
            Add(line, column, Severity::Note, CheckId::EndOfFile,
                "a SAUCE record, as drawing programs save one, follows byte 26 (Ctrl-Z); the board reads nothing after "
                "that byte");
            return;
        }
        Add(line, column, Severity::Warning, CheckId::EndOfFile,
            "byte 26 (Ctrl-Z) ends the file for the board: the " + Plural(rest.size(), "byte", "bytes") + " after it " +
                (rest.size() == 1 ? "is" : "are") + " ignored; remove the byte 26, or what follows it");
    }
};
}  // namespace

std::vector<Diagnostic> CheckTemplate(std::string_view bytes, const ClockReading& clock, const CallerDay* callers,
                                      const RunRecord* preview) {
    return Checker(bytes, clock, callers, preview).Run();
}

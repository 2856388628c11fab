/*
 * Looks up checks in CheckCatalogue and puts them into words: CheckNamed finds the id for a name,
 * ExplainCheck writes the page about one check, and FormatDiagnostic writes one finding as a line.
 * Enum values serve as indexes into the catalogue and the word lists, so their order must match;
 * static_asserts compare the lengths of the word lists while compiling. TerminalTable builds its
 * table from the terminal profiles for the page of the one check that needs it.
 */
#include "check/check_catalogue.h"

#include <algorithm>
#include <vector>

#include "terminal/escape_interpreter.h"
#include "terminal/terminal_profiles.h"
#include "text/utf8.h"

// The escape check's explanation names the interpreter's finals as they are.
static_assert(CheckCatalogue[static_cast<size_t>(CheckId::Escape)].boardDoes.find(FinalLetters) !=
              std::string_view::npos);

// The name must match exactly, case included; nullopt tells the caller that there is no such
// check.
std::optional<CheckId> CheckNamed(std::string_view name) {
    for (const CheckEntry& entry : CheckCatalogue)
        if (entry.name == name) return entry.id;
    return std::nullopt;
}

namespace {
// The words of the profiles' facts, in the order of each rule's values.
constexpr std::string_view WrapWords[] = {"at once", "deferred"};
constexpr std::string_view SaveWords[] = {"position", "+ colours", "+ colours, wrap"};
constexpr std::string_view ControlWords[] = {"glyphs", "dropped"};
constexpr std::string_view TabWords[] = {"stops at 80", "wraps", "8 to 80, wraps"};
constexpr std::string_view BackspaceWords[] = {"stays", "row above"};
constexpr std::string_view FormFeedWords[] = {"clears, homes", "line feed", "glyph"};
constexpr std::string_view DeleteWords[] = {"glyph", "nothing", "erases back"};
constexpr std::string_view BoldWords[] = {"bright", "heavier font"};
constexpr std::string_view BlinkWords[] = {"blinks", "bright back"};

// A word for every value of each rule: a rule that gains a value must gain its word.
template <typename Rule>
constexpr size_t ValuesOf(Rule last) {
    // Holds for enumerators numbered from 0 without gaps, with `last` the highest: Deferred is 1,
    // so WrapWords needs 2 words.
    return static_cast<size_t>(last) + 1;
}
// These compare lengths and not order: two words swapped within a list would still compile and
// show the wrong fact.
static_assert(std::size(WrapWords) == ValuesOf(WrapRule::Deferred));
static_assert(std::size(SaveWords) == ValuesOf(SaveRule::PositionAttributesAndWrap));
static_assert(std::size(ControlWords) == ValuesOf(ControlRule::Dropped));
static_assert(std::size(TabWords) == ValuesOf(TabRule::EighthColumnsThenWraps));
static_assert(std::size(BackspaceWords) == ValuesOf(BackspaceRule::BackToRowAbove));
static_assert(std::size(FormFeedWords) == ValuesOf(FormFeedRule::Glyph));
static_assert(std::size(DeleteWords) == ValuesOf(DeleteRule::ErasesBack));
static_assert(std::size(BoldWords) == ValuesOf(BoldRule::HeavierFontOnly));
static_assert(std::size(BlinkWords) == ValuesOf(BlinkRule::BrightBackground));

// The rule's value is used as the index without a test at run time, which is why the word lists
// must be complete.
template <typename Rule, size_t N>
std::string_view WordOf(const std::string_view (&words)[N], Rule rule) {
    return words[static_cast<size_t>(rule)];
}

// The terminal table, a column per fact of TerminalProfiles, each column as wide as its widest entry.
std::string TerminalTable() {
    // The headings are row 0, so they count towards the widths like any other row. A profile's row
    // must have as many cells as this one, because `widths` takes its size from here and is
    // indexed by the cells of each row.
    std::vector<std::vector<std::string>> rows = {{"terminal", "rows", "column 80", "ESC[u restores", "ESC[2J",
                                                   "0x01-0x1F", "TAB", "BS at 1", "FF", "0x7F", "bold", "SGR 5"}};
    for (const TerminalProfile& p : TerminalProfiles)
        rows.push_back({std::string(p.name), std::to_string(p.rows), std::string(WordOf(WrapWords, p.wrap)),
                        std::string(WordOf(SaveWords, p.save)), p.eraseDisplayHomes ? "homes" : "stays",
                        std::string(WordOf(ControlWords, p.controls)), std::string(WordOf(TabWords, p.tab)),
                        std::string(WordOf(BackspaceWords, p.backspace)),
                        std::string(WordOf(FormFeedWords, p.formFeed)), std::string(WordOf(DeleteWords, p.deleteByte)),
                        std::string(WordOf(BoldWords, p.bold)), std::string(WordOf(BlinkWords, p.blink))});
    std::vector<size_t> widths(rows[0].size(), 0);
    for (const auto& row : rows)
        for (size_t column = 0; column < row.size(); ++column)
            widths[column] = std::max(widths[column], row[column].size());
    std::string text;
    for (const auto& row : rows) {
        std::string line = "    ";
        // Each cell is filled up to its column's width plus two spaces: in a column 9 wide,
        // "stays" gets 9 - 5 + 2 = 6. The last cell gets none, so no line ends in blanks. The
        // subtraction cannot go below zero, as the width is the largest size in the column.
        for (size_t column = 0; column < row.size(); ++column)
            line +=
                row[column] + std::string(column + 1 < row.size() ? widths[column] - row[column].size() + 2 : 0, ' ');
        text += line + "\n";
    }
    text += "Each profile is the program's own default; every one draws bytes 0x80-0xFF as code page 437.\n";
    return text;
}
}  // namespace

std::string ExplainCheck(CheckId id) {
    // Relies on the catalogue being in the order of CheckId.
    const CheckEntry& entry = CheckCatalogue[static_cast<size_t>(id)];
    std::string text;
    text += std::string(entry.name) + " (" + std::string(SeverityNames[static_cast<size_t>(entry.usual)]) +
            " as a rule)\n\n";
    text += "Looks for: " + std::string(entry.finds) + ".\n\n";
    text += "What the board does: " + std::string(entry.boardDoes) + "\n\n";
    text += "Example:\n    " + std::string(entry.example) + "\n\n";
    text += "Fix: " + std::string(entry.fix) + "\n\n";
    if (id == CheckId::Terminals) text += "The terminals (--terminal NAME):\n" + TerminalTable() + "\n";
    text += "Silence it with --ignore " + std::string(entry.name) +
            ", or for lines holding TEXT with a line\n    ; accept " + std::string(entry.name) +
            " \"TEXT\"\nwhere the board never prints it (above [HEADER_BEGIN] or after [SKIP]).\n";
    return text;
}

// stopLine is read only when pastStop is set; otherwise the message goes out unchanged.
std::string ShownMessage(const Diagnostic& diagnostic) {
    if (!diagnostic.pastStop) return diagnostic.message;
    return diagnostic.message + "; the board stops in line " + std::to_string(diagnostic.stopLine) +
           " before it gets here";
}

std::string FormatDiagnostic(std::string_view file, const Diagnostic& diagnostic) {
    std::string text;
    // The 48 bytes leave room for the numbers, the severity and the check's name; a longer line
    // still works, as the string grows.
    text.reserve(file.size() + diagnostic.message.size() + 48);
    text += file;
    // Line 0: the file as a whole.
    if (diagnostic.line > 0) {
        text += ':';
        text += std::to_string(diagnostic.line);
    }
    // A column is written only after a line number, so the place reads "file:12:5", "file:12" or
    // just "file".
    if (diagnostic.line > 0 && diagnostic.column > 0) {
        text += ':';
        text += std::to_string(diagnostic.column);
    }
    text += ": ";
    text += SeverityNames[static_cast<size_t>(diagnostic.severity)];
    text += ": ";
    text += diagnostic.pastStop ? ShownMessage(diagnostic) : diagnostic.message;
    text += " [";
    text += CheckName(diagnostic.check);
    text += ']';
    // The file's name and the quoted bytes stand in a line that an editor reads and a terminal shows.
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    // An answer equal to the length means that no byte outside printable ASCII was found, so the
    // line can go out as it is. The size is tested first because the casts to int32_t would not
    // hold a longer one; such a line goes through TerminalSafeText.
    if (text.size() < INT32_MAX &&
        FirstByteNotPrintableAscii(bytes, static_cast<int32_t>(text.size())) == static_cast<int32_t>(text.size()))
        return text;
    return TerminalSafeText(text);
}

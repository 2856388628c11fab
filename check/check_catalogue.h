#pragma once
// The authoring checks of quorvin-render --check, by the names their diagnostics carry, what each
// explains with --explain, and the finding itself: its place, its words and the fix it may carry.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class CheckId : uint8_t {
    LineEnds,
    Encoding,
    LineLength,
    LineCount,
    Marker,
    Directive,
    Macro,
    Percent,
    Escape,
    Layout,
    EndOfFile,
    FileName,
    Read,
    Terminals
};

enum class Severity : uint8_t { Error, Warning, Note };
inline constexpr std::array<std::string_view, 3> SeverityNames = {"error", "warning", "note"};

struct CheckEntry {
    CheckId id;
    std::string_view name;
    std::string_view finds;      // one line, for --help and the rules of a SARIF log
    Severity usual;              // the severity of most of its findings
    std::string_view boardDoes;  // --explain: what the board does with such a template
    std::string_view example;    // a template line with the fault; ESC written as "ESC"
    std::string_view fix;        // how to mend it, and which fixes --fix makes
};

inline constexpr size_t CheckCount = 14;
// clang-format off
inline constexpr std::array<CheckEntry, CheckCount> CheckCatalogue = {{
    {CheckId::LineEnds, "line-ends", "LF without CR: the board reads such a file as one line", Severity::Warning,
     "The board ends a line only at CR (or CR LF). A file saved with LF line ends is one single line to it, cut at "
     "255 characters, in which each LF moves the cursor one row down in the same column; the markers in it are not "
     "found.",
     "[HEADER_BEGIN]<LF>[USER]<LF>[HEADER_END]<LF>",
     "Save the template with CR LF line ends. --fix puts a CR before every LF of a file saved with LF line ends; an "
     "LF among CR LF line ends is left, as a CR there would start a line the board never read."},
    {CheckId::Encoding, "encoding", "UTF-8 characters, which the board shows as two to four code-page-437 glyphs",
     Severity::Warning,
     "The board shows every byte as its code-page-437 glyph. A character that a UTF-8 editor wrote as two to four "
     "bytes comes out as two to four glyphs.",
     "\u2554\u2550\u2550\u2557  (box drawing typed in a UTF-8 editor)",
     "Save the template in code page 437. --fix turns a line's UTF-8 characters into their code-page-437 bytes when "
     "code page 437 holds every one of them; quorvin-render --convert does it for the whole file."},
    {CheckId::LineLength, "line-length", "a line over 255 characters, and what is lost with its end", Severity::Warning,
     "The board keeps the first 255 characters of a line and drops the rest, macros and sequences in it too. It "
     "reads at most 50 lines of 255 characters: past that it stops with \"Runtime error 005\".",
     "a line of 300 characters with @NAME(20) at column 260",
     "Split the line into shorter ones."},
    {CheckId::LineCount, "line-count", "more than 50 lines: the template error for line 51", Severity::Error,
     "The board holds 50 lines. A 51st line, notes after [SKIP] included, refuses the whole template with "
     "\"Error in quorvin.frm in line 51.\"",
     "51 lines",
     "Remove lines: notes, empty lines, lines after [SKIP]."},
    {CheckId::Marker, "marker", "missing, misspelt, repeated and misordered section markers", Severity::Error,
     "A marker line is exactly [HEADER_BEGIN], [USER], [HEADER_END] or [SKIP] once blanks are removed, in any case. "
     "Without one of the first three the board stops with \"Error in quorvin.frm in line N.\" (the line after the "
     "last); anything else on the line makes it ordinary text; of repeated markers only the last counts.",
     "[USER] ;the callers",
     "Write each marker alone on its line, in the order [HEADER_BEGIN], [USER], [HEADER_END], [SKIP]. --fix removes "
     "the text after a marker that is otherwise missing, and respells a misspelt one that is missing."},
    {CheckId::Directive, "directive", "template errors of SHOW, BULL and ONLINE lines; text read as a directive",
     Severity::Error,
     "A line whose first non-blank characters are SHOW, BULL or ONLINE, in any case, is also a directive. A blank or "
     "\"=\" must follow the keyword, and SHOW needs a whole number: otherwise the board stops with a template error "
     "for that line.",
     "Bulletins: 3 new",
     "Write SHOW=12, BULL=NAME or ONLINE=text, or begin a text line with another character (ESC[0m, for one). --fix "
     "removes the blanks inside a SHOW value (SHOW = 12 becomes SHOW=12)."},
    {CheckId::Macro, "macro", "misspelt macros, a missing \")\", bad widths, a sixth use in a line", Severity::Warning,
     "The board replaces only the macros it knows, in any case, and prints everything else as written. A missing "
     "\")\" takes an empty argument (or at the start of a line the rest of it); a width that is no whole number "
     "counts as 0; a macro's sixth use in a line stays as text.",
     "@NAEM(20) logged in at @LOGIN_TIME(:)",
     "Spell the macro as the manual page lists it and close its argument. --fix removes the blanks inside a width "
     "(@NAME(20 ) becomes @NAME(20))."},
    {CheckId::Percent, "percent", "wrong argument counts, a missing \")\", bar width 0, calls left as text",
     Severity::Error,
     "$PERCENT( takes 2 arguments (total,part) or 5 (total,part,fill,empty,width). Any other count, a missing \")\" "
     "among them, rings the bell, shows \"Error #11: Invalid number of parameters in function $percent\" and stops; "
     "a bar width of 0 stops with \"Runtime error 200\".",
     "$PERCENT(@TOTAL_USERS(3),@NEW_USERS(3)",
     "Give 2 or 5 arguments and close them with \")\"; write further calls of one line as $percent(."},
    {CheckId::Escape, "escape", "unknown finals, three-digit numbers, open sequences, off-screen moves",
     Severity::Warning,
     "The board's screen understands ESC[ sequences ending in A B C D H f s u K k m J. Another letter does not end "
     "one, so the text after it vanishes; numbers have two digits at most; a sequence left open swallows the next "
     "printed line; moves and positions off the 80x25 screen are ignored.",
     "ESC[?7hHello",
     "Use only the sequences the board knows and end each on its line."},
    {CheckId::Layout, "layout", "lines that wrap or fill all 80 columns, reports taller than the screen",
     Severity::Warning,
     "The screen has 80 columns and 25 rows. A printed line of 80 characters or more wraps, and a report taller than "
     "the screen scrolls its first rows away. The check runs the report with the sample callers and with the widest "
     "values a board gives each field.",
     "@NAME(40) @WHOTEXT(40)",
     "Keep every printed line to 79 columns with its widest values, and the header and footer short."},
    {CheckId::EndOfFile, "end-of-file", "bytes after byte 26 (Ctrl-Z) that are no SAUCE record", Severity::Warning,
     "The board stops reading at byte 26 (Ctrl-Z): what follows it is never seen. A SAUCE record, as drawing "
     "programs save one, is harmless there.",
     "[SKIP]^Zleft-over text",
     "Remove the byte 26, or what follows it."},
    {CheckId::FileName, "file-name", "a template named quorvin.frm in another case", Severity::Note,
     "The board opens \"quorvin.frm\" in small letters. On a file system that tells the cases apart it does not "
     "find QUORVIN.FRM or Quorvin.frm, and shows \"Runtime error 002\".",
     "QUORVIN.FRM",
     "Rename the file to quorvin.frm on the board."},
    {CheckId::Read, "read", "a template that cannot be opened or read, and the stop the board makes instead",
     Severity::Error,
     "The board opens quorvin.frm in its folder and reads it line by line. When it cannot, it shows \"Runtime error "
     "002\" for a file that does not exist, 003 for a folder on its way that does not exist, 004 when too many files "
     "are open and 005 for every other failure (no permission, a folder, a failed read, more than 1 MiB read), and "
     "exits with that number. The checks then have nothing to read either.",
     "quorvin.frm missing, or readable by its owner only",
     "Put the template where the board opens it, as a regular file its user may read, named quorvin.frm."},
    {CheckId::Terminals, "terminals", "lines whose screen differs on the terminals callers use", Severity::Warning,
     "The board draws on its own console; callers read the same bytes with their own terminal programs, which wrap, "
     "scroll, save, erase and treat control bytes otherwise (the table below). The check follows the board's stream "
     "through each terminal beside the board's screen, and names the line after which a terminal's screen first "
     "differs, once per cause: which terminals, the first cell that differs, what to write instead. Colours that "
     "differ only in the terminal's palette are not reported; a screen that uses bytes 0x80-0xFF gets a note.",
     "ESC[44;2J   (the board: blue, then clear; a terminal: an erase of kind 44, which does nothing)",
     "Write what every terminal reads alike: the colour and the clearing apart (ESC[44m ESC[2J ESC[H), lines of at "
     "most 79 columns or rows placed with ESC[row;1H, 24 rows, the colour set again after ESC[u, moves that stay on "
     "the screen, no control bytes but CR and LF. Compare with quorvin-render --terminal NAME."},
}};
// clang-format on
std::optional<CheckId> CheckNamed(std::string_view name);
// --explain CHECK: what the check looks for, what the board does, an example and the fix.
std::string ExplainCheck(CheckId id);

// A mechanical mend: the template's bytes [start, end) replaced by `replacement`.
struct Fix {
    size_t start;
    size_t end;
    std::string replacement;
    std::string title;  // what it does, in a few words: "remove the text after [USER]"
};

// A finding. Lines are the board's, from 1 (0: the file as a whole). Columns count bytes of the template line as read,
// from 1; column 0 means the whole line. The range ends before (endLine, endColumn), which
// CheckTemplate always fills in: one byte from the column when a check names no wider range.
struct Diagnostic {
    int32_t line = 0;
    int32_t column = 0;
    Severity severity = Severity::Warning;
    CheckId check = CheckId::LineEnds;
    bool pastStop = false;  // the board stops at an earlier error before it gets here
    int32_t stopLine = 0;   // with pastStop: the line the board stops in
    std::string message;
    int32_t endLine = 0;
    int32_t endColumn = 0;
    // The same range as the template's bytes [start, end), through the board's line index; a
    // column of 0 takes the whole line's content. For the places of an editor and the studio;
    // 32 bits, as the line index's (the checks read a little past 1 MiB). The fields are laid out
    // so that a finding takes no more room for them: the checks sort and move many.
    uint32_t start = 0;
    uint32_t end = 0;
    std::optional<Fix> fix;
};
static_assert(sizeof(Diagnostic) <= 152);
// The message as a line of text shows it: a finding past the stop says where the board stops.
// The json and SARIF forms carry the stop as fields instead.
std::string ShownMessage(const Diagnostic& diagnostic);
// An error or a warning makes --check fail; a note does not.
inline bool IsErrorOrWarning(const Diagnostic& diagnostic) { return diagnostic.severity != Severity::Note; }

// One line, without its line end: FILE:LINE:COLUMN: SEVERITY: MESSAGE [CHECK], the message shown;
// FILE:LINE: without a column, FILE: for the file as a whole (line 0).
std::string FormatDiagnostic(std::string_view file, const Diagnostic& diagnostic);

constexpr std::string_view CheckName(CheckId id) { return CheckCatalogue[static_cast<size_t>(id)].name; }

/*
 * Turns the command line of the preview program into one ParsedArguments, composes its help and
 * version texts, and picks the form and bytes in which a finished run is written.
 * ParseRenderArguments reads the arguments from left to right, finds each option in OptionNames
 * and hands it to ApplyValue or ApplyFlag, which record what was asked in RenderOptions. Rules
 * between options wait until the reading is over, when CheckCommand can see the whole line and
 * settle the final command. A bad line comes back as a Refuse command with its error text, not as
 * an exception. After a run, ShowOnTerminal may replace the board's screen with the one a caller's
 * terminal draws, so it has to come before RenderedBytes, which reads that screen.
 */
#include "driver/render_options.h"

#include "art_import/import_command.h"
#include "picture/html_page.h"
#include "picture/screen_png.h"
#include "terminal/ansi_art.h"
#include "terminal/caller_terminal.h"
#include "terminal/screen_formats.h"

namespace {
struct FormatName {
    std::string_view name;
    RenderFormat format;
};
// The order is part of the contract: CheckOnlyOptions indexes this table with the numeric value of
// a RenderFormat to get the name back, so each entry must stand at the position of its enumerator.
// ApplyValue goes the other way and searches by name.
constexpr FormatName FormatNames[] = {{"text", RenderFormat::Text}, {"ansi", RenderFormat::Ansi},
                                      {"html", RenderFormat::Html}, {"cells", RenderFormat::Cells},
                                      {"png", RenderFormat::Png},   {"stream", RenderFormat::Stream},
                                      {"ans", RenderFormat::Ans}};

// Ties a row of OptionNames to its case in ApplyValue or ApplyFlag, so that the code which applies
// an option never compares its spelling again.
enum class OptionKind : uint8_t {
    At,
    Format,
    Output,
    CellWidth,
    Scale,
    Font,
    Terminal,
    Callers,
    ImportArt,
    Rows,
    KeepMacros,
    Quiet,
    Convert,
    To,
    Check,
    Watch,
    Lsp,
    Ignore,
    Fix,
    Diff,
    Explain,
    Help,
    Version
};
// Zero marks an option that has only its long form. The lookup tests for it before it compares
// letters, and ComposeUsage leaves out the "-x, " part.
constexpr char NoShortName = 0;
// One option: how it is written, what it takes and, for --help, what it does. The help's lines
// after the first continue under it; the table's order is the help's.
struct OptionName {
    std::string_view name;
    char shortName;  // the letter of "-x", or NoShortName
    OptionKind kind;
    // Decides the path in ParseRenderArguments: true fetches a value and calls ApplyValue, false
    // refuses an attached value and calls ApplyFlag.
    bool takesValue;
    std::string_view value;  // the value as --help shows it
    std::string_view help;
};
// A new row also needs its case in the function that takesValue selects. Without one, ApplyValue
// would accept the value and drop it, and ApplyFlag would treat the flag as --version. Names and
// letters must stay unique, because the lookup runs to the end of the table and keeps the last
// match.
constexpr OptionName OptionNames[] = {
    {"--at", NoShortName, OptionKind::At, true, "\"YYYY-MM-DD HH:MM\"",
     "the date and time the run sees, years 1980 to 2107\n"
     "(default: now)"},
    {"--format", 'f', OptionKind::Format, true, "FORMAT",
     "text   the plain-text screen, as written into a pipe\n"
     "ansi   the colour frame of a terminal (24-bit in a file)\n"
     "html   one self-contained web page, drawn as the png picture\n"
     "cells  the text rows, then 25 rows of hexadecimal attributes\n"
     "png    a 640x400 picture of the screen in an 8x16 VGA font\n"
     "stream the bytes a caller receives: every line the board prints,\n"
     "       expanded, each ended by CR LF, in code page 437\n"
     "ans    the screen as an ANSI art file with a SAUCE record\n"
     "(default on a terminal: ansi in 24-bit colour when COLORTERM\n"
     "is truecolor or 24bit, else in the 16 standard colours; text\n"
     "when NO_COLOR is set or TERM is dumb; elsewhere: text)\n"
     "with --check, the form of the findings: gcc, full, json,\n"
     "sarif or github (default: full on a terminal, else gcc)"},
    {"--cell-width", NoShortName, OptionKind::CellWidth, true, "8|9",
     "png and html: cells 9 pixels wide as a VGA card draws them\n"
     "(default: 8)"},
    {"--scale", NoShortName, OptionKind::Scale, true, "N", "png and html: every pixel N by N, 1 to 4 (default: 1)"},
    {"--font", NoShortName, OptionKind::Font, true, "vga|unifont",
     "png and html: the VGA card's own font, or GNU Unifont's thinner\n"
     "strokes (default: vga)"},
    {"--terminal", NoShortName, OptionKind::Terminal, true, "NAME",
     "the screen as that caller's terminal draws the stream: board (the\n"
     "board's own, the default), syncterm, syncterm-25, putty, xterm,\n"
     "vte or ftelnet; for every form and --watch (see TERMINALS in\n"
     "the manual page)"},
    {"--output", 'o', OptionKind::Output, true, "FILE",
     "write to FILE instead of standard output (- is standard output);\n"
     "never the template"},
    {"--callers", NoShortName, OptionKind::Callers, true, "FILE.json",
     "the day's callers and totals from FILE.json instead of the samples"},
    {"--import-art", NoShortName, OptionKind::ImportArt, true, "ART",
     "write a template that draws the ANSI art ART (no TEMPLATE)"},
    {"--rows", NoShortName, OptionKind::Rows, true, "N | A-B",
     "with --import-art: the art's first N rows, 1 to 24, or its rows\n"
     "A to B, at most 24 (default: as many as it has, at most 24)"},
    {"--keep-macros", NoShortName, OptionKind::KeepMacros, false, "",
     "with --import-art: the macros typed into the art stay live, and\n"
     "--callers FILE.json joins the samples in the self-check; standard\n"
     "error shows a map of the fields, the caller block and the list\n"
     "area, and a warning for each surprise"},
    {"--quiet", 'q', OptionKind::Quiet, false, "", "with --keep-macros: no map (the warnings and refusals stay)"},
    {"--convert", NoShortName, OptionKind::Convert, false, "",
     "write TEMPLATE, typed in a UTF-8 editor, in code page 437"},
    {"--to", NoShortName, OptionKind::To, true, "utf-8", "with --convert: the other way, code page 437 to UTF-8"},
    {"--check", NoShortName, OptionKind::Check, false, "",
     "no preview: list what the board will do wrong with each TEMPLATE\n"
     "(any number of them), one FILE:LINE:COLUMN: SEVERITY: MESSAGE\n"
     "[CHECK] line per finding; --at and --callers apply"},
    {"--ignore", NoShortName, OptionKind::Ignore, true, "CHECK[,CHECK...]",
     "with --check: leave out the findings of these checks"},
    {"--fix", NoShortName, OptionKind::Fix, false, "",
     "with --check: make the fixes in each TEMPLATE in place, each\n"
     "listed on standard error, then list what is left"},
    {"--diff", NoShortName, OptionKind::Diff, false, "",
     "with --check: show the fixes as a unified diff, changing nothing"},
    {"--explain", NoShortName, OptionKind::Explain, true, "CHECK",
     "what CHECK looks for, what the board does, an example and the fix"},
    {"--watch", NoShortName, OptionKind::Watch, false, "",
     "in a terminal: show the preview and redraw it each time TEMPLATE\n"
     "is saved, with the findings of --check under it; q ends"},
    {"--lsp", NoShortName, OptionKind::Lsp, false, "",
     "serve an editor over standard input and output (Language Server\n"
     "Protocol): the findings of --check as the templates are typed,\n"
     "hover on a macro, completion, fixes; no TEMPLATE; --at and\n"
     "--callers apply"},
    {"--help", 'h', OptionKind::Help, false, "", "show this help and exit"},
    {"--version", 'V', OptionKind::Version, false, "", "show the version and exit"},
};

// The forms of the command line, for the head of --help; a form's further lines continue under it.
constexpr std::string_view UsageForms[] = {
    "[OPTIONS] [TEMPLATE|-]",
    "--check [--at \"YYYY-MM-DD HH:MM\"] [--callers FILE.json] [-f FORM]\n"
    "[--ignore CHECK[,CHECK...]] [--fix|--diff] [TEMPLATE|-...]",
    "--explain CHECK",
    "--watch [--at \"YYYY-MM-DD HH:MM\"] [--callers FILE.json] [--terminal NAME] [TEMPLATE]",
    "--lsp [--at \"YYYY-MM-DD HH:MM\"] [--callers FILE.json]",
    "--import-art ART|- [--rows N|A-B] [--keep-macros [-q] [--callers FILE.json]] [-o FILE]",
    "--convert [--to utf-8] [-o FILE] TEMPLATE|-",
    "-h|--help | -V|--version",
};

constexpr std::string_view UsageDescription =
    "Previews TEMPLATE (default: quorvin.frm of the current directory; - reads standard input)\n"
    "exactly as quorvin-output does and writes the finished 80x25 screen in the chosen form.\n";

constexpr std::string_view UsageClosing =
    "Every option with a value also takes the form --option=value (-oFILE for a short one).\n"
    "Exit status: the run's own exit code (0, 2, 5, 11, 200, ..., 255 for the break key);\n"
    "64 for a bad option or value or an output that is an input, 65 when the art, the\n"
    "template to convert or the callers file is refused, 66 when it cannot be read, 71 when\n"
    "memory runs out, 73 when FILE cannot be created, 74 when writing FILE or the screen\n"
    "fails; SIGTERM and SIGHUP end it as they would, nothing left behind. With --check: 0\n"
    "when nothing but notes was found, 1 for an error or a warning in any TEMPLATE, 64 for\n"
    "an unknown check or form. With --lsp: 0 after the editor's \"shutdown\" and \"exit\", 1\n"
    "when it ends the server without \"shutdown\".\n";

// The column where each option's help begins.
constexpr size_t HelpColumn = 27;

// "  -f, --format FORMAT      text ..." and the help's further lines under its first.
void AppendOptionHelp(std::string& text, std::string_view left, std::string_view help) {
    std::string line = "  " + std::string(left);
    // At least two blanks must separate the option from its help. The --at entry is 25 characters
    // with its indent and just fits, as 25 + 2 is 27; --ignore with its value comes to 27, so it
    // gets a line of its own and the help starts on the next.
    if (line.size() + 2 > HelpColumn) {
        text += line + "\n";
        line.clear();
    }
    // The test above keeps the line shorter than HelpColumn; otherwise this unsigned subtraction
    // would wrap to a huge count.
    line.append(HelpColumn - line.size(), ' ');
    // The bound is "<=" so that the last piece, which no newline ends, is written too: its end is
    // help.size(), and from then becomes one more than that and stops the loop. An empty help
    // still gives one line, which keeps the option's name in the list.
    for (size_t from = 0; from <= help.size();) {
        const size_t end = std::min(help.find('\n', from), help.size());
        text += line + std::string(help.substr(from, end - from)) + "\n";
        line.assign(HelpColumn, ' ');
        from = end + 1;
    }
}

// Builds the help from the same table the parser reads, so an option's spelling, letter and place
// in the list cannot differ between the two.
std::string ComposeUsage() {
    std::string text;
    constexpr std::string_view Usage = "Usage: ";
    const std::string program = std::string(RenderProgramName) + " ";
    for (size_t i = 0; i < std::size(UsageForms); ++i) {
        std::string form(UsageForms[i]);
        // Indents the further lines of a form to stand under its first word after the program
        // name. The blanks go in behind the newline just found and hold no newline themselves, so
        // the search can go on from at + 1 in the grown string.
        for (size_t at = form.find('\n'); at != std::string::npos; at = form.find('\n', at + 1))
            form.insert(at + 1, Usage.size() + program.size(), ' ');
        // Only the first form carries "Usage: "; the others get as many blanks, which lines up the
        // program names.
        text += (i == 0 ? std::string(Usage) : std::string(Usage.size(), ' ')) + program + form + "\n";
    }
    text += std::string(UsageDescription) + "\n";
    for (const OptionName& option : OptionNames) {
        std::string left;
        if (option.shortName != NoShortName) left.append(1, '-').append(1, option.shortName).append(", ");
        left.append(option.name);
        if (!option.value.empty()) left.append(" ").append(option.value);
        AppendOptionHelp(text, left, option.help);
    }
    // Written by hand because "--" has no row in OptionNames: ParseRenderArguments handles it
    // before the lookup.
    AppendOptionHelp(text, "--", "ends the options: the next argument is the TEMPLATE");
    return text + "\n" + std::string(UsageClosing);
}

// A row number of --rows: one to five digits, from 1.
std::optional<uint16_t> RowNumber(std::string_view text) {
    // The length is limited before the digits are read, so the only numbers too big for 16 bits
    // that remain are those of five digits, which the next test handles.
    if (text.empty() || text.size() > 5) return std::nullopt;
    const auto digits = DecimalDigitsAt(text, 0, text.size());
    // Five digits past 65535 would wrap in the 16 bits they are read into.
    if (!digits || *digits < 1 || (text.size() == 5 && text > "65535")) return std::nullopt;
    return digits;
}

// "N" is rows 1 to N; "A-B" rows A to B, at most MaxArtRows of them.
std::optional<ArtRowWindow> ParseRowWindow(std::string_view value) {
    // With the help's limit of 24 rows, "5-28" passes because 28 - 5 is 23, which makes 24 rows
    // counting both ends, while "5-29" is refused. A missing side, as in "5-" or "-5", leaves an
    // empty text that RowNumber refuses.
    const size_t dash = value.find('-');
    if (dash == std::string_view::npos) {
        const auto rows = RowNumber(value);
        if (!rows || *rows > MaxArtRows) return std::nullopt;
        return ArtRowWindow{1, *rows};
    }
    const auto first = RowNumber(value.substr(0, dash));
    const auto last = RowNumber(value.substr(dash + 1));
    // Both numbers are known to be there, and in order, before they are subtracted. The limit is
    // tested with ">=" because the difference is one less than the number of rows.
    if (!first || !last || *last < *first || *last - *first >= MaxArtRows) return std::nullopt;
    return ArtRowWindow{*first, *last};
}

// Starts from a fresh ParsedArguments, so a refusal carries none of the options read before the
// error; the caller gets only the command and the text.
ParsedArguments RefuseArguments(std::string error) {
    ParsedArguments parsed;
    parsed.command = RenderCommand::Refuse;
    parsed.error = std::move(error);
    return parsed;
}

// "a,b,c" as its names, each as given.
void AppendNames(std::vector<std::string>& names, std::string_view value) {
    // Names are added to those already there, so a repeated --ignore widens the list instead of
    // replacing it. "a,b" gives "a" and then "b", where from becomes 4, past the size of 3, and
    // ends the loop. Nothing is trimmed or skipped: "a,,b" yields an empty name in the middle.
    for (size_t from = 0; from <= value.size();) {
        const size_t comma = std::min(value.find(',', from), value.size());
        names.emplace_back(value.substr(from, comma - from));
        from = comma + 1;
    }
}

// The value of --cell-width, --scale or --font; the error text when it is bad, else empty.
std::string ApplyPictureValue(PictureOptions& picture, OptionKind kind, std::string_view value) {
    // Called only for the three picture options, so the default case is --font. A bad value leaves
    // the picture as it was.
    switch (kind) {
        case OptionKind::CellWidth:
            if (value != "8" && value != "9")
                return "invalid --cell-width value " + QuotedArgument(value) + ": use 8 or 9";
            picture.cellWidth = value == "8" ? GlyphWidth : VgaCellWidth;
            return {};
        case OptionKind::Scale:
            // Comparing one character is enough while MaxPictureScale is a single digit: with a
            // limit of 4 the highest character let through is '4'. The length is tested first, so
            // value[0] is never read from an empty value.
            if (value.size() != 1 || value[0] < '1' || value[0] > '0' + MaxPictureScale)
                return "invalid --scale value " + QuotedArgument(value) + ": use 1 to " +
                       std::to_string(MaxPictureScale);
            picture.scale = static_cast<uint8_t>(value[0] - '0');
            return {};
        default:
            for (const GlyphFontName& entry : GlyphFontNames) {
                if (entry.name != value) continue;
                picture.font = entry.font;
                return {};
            }
            return "invalid --font value " + QuotedArgument(value) + ": use vga or unifont";
    }
}

// --terminal NAME; the error text when no profile has that name.
std::string ApplyTerminalValue(RenderOptions& options, std::string_view value) {
    if (const std::optional<TerminalKind> terminal = TerminalNamed(value)) {
        options.terminal = *terminal;
        return {};
    }
    // The names come from the profile table, so a new terminal appears in the message without a
    // change here. The " or " goes in front of Ftelnet, which reads properly only while that
    // profile is the last of the table.
    std::string names;
    for (const TerminalProfile& profile : TerminalProfiles)
        names += (names.empty()                           ? ""
                  : profile.kind == TerminalKind::Ftelnet ? " or "
                                                          : ", ") +
                 std::string(profile.name);
    return "invalid --terminal value " + QuotedArgument(value) + ": use " + names;
}

// Applies one option's value; the error text when the value is bad, else empty.
std::string ApplyValue(RenderOptions& options, OptionKind kind, std::string_view value) {
    // A repeated option overwrites what the earlier one set, so the last one counts; --ignore is
    // the exception, as it collects names.
    switch (kind) {
        case OptionKind::At: {
            std::string why;
            options.clock = ParseClockText(value, why);
            return options.clock ? std::string() : "invalid --at value " + QuotedArgument(value) + ": " + why;
        }
        case OptionKind::Format:
            // A name of no preview form may be one of --check's, which that command reads.
            options.format.reset();
            // The name is first kept as a possible form of --check and dropped again if the table
            // knows it, so at most one of format and checkForm is set. After "-f png -f gcc"
            // format is empty and checkForm is "gcc". An unknown name is not refused here, because
            // --check may still follow on the line; CheckOnlyOptions judges it at the end.
            options.checkForm = std::string(value);
            for (const FormatName& entry : FormatNames) {
                if (entry.name != value) continue;
                options.format = entry.format;
                options.checkForm.reset();
            }
            return {};
        case OptionKind::Output:
            if (value.empty()) return "option '--output' needs a file name";
            // Resetting, not just skipping, lets a later "-o -" undo an earlier "-o FILE".
            if (value == StandardOutputName) options.outputPath.reset();  // "-" is standard output, as everywhere
            else options.outputPath = std::string(value);
            return {};
        case OptionKind::CellWidth:
        case OptionKind::Scale:
        case OptionKind::Font: return ApplyPictureValue(options.picture, kind, value);
        case OptionKind::Terminal: return ApplyTerminalValue(options, value);
        case OptionKind::Callers:
            if (value.empty()) return "option '--callers' needs a file name";
            options.callersPath = std::string(value);
            return {};
        case OptionKind::ImportArt:
            if (value.empty()) return "option '--import-art' needs a file name";
            options.artPath = std::string(value);
            return {};
        case OptionKind::Rows: {
            // The window is stored before it is tested; when it is empty the error returned below
            // makes the parser drop these options as a whole.
            options.artRows = ParseRowWindow(value);
            if (options.artRows) return {};
            return "invalid --rows value " + QuotedArgument(value) + ": use 1 to " + std::to_string(MaxArtRows) +
                   ", or A-B for at most " + std::to_string(MaxArtRows) + " rows from row A";
        }
        case OptionKind::To:
            if (value != "utf-8" && value != "UTF-8")
                return "invalid --to value " + QuotedArgument(value) + ": use utf-8";
            options.toUtf8 = true;
            return {};
        case OptionKind::Ignore: AppendNames(options.ignoredChecks, value); return {};
        case OptionKind::Explain: options.explainCheck = std::string(value); return {};
        default: break;  // the options without a value, see ApplyFlag
    }
    return {};
}

// Applies an option without a value: empty to go on, an error text to refuse, none when the
// reading ends here (--help, --version).
std::optional<std::string> ApplyFlag(ParsedArguments& parsed, OptionKind kind) {
    // An empty string and no string mean different things here: returning "" lets the parser go on
    // to the next argument, while nullopt makes it return at once.
    RenderOptions& options = parsed.options;
    switch (kind) {
        case OptionKind::Convert: options.convert = true; return "";
        case OptionKind::KeepMacros: options.keepMacros = true; return "";
        case OptionKind::Quiet: options.quiet = true; return "";
        case OptionKind::Fix: options.fix = true; return "";
        case OptionKind::Diff: options.diff = true; return "";
        case OptionKind::Check:
        case OptionKind::Watch:
        case OptionKind::Lsp: {
            const RenderCommand mode = kind == OptionKind::Check   ? RenderCommand::Check
                                       : kind == OptionKind::Watch ? RenderCommand::Watch
                                                                   : RenderCommand::Lsp;
            // Render stands for "no command chosen yet", so the first of the three is free to set
            // its own, and repeating the same one does no harm. Any two different ones are
            // refused, in whichever order they come.
            if (parsed.command != RenderCommand::Render && parsed.command != mode)
                return mode == RenderCommand::Lsp || parsed.command == RenderCommand::Lsp
                           ? "option '--lsp' excludes '--check' and '--watch'"
                           : "options '--check' and '--watch' exclude each other";
            parsed.command = mode;
            return "";
        }
        default: break;
    }
    // Only --help and --version get this far. They overwrite a command set earlier, and since the
    // parser then returns without calling CheckCommand, "--check --help" shows the help and the
    // arguments after it are not read.
    parsed.command = kind == OptionKind::Help ? RenderCommand::ShowHelp : RenderCommand::ShowVersion;
    return std::nullopt;
}

// The options that only --check takes.
std::optional<ParsedArguments> CheckOnlyOptions(const ParsedArguments& parsed) {
    // Returns the refusal, or nothing when the options agree. It relies on the command being the
    // one the flags chose, which is why it runs before CheckCommand turns Render into Convert or
    // ImportArt.
    const RenderOptions& options = parsed.options;
    const bool check = parsed.command == RenderCommand::Check;
    if (!options.moreTemplates.empty() && !check)
        return RefuseArguments("more than one template: " + QuotedArgument(options.templatePath) + " and " +
                               QuotedArgument(options.moreTemplates.front()));
    // The command is known now, so a name kept by ApplyValue can be refused as a bad preview form.
    // Watch is let through because CheckCommand refuses --format there altogether, with a message
    // that says so.
    if (options.checkForm && !check && parsed.command != RenderCommand::Watch)
        return RefuseArguments("invalid --format value " + QuotedArgument(*options.checkForm) +
                               ": use text, ansi, html, cells, png, stream or ans");
    // The opposite case: a preview form such as png was given, but --check takes only the forms of
    // its findings. The name for the message is looked up by position in FormatNames.
    if (options.format && check)
        return RefuseArguments("invalid --format value " +
                               QuotedArgument(FormatNames[static_cast<size_t>(*options.format)].name) +
                               " with '--check': use gcc, full, json, sarif or github");
    // Picks one option to name in the message. When several were given, --ignore comes before
    // --fix and --fix before --diff.
    const std::string_view only = !options.ignoredChecks.empty() ? "--ignore"
                                  : options.fix                  ? "--fix"
                                  : options.diff                 ? "--diff"
                                                                 : "";
    if (!only.empty() && !check) return RefuseArguments("option '" + std::string(only) + "' needs '--check'");
    if (options.fix && options.diff) return RefuseArguments("options '--fix' and '--diff' exclude each other");
    return std::nullopt;
}

// Applies the rules that need the whole command line, then settles the command. The order of the
// tests decides which error a line with several conflicts reports, and later tests build on
// earlier ones. Both flags tell what was typed: templateGiven is true for "-" as well, and atGiven
// is true once an --at value was accepted.
ParsedArguments CheckCommand(ParsedArguments parsed, bool templateGiven, bool atGiven) {
    const RenderOptions& options = parsed.options;
    // Comes first because --explain stands alone: it is refused next to another command or a
    // TEMPLATE, and otherwise returns before the remaining rules are looked at.
    if (parsed.command != RenderCommand::Explain && !options.explainCheck.empty()) {
        if (parsed.command != RenderCommand::Render || templateGiven)
            return RefuseArguments("option '--explain' takes no other command or TEMPLATE");
        parsed.command = RenderCommand::Explain;
        return parsed;
    }
    if (std::optional<ParsedArguments> refused = CheckOnlyOptions(parsed)) return *refused;
    if (options.convert && options.artPath) return RefuseArguments("--convert and --import-art cannot be combined");
    if (options.toUtf8 && !options.convert) return RefuseArguments("--to needs --convert");
    if (options.artRows && !options.artPath) return RefuseArguments("--rows needs --import-art");
    if (options.keepMacros && !options.artPath) return RefuseArguments("--keep-macros needs --import-art");
    // The line before has already tied --keep-macros to --import-art, so testing keepMacros covers
    // both options the message names.
    if (options.quiet && !options.keepMacros) return RefuseArguments("--quiet needs --import-art --keep-macros");
    // True for the two jobs that write a template instead of previewing one. Having both was
    // refused above, so the messages below can name the one given by looking at convert alone.
    const bool tool = options.convert || options.artPath;
    if (tool && (options.format || atGiven)) {
        return RefuseArguments(std::string(options.convert ? "--convert" : "--import-art") +
                               " takes no --at or --format");
    }
    // Board is the default, so an explicit "--terminal board" looks the same as no option and
    // passes with any command.
    if (options.terminal != TerminalKind::Board &&
        (tool || parsed.command == RenderCommand::Check || parsed.command == RenderCommand::Lsp))
        return RefuseArguments("option '--terminal' is for the previews and --watch only");
    if (options.convert && options.callersPath) return RefuseArguments("--convert takes no --callers");
    if (options.artPath && options.callersPath && !options.keepMacros)
        return RefuseArguments("--import-art takes --callers only with --keep-macros");
    if (options.artPath && templateGiven) {
        return RefuseArguments("--import-art takes no TEMPLATE: " + QuotedArgument(options.templatePath));
    }
    if (options.convert && !templateGiven) return RefuseArguments("--convert needs a TEMPLATE");
    if (parsed.command == RenderCommand::Lsp && templateGiven)
        return RefuseArguments("--lsp takes no TEMPLATE: the editor sends the templates it opens");
    // These three commands return inside this block, so the assignments at the end that choose
    // Convert or ImportArt cannot replace them.
    if (parsed.command == RenderCommand::Check || parsed.command == RenderCommand::Watch ||
        parsed.command == RenderCommand::Lsp) {
        const bool check = parsed.command == RenderCommand::Check;
        const std::string mode = check ? "'--check'" : parsed.command == RenderCommand::Watch ? "'--watch'" : "'--lsp'";
        if (tool)
            return RefuseArguments(mode + " and " + (options.convert ? "'--convert'" : "'--import-art'") +
                                   " exclude each other");
        if (options.outputPath) return RefuseArguments("option '--output' cannot be used with " + mode);
        // For --check, CheckOnlyOptions has already refused a preview form and let through a form
        // of findings, so only the other two commands are tested here.
        if (!check && (options.format || options.checkForm))
            return RefuseArguments("option '--format' cannot be used with " + mode);
        return parsed;
    }
    // The two tools have no command of their own until now: while the options are read they are
    // only a flag and a path, and the command stays Render. With neither of them it remains
    // Render, the plain preview.
    if (options.convert) parsed.command = RenderCommand::Convert;
    if (options.artPath) parsed.command = RenderCommand::ImportArt;
    return parsed;
}
}  // namespace

// The terms the programs are under. The board's banner keeps its own rights line: it is part of
// the screen the board shows.
constexpr std::string_view ProgramLicence =
    "Copyright (c) the QuorvinOutput developers.\n"
    "License GPL-2.0-or-later: the GNU General Public License, version 2 or any later version.\n"
    "There is NO WARRANTY, to the extent permitted by law.";

const std::string& RenderUsage() {
    // Composed on the first call and kept, so the returned reference stays valid after the call
    // and later calls do no work.
    static const std::string usage = ComposeUsage();
    return usage;
}

std::string RenderVersionText() {
    // QUORVIN_VERSION has to be a string literal, because it is joined with its neighbours at
    // compile time.
    return std::string(RenderProgramName) + " (QuorvinOutput) " QUORVIN_VERSION "\n" + std::string(ProgramLicence) +
           "\n";
}

namespace {
bool IsPictureOption(OptionKind kind) {
    return kind == OptionKind::CellWidth || kind == OptionKind::Scale || kind == OptionKind::Font;
}
}  // namespace

// Stops at the first bad argument and returns its refusal. Options and templates may come in any
// order, as the rules between them are tested only after the loop.
ParsedArguments ParseRenderArguments(std::span<const std::string_view> arguments) {
    ParsedArguments parsed;
    bool templateGiven = false;
    bool optionsEnded = false;
    bool atGiven = false;
    std::string_view pictureOption;  // the last picture option given
    for (size_t index = 0; index < arguments.size(); ++index) {
        const std::string_view argument = arguments[index];
        // A lone "-" is shorter than two characters and so counts as a template, the name for
        // standard input. After "--" an argument such as "-x" is a template too. An empty argument
        // also lands here and is refused.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            if (argument.empty()) return RefuseArguments("the template name is empty");
            // More than one is for --check only, which CheckCommand sees at the end.
            if (templateGiven) parsed.options.moreTemplates.emplace_back(argument);
            else parsed.options.templatePath = std::string(argument);
            templateGiven = true;
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // "--name=value", or "-x" with its value attached ("-oFILE") or in the next argument.
        const bool shortForm = argument[1] != '-';
        // Here equals is where the name ends, or npos when no value is attached. "--format=png"
        // gives 8, so the name is "--format" and the value starts at 9. "-oFILE" gives 2, so the
        // name is "-o" and the value starts at 2, as there is no "=" to step over; "-o=FILE" would
        // therefore name the file "=FILE".
        const size_t equals = shortForm ? (argument.size() > 2 ? 2 : std::string_view::npos) : argument.find('=');
        const std::string_view name = argument.substr(0, equals);
        const OptionName* option = nullptr;
        for (const OptionName& entry : OptionNames)
            if (shortForm ? entry.shortName != NoShortName && name.size() == 2 && entry.shortName == name[1]
                          : entry.name == name)
                option = &entry;
        if (option == nullptr) return RefuseArguments("unknown option " + QuotedArgument(name) + " (see --help)");

        if (!option->takesValue) {
            // This also refuses short flags run together: in "-qh" the "h" counts as a value
            // attached to "-q".
            if (equals != std::string_view::npos) {
                return RefuseArguments("option " + QuotedArgument(name) + " takes no value");
            }
            if (const std::optional<std::string> error = ApplyFlag(parsed, option->kind)) {
                if (!error->empty()) return RefuseArguments(*error);
                continue;
            }
            return parsed;
        }
        std::string_view value;
        if (equals != std::string_view::npos) {
            // An attached value may be empty, as in "--output="; whether that is allowed is left
            // to ApplyValue.
            value = argument.substr(shortForm ? equals : equals + 1);
        } else if (index + 1 < arguments.size()) {
            // The next argument is taken whatever it looks like, so "-o -" works and "--output
            // --check" names a file "--check". Advancing index keeps the loop from reading it
            // again as an option or template.
            value = arguments[++index];
        } else {
            return RefuseArguments("option " + QuotedArgument(name) + " needs a value");
        }
        std::string error = ApplyValue(parsed.options, option->kind, value);
        if (!error.empty()) return RefuseArguments(std::move(error));
        atGiven = atGiven || option->kind == OptionKind::At;
        if (IsPictureOption(option->kind)) pictureOption = name;
    }
    const std::optional<RenderFormat> format = parsed.options.format;
    // Tested after the loop so that "--scale 2 -f png" works as well as the other order. An empty
    // format differs from both values, so a picture option without --format is refused too.
    if (!pictureOption.empty() && format != RenderFormat::Png && format != RenderFormat::Html)
        return RefuseArguments("option " + QuotedArgument(pictureOption) + " needs --format png or --format html");
    return CheckCommand(std::move(parsed), templateGiven, atGiven);
}

// Returns the refusal text, or an empty string when the form may be written. Only png, stream and
// ans are held back, and only from a terminal; html and cells are let through along with text and
// ansi.
std::string CheckFormatTarget(RenderFormat format, bool toTerminal) {
    if (!toTerminal) return {};
    const std::string_view what = format == RenderFormat::Png      ? "a png picture"
                                  : format == RenderFormat::Stream ? "the stream"
                                  : format == RenderFormat::Ans    ? "an ANSI art file"
                                                                   : "";
    if (what.empty()) return {};
    return "refusing to write " + std::string(what) + " to a terminal: use --output FILE or redirect standard output";
}

// An explicit --format wins; without one the terminal's mode decides, and any mode but plain text
// means the ansi form.
RenderFormat FormatFor(std::optional<RenderFormat> chosen, const TerminalPresentation& terminal) {
    if (chosen) return *chosen;
    return terminal.mode == PresentationMode::PlainText ? RenderFormat::Text : RenderFormat::Ansi;
}

// Goes with FormatFor: that picks the form, this the way output.presented is drawn. Asking for
// ansi takes colourMode instead of mode, so the frame is coloured even where the default would be
// plain text. Any other chosen form gets plain text.
PresentationMode PresentationFor(std::optional<RenderFormat> chosen, const TerminalPresentation& terminal) {
    if (!chosen) return terminal.mode;
    return chosen == RenderFormat::Ansi ? terminal.colourMode : PresentationMode::PlainText;
}

void ShowOnTerminal(RunOutput& output, TerminalKind terminal, PresentationMode mode, PictureOptions& picture) {
    // The board's own screen is already in output, so nothing needs redrawing and the picture
    // keeps its palette.
    if (terminal == TerminalKind::Board) return;
    const TerminalProfile& profile = ProfileOf(terminal);
    // Draws the screen again from the bytes the caller receives, then replaces screen and
    // presented together so that text, colour frame and pictures show the same terminal. The
    // stream itself is left unchanged, so the stream form is the same for every terminal.
    const CallerScreen shown = DrawCallerScreen(output.stream, profile);
    output.screen = shown.screen;
    output.presented = PresentCallerScreen(shown, profile, mode);
    // The palette and the meaning of blink belong to the terminal, not to the screen's cells, so
    // they travel to the html and png forms through picture. The caller must pass this same object
    // on to RenderedBytes.
    picture.palette = profile.palette;
    picture.blinkIsBrightBackground = shown.blinkIsBrightBackground;
}

std::string RenderedBytes(const RunOutput& output, RenderFormat format, PictureOptions picture, std::string_view day) {
    // Text and ansi share output.presented, since the difference between them was made earlier by
    // the presentation mode. Cells, html, png and ans are made here from output.screen; day is
    // used for ans alone and picture for html and png.
    switch (format) {
        case RenderFormat::Stream: return output.stream;
        case RenderFormat::Ans: return PresentAnsiArt(output.screen, day);
        case RenderFormat::Html: return PresentHtml(output.screen, picture);
        case RenderFormat::Png: return PresentPng(output.screen, picture);
        case RenderFormat::Cells: return PresentCells(output.screen);
        case RenderFormat::Text:
        case RenderFormat::Ansi: break;
    }
    return output.presented;
}

#pragma once
// The command line of quorvin-render: which template, which clock, which form of the screen and
// where it goes. It only chooses the run's inputs and the form of its output.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "art_import/import_command.h"
#include "picture/screen_picture.h"
#include "process/process_io.h"
#include "process/terminal_presentation.h"
#include "run/program_run.h"
#include "template/template_loader.h"
#include "terminal/terminal_profiles.h"
#include "text/exit_codes.h"

enum class RenderFormat : uint8_t { Text, Ansi, Html, Cells, Png, Stream, Ans };

struct RenderOptions {
    std::string templatePath = TemplateFileName;  // "-": standard input
    std::optional<ClockReading> clock;            // empty: the system clock of the moment
    std::optional<RenderFormat> format;           // empty: ansi on a terminal that shows colour, else text
    std::optional<std::string> outputPath;        // empty: standard output
    std::optional<std::string> callersPath;       // --callers: the day of callers in place of the samples
    std::optional<std::string> artPath;           // --import-art: the art to turn into a template
    std::optional<ArtRowWindow> artRows;          // --rows N (rows 1 to N) or --rows A-B
    bool keepMacros = false;                      // --keep-macros: the macros typed into the art stay live
    bool quiet = false;                           // -q: no map of the live macros on standard error
    bool convert = false;                         // --convert: TEMPLATE between UTF-8 and code page 437
    bool toUtf8 = false;                          // --to utf-8
    PictureOptions picture;                       // --cell-width, --scale and --font, for png and html
    TerminalKind terminal = TerminalKind::Board;  // --terminal: whose drawing of the stream to show
    // --check only: the form (gcc, full, json, sarif or github; empty: full on a terminal, else
    // gcc), the templates after the first, the checks to leave out, and whether to mend the files
    // in place or show the mends as a diff. The check names and forms are checked by --check.
    std::optional<std::string> checkForm;
    std::vector<std::string> moreTemplates;
    std::vector<std::string> ignoredChecks;
    bool fix = false;          // --fix
    bool diff = false;         // --diff
    std::string explainCheck;  // --explain CHECK
};

enum class RenderCommand : uint8_t {
    Render,
    Check,
    Watch,
    Lsp,
    ImportArt,
    Convert,
    Explain,
    ShowHelp,
    ShowVersion,
    Refuse
};

struct ParsedArguments {
    RenderCommand command = RenderCommand::Render;
    RenderOptions options;
    std::string error;  // with Refuse: one line, without the program name and the line end
};

// The name of --output that means standard output.
inline constexpr std::string_view StandardOutputName = "-";

// The answer to --help: the forms of the command line and every option of its table.
const std::string& RenderUsage();
// The answer to --version, ended by a line end.
std::string RenderVersionText();

// The arguments after the program name, in order; --help, --version or the first error ends the
// reading where it stands. Touches no file.
ParsedArguments ParseRenderArguments(std::span<const std::string_view> arguments);

// Empty when the chosen form may go where it goes; otherwise why not: a png picture, the stream or
// the art file to a terminal (the last two would act on it).
std::string CheckFormatTarget(RenderFormat format, bool toTerminal);

// The form to write: the chosen one, or without --format what the terminal calls for, text or ansi.
RenderFormat FormatFor(std::optional<RenderFormat> chosen, const TerminalPresentation& terminal);
// The run's presentation: without --format the terminal's; with it, ansi in the terminal's colours
// (24-bit off a terminal), every other form from the plain-text run.
PresentationMode PresentationFor(std::optional<RenderFormat> chosen, const TerminalPresentation& terminal);
// The bytes to write in the chosen form for a run made with PresentationFor; the picture
// options shape png and html. Empty only when the png encoder fails.
// The run's day ("CCYYMMDD") dates the art file's record.
std::string RenderedBytes(const RunOutput& output, RenderFormat format, PictureOptions picture = {},
                          std::string_view day = "");
// Whether the form is drawn from the stream the run keeps.
constexpr bool NeedsStream(RenderFormat format, TerminalKind terminal) {
    return format == RenderFormat::Stream || terminal != TerminalKind::Board;
}
// The run's output as that terminal draws its stream: the screen, the presented frame in the
// run's presentation, and the picture options in its palette. The board's own is left as it is.
void ShowOnTerminal(RunOutput& output, TerminalKind terminal, PresentationMode mode, PictureOptions& picture);

// The studio page's entries into the core, compiled to WebAssembly. The page passes bytes in
// through memory it takes with malloc and reads every answer back through the accessors below;
// the run, the checks, the importer, the conversion and the picture are the ones quorvin-render
// uses. One studio a page: its state lives here, between the page's calls. The preview is the
// screen as the chosen caller's terminal draws the run's stream (the board's own by default), and
// the cells where that terminal differs from the board come from DifferingCells.

#include <emscripten/emscripten.h>

#include <array>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "art_import/import_command.h"
#include "callers_file/callers_file.h"
#include "check/diagnostic_forms.h"
#include "check/template_check.h"
#include "conversion/code_page_437.h"
#include "picture/screen_picture.h"
#include "process/tool_input.h"
#include "run/clock_values.h"
#include "run/program_run.h"
#include "run/template_model.h"
#include "terminal/caller_terminal.h"
#include "terminal/glyph_characters.h"
#include "terminal/glyphs.h"
#include "terminal/terminal_profiles.h"
#include "text/line_index.h"
#include "text/utf8.h"

namespace {

// The name the findings give the template, as --check names the board's own file.
constexpr std::string_view StudioFileName = "quorvin.frm";

// The picture of one screen as the canvas takes it: RGBA bytes, 4 a pixel, row after row.
struct CanvasPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels;  // each 0xAABBGGRR, so that its bytes in memory are R, G, B, A
};

struct StudioState {
    std::string templateBytes;  // the template the last run read
    std::optional<CallerDay> callers;
    ClockReading clock{2024, 3, 21, 9, 5};        // until the page sets its clock field's
    TerminalKind terminal = TerminalKind::Board;  // whose drawing of the stream the preview is
    RunOutput run;
    CallerScreen shown{};                   // the run's screen as `terminal` draws it
    std::vector<CellSpan> differences;      // where `shown` differs from the board's screen
    std::array<CanvasPicture, 2> pictures;  // shown, and blinking cells dark; the second empty without blink
    std::vector<Diagnostic> findings;
    // Where each finding begins in the editor's text, and where its line's content ends there.
    std::vector<std::pair<uint32_t, uint32_t>> findingPlaces;
    LinePlace place{1, 1};  // the last place asked for with studio_place_of_text
    std::optional<ConversionFault> fault;
    // The texts an entry leaves: the main one, its messages, and what an import understood.
    std::array<std::string, 3> answers;
};

StudioState& Studio() {
    static StudioState state;
    return state;
}

std::string_view Bytes(const uint8_t* data, uint32_t size) { return {reinterpret_cast<const char*>(data), size}; }

constexpr uint32_t CanvasColour(uint32_t rgb) {
    return 0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
}

// DrawScreen's palette indices, 4 bits a pixel (the 16 colours), as the canvas's colours.
CanvasPicture ToCanvas(const IndexedImage& image, const std::array<uint32_t, 16>& palette) {
    if (image.bitDepth != 4) return {};
    CanvasPicture picture{image.width, image.height, std::vector<uint32_t>(size_t{image.width} * image.height)};
    uint32_t* out = picture.pixels.data();
    for (uint32_t y = 0; y < image.height; ++y) {
        const uint8_t* row = image.rows.data() + y * image.stride;
        for (uint32_t x = 0; x < image.width; ++x) {
            const uint8_t index = static_cast<uint8_t>(row[x / 2] >> (x % 2 == 0 ? 4 : 0) & 0xF);
            *out++ = CanvasColour(palette[index]);
        }
    }
    return picture;
}

// The screen in the phase where blinking cells show only their background; nullopt without any.
std::optional<ConsoleScreen> DarkPhase(const ConsoleScreen& screen) {
    ConsoleScreen dark = screen;
    bool blinks = false;
    for (auto& row : dark.cells) {
        for (ScreenCell& cell : row) {
            if (!(cell.attribute & BlinkBit)) continue;
            blinks = true;
            cell.attribute =
                static_cast<TextAttribute>((cell.attribute & ~ForegroundBits) | BackgroundOf(cell.attribute));
        }
    }
    return blinks ? std::optional(dark) : std::nullopt;
}

// The pictures in the terminal's palette; a terminal that shows blink as a bright background
// has no dark phase.
void DrawPictures(StudioState& studio, PictureOptions options) {
    options.palette = ProfileOf(studio.terminal).palette;
    options.blinkIsBrightBackground = studio.shown.blinkIsBrightBackground;
    const ConsoleScreen& screen = studio.shown.screen;
    studio.pictures[0] = ToCanvas(DrawScreen(screen, options), options.palette);
    const std::optional<ConsoleScreen> dark =
        options.blinkIsBrightBackground ? std::nullopt : DarkPhase(studio.shown.screen);
    studio.pictures[1] = dark ? ToCanvas(DrawScreen(*dark, options), options.palette) : CanvasPicture{};
}

// The run's screen as the chosen terminal draws its stream, and where the two differ.
void ShowOnTerminal(StudioState& studio) {
    studio.differences.clear();
    if (studio.terminal == TerminalKind::Board) {
        studio.shown = {studio.run.screen, ScreenRows, false};
        return;
    }
    studio.shown = DrawCallerScreen(studio.run.stream, ProfileOf(studio.terminal));
    studio.differences = DifferingCells(studio.run.screen, studio.shown.screen);
}

uint8_t RunAndDraw(StudioState& studio, PictureOptions options) {
    RunInput input;
    input.templateBytes = studio.templateBytes;
    input.clock = studio.clock;
    input.present = false;
    input.callers = studio.callers ? &*studio.callers : nullptr;
    input.keepStream = studio.terminal != TerminalKind::Board;
    studio.run = RunQuorvin(input);
    ShowOnTerminal(studio);
    DrawPictures(studio, options);
    return studio.run.exitCode;
}

// The picture's options from the page's choices: cell width, scale, and the font by its place in
// GlyphFontNames (out of range: the default, the first).
PictureOptions Geometry(uint32_t cellWidth, uint32_t scale, uint32_t font) {
    PictureOptions options;
    options.font = GlyphFontNames[font < std::size(GlyphFontNames) ? font : 0].font;
    options.cellWidth = cellWidth == VgaCellWidth ? VgaCellWidth : GlyphWidth;
    options.scale = static_cast<uint8_t>(scale >= 1 && scale <= MaxPictureScale ? scale : 1);
    return options;
}

}  // namespace

extern "C" {

// The text an entry left: 0 the main one, 1 its messages, 2 an import's map.
EMSCRIPTEN_KEEPALIVE const char* studio_answer(uint32_t which) { return Studio().answers[which % 3].data(); }
EMSCRIPTEN_KEEPALIVE uint32_t studio_answer_size(uint32_t which) {
    return static_cast<uint32_t>(Studio().answers[which % 3].size());
}

// The fonts the picture draws with, by the names of --font, the default first.
EMSCRIPTEN_KEEPALIVE uint32_t studio_font_count() { return static_cast<uint32_t>(std::size(GlyphFontNames)); }
// Font `index`'s name as the answer.
EMSCRIPTEN_KEEPALIVE void studio_font_name(uint32_t index) {
    Studio().answers[0] = index < std::size(GlyphFontNames) ? std::string(GlyphFontNames[index].name) : std::string();
}

// The callers' terminals by the names of --terminal, the board first: the name as the answer, the
// program as the messages.
EMSCRIPTEN_KEEPALIVE uint32_t studio_terminal_count() { return static_cast<uint32_t>(TerminalProfiles.size()); }
EMSCRIPTEN_KEEPALIVE void studio_terminal_name(uint32_t index) {
    const bool known = index < TerminalProfiles.size();
    Studio().answers[0] = known ? std::string(TerminalProfiles[index].name) : std::string();
    Studio().answers[1] = known ? std::string(TerminalProfiles[index].program) : std::string();
}
// The terminal whose drawing the next run shows, by its place in the list; 0 when there is none.
EMSCRIPTEN_KEEPALIVE int studio_set_terminal(uint32_t index) {
    if (index >= TerminalProfiles.size()) return 0;
    Studio().terminal = TerminalProfiles[index].kind;
    return 1;
}
// Where the last run's screen on the chosen terminal differs from the board's: the number of runs
// of cells, and "ROW\tFIRST\tLAST" lines (1-based, inclusive) as the answer.
EMSCRIPTEN_KEEPALIVE uint32_t studio_differences() {
    StudioState& studio = Studio();
    std::string& text = studio.answers[0];
    text.clear();
    for (const CellSpan& span : studio.differences)
        text += std::to_string(span.row) + '\t' + std::to_string(span.firstColumn) + '\t' +
                std::to_string(span.lastColumn) + '\n';
    return static_cast<uint32_t>(studio.differences.size());
}

// The clock as the address gives it, YYYY-MM-DDTHH:MM, or as --at takes it; 0 and the reason
// as the answer when it is no clock.
EMSCRIPTEN_KEEPALIVE int studio_set_clock(const uint8_t* text, uint32_t size) {
    std::string clockText(Bytes(text, size));
    if (clockText.size() > 10 && clockText[10] == 'T') clockText[10] = ' ';
    std::string error;
    const std::optional<ClockReading> clock = ParseClockText(clockText, error);
    Studio().answers[0] = error;
    if (clock) Studio().clock = *clock;
    return clock ? 1 : 0;
}

// A callers file in place of the samples; 0 and the reading's error as the answer when refused.
EMSCRIPTEN_KEEPALIVE int studio_set_callers(const uint8_t* name, uint32_t nameSize, const uint8_t* bytes,
                                            uint32_t size) {
    CallersReading reading = ParseCallersFile(Bytes(bytes, size), Bytes(name, nameSize));
    Studio().answers[0] = reading.error;
    if (!reading.day) return 0;
    Studio().callers = std::move(reading.day);
    return 1;
}
EMSCRIPTEN_KEEPALIVE void studio_use_samples() { Studio().callers.reset(); }

// Template bytes to the editor's UTF-8, as --convert --to utf-8 writes them.
EMSCRIPTEN_KEEPALIVE void studio_to_utf8(const uint8_t* bytes, uint32_t size) {
    Studio().answers[0] = TemplateToUtf8(Bytes(bytes, size));
}

// The editor's text as the template and its preview: 1 when it converts, and the run's exit
// code in studio_exit_code; 0 when a character has no byte (studio_fault_*; the preview stays).
EMSCRIPTEN_KEEPALIVE int studio_run_text(const uint8_t* utf8, uint32_t size, uint32_t cellWidth, uint32_t scale,
                                         uint32_t font) {
    StudioState& studio = Studio();
    Cp437Conversion conversion = Utf8ToTemplate(Bytes(utf8, size));
    studio.fault = conversion.FirstFault();
    if (studio.fault) {
        studio.answers[0] = studio.fault->message;
        return 0;
    }
    studio.templateBytes = std::move(conversion.bytes);
    RunAndDraw(studio, Geometry(cellWidth, scale, font));
    return 1;
}
EMSCRIPTEN_KEEPALIVE int32_t studio_fault_line() { return Studio().fault ? Studio().fault->line : 0; }
EMSCRIPTEN_KEEPALIVE int32_t studio_fault_column() { return Studio().fault ? Studio().fault->column : 0; }

// Template bytes as they are (the address's template) and their preview; the run's exit code.
EMSCRIPTEN_KEEPALIVE int studio_run_bytes(const uint8_t* bytes, uint32_t size, uint32_t cellWidth, uint32_t scale,
                                          uint32_t font) {
    StudioState& studio = Studio();
    studio.fault.reset();
    studio.templateBytes = std::string(Bytes(bytes, size));
    return RunAndDraw(studio, Geometry(cellWidth, scale, font));
}

// The same screen again at another geometry, without a new run.
EMSCRIPTEN_KEEPALIVE void studio_redraw(uint32_t cellWidth, uint32_t scale, uint32_t font) {
    DrawPictures(Studio(), Geometry(cellWidth, scale, font));
}

EMSCRIPTEN_KEEPALIVE uint32_t studio_exit_code() { return Studio().run.exitCode; }
EMSCRIPTEN_KEEPALIVE const char* studio_stop_reason() { return Studio().run.stopReason ? Studio().run.stopReason : ""; }
// The last run's picture: phase 0 as shown, phase 1 with blinking cells dark (width 0 without).
EMSCRIPTEN_KEEPALIVE const uint32_t* studio_picture(uint32_t phase) {
    return Studio().pictures[phase % 2].pixels.data();
}
EMSCRIPTEN_KEEPALIVE uint32_t studio_picture_width(uint32_t phase) { return Studio().pictures[phase % 2].width; }
EMSCRIPTEN_KEEPALIVE uint32_t studio_picture_height(uint32_t phase) { return Studio().pictures[phase % 2].height; }

// The template of the last run, as the board reads it and as it is saved.
EMSCRIPTEN_KEEPALIVE void studio_template() { Studio().answers[0] = Studio().templateBytes; }

// --check over the last run's template, for a file named quorvin.frm: the number of findings,
// their lines as --check writes them as the answer, and each one's place.
}  // extern "C"

namespace {
// Template bytes to offsets in the editor's text (TemplateToUtf8): a CR LF is one line feed there,
// every other byte one character; the board's lines hold no CR LF but at their ends.
class EditorOffsets {
public:
    explicit EditorOffsets(std::string_view bytes) : lines(ReadLines(bytes)) {
        uint32_t pairs = 0;
        for (size_t line = 0; line < lines.lines.size(); ++line) {
            pairsBefore.push_back(pairs);
            const bool crLf =
                line + 1 < lines.lines.size() && lines.lines[line + 1].start - lines.lines[line].contentEnd == 2;
            pairs += crLf ? 1 : 0;
        }
    }
    // The finding's first byte and its line's content end.
    std::pair<uint32_t, uint32_t> Of(const Diagnostic& finding) const {
        const size_t line = lines.Index().LinesBeginningBy(finding.start);
        if (line == 0) return {static_cast<uint32_t>(finding.start), static_cast<uint32_t>(finding.end)};
        const size_t end = std::max<size_t>(lines.lines[line - 1].contentEnd, finding.start);
        return {static_cast<uint32_t>(finding.start - pairsBefore[line - 1]),
                static_cast<uint32_t>(end - pairsBefore[line - 1])};
    }

private:
    FileLines lines;
    std::vector<uint32_t> pairsBefore;  // for each line, the CR LF line ends before it
};

// The template bytes of the editor's text: each character its byte, a line feed the CR LF it
// stands for, a character without a byte its UTF-8 bytes, as the editor server keeps one.
std::string BytesOfEditorText(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size() + text.size() / 8);
    for (size_t at = 0; at < text.size();) {
        const Utf8Character character = DecodeUtf8(text, at);
        const size_t length = character.length == 0 ? 1 : character.length;
        const std::optional<uint8_t> byte = character.length == 0 ? std::nullopt : Cp437ByteOfCharacter(character.code);
        if (character.code == '\n' && character.length == 1) bytes += "\r\n";
        else if (byte) bytes += static_cast<char>(*byte);
        else bytes.append(text, at, length);
        at += length;
    }
    return bytes;
}
}  // namespace

extern "C" {
// The board's line and column (from 1, in bytes, as the findings count them) where the editor's
// text `utf8` ends, through the same line index as the findings: the line as the answer, the
// column from studio_place_column.
EMSCRIPTEN_KEEPALIVE int32_t studio_place_of_text(const uint8_t* utf8, uint32_t size) {
    // The cursor's place is that of a character typed there: after a final line end the board
    // reads a line only once it holds something, so a blank stands for the character.
    const std::string bytes = BytesOfEditorText(Bytes(utf8, size)) + ' ';
    Studio().place = ReadLines(bytes).Index().PlaceOf(bytes.size() - 1);
    return Studio().place.line;
}
EMSCRIPTEN_KEEPALIVE int32_t studio_place_column() { return Studio().place.column; }

EMSCRIPTEN_KEEPALIVE uint32_t studio_check() {
    StudioState& studio = Studio();
    // As much of the template as --check reads of a file, checked as --check checks a file of that name.
    const std::string_view read = std::string_view(studio.templateBytes).substr(0, TemplateReadLimit);
    CheckInput input;
    input.clock = studio.clock;
    input.callers = studio.callers ? &*studio.callers : nullptr;
    input.fileName = StudioFileName;
    studio.findings = CheckTemplate(read, input);
    const EditorOffsets offsets(read);
    studio.findingPlaces.clear();
    for (const Diagnostic& finding : studio.findings) studio.findingPlaces.push_back(offsets.Of(finding));
    studio.answers[0] =
        FormatFindings(CheckForm::Gcc, {FileFindings{std::string(StudioFileName), std::string(read), studio.findings}});
    return static_cast<uint32_t>(studio.findings.size());
}
// A finding's first character in the editor's text, and the end of its line's content there.
EMSCRIPTEN_KEEPALIVE uint32_t studio_finding_start(uint32_t index) {
    return index < Studio().findingPlaces.size() ? Studio().findingPlaces[index].first : 0;
}
EMSCRIPTEN_KEEPALIVE uint32_t studio_finding_line_end(uint32_t index) {
    return index < Studio().findingPlaces.size() ? Studio().findingPlaces[index].second : 0;
}
EMSCRIPTEN_KEEPALIVE uint32_t studio_finding_severity(uint32_t index) {
    return index < Studio().findings.size() ? static_cast<uint32_t>(Studio().findings[index].severity) : 0;
}

// ANSI art named `name` as --import-art [--keep-macros [--callers]] imports it: its exit code;
// the template as the answer when 0, and the command's messages as the messages.
EMSCRIPTEN_KEEPALIVE int studio_import_art(const uint8_t* name, uint32_t nameSize, const uint8_t* art, uint32_t size,
                                           int keepMacros) {
    StudioState& studio = Studio();
    ImportArtOptions options;
    options.artPath = std::string(Bytes(name, nameSize));
    options.request.keepMacros = keepMacros != 0;
    if (options.request.keepMacros && studio.callers) options.request.callers = &*studio.callers;
    ArtImport imported = ImportArt(Bytes(art, size), options.request);
    studio.answers[2] = imported.map ? MapData(*imported.map) : std::string();
    ToolResult result = ReportArtImport(options, std::move(imported));
    studio.answers[0] = std::move(result.bytes);
    studio.answers[1] = std::move(result.messages);
    return result.exitCode;
}
}

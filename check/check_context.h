#pragma once
// What every family of checks reads and adds to: the template's bytes as the board's reader
// delivers them, the loader's reading of the layout, the runs of the board, and the findings.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check/template_check.h"
#include "macros/template_lexicon.h"
#include "run/template_model.h"
#include "template/template_loader.h"
#include "text/run_record.h"
#include "text/short_text.h"

class CheckContext {
public:
    CheckContext(std::string_view templateBytes, const CheckInput& checkInput);

    std::string_view bytes;
    const CheckInput& input;
    FileLines file;
    // The board's first 50 lines, mended where the board stops at a template error whose intent is
    // plain (a marker with text after it, a misspelt missing marker) and emptied where it is not (a
    // faulty directive): the lines that the expansion, escape and layout checks follow, so that they
    // also reach what lies past the board's first stop. A marker missing outright is added in the
    // layout only (Sections), as the runs past a template error read it. Line numbers stay those of
    // the file.
    std::vector<ShortText> lines;
    LayoutReading reading;  // of the board's own lines: its first template error
    Sections sections;      // of `lines`
    std::vector<Diagnostic> found;

    int16_t LineCount() const { return static_cast<int16_t>(lines.size()); }
    // The text the board's reader delivers for a line of the first 50.
    const ShortText& Text(int16_t line) const { return file.texts[static_cast<size_t>(line - 1)]; }
    // The same for any line of the file, past the 50th too.
    ShortText TextOfAnyLine(int32_t line) const;
    const ShortText& Mended(int16_t line) const { return lines[static_cast<size_t>(line - 1)]; }
    size_t LineStart(int16_t line) const { return file.lines[static_cast<size_t>(line - 1)].start; }
    bool LoaderGetsThere() const;  // no 51st line and no stop while reading
    // Sets a line of `lines` and reads the layout again.
    void Mend(int16_t line, const ShortText& text);

    // `width` bytes from `column` (0: the whole line).
    Diagnostic& Add(int32_t line, int32_t column, int32_t width, Severity severity, CheckId check, std::string message);
    // `printed` is line `line`'s printed text; the expansion is taken from the board's own run when
    // that run expanded the same text with the same caller record.
    const Expansion& ExpandedOnce(const ShortText& printed, LineState state, int16_t line);
    // The run of the template's own bytes with the given callers: the preview's, or made once here.
    const RunRecord& BoardRun();
    // `lines` joined by CR LF, for the runs past the board's first stop.
    std::string MendedBytes() const;

private:
    void ReadSections();

    struct KnownExpansion {
        LineState state;
        ShortText printed;
        Expansion expansion;
    };
    std::vector<KnownExpansion> expansions;  // the same printed text in the same state expands the same way
    std::optional<RunRecord> ownRun;
};

// Template bytes for a message: ESC as "ESC", other control bytes as ^X, the rest as the glyph the
// board shows, so that nothing of a template reaches the author's terminal as a control.
std::string BytesAsGlyphs(std::string_view bytes);
std::string Quoted(std::string_view bytes);
std::string Plural(size_t count, std::string_view one, std::string_view many);
// The edit distance of two words when it is at most `limit`, else limit + 1: the checks only ask
// whether a word is near one of the catalogue's, for every word of every line, so the count
// stops as soon as no way through is within the limit, and takes no memory.
int32_t EditDistance(std::string_view a, std::string_view b, int32_t limit);

// The families of checks, in the order they run: each reads what the ones before it found.
void CheckFileShape(CheckContext& context);
void CheckMarkersAndDirectives(CheckContext& context);
void CheckMacrosAndPercent(CheckContext& context);
void CheckEscapesAndLayout(CheckContext& context);
void CheckListArea(CheckContext& context);
void CheckCallerTerminals(CheckContext& context);
// Apart from the others: the one finding of a template that could not be read (CheckInput::unread).
void CheckReading(CheckContext& context);

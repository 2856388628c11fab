#include "art_import/art_canvas.h"

#include <algorithm>
#include <limits>

#include "terminal/escape_interpreter.h"
#include "terminal/glyphs.h"
#include "text/control_bytes.h"

namespace {
// Tab stops sit at the 0-based columns 0, 8, 16 and so on.
constexpr int32_t TabStopSpacing = 8;
// The limit leaves headroom in int32_t: a saturated value times ten plus a digit is at most
// 10,000,009, and a row plus a parameter at most 2,000,000, so neither sum can overflow.
constexpr int32_t NumberLimit = 1'000'000;  // parameters and rows saturate here
// No editor writes more parameters into one sequence; further ones are read and dropped, so that
// a sequence of millions of ";" costs no memory.
constexpr size_t ParameterLimit = 64;

// Select Graphic Rendition codes the viewer acts on, by the interpreter's names.
constexpr int32_t Sgr(GraphicsCode code) { return static_cast<int32_t>(code); }
// Two overloads bring both enumerations to int32_t, the type of a parsed parameter, so codes from
// either compare directly with it.
constexpr int32_t Sgr(VtGraphics code) { return static_cast<int32_t>(code); }
// The colour entries name the first code of a run of eight. Rendition tests "start to start + 7"
// and takes the difference as the colour number, so 34 gives 34 - 30 = 4.
enum SgrCode : int32_t {
    SgrReset = Sgr(GraphicsCode::Reset),
    SgrBold = Sgr(GraphicsCode::Bold),
    SgrBlink = Sgr(GraphicsCode::Blink),
    SgrInverse = Sgr(VtGraphics::Inverse),
    SgrBoldOff = Sgr(VtGraphics::NormalIntensity),
    SgrBlinkOff = Sgr(VtGraphics::BlinkOff),
    SgrInverseOff = Sgr(VtGraphics::InverseOff),
    SgrForeground = Sgr(GraphicsCode::ForegroundBlack),  // 30-37
    SgrDefaultForeground = Sgr(VtGraphics::DefaultForeground),
    SgrBackground = Sgr(GraphicsCode::BackgroundBlack),  // 40-47
    SgrDefaultBackground = Sgr(VtGraphics::DefaultBackground),
    SgrBrightForeground = Sgr(VtGraphics::BrightForeground),  // 90-97
    SgrBrightBackground = Sgr(VtGraphics::BrightBackground),  // 100-107
    SgrExtendedForeground = Sgr(VtGraphics::ExtendedForeground),
    SgrExtendedBackground = Sgr(VtGraphics::ExtendedBackground),
};
// The parameter right after 38 or 48 picks the form: 5 is followed by one table index, 2 by red,
// green and blue.
constexpr int32_t ExtendedIndexed = 5;
constexpr int32_t ExtendedDirect = 2;
// A value outside the console colours 0-15, so a direct colour of 0 still counts as set.
constexpr int32_t NoDirectColour = -1;
constexpr int32_t AutoWrapMode = 7;  // ESC[?7h and ESC[?7l
constexpr char PrivateMarker = '?';

// The final characters the viewer acts on.
enum Final : uint8_t {
    CursorUp = 'A',
    CursorDown = 'B',
    CursorForward = 'C',
    CursorBack = 'D',
    CursorPosition = 'H',
    EraseInDisplayFinal = 'J',
    EraseInRowFinal = 'K',
    HorizontalVerticalPosition = 'f',
    SetMode = 'h',
    ResetMode = 'l',
    Graphics = 'm',
    SavePosition = 's',
    RestorePosition = 'u',
};

// The console colour nearest to a 24-bit colour in the VGA palette.
uint8_t NearestConsoleColour(int32_t red, int32_t green, int32_t blue) {
    uint8_t best = 0;
    int64_t bestDistance = std::numeric_limits<int64_t>::max();
    for (size_t colour = 0; colour < VgaPalette.size(); ++colour) {
        // The shift binds tighter than the "&": the palette entry is moved down first and then cut
        // to one byte, with red in bits 16-23, green in 8-15 and blue in 0-7.
        const auto channel = [&](int32_t shift) { return static_cast<int32_t>(VgaPalette[colour] >> shift & 0xFF); };
        const int64_t dr = red - channel(16), dg = green - channel(8), db = blue - channel(0);
        const int64_t distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<uint8_t>(colour);
        }
    }
    return best;
}

constexpr int32_t CubeStart = 16;  // the 256-colour table's first colour past the 16 system ones

// A colour of the 256-colour table: the 16 system colours in ANSI order, the 6x6x6 cube, 24 greys.
uint8_t IndexedConsoleColour(int32_t index) {
    constexpr int32_t GreyStart = 232;
    if (index < 8) return static_cast<uint8_t>(NormalColours[static_cast<size_t>(index)]);
    if (index < CubeStart) return static_cast<uint8_t>(BrightColours[static_cast<size_t>(index - 8)]);
    if (index < GreyStart) {
        // The cube counts blue fastest, then green, then red. Index 208 gives 192, so red is 192 /
        // 36 = 5, green is 192 / 6 % 6 = 2 and blue is 192 % 6 = 0, which level turns into 255,
        // 135, 0.
        const int32_t cube = index - CubeStart;
        // The steps are uneven: 0, 95, 135, 175, 215, 255. Step 0 needs its own case, as the
        // formula would give 55.
        const auto level = [](int32_t step) { return step == 0 ? 0 : 55 + 40 * step; };
        return NearestConsoleColour(level(cube / 36), level(cube / 6 % 6), level(cube % 6));
    }
    // The greys run from 8 at index 232 to 238 at index 255.
    const int32_t grey = 8 + 10 * (index - GreyStart);
    return NearestConsoleColour(grey, grey, grey);
}

// Holds the cursor and the colours while DrawArt feeds it plain bytes and finished sequences in
// file order. Rows and columns are 0-based here; the column stays within 0 to width - 1 and the
// row within 0 to NumberLimit. It writes to the caller's canvas through a reference, so the canvas
// must outlive it, and its width and SAUCE record must be in place before the first byte.
class Painter {
public:
    Painter(ArtCanvas& target, int32_t kept) : canvas(target), rowsKept(kept) {}

    // Only line feed, carriage return and tab steer the cursor here; every other byte, control
    // bytes included, is drawn as a glyph.
    void Byte(uint8_t ch) {
        switch (ch) {
            case ControlByte::LineFeed:
                // A row that holds nothing but its line end is a row of the art all the same.
                canvas.rowCount = std::max(canvas.rowCount, row + 1);
                // A line feed also returns to column 0, so art with bare line feeds and art with
                // CR LF come out alike.
                NewRow();
                return;
            case ControlByte::CarriageReturn: column = 0; return;
            case ControlByte::Tab:
                // A tab moves without drawing, so the cells it passes keep what they held. Column
                // 3 goes to 8 and column 8 to 16; in 80 columns, column 78 would go to 80 and is
                // held at 79.
                column = std::min(canvas.width - 1, (column / TabStopSpacing + 1) * TabStopSpacing);
                return;
            default: Put(ch);
        }
    }

    void Sequence(char privateMarker, const std::vector<int32_t>& parameters, uint8_t final) {
        // A missing parameter and a zero both take the fallback, so ESC[A and ESC[0A each move up
        // one row.
        const auto parameter = [&](size_t i, int32_t fallback) {
            return i < parameters.size() && parameters[i] > 0 ? parameters[i] : fallback;
        };
        if (privateMarker == PrivateMarker) {
            // Only the first parameter is looked at, so a mode list that names 7 later on leaves
            // auto-wrap alone.
            if ((final == SetMode || final == ResetMode) && parameter(0, 0) == AutoWrapMode)
                autoWrap = final == SetMode;
            return;
        }
        // Sequences with one of the other markers are dropped whole; otherwise their final letter
        // would be taken for a plain command.
        if (privateMarker != 0) return;
        switch (final) {
            case Graphics: SetGraphics(parameters); break;
            case CursorPosition:
            case HorizontalVerticalPosition:
                // Positions count from 1 in the sequence and from 0 here: ESC[;5H arrives as 0 and
                // 5 and lands on row 0, column 4.
                row = std::min(parameter(0, 1), NumberLimit) - 1;
                column = std::min(parameter(1, 1), canvas.width) - 1;
                break;
            case CursorUp: row = std::max(0, row - parameter(0, 1)); break;
            // Moving down does not lengthen the art. rowCount grows only when something is drawn,
            // erased by EraseInRow or ended by a line feed.
            case CursorDown: row = std::min(NumberLimit, row + parameter(0, 1)); break;
            case CursorForward: column = std::min(canvas.width - 1, column + parameter(0, 1)); break;
            case CursorBack: column = std::max(0, column - parameter(0, 1)); break;
            // Only the position is saved; colours and attributes carry on across a restore.
            case SavePosition:
                savedRow = row;
                savedColumn = column;
                break;
            case RestorePosition:
                row = savedRow;
                column = savedColumn;
                break;
            case EraseInDisplayFinal: EraseInDisplay(parameters.empty() ? 0 : parameters[0]); break;
            case EraseInRowFinal: EraseInRow(parameters.empty() ? 0 : parameters[0]); break;
            default: break;  // other sequences draw nothing
        }
    }

private:
    // Inverse exchanges the colours before bold and bright brighten the foreground.
    ArtCell Current(uint8_t glyph) const {
        // Only the colour numbers change places; bold and the two bright flags stay with front and
        // back. Foreground 1 on background 4 with bold and inverse shows colour 4 brightened on
        // colour 1.
        const int32_t front = inverse ? background : foreground;
        const int32_t back = inverse ? foreground : background;
        const int32_t directFront = inverse ? directBackground : directForeground;
        const int32_t directBack = inverse ? directForeground : directBackground;
        // With iCE colours in the SAUCE record, blink means a bright background, so it adds 8 here
        // and the cell's own blink is left off below.
        const bool brightBack = brightBackground || (blink && canvas.sauce.iceColours);
        ArtCell cell;
        cell.glyph = glyph;
        // A direct colour is already a console colour and is used as it is. The others are ANSI
        // numbers that go through NormalColours, and adding 8 gives the bright one.
        cell.foreground =
            static_cast<uint8_t>(directFront != NoDirectColour
                                     ? directFront
                                     : NormalColours[static_cast<size_t>(front)] + (bold || brightForeground ? 8 : 0));
        cell.background = static_cast<uint8_t>(directBack != NoDirectColour
                                                   ? directBack
                                                   : NormalColours[static_cast<size_t>(back)] + (brightBack ? 8 : 0));
        cell.blink = blink && !canvas.sauce.iceColours;
        return cell;
    }

    // 38 and 48 take their colour from the parameters after them, which are no codes of their own.
    void SetGraphics(const std::vector<int32_t>& parameters) {
        // ESC[m has no parameters, so the loop would do nothing; it counts as a reset.
        if (parameters.empty()) Rendition(SgrReset);
        for (size_t i = 0; i < parameters.size(); ++i) {
            const int32_t code = parameters[i];
            if (code != SgrExtendedForeground && code != SgrExtendedBackground) {
                Rendition(code);
                continue;
            }
            // Reads the k-th parameter after the code. One past the end counts as 0, and large
            // ones are cut to 255, which keeps the table index and the channels in range.
            const auto at = [&](size_t k) { return i + k < parameters.size() ? std::min(parameters[i + k], 255) : 0; };
            // Stays unset when the form is neither 5 nor 2, so a broken 38 or 48 clears an earlier
            // direct colour and the plain colour shows again.
            int32_t colour = NoDirectColour;
            if (at(1) == ExtendedIndexed) {
                colour = IndexedConsoleColour(at(2));
                // The first 16 table colours are the console's own and match exactly, so only
                // those from 16 on are noted.
                if (at(2) >= CubeStart) NoteNearest();
                // Steps over the operands; the loop's own increment then moves past the code. In
                // 38;5;196;1 the next code read is the 1, not the 5, which would set blink.
                i += 2;
            } else if (at(1) == ExtendedDirect) {
                colour = NearestConsoleColour(at(2), at(3), at(4));
                NoteNearest();
                i += 4;
            } else {
                i += 1;
            }
            (code == SgrExtendedForeground ? directForeground : directBackground) = colour;
        }
    }

    // Records the cursor's place when the colour is set, counted from 1. Several colours set in a
    // row without leaving the row give one entry.
    void NoteNearest() {
        std::vector<ArtPoint>& noted = canvas.nearestColours;
        if (noted.empty() || noted.back().row != row + 1) noted.push_back({row + 1, column + 1});
    }

    // Applies one code that stands alone; a code outside the chain changes nothing. The two tests
    // ahead of the chain drop a direct colour once a plain colour, a default or a reset replaces
    // it. Bold is not among those codes, so it leaves a direct colour standing.
    void Rendition(int32_t code) {
        if (code == SgrReset || code == SgrDefaultForeground || (code >= SgrForeground && code < SgrForeground + 8) ||
            (code >= SgrBrightForeground && code < SgrBrightForeground + 8))
            directForeground = NoDirectColour;
        if (code == SgrReset || code == SgrDefaultBackground || (code >= SgrBackground && code < SgrBackground + 8) ||
            (code >= SgrBrightBackground && code < SgrBrightBackground + 8))
            directBackground = NoDirectColour;
        if (code == SgrReset) {
            foreground = 7;
            background = 0;
            bold = blink = inverse = brightForeground = brightBackground = false;
        } else if (code == SgrBold) {
            bold = true;
        } else if (code == SgrBlink) {
            blink = true;
        } else if (code == SgrInverse) {
            inverse = true;
        } else if (code == SgrBoldOff) {
            // Brightness from codes 90-97 is kept in its own flag, so text set with 91 and 1 stays
            // bright after 22.
            bold = false;
        } else if (code == SgrBlinkOff) {
            blink = false;
        } else if (code == SgrInverseOff) {
            inverse = false;
        } else if (code >= SgrForeground && code < SgrForeground + 8) {
            // A plain colour ends the brightness of 90-97 but not bold: after 1;91;31 the red is
            // still bright.
            foreground = code - SgrForeground;
            brightForeground = false;
        } else if (code == SgrDefaultForeground) {
            foreground = 7;
            brightForeground = false;
        } else if (code >= SgrBackground && code < SgrBackground + 8) {
            background = code - SgrBackground;
            brightBackground = false;
        } else if (code == SgrDefaultBackground) {
            background = 0;
            brightBackground = false;
        } else if (code >= SgrBrightForeground && code < SgrBrightForeground + 8) {
            foreground = code - SgrBrightForeground;
            brightForeground = true;
        } else if (code >= SgrBrightBackground && code < SgrBrightBackground + 8) {
            background = code - SgrBrightBackground;
            brightBackground = true;
        }
    }

    void NewRow() {
        column = 0;
        row = std::min(NumberLimit, row + 1);
    }

    // Every glyph and EraseInRow pass through here. The row is counted before the limit is tested,
    // so rowCount tells the full length of the art while memory stays bound to rowsKept.
    void Set(int32_t atRow, int32_t atColumn, const ArtCell& cell) {
        canvas.rowCount = std::max(canvas.rowCount, atRow + 1);
        if (atRow >= rowsKept) return;
        // Jumping down over rows creates those between as default blanks, so the index of a row in
        // the vector is always its row number.
        if (static_cast<size_t>(atRow) >= canvas.rows.size()) canvas.rows.resize(static_cast<size_t>(atRow) + 1);
        ArtRow& line = canvas.rows[static_cast<size_t>(atRow)];
        // Cells past the kept columns are not stored; only the lowest such column is remembered,
        // and a default blank there does not count. The 81st column is stored as 80.
        if (atColumn < CanvasColumns) {
            line.cells[static_cast<size_t>(atColumn)] = cell;
        } else if (!(cell == ArtCell{}) && (line.firstBeyond < 0 || atColumn < line.firstBeyond)) {
            line.firstBeyond = atColumn;
        }
    }

    // The wrap comes at once after the last column, not with the next glyph. A full row followed
    // by a line feed therefore leaves an empty row beneath it.
    void Put(uint8_t glyph) {
        Set(row, column, Current(glyph));
        if (++column < canvas.width) return;
        if (autoWrap) {
            NewRow();
        } else {
            // Without auto-wrap the cursor stays on the last column, and each further glyph
            // overwrites the one there.
            column = canvas.width - 1;
        }
    }

    // Mode 0 erases from the cursor to the end, 1 from the start through the cursor, any other the
    // whole row. The blanks take the current colours, and the cursor does not move.
    void EraseInRow(int32_t mode) {
        const int32_t from = mode == 0 ? column : 0;
        const int32_t to = mode == 1 ? column : canvas.width - 1;
        // Goes one column past the kept ones: Set records only the lowest column beyond, so that
        // one cell can stand for the rest of the row.
        for (int32_t c = from; c <= std::min(to, CanvasColumns); ++c) Set(row, c, Current(' '));
    }

    void EraseInDisplay(int32_t mode) {
        // A full clear starts the art afresh at the top left, but colours, the saved position and
        // the colours noted so far remain.
        if (mode == 2) {
            canvas.rows.clear();
            canvas.rowCount = 0;
            row = column = 0;
            return;
        }
        // Only rows drawn on before are erased; the canvas does not grow by erasing.
        const int32_t kept = static_cast<int32_t>(canvas.rows.size());
        for (int32_t r = 0; r < kept; ++r) {
            // With the cursor on row 4, mode 0 leaves rows 0-3, erases row 4 from the cursor on
            // and all kept rows below; mode 1 does the mirror image. Any further mode erases every
            // kept row.
            if ((mode == 0 && r < row) || (mode == 1 && r > row)) continue;
            // In wide art the cursor may stand past column 80; mode 0 then starts beyond the last
            // kept column and erases nothing in that row.
            const int32_t from = mode == 0 && r == row ? column : 0;
            const int32_t to = mode == 1 && r == row ? std::min(column, CanvasColumns - 1) : CanvasColumns - 1;
            for (int32_t c = from; c <= to; ++c)
                canvas.rows[static_cast<size_t>(r)].cells[static_cast<size_t>(c)] = Current(' ');
        }
    }

    ArtCanvas& canvas;
    int32_t rowsKept;
    int32_t row = 0;
    int32_t column = 0;
    // Until something is saved, a restore goes to the top left.
    int32_t savedRow = 0;
    int32_t savedColumn = 0;
    int32_t foreground = 7;  // ANSI colour numbers 0-7
    int32_t background = 0;
    bool bold = false;
    bool blink = false;
    bool inverse = false;
    bool brightForeground = false;
    bool brightBackground = false;
    bool autoWrap = true;
    int32_t directForeground = NoDirectColour;  // a console colour from 38, which bold does not change
    int32_t directBackground = NoDirectColour;
};
}  // namespace

// Cuts off the SAUCE record, then reads the art once from front to back. Control sequences are
// taken apart here and handed over whole, so the painter never sees half of one.
ArtCanvas DrawArt(std::string_view bytes, int32_t rowsKept) {
    ArtCanvas canvas;
    canvas.sauce = ReadSauce(bytes);
    const std::string_view art = bytes.substr(0, canvas.sauce.contentEnd);
    if (canvas.sauce.columns > 0) canvas.width = canvas.sauce.columns;
    // A negative row count keeps no rows, yet the art is still measured.
    Painter painter(canvas, std::clamp(rowsKept, 0, NumberLimit));
    std::vector<int32_t> parameters;
    for (size_t i = 0; i < art.size(); ++i) {
        const auto ch = static_cast<uint8_t>(art[i]);
        // The end mark stops the drawing even where no SAUCE record follows.
        if (ch == ControlByte::EndOfFileMark) break;
        if (ch != ControlByte::Escape) {
            painter.Byte(ch);
            continue;
        }
        // ESC "[", a private marker, parameters, intermediates, a final character; anything else
        // breaks the sequence off, and the byte that did is read as itself.
        if (i + 1 >= art.size() || art[i + 1] != '[') continue;
        size_t at = i + 2;
        char marker = 0;
        if (at < art.size() && (art[at] == '?' || art[at] == '=' || art[at] == '>' || art[at] == '<'))
            marker = art[at++];
        parameters.clear();
        bool digits = false;
        int32_t value = 0;
        while (at < art.size()) {
            const char c = art[at];
            if (c >= '0' && c <= '9') {
                // Saturating after each digit keeps a number of any length within int32_t.
                value = std::min(NumberLimit, value * 10 + (c - '0'));
                digits = true;
            } else if (c == ';') {
                // An empty place counts as 0 and keeps the later ones in position. Past the limit
                // the number is dropped, but reading goes on to the final character.
                if (parameters.size() < ParameterLimit) parameters.push_back(digits ? value : 0);
                value = 0;
                digits = false;
            } else {
                break;
            }
            ++at;
        }
        // The last parameter has no ";" after it and is added here. ESC[m yields no parameters at
        // all, while ESC[1;m yields 1 and 0, bold and then a reset.
        if ((digits || !parameters.empty()) && parameters.size() < ParameterLimit)
            parameters.push_back(digits ? value : 0);
        while (at < art.size() && static_cast<uint8_t>(art[at]) >= 0x20 && static_cast<uint8_t>(art[at]) <= 0x2F) ++at;
        if (at < art.size() && static_cast<uint8_t>(art[at]) >= 0x40 && static_cast<uint8_t>(art[at]) <= 0x7E) {
            painter.Sequence(marker, parameters, static_cast<uint8_t>(art[at]));
            i = at;
        } else {
            // At least the ESC and the "[" are used up, so the loop always moves forward.
            i = at - 1;  // the byte at `at` is read again as itself
        }
    }
    return canvas;
}

#include "art_import/art_canvas.h"

#include <algorithm>

#include "terminal/escape_interpreter.h"
#include "text/control_bytes.h"

namespace {
constexpr int32_t TabStopSpacing = 8;
constexpr int32_t NumberLimit = 1'000'000;  // parameters and rows saturate here
// No editor writes more parameters into one sequence; further ones are read and dropped, so that
// a sequence of millions of ";" costs no memory.
constexpr size_t ParameterLimit = 64;
constexpr size_t SauceSize = 128;
constexpr size_t CommentLineSize = 64;
constexpr std::string_view SauceId = "SAUCE00";
constexpr std::string_view CommentId = "COMNT";
constexpr uint8_t SauceCharacterData = 1;
constexpr uint8_t SauceIceColours = 0x01;

// Select Graphic Rendition codes the viewer acts on.
enum SgrCode : int32_t {
    SgrReset = 0,
    SgrBold = 1,
    SgrBlink = 5,
    SgrInverse = 7,
    SgrBoldOff = 22,
    SgrBlinkOff = 25,
    SgrInverseOff = 27,
    SgrForeground = 30,  // 30-37
    SgrDefaultForeground = 39,
    SgrBackground = 40,  // 40-47
    SgrDefaultBackground = 49,
    SgrBrightForeground = 90,   // 90-97
    SgrBrightBackground = 100,  // 100-107
};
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

uint16_t Little16(std::string_view bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

class Painter {
public:
    explicit Painter(ArtCanvas& target) : canvas(target) {}

    void Byte(uint8_t ch) {
        switch (ch) {
            case ControlByte::LineFeed: NewRow(); return;
            case ControlByte::CarriageReturn: column = 0; return;
            case ControlByte::Tab:
                column = std::min(canvas.width - 1, (column / TabStopSpacing + 1) * TabStopSpacing);
                return;
            default: Put(ch);
        }
    }

    void Sequence(char privateMarker, const std::vector<int32_t>& parameters, uint8_t final) {
        const auto parameter = [&](size_t i, int32_t fallback) {
            return i < parameters.size() && parameters[i] > 0 ? parameters[i] : fallback;
        };
        if (privateMarker == PrivateMarker) {
            if ((final == SetMode || final == ResetMode) && parameter(0, 0) == AutoWrapMode)
                autoWrap = final == SetMode;
            return;
        }
        if (privateMarker != 0) return;
        switch (final) {
            case Graphics:
                if (parameters.empty()) Rendition(SgrReset);
                for (const int32_t code : parameters) Rendition(code);
                break;
            case CursorPosition:
            case HorizontalVerticalPosition:
                row = std::min(parameter(0, 1), NumberLimit) - 1;
                column = std::min(parameter(1, 1), canvas.width) - 1;
                break;
            case CursorUp: row = std::max(0, row - parameter(0, 1)); break;
            case CursorDown: row = std::min(NumberLimit, row + parameter(0, 1)); break;
            case CursorForward: column = std::min(canvas.width - 1, column + parameter(0, 1)); break;
            case CursorBack: column = std::max(0, column - parameter(0, 1)); break;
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
    ArtCell Current(uint8_t glyph) const {
        const int32_t front = inverse ? background : foreground;
        const int32_t back = inverse ? foreground : background;
        ArtCell cell;
        cell.glyph = glyph;
        cell.foreground =
            static_cast<uint8_t>(NormalColours[static_cast<size_t>(front)] + (bold || brightForeground ? 8 : 0));
        const bool brightBack = brightBackground || (blink && canvas.sauce.iceColours);
        cell.background = static_cast<uint8_t>(NormalColours[static_cast<size_t>(back)] + (brightBack ? 8 : 0));
        cell.blink = blink && !canvas.sauce.iceColours;
        return cell;
    }

    void Rendition(int32_t code) {
        if (code == SgrReset) {
            foreground = 7, background = 0;
            bold = blink = inverse = brightForeground = brightBackground = false;
        } else if (code == SgrBold) {
            bold = true;
        } else if (code == SgrBlink) {
            blink = true;
        } else if (code == SgrInverse) {
            inverse = true;
        } else if (code == SgrBoldOff) {
            bold = false;
        } else if (code == SgrBlinkOff) {
            blink = false;
        } else if (code == SgrInverseOff) {
            inverse = false;
        } else if (code >= SgrForeground && code < SgrForeground + 8) {
            foreground = code - SgrForeground, brightForeground = false;
        } else if (code == SgrDefaultForeground) {
            foreground = 7, brightForeground = false;
        } else if (code >= SgrBackground && code < SgrBackground + 8) {
            background = code - SgrBackground, brightBackground = false;
        } else if (code == SgrDefaultBackground) {
            background = 0, brightBackground = false;
        } else if (code >= SgrBrightForeground && code < SgrBrightForeground + 8) {
            foreground = code - SgrBrightForeground, brightForeground = true;
        } else if (code >= SgrBrightBackground && code < SgrBrightBackground + 8) {
            background = code - SgrBrightBackground, brightBackground = true;
        }
    }

    void NewRow() {
        column = 0;
        row = std::min(NumberLimit, row + 1);
    }

    void Set(int32_t atRow, int32_t atColumn, const ArtCell& cell) {
        canvas.rowCount = std::max(canvas.rowCount, atRow + 1);
        if (atRow >= CanvasRowsKept) return;
        if (static_cast<size_t>(atRow) >= canvas.rows.size()) canvas.rows.resize(static_cast<size_t>(atRow) + 1);
        ArtRow& line = canvas.rows[static_cast<size_t>(atRow)];
        if (atColumn < CanvasColumns) {
            line.cells[static_cast<size_t>(atColumn)] = cell;
        } else if (!(cell == ArtCell{}) && (line.firstBeyond < 0 || atColumn < line.firstBeyond)) {
            line.firstBeyond = atColumn;
        }
    }

    void Put(uint8_t glyph) {
        Set(row, column, Current(glyph));
        if (++column < canvas.width) return;
        if (autoWrap) {
            NewRow();
        } else {
            column = canvas.width - 1;
        }
    }

    void EraseInRow(int32_t mode) {
        const int32_t from = mode == 0 ? column : 0;
        const int32_t to = mode == 1 ? column : canvas.width - 1;
        for (int32_t c = from; c <= std::min(to, CanvasColumns); ++c) Set(row, c, Current(' '));
    }

    void EraseInDisplay(int32_t mode) {
        if (mode == 2) {
            canvas.rows.clear();
            canvas.rowCount = 0;
            row = column = 0;
            return;
        }
        // Only rows drawn on before are erased; the canvas does not grow by erasing.
        const int32_t kept = static_cast<int32_t>(canvas.rows.size());
        for (int32_t r = 0; r < kept; ++r) {
            if ((mode == 0 && r < row) || (mode == 1 && r > row)) continue;
            const int32_t from = mode == 0 && r == row ? column : 0;
            const int32_t to = mode == 1 && r == row ? std::min(column, CanvasColumns - 1) : CanvasColumns - 1;
            for (int32_t c = from; c <= to; ++c)
                canvas.rows[static_cast<size_t>(r)].cells[static_cast<size_t>(c)] = Current(' ');
        }
    }

    ArtCanvas& canvas;
    int32_t row = 0;
    int32_t column = 0;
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
};
}  // namespace

SauceRecord ReadSauce(std::string_view bytes, std::string_view& art) {
    SauceRecord sauce;
    art = bytes;
    if (bytes.size() < SauceSize || bytes.substr(bytes.size() - SauceSize, SauceId.size()) != SauceId) return sauce;
    const std::string_view record = bytes.substr(bytes.size() - SauceSize);
    sauce.present = true;
    if (static_cast<uint8_t>(record[94]) == SauceCharacterData) sauce.columns = Little16(record, 96);
    sauce.iceColours = (static_cast<uint8_t>(record[105]) & SauceIceColours) != 0;
    size_t end = bytes.size() - SauceSize;
    const size_t comments = static_cast<uint8_t>(record[104]);
    const size_t commentSize = CommentId.size() + comments * CommentLineSize;
    if (comments > 0 && end >= commentSize && bytes.substr(end - commentSize, CommentId.size()) == CommentId) {
        end -= commentSize;
    }
    if (end > 0 && static_cast<uint8_t>(bytes[end - 1]) == ControlByte::EndOfFileMark) --end;
    art = bytes.substr(0, end);
    return sauce;
}

ArtCanvas DrawArt(std::string_view bytes) {
    ArtCanvas canvas;
    std::string_view art;
    canvas.sauce = ReadSauce(bytes, art);
    if (canvas.sauce.columns > 0) canvas.width = canvas.sauce.columns;
    Painter painter(canvas);
    std::vector<int32_t> parameters;
    for (size_t i = 0; i < art.size(); ++i) {
        const auto ch = static_cast<uint8_t>(art[i]);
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
                value = std::min(NumberLimit, value * 10 + (c - '0'));
                digits = true;
            } else if (c == ';') {
                if (parameters.size() < ParameterLimit) parameters.push_back(digits ? value : 0);
                value = 0;
                digits = false;
            } else {
                break;
            }
            ++at;
        }
        if ((digits || !parameters.empty()) && parameters.size() < ParameterLimit)
            parameters.push_back(digits ? value : 0);
        while (at < art.size() && static_cast<uint8_t>(art[at]) >= 0x20 && static_cast<uint8_t>(art[at]) <= 0x2F) ++at;
        if (at < art.size() && static_cast<uint8_t>(art[at]) >= 0x40 && static_cast<uint8_t>(art[at]) <= 0x7E) {
            painter.Sequence(marker, parameters, static_cast<uint8_t>(art[at]));
            i = at;
        } else {
            i = at - 1;  // the byte at `at` is read again as itself
        }
    }
    return canvas;
}

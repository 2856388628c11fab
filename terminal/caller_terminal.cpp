#include "terminal/caller_terminal.h"

#include <algorithm>
#include <array>

#include "terminal/escape_interpreter.h"
#include "terminal/glyph_characters.h"

namespace {
constexpr int32_t MaxParameters = 16;
constexpr int32_t ParameterLimit = 9999;
constexpr uint8_t Delete = 0x7F;
constexpr uint8_t VerticalTab = 0x0B;
constexpr uint8_t Cancel = 0x18;
constexpr uint8_t Substitute = 0x1A;
// xterm (charproc.c CASE_SUB, decTerminalID 420) and VTE (vteseq.cc SUB) draw SUB as U+2426, the
// reversed question mark, which no code-page-437 cell holds: its nearest glyph, the inverted one.
constexpr uint8_t SubstituteStandIn = 0xA8;
constexpr uint8_t DefaultColour = 7;

enum class ParserState : uint8_t { Ground, Escape, EscapeIntermediate, Csi };

struct Pen {
    uint8_t foreground = DefaultColour;  // ANSI colour number 0-7, or 8-15 from 90-97
    uint8_t background = 0;              // 0-7 (8-15 from 100-107)
    bool bold = false;
    bool blink = false;
    bool inverse = false;
};

struct Saved {
    bool valid = false;
    int32_t row = 0;
    int32_t column = 0;
    Pen pen;
    bool wrapPending = false;
};

}  // namespace

class VtScreen {
public:
    explicit VtScreen(const TerminalProfile& profile) : profile_(profile) {
        rows_ = profile.rows;
        PenChanged();
    }

    // The bytes in turn; a run of glyphs in the ground state is written without the parser.
    void Feed(std::string_view bytes) {
        const auto* at = reinterpret_cast<const uint8_t*>(bytes.data());
        const uint8_t* const end = at + bytes.size();
        while (at != end) {
            if (state_ == ParserState::Ground) {
                at = PutGlyphs(at, end);
                if (at == end) return;
                if (*at == ControlByte::Escape) {
                    const uint8_t* const after = WholeSequence(at, end);
                    if (after != at) {
                        at = after;
                        continue;
                    }
                }
            }
            Feed(*at++);
        }
    }

    void Feed(uint8_t ch) {
        if (state_ != ParserState::Ground && heldCount_ < MaxHeld) held_[heldCount_++] = ch;
        switch (state_) {
            case ParserState::Ground: Ground(ch); return;
            case ParserState::Escape:
            case ParserState::EscapeIntermediate: EscapeByte(ch); return;
            case ParserState::Csi: CsiByte(ch); return;
        }
    }

    const CallerScreen& Finish() {
        shown_.screen.row = static_cast<uint8_t>(row_ + 1);
        shown_.screen.column = static_cast<uint8_t>(column_ + 1);
        shown_.screen.attribute = attribute_;
        return shown_;
    }

    void Adopt(const ConsoleScreen& board, const GraphicsState& graphics, SavedCursor saved) {
        for (int32_t row = 0; row < rows_; ++row)
            std::copy(std::begin(board.cells[row]), std::end(board.cells[row]), screen_.cells[row]);
        MoveTo(board.row - 1, board.column - 1);
        pen_ = PenOf(board.attribute, graphics.boldOn);
        PenChanged();
        saved_ = {saved.row != 0, saved.row - 1, saved.column - 1, pen_, false};
    }

private:
    // A byte the ground state draws as it is, whatever the profile.
    static bool IsGlyph(uint8_t ch) { return ch >= 0x20 && ch != Delete; }

    void PenChanged() { attribute_ = Attribute(); }

    // The glyphs from `at` on, up to the first other byte; those that stay before the row's last
    // column with no wrap owed are stored straight, the rest put one by one. Returns where it stopped.
    const uint8_t* PutGlyphs(const uint8_t* at, const uint8_t* end) {
        while (at != end && IsGlyph(*at)) {
            if (wrapPending_ || column_ + 1 >= ScreenColumns) {
                Put(*at++);
                continue;
            }
            ScreenCell* const cells = screen_.cells[row_];
            while (at != end && column_ + 1 < ScreenColumns && IsGlyph(*at)) cells[column_++] = {*at++, attribute_};
        }
        return at;
    }

    // The pen that writes `attribute`: a bright colour through bold where bold brightens, else
    // as the colours 90-97 give it.
    Pen PenOf(TextAttribute attribute, bool bold) const {
        const auto ansi = [](uint32_t colour) {
            return static_cast<uint8_t>(std::find(NormalColours.begin(), NormalColours.end(), colour & 7) -
                                        NormalColours.begin());
        };
        const uint32_t foreground = attribute & ForegroundBits;
        const bool bright = (foreground & 8) != 0;
        Pen pen;
        pen.bold = bold;
        pen.foreground = ansi(foreground);
        if (bright && !(bold && profile_.bold == BoldRule::BrightColour)) pen.foreground |= 8;
        pen.background = ansi((attribute & BackgroundBits) >> BackgroundShift);
        pen.blink = (attribute & BlinkBit) != 0;
        return pen;
    }

    // The console attribute the pen writes with.
    TextAttribute Attribute() const {
        uint8_t foreground = pen_.foreground;
        if (pen_.bold && profile_.bold == BoldRule::BrightColour) foreground |= 8;
        uint8_t fg = static_cast<uint8_t>(NormalColours[foreground & 7] | (foreground & 8));
        uint8_t bg = static_cast<uint8_t>(NormalColours[pen_.background & 7]);
        if (pen_.inverse) std::swap(fg, bg);
        return static_cast<TextAttribute>((bg & 7) << BackgroundShift | (fg & ForegroundBits) |
                                          (pen_.blink ? BlinkBit : 0));
    }
    // What an erase leaves: the whole attribute on DOS-like terminals, the pen's two colours on
    // PuTTY, the background only on xterm and VTE.
    ScreenCell Blank() const {
        if (profile_.erase == EraseRule::WholeAttribute)
            return {BlankGlyph, static_cast<TextAttribute>(attribute_ & ~BlinkBit)};
        const uint32_t background = NormalColours[pen_.background & 7];
        const uint32_t foreground = profile_.erase == EraseRule::ColoursOnly
                                        ? NormalColours[pen_.foreground & 7] | (pen_.foreground & 8u)
                                        : DefaultColour;
        return {BlankGlyph, static_cast<TextAttribute>(background << BackgroundShift | foreground)};
    }

    void Erase(int32_t row, int32_t from, int32_t to) {
        std::fill(screen_.cells[row] + from, screen_.cells[row] + to, Blank());
    }

    // Every terminal that owes a wrap drops it on a line feed (PuTTY case '\012', xterm CursorDown,
    // VTE line_feed), so the column stays and the next glyph lands on it.
    void LineFeed() {
        wrapPending_ = false;
        if (row_ + 1 < rows_) {
            ++row_;
            return;
        }
        for (int32_t row = 0; row + 1 < rows_; ++row)
            std::copy(std::begin(screen_.cells[row + 1]), std::end(screen_.cells[row + 1]), screen_.cells[row]);
        Erase(rows_ - 1, 0, ScreenColumns);
    }

    // An owed wrap is only made while autowrap is on (xterm dotext: WRAPAROUND; PuTTY clears it).
    void Put(uint8_t glyph) {
        if (wrapPending_) {
            wrapPending_ = false;
            if (autowrap_) {
                column_ = 0;
                LineFeed();
            }
        }
        screen_.cells[row_][column_] = {glyph, attribute_};
        if (column_ + 1 < ScreenColumns) {
            ++column_;
        } else if (!autowrap_) {
            // The cursor stays on the last column, which the next glyph overwrites.
        } else if (profile_.wrap == WrapRule::Deferred) {
            wrapPending_ = true;
        } else {
            column_ = 0;
            LineFeed();
        }
    }

    void Tab() {
        if (profile_.tab == TabRule::EighthColumnsThenWraps) {
            const int32_t column = column_ + 1;  // as fTelnet counts, from 1
            if (column == ScreenColumns) return NewRow();
            column_ = std::min<int32_t>(column + TabStopWidth - column % TabStopWidth, ScreenColumns) - 1;
            return;
        }
        const int32_t next = (column_ / TabStopWidth + 1) * TabStopWidth;
        if (next < ScreenColumns) {
            column_ = next;
        } else if (profile_.tab == TabRule::StopsAtLastColumn) {
            column_ = ScreenColumns - 1;
        } else {
            NewRow();
        }
    }

    void NewRow() {
        column_ = 0;
        LineFeed();
    }

    // With a wrap owed the cursor is past the last column: PuTTY drops the wrap and stays on it,
    // xterm and VTE go back from it. Column 1 goes to the row above only while wrapping is on.
    void Backspace() {
        if (wrapPending_) {
            wrapPending_ = false;
            if (profile_.owedWrap == OwedWrapRule::CancelledByEdits) --column_;
        } else if (column_ > 0) {
            --column_;
        } else if (profile_.backspace == BackspaceRule::BackToRowAbove && autowrap_ && row_ > 0) {
            --row_;
            column_ = ScreenColumns - 1;
        }
    }

    // Where an erase from the cursor starts: past column 80 on PuTTY while a wrap is owed there,
    // which it keeps; xterm and VTE drop the wrap and erase column 80 too.
    int32_t EraseFrom() {
        if (!wrapPending_) return column_;
        if (profile_.owedWrap == OwedWrapRule::KeptByErases) return column_ + 1;
        wrapPending_ = false;
        return column_;
    }

    void EraseDisplay(int32_t kind) {
        const int32_t from = EraseFrom();
        if (kind == 0) {
            Erase(row_, from, ScreenColumns);
            for (int32_t row = row_ + 1; row < rows_; ++row) Erase(row, 0, ScreenColumns);
        } else if (kind == 1) {
            for (int32_t row = 0; row < row_; ++row) Erase(row, 0, ScreenColumns);
            Erase(row_, 0, column_ + 1);
        } else if (kind == 2) {
            for (int32_t row = 0; row < rows_; ++row) Erase(row, 0, ScreenColumns);
            if (profile_.eraseDisplayHomes) MoveTo(0, 0);
        }
    }

    void ClearAndHome() {
        for (int32_t row = 0; row < rows_; ++row) Erase(row, 0, ScreenColumns);
        row_ = column_ = 0;
        wrapPending_ = false;
    }

    // A control byte below 0x20 or DEL: what this terminal does with it; false when it draws it.
    bool Control(uint8_t ch) {
        switch (ch) {
            case ControlByte::Bell: return true;
            case ControlByte::Backspace: Backspace(); return true;
            case ControlByte::Tab: Tab(); return true;
            case ControlByte::LineFeed: LineFeed(); return true;
            case ControlByte::CarriageReturn:
                column_ = 0;
                wrapPending_ = false;
                return true;
            case ControlByte::FormFeed:
                if (profile_.formFeed == FormFeedRule::Glyph) return false;
                if (profile_.formFeed == FormFeedRule::ClearsAndHomes) ClearAndHome();
                else LineFeed();
                return true;
            case Substitute:
                if (profile_.escapes != EscapeRule::Vt || profile_.controls != ControlRule::Dropped)
                    return profile_.controls == ControlRule::Dropped;
                Put(SubstituteStandIn);
                return true;
            case VerticalTab:
                if (!profile_.verticalTabFeeds) return false;
                LineFeed();
                return true;
            case Delete:
                if (profile_.deleteByte == DeleteRule::Glyph) return false;
                if (profile_.deleteByte == DeleteRule::ErasesBack) {
                    if (column_ > 0 && !wrapPending_) --column_;
                    wrapPending_ = false;
                    screen_.cells[row_][column_] = Blank();
                }
                return true;
            default: return profile_.controls == ControlRule::Dropped;
        }
    }

    void Ground(uint8_t ch) {
        if (ch == ControlByte::Escape) return StartEscape();
        if ((ch < 0x20 || ch == Delete) && Control(ch)) return;
        // Byte 0 is padding on every terminal.
        if (ch == 0) return;
        Put(ch);
    }

    void StartEscape() {
        state_ = ParserState::Escape;
        heldCount_ = 0;
    }

    // SyncTERM (cterm.c, SEQ_BROKEN: "Broken sequence detected"): the ESC and the bytes after it
    // are drawn as text, then the byte that broke it is read; an ESC there starts the next one.
    void Broken(uint8_t ch) {
        state_ = ParserState::Ground;
        Put(ControlByte::Escape);
        for (size_t at = 0; at + 1 < heldCount_; ++at) Ground(held_[at]);
        if (ch == ControlByte::Escape) return StartEscape();
        Ground(ch);
    }

    void StartSequence() {
        state_ = ParserState::Csi;
        count_ = 0;
        parameters_.fill(-1);
        privateMarker_ = 0;
        intermediate_ = false;
    }

    // A byte that ends a sequence on fTelnet: the sequence is dropped and the byte read as text.
    void EndAsText(uint8_t ch) {
        state_ = ParserState::Ground;
        Ground(ch);
    }

    // A control byte or DEL inside a sequence.
    void ControlInSequence(uint8_t ch) {
        const bool cancel = ch == Cancel || ch == Substitute;
        if (profile_.escapes == EscapeRule::BrokenShown) {
            Broken(ch);
        } else if (ch == ControlByte::Escape) {
            StartEscape();
        } else if (profile_.escapes == EscapeRule::BracketOnly) {
            EndAsText(ch);
        } else if (cancel && profile_.escapes == EscapeRule::Vt) {
            state_ = ParserState::Ground;
            if (ch == Substitute) Put(SubstituteStandIn);
        } else if (cancel || (ch == Delete && profile_.escapes != EscapeRule::VtWithoutCancel)) {
            // CAN and SUB on PuTTY, DEL on xterm and VTE: nothing at all.
        } else {
            Control(ch);
        }
    }

    void EscapeByte(uint8_t ch) {
        if (ch == '[' && state_ == ParserState::Escape) return StartSequence();
        if (ch < 0x20 || ch == Delete) {
            ControlInSequence(ch);
            return;
        }
        if (profile_.escapes == EscapeRule::BracketOnly) return EndAsText(ch);
        if (profile_.escapes == EscapeRule::BrokenShown && ch > '~') return Broken(ch);
        if (ch < 0x30) {
            state_ = ParserState::EscapeIntermediate;
            return;
        }
        if (state_ == ParserState::Escape && ch == '7') SaveCursor();
        if (state_ == ParserState::Escape && ch == '8') RestoreCursor();
        state_ = ParserState::Ground;
    }

    void CsiByte(uint8_t ch) {
        if (ch < 0x20 || ch == Delete) {
            ControlInSequence(ch);
            return;
        }
        const bool bracketOnly = profile_.escapes == EscapeRule::BracketOnly;
        const bool brokenShown = profile_.escapes == EscapeRule::BrokenShown;
        // SyncTERM (cterm_ecma48.c seq_feed): a parameter after an intermediate, a private marker
        // after the first byte, and anything past 0x7E break the sequence.
        if (brokenShown &&
            (ch > '~' || (intermediate_ && ch >= '0' && ch <= '?') || (ch >= 0x3C && ch <= 0x3F && heldCount_ > 2)))
            return Broken(ch);
        // fTelnet: no parameter after an intermediate, and nothing past 0x7E, belongs to a sequence;
        // "!" is its own final.
        if (bracketOnly && (ch > '~' || (intermediate_ && ch >= '0' && ch <= '?'))) return EndAsText(ch);
        if (bracketOnly && ch == '!' && !intermediate_) {
            state_ = ParserState::Ground;
            return;
        }
        if (IsParameterByte(ch)) return ParameterByte(ch);
        if (ch >= 0x3C && ch <= 0x3F) {
            privateMarker_ = ch;
            return;
        }
        if (ch < 0x30) {
            intermediate_ = true;
            return;
        }
        state_ = ParserState::Ground;
        if (!intermediate_) Execute(ch);
    }

    static bool IsParameterByte(uint8_t ch) { return (ch >= '0' && ch <= '9') || ch == ';'; }

    void ParameterByte(uint8_t ch) {
        if (ch == ';') {
            count_ = std::min(MaxParameters, std::max(count_, 1) + 1);
            return;
        }
        if (count_ == 0) count_ = 1;
        int32_t& value = parameters_[static_cast<size_t>(std::min(count_, MaxParameters) - 1)];
        value = std::min(ParameterLimit, std::max(value, 0) * 10 + (ch - '0'));
    }

    // "ESC [", digits and semicolons, a final of 0x40-0x7E, all in `bytes`: every profile reads
    // it alike, so it is executed at once; else the parser takes the bytes one by one. Returns
    // where the sequence ends, or `bytes` when it was not one.
    const uint8_t* WholeSequence(const uint8_t* bytes, const uint8_t* end) {
        if (end - bytes < 3 || bytes[1] != '[') return bytes;
        const uint8_t* final = bytes + 2;
        while (final != end && IsParameterByte(*final)) ++final;
        if (final == end || *final < 0x40 || *final > '~') return bytes;
        StartSequence();
        for (const uint8_t* at = bytes + 2; at != final; ++at) ParameterByte(*at);
        state_ = ParserState::Ground;
        Execute(*final);
        return final + 1;
    }

    int32_t Parameter(int32_t index, int32_t fallback) const {
        const int32_t value = index < MaxParameters ? parameters_[static_cast<size_t>(index)] : -1;
        return value <= 0 ? fallback : value;
    }

    void MoveTo(int32_t row, int32_t column) {
        row_ = std::clamp(row, 0, rows_ - 1);
        column_ = std::clamp(column, 0, ScreenColumns - 1);
        wrapPending_ = false;
    }

    void SaveCursor() { saved_ = {true, row_, column_, pen_, wrapPending_}; }

    void RestoreCursor() {
        if (!saved_.valid && !profile_.restoreWithoutSaveHomes) return;
        MoveTo(saved_.row, saved_.column);
        if (profile_.save != SaveRule::Position) {
            pen_ = saved_.pen;
            PenChanged();
        }
        if (profile_.save == SaveRule::PositionAttributesAndWrap) wrapPending_ = saved_.wrapPending;
    }

    // "CSI row;col H": clamped to the screen, or on fTelnet not taken when it lies past it.
    void Place() {
        const int32_t row = Parameter(0, 1) - 1;
        const int32_t column = Parameter(1, 1) - 1;
        if (profile_.placeOffScreenIgnored && (row >= rows_ || column >= ScreenColumns)) return;
        MoveTo(row, column);
    }

    // CUU, CUD, CUF, CUB: a count of 0 moves one, or nothing on SyncTERM.
    void Move(uint8_t final) {
        if (profile_.zeroMoveStays && parameters_[0] == 0) return;
        const int32_t count = Parameter(0, 1);
        if (final == 'A') MoveTo(row_ - count, column_);
        else if (final == 'B') MoveTo(row_ + count, column_);
        else if (final == 'C') MoveTo(row_, column_ + count);
        else MoveTo(row_, column_ - count);
    }

    void SetAutowrap(bool on) {
        if (!profile_.obeysAutowrapMode) return;
        autowrap_ = on;
        if (!on && profile_.owedWrap == OwedWrapRule::KeptByErases) wrapPending_ = false;
    }

    void Execute(uint8_t final) {
        if (privateMarker_ != 0) {
            if (privateMarker_ == '?' && (final == 'h' || final == 'l') && Parameter(0, 0) == 7)
                SetAutowrap(final == 'h');
            return;
        }
        switch (final) {
            case 'A':
            case 'B':
            case 'C':
            case 'D': Move(final); return;
            case 'H':
            case 'f': Place(); return;
            case 'J': EraseDisplay(std::max(parameters_[0], 0)); return;
            case 'K': EraseRow(std::max(parameters_[0], 0)); return;
            case 'm':
                if (count_ > 0 || profile_.escapes != EscapeRule::BracketOnly) Graphics();
                return;
            case 's': SaveCursor(); return;
            case 'u': RestoreCursor(); return;
            default: return;
        }
    }

    void EraseRow(int32_t kind) {
        const int32_t from = EraseFrom();
        if (kind == 0) Erase(row_, from, ScreenColumns);
        else if (kind == 1) Erase(row_, 0, column_ + 1);
        else if (kind == 2) Erase(row_, 0, ScreenColumns);
    }

    void Graphics() {
        const int32_t count = std::max(count_, 1);
        for (int32_t index = 0; index < count; ++index) {
            const int32_t code = std::max(parameters_[static_cast<size_t>(index)], 0);
            GraphicsNumber(code);
        }
        PenChanged();
    }

    void GraphicsNumber(int32_t code) {
        const auto is = [code](auto known) { return code == static_cast<int32_t>(known); };
        const int32_t black = static_cast<int32_t>(GraphicsCode::ForegroundBlack);
        const int32_t backBlack = static_cast<int32_t>(GraphicsCode::BackgroundBlack);
        const int32_t bright = static_cast<int32_t>(VtGraphics::BrightForeground);
        const int32_t brightBack = static_cast<int32_t>(VtGraphics::BrightBackground);
        if (is(GraphicsCode::Reset)) pen_ = Pen{};
        else if (is(GraphicsCode::Bold)) pen_.bold = true;
        else if (is(GraphicsCode::Blink)) pen_.blink = true;
        else if (is(VtGraphics::Inverse)) Reverse(true);
        else if (is(VtGraphics::NormalIntensity)) pen_.bold = false;
        else if (is(VtGraphics::BlinkOff)) pen_.blink = false;
        else if (is(VtGraphics::InverseOff)) Reverse(false);
        else if (is(VtGraphics::DefaultForeground)) pen_.foreground = DefaultColour;
        else if (is(VtGraphics::DefaultBackground)) pen_.background = 0;
        else if (code >= black && code < black + AnsiColourCount) pen_.foreground = static_cast<uint8_t>(code - black);
        else if (code >= backBlack && code < backBlack + AnsiColourCount)
            pen_.background = static_cast<uint8_t>(code - backBlack);
        else if (code >= bright && code < bright + AnsiColourCount) BrightForeground(code - bright);
        else if (profile_.brightCodes == BrightCodesRule::Both && code >= brightBack &&
                 code < brightBack + AnsiColourCount)
            pen_.background = static_cast<uint8_t>(code - brightBack);
    }

    // SGR 90-97: a colour of its own on VT terminals; on SyncTERM the colour with the bright bit.
    void BrightForeground(int32_t colour) {
        if (profile_.brightCodes == BrightCodesRule::Both) {
            pen_.foreground = static_cast<uint8_t>(colour + 8);
        } else if (profile_.brightCodes == BrightCodesRule::ForegroundOnly) {
            pen_.foreground = static_cast<uint8_t>(colour);
            pen_.bold = true;
        }
    }

    // SGR 7 and 27. fTelnet swaps the pen's two colours each time, the bright bit going with the
    // foreground into the background, where the console's attribute has no room for it.
    void Reverse(bool on) {
        if (profile_.reverse == ReverseRule::Flag) {
            pen_.inverse = on;
            return;
        }
        const uint8_t foreground = pen_.foreground;
        pen_.foreground = pen_.background;
        pen_.background = static_cast<uint8_t>(foreground & 7);
        pen_.bold = false;
    }

    static constexpr int32_t TabStopWidth = 8;
    static constexpr size_t MaxHeld = 256;  // the bytes of a sequence kept to draw it when it breaks
    const TerminalProfile& profile_;
    CallerScreen shown_{StartScreen, profile_.rows, profile_.blink == BlinkRule::BrightBackground};
    ConsoleScreen& screen_ = shown_.screen;
    int32_t rows_ = ScreenRows;
    int32_t row_ = 0;
    int32_t column_ = 0;
    bool wrapPending_ = false;
    bool autowrap_ = true;
    Pen pen_;
    TextAttribute attribute_ = 0;  // what the pen writes with, kept up with every change of the pen
    Saved saved_;
    ParserState state_ = ParserState::Ground;
    std::array<int32_t, MaxParameters> parameters_{};
    int32_t count_ = 0;
    uint8_t privateMarker_ = 0;
    bool intermediate_ = false;
    std::array<uint8_t, MaxHeld> held_{};  // the bytes since ESC
    size_t heldCount_ = 0;
};

CallerScreen DrawCallerScreen(std::string_view stream, const TerminalProfile& profile) {
    VtScreen screen(profile);
    screen.Feed(stream);
    return screen.Finish();
}

CallerTerminal::CallerTerminal(const TerminalProfile& profile) : screen_(std::make_unique<VtScreen>(profile)) {}
CallerTerminal::~CallerTerminal() = default;
CallerTerminal::CallerTerminal(CallerTerminal&&) noexcept = default;
CallerTerminal& CallerTerminal::operator=(CallerTerminal&&) noexcept = default;

void CallerTerminal::Feed(std::string_view bytes) { screen_->Feed(bytes); }

const CallerScreen& CallerTerminal::Screen() { return screen_->Finish(); }

void CallerTerminal::Adopt(const ConsoleScreen& screen, const GraphicsState& graphics, SavedCursor saved) {
    screen_->Adopt(screen, graphics, saved);
}

std::string PresentCallerScreen(const CallerScreen& shown, const TerminalProfile& profile, PresentationMode mode) {
    return PresentScreen(shown.screen, mode, {profile.palette, shown.blinkIsBrightBackground});
}

namespace {
bool LookAlike(ScreenCell board, ScreenCell shown) {
    if (IsBlankGlyph(board.glyph) && IsBlankGlyph(shown.glyph)) {
        constexpr TextAttribute Seen = BackgroundBits | BlinkBit;
        return (board.attribute & Seen) == (shown.attribute & Seen);
    }
    return board.glyph == shown.glyph && board.attribute == shown.attribute;
}
}  // namespace

std::vector<CellSpan> DifferingCells(const ConsoleScreen& board, const ConsoleScreen& shown) {
    std::vector<CellSpan> spans;
    for (int row = 0; row < ScreenRows; ++row) {
        for (int column = 0; column < ScreenColumns; ++column) {
            if (LookAlike(board.cells[row][column], shown.cells[row][column])) continue;
            const int first = column;
            while (column + 1 < ScreenColumns && !LookAlike(board.cells[row][column + 1], shown.cells[row][column + 1]))
                ++column;
            spans.push_back(
                {static_cast<uint8_t>(row + 1), static_cast<uint8_t>(first + 1), static_cast<uint8_t>(column + 1)});
        }
    }
    return spans;
}

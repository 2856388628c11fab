#include "art_import/template_writer.h"

#include <vector>

#include "template/template_loader.h"
#include "terminal/escape_interpreter.h"

namespace {
constexpr size_t LineLimit = 255;
constexpr int32_t MarkerLines = 3;  // [HEADER_BEGIN], [USER] and [HEADER_END]
constexpr TextAttribute ClearedAttribute = StartAttribute;
constexpr std::string_view LineEnd = "\r\n";
constexpr std::string_view Introducer = "\x1B[";

// The graphics codes the writer uses, as numbers of its parameter lists.
constexpr int32_t SgrReset = static_cast<int32_t>(GraphicsCode::Reset);
constexpr int32_t SgrBold = static_cast<int32_t>(GraphicsCode::Bold);
constexpr int32_t SgrClear = static_cast<int32_t>(GraphicsCode::ClearScreen);
constexpr int32_t SgrBlink = static_cast<int32_t>(GraphicsCode::Blink);
constexpr int32_t SgrForeground = static_cast<int32_t>(GraphicsCode::ForegroundBlack);  // + ANSI colour 0-7
constexpr int32_t SgrBackground = static_cast<int32_t>(GraphicsCode::BackgroundBlack);  // + ANSI colour 0-7

std::string Sequence(std::string_view parameters, FinalCharacter final) {
    return std::string(Introducer) + std::string(parameters) + static_cast<char>(final);
}
// Moves by nothing: breaks a macro token apart.
const std::string NoMove = Sequence("0", FinalCharacter::CursorForward);
const std::string UpOne = Sequence("", FinalCharacter::CursorUp);  // keeps a line end off row 25
const std::string ResetText = Sequence(std::to_string(SgrReset), FinalCharacter::Graphics);
// Grey on black, cleared: "J" is read as "m", and graphics code 2 clears the screen.
const std::string SetUp = ResetText + Sequence(std::to_string(SgrClear), FinalCharacter::GraphicsToo);
const size_t EndOfLineReserve = UpOne.size();

// What the board's interpreter keeps between sequences, and the console's attribute and cursor.
struct BoardState {
    int32_t row = 1;
    int32_t column = 1;
    TextAttribute attribute = ClearedAttribute;
    bool bold = false;
    bool blink = false;
    int32_t foreground = 7;  // the interpreter's current ANSI foreground, 0-7
};

void SetForeground(BoardState& state, uint16_t colour) {
    const auto background = static_cast<TextAttribute>(state.attribute & BackgroundBits);
    state.attribute = colour > BrightestColour
                          ? static_cast<TextAttribute>(background | (colour & ForegroundBits) | BlinkBit)
                          : static_cast<TextAttribute>(background | colour);
}

uint16_t Styled(const BoardState& state, int32_t ansi) {
    const uint16_t base =
        state.bold ? BrightColours[static_cast<size_t>(ansi)] : NormalColours[static_cast<size_t>(ansi)];
    return state.blink ? static_cast<uint16_t>(base + BlinkRequest) : base;
}

// The board's "m" sequence with these codes, as its interpreter carries it out.
BoardState AfterGraphics(BoardState state, const std::vector<int32_t>& codes) {
    bool reset = false, changed = false, foregroundGiven = false, backgroundGiven = false;
    for (const int32_t code : codes) {
        if (code == SgrReset) {
            reset = changed = true;
            state.bold = state.blink = false;
        } else if (code == SgrBold) {
            state.bold = true;
        } else if (code == SgrBlink) {
            state.blink = changed = true;
        } else if (code >= SgrForeground && code < SgrForeground + 8) {
            changed = foregroundGiven = true;
            state.foreground = code - SgrForeground;
            SetForeground(state, Styled(state, state.foreground));
        } else if (code >= SgrBackground && code < SgrBackground + 8) {
            changed = backgroundGiven = true;
            const uint16_t colour = NormalColours[static_cast<size_t>(code - SgrBackground)];
            state.attribute =
                static_cast<TextAttribute>((state.attribute & ~BackgroundBits) | colour << BackgroundShift);
        }
    }
    if (reset) {
        if (!foregroundGiven) {
            SetForeground(state, 7);
            state.foreground = 7;
        }
        if (!backgroundGiven) state.attribute = static_cast<TextAttribute>(state.attribute & ~BackgroundBits);
    }
    if (!changed) SetForeground(state, BrightColours[static_cast<size_t>(state.foreground)]);
    if (!foregroundGiven && (state.bold || state.blink)) SetForeground(state, Styled(state, state.foreground));
    return state;
}

int32_t AnsiOfConsole(int32_t colour) {
    for (int32_t ansi = 0; ansi < 8; ++ansi)
        if (NormalColours[static_cast<size_t>(ansi)] == (colour & 7)) return ansi;
    return 7;
}

std::string GraphicsText(const std::vector<int32_t>& codes) {
    std::string parameters;
    for (size_t i = 0; i < codes.size(); ++i) {
        if (i != 0) parameters += ';';
        parameters += std::to_string(codes[i]);
    }
    return Sequence(parameters, FinalCharacter::Graphics);
}

// The shortest "m" sequence that takes the board from `state` to `target`, and the state after it.
std::string GraphicsTo(BoardState& state, TextAttribute target) {
    const int32_t foreground = ForegroundOf(target);
    const int32_t ansiForeground = AnsiOfConsole(foreground);
    const int32_t background = BackgroundOf(target);
    const bool bright = foreground >= 8;
    const bool blink = (target & BlinkBit) != 0;

    std::vector<std::vector<int32_t>> candidates;
    std::vector<int32_t> full = {SgrReset};
    if (bright) full.push_back(SgrBold);
    if (blink) full.push_back(SgrBlink);
    if (ansiForeground != 7) full.push_back(SgrForeground + ansiForeground);
    if (background != 0) full.push_back(SgrBackground + AnsiOfConsole(background));
    candidates.push_back(full);
    std::vector<int32_t> step;
    if (bright && !state.bold) step.push_back(SgrBold);
    if (blink && !state.blink) step.push_back(SgrBlink);
    if (ForegroundOf(state.attribute) != foreground || !step.empty()) step.push_back(SgrForeground + ansiForeground);
    if (BackgroundOf(state.attribute) != background) step.push_back(SgrBackground + AnsiOfConsole(background));
    if (!step.empty()) candidates.push_back(step);
    if (step.size() > 1 && step.back() >= SgrBackground) {  // the foreground may stand as it is
        std::vector<int32_t> backgroundOnly(step.begin(), step.end());
        backgroundOnly.erase(backgroundOnly.end() - 2);
        candidates.push_back(backgroundOnly);
    }

    std::string best;
    BoardState bestState;
    for (const auto& codes : candidates) {
        const BoardState after = AfterGraphics(state, codes);
        const std::string text = GraphicsText(codes);
        if (after.attribute != target || (!best.empty() && text.size() >= best.size())) continue;
        best = text;
        bestState = after;
    }
    if (!best.empty()) {
        bestState.row = state.row;
        bestState.column = state.column;
        state = bestState;
    }
    return best;  // never empty: the full form always reaches the target
}

class LineBuilder {
public:
    explicit LineBuilder(BoardState& board) : state(board) {}

    // A piece that must stay whole on one line and act where the cursor stands now. On a new
    // line, the cursor is put back there first unless the line end left it there and the piece
    // may begin a line.
    void Add(std::string_view piece, bool mayBeginLine) {
        if (current.size() + piece.size() + EndOfLineReserve > LineLimit) {
            const int32_t row = state.row;
            const int32_t column = state.column;
            EndLine();
            if (!mayBeginLine || row != state.row || column != state.column) current += PositionText(row, column);
            state.row = row;
            state.column = column;
        }
        current += piece;
    }

    // The state's cursor moved by the line end unless the line is empty.
    void EndLine() {
        if (current.empty()) return;
        if (state.row == ScreenRows) {
            current += UpOne;
            --state.row;
        }
        lines.push_back(current);
        current.clear();
        lastGlyph = 0;
        state.column = 1;
        ++state.row;
    }

    std::string PositionText(int32_t row, int32_t column) const {
        if (row == 1 && column == 1) return Sequence("", FinalCharacter::CursorPosition);
        if (column == 1) return Sequence(std::to_string(row), FinalCharacter::CursorPosition);
        return Sequence(std::to_string(row) + ";" + std::to_string(column), FinalCharacter::CursorPosition);
    }

    void MoveTo(int32_t row, int32_t column, bool spacesAllowed) {
        if (state.row == row && state.column == column) return;
        std::string best = PositionText(row, column);
        if (state.row == row && column > state.column) {
            const int32_t gap = column - state.column;
            const std::string forward = Sequence(std::to_string(gap), FinalCharacter::CursorForward);
            if (forward.size() < best.size()) best = forward;
            if (spacesAllowed && state.attribute == ClearedAttribute && static_cast<size_t>(gap) < best.size()) {
                for (int32_t i = 0; i < gap; ++i) Glyph(' ');
                return;
            }
        } else if (state.column == column && row > state.row) {
            const std::string down = Sequence(std::to_string(row - state.row), FinalCharacter::CursorDown);
            if (down.size() < best.size()) best = down;
        }
        Add(best, true);
        lastGlyph = 0;
        state.row = row;
        state.column = column;
    }

    void Attribute(TextAttribute attribute) {
        if (state.attribute == attribute) return;
        const std::string text = GraphicsTo(state, attribute);
        Add(text, true);
        lastGlyph = 0;
    }

    void Glyph(uint8_t glyph) {
        const bool letter = (glyph | 0x20) >= 'a' && (glyph | 0x20) <= 'z';
        std::string piece;
        if (letter && (lastGlyph == '@' || lastGlyph == '$') && !current.empty()) piece = NoMove;
        piece += static_cast<char>(glyph);
        // A line may begin with a glyph only where it makes no directive or marker of the line.
        const uint8_t lower = glyph | 0x20;
        const bool safeFirst = glyph != ' ' && glyph != '[' && lower != 's' && lower != 'b' && lower != 'o';
        Add(piece, safeFirst && piece.size() == 1);
        lastGlyph = glyph;
        if (++state.column > ScreenColumns) {
            state.column = 1;
            ++state.row;
        }
    }

    // Light grey on black, bold and blink off: the state a template's own lines start from.
    void Reset() {
        Add(ResetText, true);
        const int32_t row = state.row;
        const int32_t column = state.column;
        state = BoardState{};
        state.row = row;
        state.column = column;
        lastGlyph = 0;
    }

    std::vector<std::string> Finish() {
        EndLine();
        return std::move(lines);
    }

private:
    BoardState& state;
    std::string current;
    std::vector<std::string> lines;
    uint8_t lastGlyph = 0;
};
}  // namespace

bool BoardDrawsGlyph(uint8_t glyph) { return !IsActedOnByte(glyph); }

std::optional<std::string> WriteArtTemplate(std::span<const BoardRow> rows) {
    BoardState state;  // after SetUp
    LineBuilder builder(state);
    builder.Add(SetUp, true);
    const ScreenCell cleared{BlankGlyph, ClearedAttribute};
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < ScreenColumns; ++c) {
            const ScreenCell cell = rows[r][c];
            if (cell.glyph == cleared.glyph && cell.attribute == cleared.attribute) continue;
            builder.MoveTo(static_cast<int32_t>(r + 1), static_cast<int32_t>(c + 1), true);
            builder.Attribute(cell.attribute);
            builder.Glyph(cell.glyph);
        }
    }
    builder.Reset();
    builder.MoveTo(static_cast<int32_t>(rows.size()), 1, false);
    std::vector<std::string> lines = builder.Finish();
    if (static_cast<int32_t>(lines.size()) + MarkerLines > TemplateLineCapacity) return std::nullopt;

    std::string text = "[HEADER_BEGIN]" + std::string(LineEnd);
    for (const std::string& line : lines) text += line + std::string(LineEnd);
    text += "[USER]" + std::string(LineEnd) + "[HEADER_END]" + std::string(LineEnd);
    return text;
}

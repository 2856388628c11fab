// The terminals family: where a caller's terminal draws the board's stream otherwise than the
// board's screen. The stream is replayed a printed piece at a time through the board's own writer
// and through each profile's screen; the first piece after which a profile's screen, cursor or
// colour differs is the cause, classified by what the piece holds. The profile is then redrawn
// as the board's screen and followed on, so that each cause is found once, at its own line.

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>

#include "check/check_context.h"
#include "run/program_run.h"
#include "terminal/ansi_art.h"
#include "terminal/ansi_writer.h"
#include "terminal/caller_terminal.h"

namespace {
enum class Cause : uint8_t {
    Rows, FilledRow, EraseKind, GraphicsClear, EraseStays, Restore, FormFeed, Tab, Backspace, Control,
    EdgeMove, Bold, Blink, OtherFinal, Other,
};

struct CauseText {
    Cause cause;
    std::string_view what;    // what the line does
    std::string_view effect;  // what the named terminals do with it
    std::string_view advice;
};
// clang-format off
constexpr CauseText CauseTexts[] = {
    {Cause::Rows, "row 25 is written", "an 80x24 terminal scrolls the whole screen up one row", "keep the screen to 24 rows"},
    {Cause::FilledRow, "this line fills column 80, then ends", "the wrap waits for the next character, so the rows below move up one", "stop at column 79 or place the next row with ESC[row;1H"},
    {Cause::EraseKind, "ESC[...;2J sets a colour and clears on the board", "the first number is the kind of erase: nothing is cleared and no colour set", "write the colour and the clearing apart: ESC[44m ESC[2J"},
    {Cause::GraphicsClear, "graphics code 2 clears the screen on the board", "2 is faint text there: nothing is cleared", "clear with ESC[2J"},
    {Cause::EraseStays, "ESC[2J without ESC[H", "the cursor stays where it was", "write ESC[H after ESC[2J"},
    {Cause::Restore, "ESC[u after a colour change", "ESC[u also restores the colour saved with ESC[s", "set the colour again after ESC[u"},
    {Cause::FormFeed, "byte 0x0C clears the screen on the board", "it moves down a line instead", "clear with ESC[2J ESC[H"},
    {Cause::Tab, "a TAB near the end of the row", "the TAB stops at column 80 instead of wrapping", "place the text with ESC[row;columnH"},
    {Cause::Backspace, "a backspace", "it moves otherwise (at column 1, to the end of the row above)", "place the cursor with ESC[row;columnH"},
    {Cause::Control, "a control byte the board shows as a glyph", "the byte is a control there: nothing or something else is drawn", "use a glyph of 0x80-0xFF or a plain character"},
    {Cause::EdgeMove, "a move past the edge, which the board ignores", "the cursor stops at the edge", "keep moves and positions on the screen"},
    {Cause::Bold, "bold (ESC[1m) for a bright colour", "bold is a heavier font, not a brighter colour", "accept the darker colour or use ESC[9Xm"},
    {Cause::Blink, "blinking text (ESC[5m)", "blink shows as a bright background", "avoid blink where the colour matters"},
    {Cause::OtherFinal, "a sequence the board reads its own way (k, Ctrl-N, a CR inside)", "the sequence means something else or nothing", "use the sequences of the escape check's list"},
    {Cause::Other, "this line", "the screen differs from here on", "compare with quorvin-render --terminal"},
};
// clang-format on

const CauseText& TextOf(Cause cause) { return CauseTexts[static_cast<size_t>(cause)]; }

struct Piece {
    int16_t line;
    bool writerLine;
    std::string_view bytes;
};

std::vector<Piece> Pieces(const RunRecord& record) {
    std::vector<Piece> pieces;
    const std::string_view stream = record.stream;
    for (size_t i = 0; i < record.streamPieces.size(); ++i) {
        const size_t start = record.streamPieces[i].start;
        const size_t end = i + 1 < record.streamPieces.size() ? record.streamPieces[i + 1].start : stream.size();
        pieces.push_back({record.streamPieces[i].line, record.streamPieces[i].writerLine,
                          stream.substr(start, end - start)});
    }
    return pieces;
}

bool HasEvent(const RunRecord& record, int16_t line, RunEventKind kind) {
    return std::any_of(record.events.begin(), record.events.end(),
                       [&](const RunEvent& event) { return event.line == line && event.kind == kind; });
}

// The sequences of a piece as ESC "[" parameters final.
template <typename Found>
bool AnySequence(std::string_view bytes, Found found) {
    for (size_t at = bytes.find("\x1b["); at != std::string_view::npos; at = bytes.find("\x1b[", at + 1)) {
        size_t end = at + 2;
        while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) ++end;
        if (end < bytes.size() && found(bytes.substr(at + 2, end - at - 2), bytes[end])) return true;
    }
    return false;
}

int32_t FirstNumber(std::string_view parameters) {
    const int32_t value = parameters.empty() || parameters[0] == ';' ? 0 : TextToInteger(ShortText::From(parameters));
    return value;
}

bool HasGraphicsTwo(std::string_view parameters) {
    for (size_t from = 0; from <= parameters.size();) {
        const size_t semicolon = std::min(parameters.find(';', from), parameters.size());
        if (parameters.substr(from, semicolon - from) == "2") return true;
        from = semicolon + 1;
    }
    return false;
}

Cause Classify(const Piece& piece, const RunRecord& record, const TerminalProfile& profile, bool boardOnRow25) {
    const std::string_view bytes = piece.bytes;
    const auto has = [&](char ch) { return bytes.find(ch) != std::string_view::npos; };
    if (profile.rows < ScreenRows && boardOnRow25) return Cause::Rows;
    if (profile.wrap == WrapRule::Deferred && HasEvent(record, piece.line, RunEventKind::FilledRow))
        return Cause::FilledRow;
    if (AnySequence(bytes, [](std::string_view p, char f) { return f == 'J' && FirstNumber(p) > 2; }))
        return Cause::EraseKind;
    if (AnySequence(bytes, [](std::string_view p, char f) { return f == 'm' && HasGraphicsTwo(p); }))
        return Cause::GraphicsClear;
    if (!profile.eraseDisplayHomes && AnySequence(bytes, [](std::string_view p, char f) { return f == 'J'; }))
        return Cause::EraseStays;
    if (profile.save != SaveRule::Position && AnySequence(bytes, [](std::string_view, char f) { return f == 'u'; }))
        return Cause::Restore;
    if (profile.formFeed != FormFeedRule::ClearsAndHomes && has('\x0c')) return Cause::FormFeed;
    if (has('\t')) return Cause::Tab;
    if (has('\x08')) return Cause::Backspace;
    if (std::any_of(bytes.begin(), bytes.end(), [](char ch) {
            const auto byte = static_cast<uint8_t>(ch);
            return (byte < 0x20 && byte != '\r' && byte != '\n' && byte != 0x1B && byte != 0x07) || byte == 0x7F;
        }))
        return Cause::Control;
    if (HasEvent(record, piece.line, RunEventKind::MoveIgnored) ||
        HasEvent(record, piece.line, RunEventKind::PositionIgnored))
        return Cause::EdgeMove;
    if (profile.bold == BoldRule::HeavierFontOnly && AnySequence(bytes, [](std::string_view p, char f) {
            return f == 'm' && (p == "1" || p.find("1;") == 0 || p.find(";1;") != std::string_view::npos ||
                                (p.size() > 2 && p.substr(p.size() - 2) == ";1"));
        }))
        return Cause::Bold;
    if (profile.blink == BlinkRule::BrightBackground && AnySequence(bytes, [](std::string_view p, char f) {
            return f == 'm' && p.find('5') != std::string_view::npos;
        }))
        return Cause::Blink;
    if (has('k') || has('\x0e')) return Cause::OtherFinal;
    return Cause::Other;
}

struct Follow {
    const TerminalProfile* profile;
    std::string base;  // what brings its screen back to the board's after a cause
    size_t from = 0;   // where the stream goes on after `base`
    std::vector<bool> known;  // cells that differ already and stay out of the comparison
    bool done = false;
};

// The first cell, row by row, that the two screens draw otherwise and that is not known to.
std::optional<std::pair<int32_t, int32_t>> FirstDifference(const ConsoleScreen& board, const CallerScreen& shown,
                                                           const std::vector<bool>& known) {
    for (int32_t row = 0; row < shown.rows; ++row)
        for (int32_t column = 0; column < ScreenColumns; ++column) {
            const ScreenCell& a = board.cells[row][column];
            const ScreenCell& b = shown.screen.cells[row][column];
            if (known[static_cast<size_t>(row * ScreenColumns + column)]) continue;
            if (a.glyph != b.glyph || a.attribute != b.attribute) return std::make_pair(row + 1, column + 1);
        }
    if (board.row != shown.screen.row || board.column != shown.screen.column)
        return std::make_pair(static_cast<int32_t>(board.row), static_cast<int32_t>(board.column));
    if (board.attribute != shown.screen.attribute)
        return std::make_pair(static_cast<int32_t>(board.row), static_cast<int32_t>(board.column));
    return std::nullopt;
}

struct Finding {
    std::vector<std::string_view> programs;
    std::pair<int32_t, int32_t> cell;
};

std::string Names(const std::vector<std::string_view>& programs) {
    std::string names;
    for (size_t i = 0; i < programs.size(); ++i)
        names += (i == 0 ? "" : i + 1 == programs.size() ? " and " : ", ") + std::string(programs[i]);
    return names;
}

void Resynchronise(Follow& follow, const ConsoleScreen& board, size_t streamAt) {
    follow.base = RedrawStream(board, follow.profile->rows);
    follow.from = streamAt;
    const CallerScreen redrawn = DrawCallerScreen(follow.base, *follow.profile);
    follow.known.assign(ScreenRows * ScreenColumns, false);
    for (int32_t row = 0; row < follow.profile->rows; ++row)
        for (int32_t column = 0; column < ScreenColumns; ++column) {
            const ScreenCell& a = board.cells[row][column];
            const ScreenCell& b = redrawn.screen.cells[row][column];
            follow.known[static_cast<size_t>(row * ScreenColumns + column)] =
                a.glyph != b.glyph || a.attribute != b.attribute;
        }
}
}  // namespace

void CheckCallerTerminals(CheckContext& context) {
    if (!context.LoaderGetsThere()) return;
    RunInput input;
    input.templateBytes = context.bytes;
    input.clock = context.input.clock;
    input.callers = context.input.callers;
    input.present = false;
    input.keepStream = true;
    RunRecord record;
    const RunOutput output = RunQuorvin(input, record);
    (void)output;
    const std::vector<Piece> pieces = Pieces(record);
    std::vector<Follow> follows;
    for (const TerminalProfile& profile : TerminalProfiles)
        if (profile.kind != TerminalKind::Board)
            follows.push_back({&profile, "", 0, std::vector<bool>(ScreenRows * ScreenColumns, false), false});

    const std::unique_ptr<Terminal> board = std::make_unique<Terminal>();
    ConsoleOpen(board->console);
    std::map<std::tuple<int16_t, Cause>, Finding> findings;
    int16_t highLine = 0;
    try {
        for (const Piece& piece : pieces) {
            if (piece.writerLine)
                WriteAnsiLine(*board, ShortText::From(piece.bytes.substr(0, piece.bytes.size() - 2)));
            else
                ConsoleWriteText(board->console, ShortText::From(piece.bytes));
            const ConsoleScreen& screen = ConsoleInOrder(board->console);
            const size_t streamAt = static_cast<size_t>(piece.bytes.data() - record.stream.data()) + piece.bytes.size();
            if (highLine == 0 && std::any_of(piece.bytes.begin(), piece.bytes.end(),
                                             [](char ch) { return static_cast<uint8_t>(ch) >= 0x80; }))
                highLine = piece.line;
            for (Follow& follow : follows) {
                if (follow.done) continue;
                const std::string drawn = follow.base + record.stream.substr(follow.from, streamAt - follow.from);
                const CallerScreen shown = DrawCallerScreen(drawn, *follow.profile);
                const auto difference = FirstDifference(screen, shown, follow.known);
                if (!difference) continue;
                const bool onRow25 = screen.row == ScreenRows || HasEvent(record, piece.line, RunEventKind::Scrolled);
                const Cause cause = Classify(piece, record, *follow.profile, onRow25);
                Finding& finding = findings[{piece.line, cause}];
                if (finding.programs.empty()) finding.cell = *difference;
                finding.programs.push_back(follow.profile->program);
                if (cause == Cause::Rows) follow.done = true;
                else Resynchronise(follow, screen, streamAt);
            }
        }
    } catch (const RunEnded&) {
        // A break while replaying: what was found so far stands.
    }
    for (const auto& [key, finding] : findings) {
        const CauseText& text = TextOf(std::get<1>(key));
        context.Add(std::max<int16_t>(std::get<0>(key), 1), 0, 0, Severity::Warning, CheckId::Terminals,
                    std::string(text.what) + ": on " + Names(finding.programs) + " " + std::string(text.effect) +
                        " (first different cell: row " + std::to_string(finding.cell.first) + ", column " +
                        std::to_string(finding.cell.second) + "); " + std::string(text.advice));
    }
    if (highLine > 0)
        context.Add(highLine, 0, 0, Severity::Note, CheckId::Terminals,
                    "the screen uses bytes 0x80-0xFF: every profile draws them as code page 437, but an untouched "
                    "UTF-8 terminal shows them as other characters; callers set their terminal to code page 437");
}

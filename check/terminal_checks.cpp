// The terminals family: where a caller's terminal draws the board's stream otherwise than the
// board's screen. The run's stream is replayed a printed piece at a time through the board's own
// writer and through each profile's terminal; the piece after which a profile's state first
// differs is the cause, named by what the piece holds, and it is reported once the cells differ.
// The profile's terminal then takes the board's screen, so that each cause is found once, at its
// own line; cells already reported are compared again once either screen writes them.

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "check/check_context.h"
#include "run/program_run.h"
#include "terminal/ansi_writer.h"
#include "terminal/caller_terminal.h"
#include "terminal/escape_interpreter.h"
#include "terminal/glyph_characters.h"
#include "text/control_bytes.h"
#include "text/hex_text.h"

namespace {
enum class Cause : uint8_t {
    Rows,
    FilledRow,
    GraphicsErase,
    GraphicsClear,
    EraseStays,
    Restore,
    FormFeed,
    Tab,
    Backspace,
    Control,
    EdgeMove,
    BoardSequence,
    Bold,
    Blink,
    Colours,
    Other,
};

struct CauseText {
    Cause cause;
    std::string_view what;    // what the line does on the board
    std::string_view effect;  // after "on TERMINALS": what they do with it
    std::string_view advice;
};
// clang-format off
// In `what`, "{}" stands for the sequence that causes it, as written.
constexpr CauseText CauseTexts[] = {
    {Cause::Rows, "this line reaches row 25", "(80x24) the whole screen scrolls up one row",
     "keep the screen to 24 rows"},
    {Cause::FilledRow, "this line fills column 80, then ends",
     "the wrap waits for the next character, so the rows below move up one",
     "stop at column 79 or place the next row with ESC[row;1H"},
    {Cause::GraphicsErase, "the board reads {} as colours, 2 as the clearing",
     "its first number is the kind of erase, and no colour is set",
     "write the colour and the clearing apart: ESC[44m ESC[2J ESC[H"},
    {Cause::GraphicsClear, "{} clears the screen on the board (graphics code 2)", "2 is faint text and clears nothing",
     "clear with ESC[2J ESC[H"},
    {Cause::EraseStays, "{} without ESC[H", "the cursor stays where it was", "write ESC[H after ESC[2J"},
    {Cause::Restore, "{} after the colours changed or without ESC[s",
     "it also restores the colours saved with ESC[s, and goes home when nothing was saved",
     "save with ESC[s first and set the colour again after ESC[u"},
    {Cause::FormFeed, "byte 0x0C clears the screen on the board", "it moves down a line instead",
     "clear with ESC[2J ESC[H"},
    {Cause::Tab, "a TAB, which the board fills with blanks up to its next stop",
     "the TAB moves to the next column of 8 without blanks (at the row's end: stops at column 80 or wraps)",
     "write the blanks, or place the text with ESC[row;columnH"},
    {Cause::Backspace, "a backspace (0x08)", "it moves otherwise (at column 1: to the end of the row above)",
     "place the cursor with ESC[row;columnH"},
    {Cause::Control, "a control byte the board shows as a glyph", "it is a control: nothing or something else is drawn",
     "use a glyph of 0x80-0xFF or a plain character"},
    {Cause::EdgeMove, "{} goes past the screen's edge, which the board ignores", "the cursor stops at the edge",
     "keep moves and positions on the 80x25 screen"},
    {Cause::BoardSequence, "a sequence the board reads its own way (its finals, ESC without \"[\", a line end inside)",
     "it ends or means otherwise", "use only the sequences of the escape check's list, each ended on its line"},
    {Cause::Bold, "bold in {} for a bright colour", "bold is a heavier font, not a brighter colour",
     "give the bright colour another way, or accept the darker one"},
    {Cause::Blink, "blinking text ({})", "blink shows as a bright background", "avoid blink where the colour matters"},
    {Cause::Colours, "the colours of {}", "they come out otherwise (the board reads only 0, 1, 2, 5, 30-37 and 40-47, "
     "two digits each; ESC[m brightens there)", "use only those numbers, starting from ESC[0m"},
    {Cause::Other, "this line", "the screen differs from here on", "compare with quorvin-render --terminal"},
};
// clang-format on
static_assert([] {
    for (size_t i = 0; i < std::size(CauseTexts); ++i)
        if (static_cast<size_t>(CauseTexts[i].cause) != i) return false;
    return true;
}());

constexpr std::string_view HighBytesNote =
    "the screen uses bytes 0x80-0xFF: every profile draws them as code page 437, as callers set their terminal for a "
    "board, but an untouched UTF-8 terminal shows them as other characters";

// What the causes are told apart by that the piece holds whatever the profile, each the first of
// its kind: found once for the piece, when a first profile needs them.
struct PieceFacts {
    bool scrolled;
    bool filledRow;
    const RunEvent* graphicsErase;  // ESC[...J with other numbers than 2 alone
    const RunEvent* graphicsClear;  // ESC[...m holding 2
    const RunEvent* eraseDisplay;   // any ESC[...J
    const RunEvent* restore;
    bool formFeed;
    bool tab;
    bool backspace;
    const RunEvent* edgeMove;
    bool boardSequence;
    const RunEvent* bold;     // ESC[...m holding 1
    const RunEvent* blink;    // ESC[...m holding 5
    const RunEvent* colours;  // any ESC[...m
    bool places;              // ESC[...H or ESC[...f
    bool resets;              // ESC[...m holding 0
};

// One printed piece of the run's stream with the events noted while it was written.
struct Piece {
    int16_t line;
    bool writerLine;
    std::string_view bytes;
    std::span<const RunEvent> events;
    std::optional<PieceFacts> facts = std::nullopt;
};

std::vector<Piece> PiecesOf(const RunRecord& record) {
    std::vector<Piece> pieces;
    const std::vector<RunStreamPiece>& noted = record.streamPieces;
    pieces.reserve(noted.size());
    for (size_t i = 0; i < noted.size(); ++i) {
        const bool last = i + 1 == noted.size();
        const size_t end = last ? record.stream.size() : noted[i + 1].start;
        const size_t eventsEnd = last ? record.events.size() : noted[i + 1].firstEvent;
        pieces.push_back(
            {noted[i].line, noted[i].writerLine,
             std::string_view(record.stream).substr(noted[i].start, end - noted[i].start),
             std::span<const RunEvent>(record.events).subspan(noted[i].firstEvent, eventsEnd - noted[i].firstEvent),
             std::nullopt});
    }
    return pieces;
}

bool Has(const Piece& piece, RunEventKind kind) {
    return std::any_of(piece.events.begin(), piece.events.end(), [&](const RunEvent& e) { return e.kind == kind; });
}

// The numbers of a sequence the board executed ("[44;2J": 44, 2), each as written, in turn
// without a copy: `Numbers(text)` is read with a range for.
class Numbers {
public:
    explicit Numbers(std::string_view sequence) : inner_(sequence.substr(1, sequence.size() - 2)) {}
    struct Iterator {
        std::string_view rest;
        bool end;
        std::string_view operator*() const { return rest.substr(0, std::min(rest.find(';'), rest.size())); }
        Iterator& operator++() {
            const size_t semicolon = rest.find(';');
            if (semicolon == std::string_view::npos) end = true;
            else rest.remove_prefix(semicolon + 1);
            return *this;
        }
        bool operator!=(const Iterator& other) const { return end != other.end; }
    };
    Iterator begin() const { return {inner_, false}; }
    Iterator end() const { return {{}, true}; }
    // Only `number`, as the board reads it ("02" is 2).
    bool Only(std::string_view number) const { return inner_.find(';') == std::string_view::npos && Holds(number); }
    // Whether one of the numbers is `number` as the board reads it ("05" is 5).
    bool Holds(std::string_view number) const {
        for (std::string_view written : *this) {
            while (written.size() > 1 && written.front() == '0') written.remove_prefix(1);
            if (written == number) return true;
        }
        return false;
    }

private:
    std::string_view inner_;
};

// The first sequence of the piece with this final for which `holds` is true of its numbers.
template <typename Holds>
const RunEvent* Sequence(const Piece& piece, FinalCharacter final, Holds holds) {
    for (const RunEvent& event : piece.events) {
        const std::string_view text = event.text.View();
        if (event.kind == RunEventKind::SequenceExecuted && text.size() >= 2 &&
            text.back() == static_cast<char>(final) && holds(Numbers(text)))
            return &event;
    }
    return nullptr;
}
const RunEvent* Sequence(const Piece& piece, FinalCharacter final) {
    return Sequence(piece, final, [](const Numbers&) { return true; });
}

// A sequence the board collects otherwise than a VT terminal: a letter before its final, a final
// of the board's own (k, Ctrl-N), ESC without "[", one left open at the line's end.
bool HasBoardSequence(const Piece& piece) {
    for (const RunEvent& event : piece.events) {
        if (event.kind == RunEventKind::EscapeWithoutBracket || event.kind == RunEventKind::SequenceOpen) return true;
        const std::string_view text = event.text.View();
        if (event.kind != RunEventKind::SequenceExecuted || text.size() < 2) continue;
        const char final = text.back();
        if (final == static_cast<char>(FinalCharacter::ClearToEndOfRowToo) ||
            final == static_cast<char>(FinalCharacter::ShiftOut))
            return true;
        if (std::any_of(text.begin() + 1, text.end() - 1,
                        [](char ch) { return !(ch == ';' || (ch >= '0' && ch <= '9')); }))
            return true;
    }
    return false;
}

// The first control byte of the piece that the board draws as a glyph and the terminal does not.
std::optional<uint8_t> ControlShownAsGlyph(const Piece& piece, const TerminalProfile& profile) {
    std::string_view bytes = piece.bytes;
    if (piece.writerLine || bytes.ends_with("\r\n")) bytes.remove_suffix(2);
    for (const char ch : bytes) {
        const auto byte = static_cast<uint8_t>(ch);
        const bool control = byte < 0x20 || byte == 0x7F;
        if (!control || IsActedOnByte(byte)) continue;
        // Byte 0 is padding to every terminal, a blank to the board.
        if (byte == 0 || byte == 0x7F ? profile.deleteByte != DeleteRule::Glyph
                                      : profile.controls == ControlRule::Dropped)
            return byte;
    }
    return std::nullopt;
}

struct Classified {
    Cause cause = Cause::Other;
    const RunEvent* sequence = nullptr;  // the sequence that causes it, when one does
    std::optional<uint8_t> byte;         // the byte that causes it, when one does
    Classified() = default;
    Classified(Cause c, const RunEvent* s = nullptr, std::optional<uint8_t> b = std::nullopt)
        : cause(c), sequence(s), byte(b) {}
};

const PieceFacts& FactsOf(Piece& piece) {
    if (piece.facts) return *piece.facts;
    const auto has = [&](uint8_t byte) { return piece.bytes.find(static_cast<char>(byte)) != std::string_view::npos; };
    const auto graphicsHolding = [&](std::string_view number) {
        return Sequence(piece, FinalCharacter::Graphics, [number](const Numbers& n) { return n.Holds(number); });
    };
    const RunEvent* edgeMove = nullptr;
    for (const RunEvent& event : piece.events)
        if (event.kind == RunEventKind::MoveIgnored || event.kind == RunEventKind::PositionIgnored) {
            edgeMove = &event;
            break;
        }
    piece.facts = PieceFacts{
        Has(piece, RunEventKind::Scrolled),
        Has(piece, RunEventKind::FilledRow),
        Sequence(piece, FinalCharacter::GraphicsToo, [](const Numbers& numbers) { return !numbers.Only("2"); }),
        graphicsHolding("2"),
        Sequence(piece, FinalCharacter::GraphicsToo),
        Sequence(piece, FinalCharacter::RestoreCursor),
        has(ControlByte::FormFeed),
        has(ControlByte::Tab),
        has(ControlByte::Backspace),
        edgeMove,
        HasBoardSequence(piece),
        graphicsHolding("1"),
        graphicsHolding("5"),
        Sequence(piece, FinalCharacter::Graphics),
        Sequence(piece, FinalCharacter::CursorPosition) || Sequence(piece, FinalCharacter::CursorPositionToo),
        graphicsHolding("0") != nullptr,
    };
    return *piece.facts;
}

// `boardOnLastRow`: the board's cursor stood on row 25 after the piece.
Classified Classify(Piece& piece, const TerminalProfile& profile, bool boardOnLastRow) {
    const PieceFacts& facts = FactsOf(piece);
    if (profile.rows < ScreenRows && (boardOnLastRow || facts.scrolled)) return {Cause::Rows};
    if (profile.wrap == WrapRule::Deferred && facts.filledRow) return {Cause::FilledRow};
    if (facts.graphicsErase) return {Cause::GraphicsErase, facts.graphicsErase};
    if (facts.graphicsClear) return {Cause::GraphicsClear, facts.graphicsClear};
    if (facts.eraseDisplay && !profile.eraseDisplayHomes) return {Cause::EraseStays, facts.eraseDisplay};
    if (facts.restore) return {Cause::Restore, facts.restore};
    if (facts.formFeed && profile.formFeed != FormFeedRule::ClearsAndHomes)
        return {Cause::FormFeed, nullptr, ControlByte::FormFeed};
    if (facts.tab) return {Cause::Tab, nullptr, ControlByte::Tab};
    if (facts.backspace) return {Cause::Backspace, nullptr, ControlByte::Backspace};
    if (const std::optional<uint8_t> byte = ControlShownAsGlyph(piece, profile)) return {Cause::Control, nullptr, byte};
    if (facts.edgeMove) return {Cause::EdgeMove, facts.edgeMove};
    if (facts.boardSequence) return {Cause::BoardSequence};
    if (profile.bold == BoldRule::HeavierFontOnly && facts.bold) return {Cause::Bold, facts.bold};
    if (profile.blink == BlinkRule::BrightBackground && facts.blink) return {Cause::Blink, facts.blink};
    if (facts.colours) return {Cause::Colours, facts.colours};
    return {Cause::Other};
}

// A cell as the eye sees it, as glyph, foreground, background (0-15) and blink: a blank shows no
// foreground; where blink is a bright background (PuTTY), the blink bit is that background's.
uint32_t Seen(ScreenCell cell, bool blinkIsBrightBackground) {
    const bool blink = (cell.attribute & BlinkBit) != 0;
    const uint32_t background = BackgroundOf(cell.attribute) | (blink && blinkIsBrightBackground ? 8u : 0u);
    const bool blank = IsBlankGlyph(cell.glyph);
    const uint32_t foreground = blank ? 0 : ForegroundOf(cell.attribute);
    return static_cast<uint32_t>(blank ? ' ' : cell.glyph) << 16 | foreground << 8 | background << 4 |
           (blink && !blinkIsBrightBackground ? 1u : 0u);
}
bool SameCell(ScreenCell a, ScreenCell b) { return a.glyph == b.glyph && a.attribute == b.attribute; }

struct Cell {
    int32_t row;  // from 1
    int32_t column;
    auto operator<=>(const Cell&) const = default;
};

// A piece after which the cursor or the colour differs while the cells do not (yet). It is
// classified only once the cells differ, as most such differences pass without a finding.
struct Pending {
    size_t piece;
    bool boardOnLastRow;  // after the piece
    bool cursor;          // the cursor differs
    bool colour;          // the colour the next glyph takes differs
};

// A later piece that places the cursor, or sets the colours from a reset, leaves nothing of what
// differed before it: what differs after it is its own doing.
bool Overtakes(Piece& piece, const Pending& pending) {
    const PieceFacts& facts = FactsOf(piece);
    return (facts.places || !pending.cursor) && (facts.resets || !pending.colour);
}

// One profile's terminal following the board's stream.
struct Follower {
    const TerminalProfile* profile;
    CallerTerminal terminal;
    std::unique_ptr<ConsoleScreen> adopted;  // the board's screen when it was last taken, or none
    std::optional<Pending> pending;          // the piece after which the cursor or colour first differed
    bool done = false;                       // an 80x24 terminal after row 25: no longer compared

    // The first cell, row by row, the two screens show otherwise, leaving out those that differed
    // when the board's screen was taken and neither screen wrote since.
    // Rows alike byte for byte are passed over whole; where blink is a bright background, only
    // once the stream has asked for blink (`blinkSeen`) must such a row be looked into.
    std::optional<Cell> FirstDifference(const ConsoleScreen& board, const CallerScreen& shown, bool blinkSeen) const {
        const bool bright = shown.blinkIsBrightBackground && blinkSeen;
        // Most pieces leave the two screens alike: one comparison passes over all their rows.
        const size_t rowsBytes = sizeof board.cells[0] * static_cast<size_t>(shown.rows);
        if (!bright && std::memcmp(board.cells, shown.screen.cells, rowsBytes) == 0) return std::nullopt;
        for (int32_t row = 0; row < shown.rows; ++row) {
            const ScreenCell* a = board.cells[row];
            const ScreenCell* b = shown.screen.cells[row];
            if (std::memcmp(a, b, sizeof board.cells[row]) == 0 &&
                (!bright || std::none_of(a, a + ScreenColumns, [](ScreenCell c) { return c.attribute & BlinkBit; })))
                continue;
            for (int32_t column = 0; column < ScreenColumns; ++column) {
                if (SameCell(a[column], b[column]) && !(bright && (a[column].attribute & BlinkBit))) continue;
                if (Seen(a[column], false) == Seen(b[column], shown.blinkIsBrightBackground)) continue;
                const ScreenCell& was = adopted ? adopted->cells[row][column] : ScreenCell{};
                if (adopted && SameCell(a[column], was) && SameCell(b[column], was)) continue;
                return Cell{row + 1, column + 1};
            }
        }
        return std::nullopt;
    }
};

struct Finding {
    std::vector<std::string_view> programs;
    Cell cell;
    Classified classified;
    std::vector<int16_t> alsoLines;  // of a cause reported once for the template: the later lines it is in
};

// Bold and blink differ wherever a template uses them: one finding, at the first line.
bool OnceForTheTemplate(Cause cause) { return cause == Cause::Bold || cause == Cause::Blink; }

std::string Names(const std::vector<std::string_view>& programs) {
    std::string names;
    for (size_t i = 0; i < programs.size(); ++i)
        names += (i == 0 ? "" : i + 1 == programs.size() ? " and " : ", ") + std::string(programs[i]);
    return names;
}

// The column of what causes the finding in the template line: its sequence or its byte; 0 when
// the line as written does not hold it (a macro made it).
std::pair<int32_t, int32_t> PlaceInLine(const CheckContext& context, int16_t line, const Classified& classified) {
    if (line < 1 || line > context.LineCount()) return {0, 0};
    const std::string_view text = context.Mended(line).View();
    std::string needle;
    if (classified.sequence)
        needle = std::string(1, static_cast<char>(ControlByte::Escape)) + std::string(classified.sequence->text.View());
    else if (classified.byte) needle = std::string(1, static_cast<char>(*classified.byte));
    if (needle.empty()) return {0, 0};
    const size_t at = text.find(needle);
    if (at == std::string_view::npos) return {0, 0};
    return {static_cast<int32_t>(at + 1), static_cast<int32_t>(needle.size())};
}

std::string MessageOf(const Finding& finding) {
    const CauseText& text = CauseTexts[static_cast<size_t>(finding.classified.cause)];
    std::string what;
    if (finding.classified.cause == Cause::Control) {
        what += "byte 0x";
        AppendHex(what, *finding.classified.byte, 2);
        what += ", ";
    }
    what += text.what;
    if (const size_t at = what.find("{}"); at != std::string::npos) {
        std::string sequence(1, static_cast<char>(ControlByte::Escape));
        if (finding.classified.sequence) sequence += finding.classified.sequence->text.View();
        what.replace(at, 2, Quoted(sequence));
    }
    std::string also;
    for (size_t i = 0; i < finding.alsoLines.size(); ++i)
        also += (i == 0 ? "; the same in line" + std::string(finding.alsoLines.size() > 1 ? "s " : " ")
                 : i + 1 == finding.alsoLines.size() ? " and "
                                                     : ", ") +
                std::to_string(finding.alsoLines[i]);
    return what + ": on " + Names(finding.programs) + " " + std::string(text.effect) + "; " + std::string(text.advice) +
           " (first cell that differs: row " + std::to_string(finding.cell.row) + ", column " +
           std::to_string(finding.cell.column) + ")" + also;
}

// The board's own writer and console fed the piece, as the run fed them.
void ReplayOnBoard(Terminal& board, const Piece& piece) {
    if (piece.writerLine) WriteAnsiLine(board, ShortText::From(piece.bytes.substr(0, piece.bytes.size() - 2)));
    else ConsoleWriteText(board.console, ShortText::From(piece.bytes));
}

using Findings = std::map<std::pair<int16_t, Cause>, Finding>;

void Note(Findings& findings, const Piece& piece, const Classified& classified, const Follower& follower, Cell cell) {
    if (OnceForTheTemplate(classified.cause)) {
        const auto first = std::find_if(findings.begin(), findings.end(),
                                        [&](const auto& found) { return found.first.second == classified.cause; });
        if (first != findings.end() && first->first.first != piece.line) {
            std::vector<int16_t>& also = first->second.alsoLines;
            if (std::find(also.begin(), also.end(), piece.line) == also.end())
                also.insert(std::upper_bound(also.begin(), also.end(), piece.line), piece.line);
            return;
        }
    }
    Finding& finding = findings[{piece.line, classified.cause}];
    if (finding.programs.empty()) {
        finding.cell = cell;
        finding.classified = classified;
    }
    finding.cell = std::min(finding.cell, cell);
    if (std::find(finding.programs.begin(), finding.programs.end(), follower.profile->program) ==
        finding.programs.end())
        finding.programs.push_back(follower.profile->program);
}

void FollowPiece(Follower& follower, std::vector<Piece>& pieces, size_t index, const Terminal& board,
                 const ConsoleScreen& screen, bool blinkSeen, Findings& findings) {
    Piece& piece = pieces[index];
    follower.terminal.Feed(piece.bytes);
    const CallerScreen& shown = follower.terminal.Screen();
    const std::optional<Cell> cell = follower.FirstDifference(screen, shown, blinkSeen);
    if (follower.pending && Overtakes(piece, *follower.pending)) follower.pending.reset();
    if (!cell) {
        const bool cursor = screen.row != shown.screen.row || screen.column != shown.screen.column;
        const bool colour = screen.attribute != shown.screen.attribute;
        if (!cursor && !colour) follower.pending.reset();
        else if (!follower.pending) follower.pending = Pending{index, screen.row == ScreenRows, cursor, colour};
        return;
    }
    const size_t at = follower.pending ? follower.pending->piece : index;
    const Classified classified = Classify(
        pieces[at], *follower.profile, follower.pending ? follower.pending->boardOnLastRow : screen.row == ScreenRows);
    Note(findings, pieces[at], classified, follower, *cell);
    follower.pending.reset();
    if (classified.cause == Cause::Rows) {
        follower.done = true;
        return;
    }
    follower.terminal.Adopt(screen, board.graphics, board.savedCursor);
    if (!follower.adopted) follower.adopted = std::make_unique<ConsoleScreen>();
    *follower.adopted = screen;
}
}  // namespace

void CheckCallerTerminals(CheckContext& context) {
    // An ignored family costs nothing: the importer and the explanation of a stop leave it out.
    if (context.input.boardRunOnly || context.input.ignored.test(static_cast<size_t>(CheckId::Terminals)) ||
        !context.LoaderGetsThere())
        return;
    // The board's run of the check when it kept its stream, else one that does.
    const RunRecord* record = &context.BoardRun();
    RunRecord own;
    if (!record->keepsStream) {
        own = RecordRun(context.bytes, context.input.clock, context.input.callers, false, false, true);
        record = &own;
    }
    std::vector<Piece> pieces = PiecesOf(*record);

    std::vector<Follower> followers;
    for (const TerminalProfile& profile : TerminalProfiles)
        if (profile.kind != TerminalKind::Board)
            followers.push_back({&profile, CallerTerminal(profile), nullptr, {}, false});
    const std::unique_ptr<Terminal> board = std::make_unique<Terminal>();
    ConsoleOpen(board->console);
    Findings findings;
    int16_t highLine = -1;
    bool blinkSeen = false;
    try {
        for (size_t index = 0; index < pieces.size(); ++index) {
            ReplayOnBoard(*board, pieces[index]);
            const ConsoleScreen& screen = ConsoleInOrder(board->console);
            if (highLine < 0 && std::any_of(pieces[index].bytes.begin(), pieces[index].bytes.end(),
                                            [](char ch) { return static_cast<uint8_t>(ch) >= 0x80; }))
                highLine = pieces[index].line;
            blinkSeen =
                blinkSeen || board->graphics.blinkOn ||
                Sequence(pieces[index], FinalCharacter::Graphics, [](const Numbers& n) { return n.Holds("5"); });
            for (Follower& follower : followers)
                if (!follower.done) FollowPiece(follower, pieces, index, *board, screen, blinkSeen, findings);
        }
    } catch (const RunEnded&) {
        // The break key while replaying: what was found so far stands.
    }
    for (const auto& [key, finding] : findings) {
        const auto [column, width] = PlaceInLine(context, key.first, finding.classified);
        context.Add(std::max<int16_t>(key.first, 1), column, width, Severity::Warning, CheckId::Terminals,
                    MessageOf(finding));
    }
    if (highLine >= 0) {
        const std::string_view text =
            highLine >= 1 && highLine <= context.LineCount() ? context.Mended(highLine).View() : "";
        const auto high =
            std::find_if(text.begin(), text.end(), [](char ch) { return static_cast<uint8_t>(ch) >= 0x80; });
        const int32_t column = high == text.end() ? 0 : static_cast<int32_t>(high - text.begin() + 1);
        context.Add(std::max<int16_t>(highLine, 1), column, 1, Severity::Note, CheckId::Terminals,
                    std::string(HighBytesNote));
    }
}

#pragma once
// What a run did, for the authoring checks: the layers that act note it in the record their run
// carries, when it carries one, and do nothing else with it. quorvin-output never carries one.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "text/short_text.h"

enum class RunEventKind : uint8_t {
    Wrapped,               // a printed line went on past column 80 onto the next row
    FilledRow,             // a printed line filled exactly 80 columns, so its line end leaves a blank row
    Scrolled,              // a line feed on row 25 moved every row up by one
    SequenceExecuted,      // text: the collected sequence from "[" to its final character
    SequenceOpen,          // text: the part of a sequence still being collected when its line ended
    EscapeWithoutBracket,  // value: the character after ESC, which is dropped
    MoveIgnored,           // text: the sequence; the move would leave the screen
    PositionIgnored,       // text: the sequence; row or column lies outside 1..25, 1..80; value: OffScreenPosition
    TemplateError,         // value: the column, -1 for none; line: the error's line
    NumberedError,         // value: the error number (11)
    RunTimeStop,           // value: the stop code
};

// The place a PositionIgnored event asked for, each of two digits at most (0..99), carried in the
// event's value as row * 100 + column.
struct OffScreenPosition {
    int16_t row;
    int16_t column;
    static constexpr int32_t Base = 100;
    constexpr int32_t Packed() const { return row * Base + column; }
    static constexpr OffScreenPosition Unpack(int32_t value) {
        return {static_cast<int16_t>(value / Base), static_cast<int16_t>(value % Base)};
    }
};
static_assert(OffScreenPosition::Unpack(OffScreenPosition{99, 0}.Packed()).row == 99);

// The events that end a run: the board stopped in the event's line (0: before any line).
constexpr bool IsRunStop(RunEventKind kind) {
    return kind == RunEventKind::TemplateError || kind == RunEventKind::NumberedError ||
           kind == RunEventKind::RunTimeStop;
}

struct RunEvent {
    RunEventKind kind;
    int16_t line;  // the template line being printed or expanded; 0 for the banner
    int32_t value;
    ShortText text;
};

// Whose record a printed line expanded with: none loaded yet, or the first of the day's past
// callers or of its callers on line.
enum class ExpandedFor : uint8_t { NoCaller, FirstPastCaller, FirstOnlineCaller };

// A printed line that expanded without a stop: the line as handed to the expander and its result.
struct RunExpansion {
    int16_t line;
    ExpandedFor caller;
    ShortText written;
    ShortText expanded;
};

// A piece of the stream: a line the writer printed (its CR LF included), or text the console was
// given directly; the template line it was printed for, and where its bytes and its events begin.
struct RunStreamPiece {
    int16_t line;
    bool writerLine;
    uint32_t start;       // in `stream`
    uint32_t firstEvent;  // in `events`: the piece's events run up to the next piece's first
};

struct RunRecord {
    int16_t currentLine = 0;
    std::vector<RunEvent> events;
    bool keepsExpansions = false;  // set by whoever reads `expansions`
    // Set by the checks' runs past the board's stops: the loader goes on past a template error
    // with the layout of the mended template, and notes no stop for it.
    bool readsPastTemplateError = false;
    std::vector<RunExpansion> expansions;  // with no caller or a first one only
    bool keepsStream = false;              // set by whoever reads `stream`
    // The bytes a caller receives, in the order the board prints them: each line as the writer
    // gets it (banner, template lines after expansion, messages) with its CR LF, and what the
    // console is given directly (a numbered error, a stop's text, the break key's "^C").
    std::string stream;
    std::vector<RunStreamPiece> streamPieces;  // each printed piece of `stream`, in order
};

// Every note takes the run's record, nullptr when it carries none: then the note does nothing.
// Sets the template line that the next events belong to.
inline void NoteRunLine(RunRecord* record, int16_t line) {
    if (record) record->currentLine = line;
}
// Without a text, so that a caller builds no empty one when no record is carried (as in
// quorvin-output, where scrolls and wraps note events all the time).
inline void NoteRunEvent(RunRecord* record, RunEventKind kind, int32_t value = 0) {
    if (record) record->events.push_back({kind, record->currentLine, value, ShortText{}});
}
inline void NoteRunEvent(RunRecord* record, RunEventKind kind, int32_t value, const ShortText& text) {
    if (record) record->events.push_back({kind, record->currentLine, value, text});
}
// The same, for an event that names its own line.
inline void NoteRunEventAt(RunRecord* record, RunEventKind kind, int16_t line, int32_t value) {
    if (record) record->events.push_back({kind, line, value, ShortText{}});
}
inline void NoteRunStreamPiece(RunRecord& record, const ShortText& text, bool writerLine) {
    record.streamPieces.push_back({record.currentLine, writerLine, static_cast<uint32_t>(record.stream.size()),
                                   static_cast<uint32_t>(record.events.size())});
    record.stream.append(reinterpret_cast<const char*>(text.chars), text.length);
}
// Text the console is given directly.
inline void NoteRunStream(RunRecord* record, const ShortText& text) {
    if (record && record->keepsStream) NoteRunStreamPiece(*record, text, false);
}
// A line with the CR LF of its end: as the writer prints it (`writerLine`), or as the console is given it.
inline void NoteRunStreamLine(RunRecord* record, const ShortText& line, bool writerLine = false) {
    if (record && record->keepsStream) {
        NoteRunStreamPiece(*record, line, writerLine);
        record->stream += "\r\n";
    }
}
// The break key stopped the console in the piece before the break's own "^C": that piece keeps
// only its first `kept` bytes, which the caller received, and then `blanks` blanks (those of a
// tab the break cut short).
inline void CutRunStreamAtBreak(RunRecord* record, size_t kept, size_t blanks = 0) {
    if (!record || !record->keepsStream || record->streamPieces.size() < 2) return;
    RunStreamPiece& broken = record->streamPieces.back();
    const size_t start = record->streamPieces[record->streamPieces.size() - 2].start;
    const size_t end = std::max(start, std::min<size_t>(start + kept, broken.start));
    record->stream.replace(end, broken.start - end, blanks, ' ');
    broken.start = static_cast<uint32_t>(end + blanks);
}
inline void NoteRunExpansion(RunRecord* record, ExpandedFor caller, const ShortText& written,
                             const ShortText& expanded) {
    if (record && record->keepsExpansions)
        record->expansions.push_back({record->currentLine, caller, written, expanded});
}

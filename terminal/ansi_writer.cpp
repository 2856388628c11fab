#include "terminal/ansi_writer.h"

#include <algorithm>
#include <cstring>

#include "terminal/console.h"
#include "terminal/escape_interpreter.h"
#include "text/byte_scan.h"
#include "text/run_record.h"

namespace {
using ControlByte::CarriageReturn;
using ControlByte::Escape;
using ControlByte::FormFeed;
using ControlByte::Tab;

// SequenceTerminators as a table by character, looked up once per collected character.
constexpr std::array<bool, 256> TerminatorTable = [] {
    std::array<bool, 256> table{};
    for (const uint8_t ch : SequenceTerminators) table[ch] = true;
    return table;
}();

bool IsTerminator(uint8_t ch) { return TerminatorTable[ch]; }

// The characters the writer acts on itself rather than handing them to the console.
constexpr std::array<bool, 256> ActsOnTable = [] {
    std::array<bool, 256> table{};
    table[FormFeed] = table[Tab] = table[Escape] = true;
    return table;
}();

bool ActsOn(uint8_t ch) { return ActsOnTable[ch]; }
static_assert([] {
    for (size_t ch = 0; ch < ActsOnTable.size(); ++ch)
        if (ActsOnTable[ch] && !IsActedOnByte(static_cast<uint8_t>(ch))) return false;
    return true;
}());

// Every character the writer acts on lies below this, so that a run of others is found a word at a time.
constexpr uint8_t ActsOnBelow = Escape + 1;
static_assert(LastConsoleControlCode < ActsOnBelow);
static_assert([] {
    for (int32_t ch = ActsOnBelow; ch < 256; ++ch) {
        if (ActsOnTable[static_cast<size_t>(ch)]) return false;
    }
    return true;
}());

// The index of the first character from `from` on that the writer acts on; length when none is.
int32_t NextActedOn(const ShortText& line, int32_t from) {
    while (from < line.length) {
        from += FirstByteBelow(line.chars + from, line.length - from, ActsOnBelow);
        if (from == line.length || ActsOn(line.chars[from])) return from;
        ++from;
    }
    return line.length;
}

// ESC followed by anything but "[" shows ESC's picture and drops that character.
void AbandonAfterEscape(Terminal& terminal) {
    ClearBoldAndBlink(terminal.graphics);
    terminal.collector.state = CollectorState::Idle;
    terminal.collector.sequence.length = 0;
    ConsoleWriteChar(terminal.console, Escape);
}

void Collect(Terminal& terminal, uint8_t ch) {
    EscapeCollector& collector = terminal.collector;
    collector.state = CollectorState::Collecting;
    collector.sequence.Append(ch);
    if (ch == CarriageReturn) {
        collector.state = CollectorState::Idle;
        collector.sequence.length = 0;
    } else if (IsTerminator(ch)) {
        collector.state = CollectorState::Idle;
        NoteRunEvent(terminal.console.record, RunEventKind::SequenceExecuted, 0, collector.sequence);
        ExecuteEscape(terminal, collector.sequence);
        collector.sequence.length = 0;
    }
}

// The characters that end a run of collected ones: those that end or drop the sequence, and
// those the writer acts on in every state.
constexpr std::array<bool, 256> StopsCollectingTable = [] {
    std::array<bool, 256> table = TerminatorTable;
    table[CarriageReturn] = true;
    for (size_t ch = 0; ch < table.size(); ++ch) table[ch] = table[ch] || ActsOnTable[ch];
    return table;
}();

// Appends what fits of count characters to the sequence. A short piece (a sequence's parameters
// are a few characters) is copied as 16 bytes at once where both sides hold them: what lies
// behind the sequence's length is never read.
void AppendToSequence(ShortText& sequence, const uint8_t* chars, int32_t count, bool sixteenReadable) {
    constexpr int32_t AtOnce = 16;
    const int32_t kept = std::min(count, ShortTextCapacity - sequence.length);
    if (sixteenReadable && kept <= AtOnce && sequence.length + AtOnce <= ShortTextCapacity) {
        std::memcpy(sequence.chars + sequence.length, chars, AtOnce);
    } else {
        std::memcpy(sequence.chars + sequence.length, chars, static_cast<size_t>(kept));
    }
    sequence.length = static_cast<uint8_t>(sequence.length + kept);
}

// The characters of a sequence up to the next one that ends it or that the writer acts on are
// collected at once, as Collect would take them one by one; returns the index of the last
// character taken.
int32_t CollectRun(Terminal& terminal, const ShortText& line, int32_t from) {
    int32_t end = from;
    while (end < line.length && !StopsCollectingTable[line.chars[end]]) ++end;
    AppendToSequence(terminal.collector.sequence, line.chars + from, end - from, from + 16 <= ShortTextCapacity);
    if (end == line.length || ActsOn(line.chars[end])) return end - 1;
    Collect(terminal, line.chars[end]);
    return end;
}

// A sequence that starts with an empty collector, from its "[" at `from`: the "[" and what
// follows it up to the character that ends it or that the writer acts on are collected in one
// copy, as Collect would take them; returns the index of the last character taken.
int32_t CollectFresh(Terminal& terminal, const ShortText& line, int32_t from) {
    int32_t end = from + 1;
    while (end < line.length && !StopsCollectingTable[line.chars[end]]) ++end;
    terminal.collector.state = CollectorState::Collecting;
    AppendToSequence(terminal.collector.sequence, line.chars + from, end - from, from + 16 <= ShortTextCapacity);
    if (end == line.length || ActsOn(line.chars[end])) return end - 1;
    Collect(terminal, line.chars[end]);
    return end;
}

// Up to the next character the writer acts on, the console takes the run as it is; returns
// the index of the run's last character.
int32_t WriteRun(Console& console, const ShortText& line, int32_t from) {
    // One glyph between two sequences is the common run of art and colour-dense lines.
    if (from + 1 == line.length || ActsOn(line.chars[from + 1])) {
        ConsoleWriteChar(console, line.chars[from]);
        return from;
    }
    // A run with no character below ESC + 1 holds none of the console's control codes either.
    const int32_t plainEnd = from + FirstByteBelow(line.chars + from, line.length - from, ActsOnBelow);
    if (plainEnd == line.length || ActsOn(line.chars[plainEnd])) {
        ConsoleWriteGlyphs(console, line.chars + from, plainEnd - from);
        return plainEnd - 1;
    }
    const int32_t end = NextActedOn(line, plainEnd + 1);
    ConsoleWriteChars(console, line.chars + from, end - from);
    return end - 1;
}
}  // namespace

namespace {
// The character at line[i] and what goes with it (a run of glyphs, a sequence's run); returns
// the index of the last one handled.
int32_t WriteLineCharacter(Terminal& terminal, const ShortText& line, int32_t i) {
    Console& console = terminal.console;
    EscapeCollector& collector = terminal.collector;
    const uint8_t ch = line.chars[i];
    if (ch == FormFeed) {
        ConsoleClear(console);
    } else if (ch == Tab) {
        // The column is read back after every blank: the console may wrap or scroll.
        int32_t blanks = 0;
        do {
            console.takenOfCall = blanks++;  // the blanks a break finds written
            ConsoleWriteChar(console, ' ');
        } while (ConsoleColumn(console) % TabStopSpacing != 0);
        console.takenOfCall = 0;
    } else if (ch == Escape) {
        collector.state = CollectorState::AfterEscape;
        // The usual "[" after it starts the collection here, in the same step.
        if (i + 1 < line.length && line.chars[i + 1] == '[') {
            if (collector.sequence.length == 0) return CollectFresh(terminal, line, i + 1);
            Collect(terminal, '[');
            return CollectRun(terminal, line, i + 2);
        }
    } else {
        switch (collector.state) {
            case CollectorState::Idle: return WriteRun(console, line, i);
            case CollectorState::AfterEscape:
                if (ch == '[') {
                    Collect(terminal, ch);
                } else {
                    NoteRunEvent(console.record, RunEventKind::EscapeWithoutBracket, ch);
                    AbandonAfterEscape(terminal);
                }
                break;
            case CollectorState::Collecting: return CollectRun(terminal, line, i);
        }
    }
    return i;
}
}  // namespace

void WriteAnsiLine(Terminal& terminal, ShortText line) {
    Console& console = terminal.console;
    NoteRunStreamLine(console.record, line, true);
    int32_t i = 0;
    try {
        for (; i < line.length; ++i) i = WriteLineCharacter(terminal, line, i);
        if (terminal.collector.state != CollectorState::Idle)
            NoteRunEvent(console.record, RunEventKind::SequenceOpen, 0, terminal.collector.sequence);
        ConsoleNewLine(console);
    } catch (const RunEnded& ended) {
        // The stream was noted whole; a caller receives it only up to where the break key stopped
        // the console: the characters before the one it was taking, none of a line end it broke,
        // the blanks written of a tab.
        const auto taken = static_cast<size_t>(console.takenOfCall);
        const bool inTab = i < line.length && line.chars[i] == Tab;
        if (ended.exitCode == ExitBreak)
            CutRunStreamAtBreak(console.record, static_cast<size_t>(i) + (inTab ? 0 : taken), inTab ? taken : 0);
        throw;
    }
}

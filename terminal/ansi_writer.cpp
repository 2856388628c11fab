#include "terminal/ansi_writer.h"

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

// Every character the writer acts on lies below this, so that a run of others is found a word at a time.
constexpr uint8_t ActsOnBelow = Escape + 1;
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

// Up to the next character the writer acts on, the console takes the run as it is; returns
// the index of the run's last character.
int32_t WriteRun(Console& console, const ShortText& line, int32_t from) {
    const int32_t end = NextActedOn(line, from + 1);
    ConsoleWriteChars(console, line.chars + from, end - from);
    return end - 1;
}
}  // namespace

void WriteAnsiLine(Terminal& terminal, ShortText line) {
    Console& console = terminal.console;
    EscapeCollector& collector = terminal.collector;
    for (int32_t i = 0; i < line.length; ++i) {
        const uint8_t ch = line.chars[i];
        if (ch == FormFeed) {
            ConsoleClear(console);
        } else if (ch == Tab) {
            // The column is read back after every blank: the console may wrap or scroll.
            do ConsoleWriteChar(console, ' ');
            while (ConsoleColumn(console) % TabStopSpacing != 0);
        } else if (ch == Escape) {
            collector.state = CollectorState::AfterEscape;
        } else {
            switch (collector.state) {
                case CollectorState::Idle: i = WriteRun(console, line, i); break;
                case CollectorState::AfterEscape:
                    if (ch == '[') {
                        Collect(terminal, ch);
                    } else {
                        NoteRunEvent(console.record, RunEventKind::EscapeWithoutBracket, ch);
                        AbandonAfterEscape(terminal);
                    }
                    break;
                case CollectorState::Collecting: Collect(terminal, ch); break;
            }
        }
    }
    if (collector.state != CollectorState::Idle) {
        NoteRunEvent(console.record, RunEventKind::SequenceOpen, 0, collector.sequence);
    }
    ConsoleNewLine(console);
}

#include "terminal/ansi_writer.h"

#include "terminal/console.h"
#include "terminal/escape_interpreter.h"
#include "text/run_record.h"

namespace {
constexpr uint8_t Tab = 9;
constexpr uint8_t FormFeed = 12;
constexpr uint8_t CarriageReturn = 13;
constexpr uint8_t Escape = 27;

EscapeCollector collector{};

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

void Collect(uint8_t ch) {
    if (collector.afterEscape && ch != '[') {
        NoteRunEvent(RunEventKind::EscapeWithoutBracket, ch);
        ClearBoldAndBlink();
        collector.collecting = collector.afterEscape = false;
        collector.sequence.length = 0;
        ConsoleWriteChar(Escape);
        return;
    }
    collector.afterEscape = false;
    collector.sequence.Append(ch);
    if (ch == CarriageReturn) {
        collector.collecting = false;
        collector.sequence.length = 0;
    } else if (IsTerminator(ch)) {
        collector.collecting = false;
        NoteRunEvent(RunEventKind::SequenceExecuted, 0, collector.sequence);
        ExecuteEscape(collector.sequence);
        collector.sequence.length = 0;
    }
}
}  // namespace

void ResetEscapeCollector() { collector = {}; }

const EscapeCollector& CurrentEscapeCollector() { return collector; }

void WriteAnsiLine(ShortText line) {
    for (int32_t i = 0; i < line.length; ++i) {
        const uint8_t ch = line.chars[i];
        if (ch == FormFeed) {
            ConsoleClear();
        } else if (ch == Tab) {
            // The column is read back after every blank: the console may wrap or scroll.
            do ConsoleWriteChar(' ');
            while (ConsoleColumn() % TabStopSpacing != 0);
        } else if (ch == Escape) {
            collector.collecting = collector.afterEscape = true;
        } else if (collector.collecting) {
            Collect(ch);
        } else {
            // Up to the next character the writer acts on, the console takes the run as it is.
            int32_t end = i + 1;
            while (end < line.length && !ActsOn(line.chars[end])) ++end;
            ConsoleWriteChars(line.chars + i, end - i);
            i = end - 1;
        }
    }
    if (collector.collecting) NoteRunEvent(RunEventKind::SequenceOpen, 0, collector.sequence);
    ConsoleNewLine();
}

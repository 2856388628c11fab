/*
 * Prints a numbered error on the console, notes it as a run event and then ends the run, in that
 * order because nothing after EndRun executes; code 11 becomes exit code 11.
 */
#include "macros/fatal_error.h"

#include "text/board_messages.h"
#include "text/control_bytes.h"
#include "text/run_record.h"
#include "text/run_stop.h"

void FatalError(Console& console, int16_t code, const ShortText& message) {
    ConsoleWriteChar(console, ControlByte::Bell);
    ConsoleWriteText(console, ShortText::From(BoardMessage::NumberedError));
    ConsoleWriteText(console, IntegerToText(code));
    ConsoleWriteText(console, ShortText::From(": "));
    ConsoleWriteText(console, message);
    ConsoleNewLine(console);
    NoteRunEvent(console.record, RunEventKind::NumberedError, code);
    EndRun(static_cast<uint8_t>(code));
}

/*
 * Writes a numbered error to the console, notes it in the run record and ends the run.
 */
#include "macros/fatal_error.h"

#include "text/board_messages.h"
#include "text/control_bytes.h"
#include "text/run_record.h"
#include "text/run_stop.h"

void FatalError(Console& console, int16_t code, const ShortText& message) {
    ShortText bell;
    bell.Append(ControlByte::Bell);
    const ShortText pieces[] = {bell, ShortText::From(BoardMessage::NumberedError), IntegerToText(code),
                                ShortText::From(": ")};
    for (const ShortText& piece : pieces) ConsoleWriteNoted(console, piece, false);
    ConsoleWriteNoted(console, message, true);
    // Noted before EndRun, which doesn't come back; the exit code keeps the low byte only, so 256
    // leaves as 0.
    NoteRunEvent(console.record, RunEventKind::NumberedError, code);
    EndRun(static_cast<uint8_t>(code));
}

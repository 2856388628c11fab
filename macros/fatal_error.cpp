#include "macros/fatal_error.h"

#include "terminal/console.h"
#include "text/control_bytes.h"
#include "text/run_record.h"
#include "text/run_stop.h"

void FatalError(int16_t code, const ShortText& message) {
    ConsoleWriteChar(ControlByte::Bell);
    ConsoleWriteText(ShortText::From("Error #"));
    ConsoleWriteText(IntegerToText(code));
    ConsoleWriteText(ShortText::From(": "));
    ConsoleWriteText(message);
    ConsoleNewLine();
    NoteRunEvent(RunEventKind::NumberedError, code);
    EndRun(static_cast<uint8_t>(code));
}

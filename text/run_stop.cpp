/*
 * Ends a run by throwing RunEnded, with a bare exit code or with a run-time stop's message.
 */
#include "text/run_stop.h"

#include "text/board_messages.h"
#include "text/hex_text.h"

void EndRun(uint8_t exitCode) { throw RunEnded{exitCode}; }

void RunTimeStop(uint8_t code, StopLocation location, const char* reason) {
    ShortText message = ShortText::From(BoardMessage::RunTimeErrorOf(code));
    message = TextConcat(message, ShortText::From(" at "));
    // Four digits pad with zeros: segment 1, offset 0x10 prints as 0001:0010.
    AppendHex(message, location.segment, 4);
    message.Append(':');
    AppendHex(message, location.offset, 4);
    message = TextConcat(message, ShortText::From(".\r\n"));
    throw RunEnded{code, reason, message, true};
}

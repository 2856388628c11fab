/*
 * Defines the break flag and lowers it before throwing, so one raise ends one run.
 */
#include "text/break_key.h"

#include "text/board_messages.h"
#include "text/run_stop.h"

volatile std::sig_atomic_t breakKeyRaised = 0;

void StopOnBreak() {
    ClearBreak();
    throw RunEnded{ExitBreak, nullptr, TextConcat(ShortText::From(BoardMessage::Break), ShortText::From("\r\n"))};
}

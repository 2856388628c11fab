#include "text/break_key.h"

#include "text/run_stop.h"

volatile std::sig_atomic_t breakKeyRaised = 0;

void StopOnBreak() {
    ClearBreak();
    throw RunEnded{BreakExitCode, nullptr, ShortText::From("^C\r\n")};
}

#pragma once
// The break key's flag, process-wide state because a signal handler can reach nothing else (the
// other such state is the end signal that process/process_io.cpp notes). The handler only raises it; a run's console
// acts on it at its next character, and the file reader and the executables' writes check it around every call that can
// wait.

#include <csignal>
#include <cstdint>

#include "text/exit_codes.h"

extern volatile std::sig_atomic_t breakKeyRaised;

// Safe to call from a signal handler.
inline void RaiseBreak() { breakKeyRaised = 1; }
inline bool BreakPending() { return breakKeyRaised != 0; }
inline void ClearBreak() { breakKeyRaised = 0; }

// Clears the flag and ends the run with ExitBreak, "^C" and a line end for standard output.
[[noreturn]] void StopOnBreak();

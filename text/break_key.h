#pragma once
// The break key's flag, shared by every layer: the signal handler only raises it, the console
// acts on it at its next character, and the file reader and the drivers' writes check it around
// every call that can wait.

#include <csignal>
#include <cstdint>

#include "text/exit_codes.h"

inline constexpr uint8_t BreakExitCode = ExitBreak;

extern volatile std::sig_atomic_t breakKeyRaised;

// Safe to call from a signal handler.
inline void RaiseBreak() { breakKeyRaised = 1; }
inline bool BreakPending() { return breakKeyRaised != 0; }
inline void ClearBreak() { breakKeyRaised = 0; }
// Clears the flag, writes "^C" and a line end to the program's standard output and ends the run
// with BreakExitCode.
[[noreturn]] void StopOnBreak();

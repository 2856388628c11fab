#pragma once
// Waits that the break key ends with no window between looking at its flag and waiting: every
// signal is blocked while the flag is looked at, and the wait unblocks them as it begins
// (ppoll), so that a break that comes just before the wait still ends it. A signal the process
// blocks itself stays blocked.

#include <cstdint>

// Until `descriptor` is ready for `events` (POLLIN, POLLOUT), hangs up or fails, when the call
// that follows finds out which; false when the break key is pending.
bool WaitUnlessBroken(int descriptor, short events);

enum class OpenOutcome : uint8_t { Opened, Failed, Broken };

// Opens a file for reading as the board opens its template, close-on-exec and blocking: a named
// pipe's writer is waited for, the break key ending the wait. A pipe's read end is opened without
// waiting, then polled until its writer's first bytes or hang-up come: before any writer, Linux
// reports neither. Failed leaves errno as the open left it.
OpenOutcome OpenForReading(const char* path, int& descriptor);

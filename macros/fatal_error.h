#pragma once

#include <cstdint>

#include "terminal/console.h"
#include "text/short_text.h"

// Bell, "Error #", the code, ": ", the message and a line end, straight to the console (not
// through the ANSI writer); then the run ends with the code as exit code.
[[noreturn]] void FatalError(Console& console, int16_t code, const ShortText& message);

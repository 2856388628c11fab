#pragma once
// Checks that the bytes presented for a screen cannot talk to the host terminal. Shared by the
// tests and the fuzz targets.

#include <string>
#include <string_view>

#include "terminal/presenter.h"

// Terminal frame: valid UTF-8 of printable characters and LF; ESC only as the start of an SGR
// sequence ESC "[" digits and ";" "m"; BEL only as the very last byte.
// Plain text: the same characters without any ESC or BEL, exactly 25 rows each ended by LF and
// holding at most 80 characters.
// Returns an empty text when the bytes pass, otherwise what failed and at which byte.
std::string FindOutputFault(std::string_view presented, PresentationMode mode);

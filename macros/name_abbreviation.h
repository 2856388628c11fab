#pragma once

#include "text/short_text.h"

// The first word cut to its initial, keeping each ",", "-" or "." inside it with the character
// after it ("Anna-Maria Smith" gives "A-M Smith"), then a blank and the rest of the name whole.
ShortText AbbreviateName(const ShortText& fullName);

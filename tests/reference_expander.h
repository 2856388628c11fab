#pragma once
// The expansion of a line done the plain way, one full search per catalogue entry and pass, as
// the oracle that the expander's faster search is checked against.

#include "text/short_text.h"

void ReferenceExpandMacros(ShortText& line);

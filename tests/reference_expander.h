#pragma once
// The expansion of a line done the plain way, one full search per catalogue entry and pass, as
// the oracle that the expander's faster search is checked against.

#include "macros/board_records.h"
#include "terminal/terminal.h"
#include "text/short_text.h"

void ReferenceExpandMacros(Terminal& terminal, const BoardRecords& records, ShortText& line);

#pragma once

#include <string_view>

#include "terminal/console.h"
#include "text/short_text.h"

// "$PERCENT(total,part)": the percentage right-aligned in 3 columns.
// "$PERCENT(total,part,fill,empty,width)": a bar of width cells, filled to that percentage.
// Any other comma count stops with error 11; a width of 0 with run-time stop 200.
ShortText EvaluatePercent(Console& console, const ShortText& argument);

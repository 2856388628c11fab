#pragma once
// A day of callers as a run starts from it: the built-in samples, or a day the sysop gives in
// their place (CallerDay, in the run's records). The run lists exactly these.

#include "macros/board_records.h"
#include "run/clock_values.h"

// The records of a run when its report begins, for `day` at `clock`: the day's totals with their
// minutes split, the clock values, and no caller yet (as the header sees it).
BoardRecords RecordsOfDay(const CallerDay& day, const ClockReading& clock);

#pragma once
// Every authoring check over one template's bytes. The facts come from the layers that act on
// them: the text reader's lines, the loader's directive and marker readings, the expander run on
// each printed line, and what a whole run with the sample and the widest callers noted.

#include <string_view>
#include <vector>

#include "check/check_catalogue.h"
#include "driver/caller_day.h"
#include "driver/clock_values.h"
#include "text/run_record.h"

// The findings, sorted by line and column. Leaves the program's records as a run leaves them.
// `callers`, when given, stand in for the sample callers in the run the layout and escape checks
// watch; the expansion of each line keeps the samples. `preview`, when given, is the record of the
// run of these bytes at this clock with these callers that the caller already made (its preview).
std::vector<Diagnostic> CheckTemplate(std::string_view bytes, const ClockReading& clock,
                                      const CallerDay* callers = nullptr, const RunRecord* preview = nullptr);

/*
 * Defines the program-wide records and clears all three together.
 */
#include "macros/run_records.h"

RunTotals runTotals{};
ClockValues clockValues{};
CallerRecord currentCaller{};

void ResetRunRecords() {
    runTotals = {};
    clockValues = {};
    currentCaller = {};
}

/*
 * Turns a day of callers into the totals and clock a run begins with.
 */
#include "run/caller_day.h"

BoardRecords RecordsOfDay(const CallerDay& day, const ClockReading& clock) {
    BoardRecords records;
    RunTotals& totals = records.totals;
    totals.callerSlots = static_cast<int16_t>(day.past.size() + 1);
    totals.onlineCount = static_cast<uint16_t>(day.online.size());
    totals.onlineInSlots = true;
    totals.totalMinutes = day.totalMinutes;
    totals.newUsers = day.newUsers;
    // Needs totalMinutes already set, as the hours and rest minutes are derived from it.
    SplitTotalMinutes(totals);
    records.clock = clock;
    return records;
}

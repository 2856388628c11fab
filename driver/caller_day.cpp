/*
 * Feeds the run's shared records from a given day of callers: UseCallerDay keeps a pointer to the
 * day and sets the totals, after which the fillers load one caller at a time into currentCaller.
 */
#include "driver/caller_day.h"

namespace {
const CallerDay* currentDay = nullptr;

void Load(const DayCaller& caller) {
    currentCaller = CallerRecord{};
    static_cast<CallerFigures&>(currentCaller) = caller.figures;
    currentCaller.fullName = ShortText::From(caller.fullName);
    currentCaller.whoText = ShortText::From(caller.whoText);
    currentCaller.speed = ShortText::From(caller.speed);
    // Needs clockValues computed beforehand; otherwise the date stays as the fresh record has it.
    if (caller.loginToday)
        currentCaller.loginDate = PackLoginDate(clockValues.year, clockValues.month, clockValues.day);
}
}  // namespace

uint16_t PackLoginDate(uint16_t year, uint16_t month, uint16_t day) {
    // Year offset 5, month 3 and day 9 pack to 2560 + 96 + 9 = 2665.
    return static_cast<uint16_t>((year - LoginDateFirstYear) * 512 + month * 32 + day);
}

void UseCallerDay(const CallerDay& day) {
    currentDay = &day;
    runTotals.callerSlots = static_cast<int16_t>(day.past.size() + 1);
    runTotals.onlineCount = static_cast<uint16_t>(day.online.size());
    runTotals.totalMinutes = day.totalMinutes;
    runTotals.newUsers = day.newUsers;
}

void FillDayCaller(int16_t index) { Load(currentDay->past[static_cast<size_t>(index)]); }

void FillDayOnlineCaller(int16_t index) { Load(currentDay->online[static_cast<size_t>(index)]); }

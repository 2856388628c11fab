/*
 * Fills currentCaller with field values at the upper limits, for a caller who has logged off and
 * for one on line. Both fills share FillWidest for the names, counters, node and speed, then set
 * the times themselves. The past caller has to be loaded first, because the fill for the caller on
 * line leaves loginDate as it finds it.
 */
#include "driver/widest_callers.h"

#include "macros/run_records.h"

namespace {
// A board keeps names and who-texts of up to 35 characters, counts of calls, messages and files
// below 32768, byte counts below 2^31, up to 255 nodes and speeds up to 115200.
constexpr int16_t WidestCount = 32767;
// The largest int32_t, 2^31 - 1, which prints as 10 digits.
constexpr int32_t WidestBytes = 2147483647;
constexpr int16_t WidestNode = 255;

// Both texts passed in are exactly 35 characters long; a replacement has to keep that length, or
// the layout check no longer tests the widest name.
void FillWidest(CallerRecord& caller, const char* fullName, const char* whoText) {
    caller.fullName = ShortText::From(fullName);
    caller.whoText = ShortText::From(whoText);
    caller.messagesRead = caller.messagesWritten = WidestCount;
    caller.filesUp = caller.filesDown = caller.pfilesUp = caller.pfilesDown = WidestCount;
    caller.bytesUp = caller.bytesDown = WidestBytes;
    caller.node = WidestNode;
    caller.speed = ShortText::From("115200");
}
}  // namespace

void FillWidestCaller(int16_t) {
    CallerRecord& caller = currentCaller;
    FillWidest(caller, "Wolfgang-Maximilian Oberhollenzerer", "sysop's friend from the other board");
    caller.timesOn = 0;
    // The three online fields agree with each other: 23 * 60 + 59 = 1439 minutes, the most that
    // fits in one day.
    caller.onlineMinutes = 1439;
    caller.onlineHours = 23;
    caller.onlineRestMinutes = 59;
    caller.loginHour = 23;
    caller.loginMinute = 59;
    caller.logoutHour = 23;
    caller.logoutMinute = 59;
    // Packs the date as year since 1980, month and day in 7, 4 and 5 bits: 5 March 2024 gives 44 *
    // 512 + 3 * 32 + 5 = 22629.
    caller.loginDate =
        static_cast<uint16_t>((clockValues.year - 1980) * 512 + clockValues.month * 32 + clockValues.day);
}

void FillWidestOnlineCaller(int16_t) {
    CallerRecord& caller = currentCaller;
    FillWidest(caller, "Maximiliane-Sophia Wolfenschiessner", "always on line, always downloading!");
    // The five-digit count goes to this caller, while the past one has 0, so the two fills cover
    // both a new user and the widest number.
    caller.timesOn = WidestCount;
    caller.onlineMinutes = 1439;
    caller.onlineHours = 23;
    caller.onlineRestMinutes = 59;
    caller.loginHour = 23;
    caller.loginMinute = 58;
    caller.logoutHour = 23;
    caller.logoutMinute = 59;
}

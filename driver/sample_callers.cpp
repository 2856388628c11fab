#include "driver/sample_callers.h"

#include "macros/run_records.h"

namespace {
void FillCommon(CallerRecord& caller, const char* fullName, const char* whoText) {
    caller.fullName = ShortText::From(fullName);
    caller.whoText = ShortText::From(whoText);
    caller.messagesRead = caller.messagesWritten = 0;
    caller.filesUp = caller.filesDown = caller.pfilesUp = caller.pfilesDown = 0;
    caller.bytesUp = caller.bytesDown = 0;
    caller.onlineHours = 0;
}
}  // namespace

void FillSampleCaller(int16_t) {
    CallerRecord& caller = currentCaller;
    FillCommon(caller, "Test Luser", "test 'new' luser");
    caller.timesOn = 0;
    caller.onlineMinutes = 21;
    caller.onlineRestMinutes = 21;
    caller.loginHour = 12;
    caller.loginMinute = 0;
    caller.logoutHour = 12;
    caller.logoutMinute = 21;
    caller.loginDate = static_cast<uint16_t>((clockValues.year - 1980) * 512 + clockValues.month * 32 + clockValues.day);
    caller.node = 2;
    caller.speed = ShortText::From("28800");
}

void FillSampleOnlineCaller(int16_t) {
    CallerRecord& caller = currentCaller;
    FillCommon(caller, "Testos Luseros", "Testos the Conqueror");
    caller.timesOn = 7;
    caller.onlineMinutes = 0;
    caller.onlineRestMinutes = 0;
    caller.loginHour = 12;
    caller.loginMinute = 10;
    caller.logoutHour = 0;
    caller.logoutMinute = 0;
    caller.node = 1;
    caller.speed = ShortText::From("local");
}

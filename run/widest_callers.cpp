#include "run/widest_callers.h"

#include "run/sample_callers.h"

namespace {
// A board keeps names and who-texts of up to 35 characters, counts of calls, messages and files
// below 32768, byte counts below 2^31, up to 255 nodes and speeds up to 115200.
constexpr int16_t WidestCount = 32767;
constexpr int32_t WidestBytes = 2147483647;
constexpr int16_t WidestNode = 255;
constexpr int16_t WidestMinutes = 1439;  // a whole day

DayCaller Widest(const char* fullName, const char* whoText, int16_t timesOn, int16_t loginMinute) {
    DayCaller widest;
    CallerFigures& caller = widest.figures;
    widest.fullName = fullName;
    widest.whoText = whoText;
    caller.messagesRead = caller.messagesWritten = WidestCount;
    caller.filesUp = caller.filesDown = caller.pfilesUp = caller.pfilesDown = WidestCount;
    caller.bytesUp = caller.bytesDown = WidestBytes;
    caller.timesOn = timesOn;
    caller.onlineMinutes = WidestMinutes;
    caller.onlineHours = 23;
    caller.onlineRestMinutes = 59;
    caller.loginHour = 23;
    caller.loginMinute = loginMinute;
    caller.logoutHour = 23;
    caller.logoutMinute = 59;
    caller.node = WidestNode;
    widest.speed = "115200";
    widest.loginToday = true;
    return widest;
}

CallerDay BuildWidestDay() {
    CallerDay day;
    day.past.push_back(Widest("Wolfgang-Maximilian Oberhollenzerer", "sysop's friend from the other board", 0, 59));
    day.online.push_back(
        Widest("Maximiliane-Sophia Wolfenschiessner", "always on line, always downloading!", WidestCount, 58));
    day.totalMinutes = BuiltInTotalMinutes;
    day.newUsers = BuiltInNewUsers;
    return day;
}
}  // namespace

const CallerDay& WidestCallerDay() {
    static const CallerDay day = BuildWidestDay();
    return day;
}

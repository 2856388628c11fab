#pragma once
// The run-wide records the macros print: plain data, one program-wide instance each, filled by
// the driver and only read here.

#include <cstdint>

#include "text/short_text.h"

// A packed login date counts its years from here, in 7 bits: 1980 to 2107.
inline constexpr uint16_t LoginDateFirstYear = 1980;
inline constexpr uint16_t LoginDateLastYear = LoginDateFirstYear + 127;

struct RunTotals {
    int16_t callerSlots;
    int16_t totalMinutes;
    uint16_t totalHours;        // derived from totalMinutes by the clock step
    uint16_t totalRestMinutes;  // derived from totalMinutes by the clock step
    uint16_t newUsers;
    uint16_t onlineCount;
    bool onlineInSlots;
};

struct ClockValues {
    uint16_t day;
    uint16_t month;
    uint16_t year;
    uint16_t hour;
    uint16_t minute;
};

// A caller's figures: every field of the record but its texts.
struct CallerFigures {
    int16_t messagesRead;
    int16_t messagesWritten;
    int16_t filesUp;
    int16_t filesDown;
    int16_t pfilesUp;
    int16_t pfilesDown;
    int32_t bytesUp;
    int32_t bytesDown;
    int16_t timesOn;  // 0 marks a new user
    int16_t onlineMinutes;
    int16_t onlineHours;
    int16_t onlineRestMinutes;
    int16_t loginHour;
    int16_t loginMinute;
    int16_t logoutHour;
    int16_t logoutMinute;
    uint16_t loginDate;  // bits 0-4 day, 5-8 month, 9-15 year - LoginDateFirstYear
    int16_t node;
};

struct CallerRecord : CallerFigures {
    ShortText fullName;
    ShortText whoText;
    ShortText speed;
};

extern RunTotals runTotals;
extern ClockValues clockValues;
extern CallerRecord currentCaller;

// Every field to zero or empty, as at the start of a run.
void ResetRunRecords();

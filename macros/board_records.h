#pragma once
// The run-wide records the macros print: plain data, one set per run (BoardRecords), filled by
// the run's assembly and only read here.

#include <cstdint>
#include <string>
#include <vector>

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

// The clock of a run, as read or given: what the date and time macros print.
struct ClockReading {
    uint16_t year;
    uint16_t month;
    uint16_t day;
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

// What the macros of one run read: the day's totals, the clock and the caller being printed.
struct BoardRecords {
    RunTotals totals{};
    ClockReading clock{};
    CallerRecord caller{};  // empty while the header is printed
};

// A caller of the day as the report loads it: the figures, and the texts only as long as they
// are, so that a day of many callers costs about what its file does (a record holds three
// 256-byte texts).
struct DayCaller {
    CallerFigures figures{};
    std::string fullName;  // the board's bytes, at most ShortTextCapacity each
    std::string whoText;
    std::string speed;
    bool loginToday = false;  // loginDate is packed from the run's clock when the caller is loaded
};

// A day of callers: the past callers, the callers on line now and the day's figures. The report
// lists exactly these.
struct CallerDay {
    std::vector<DayCaller> past;    // at most MaxPastCallers
    std::vector<DayCaller> online;  // at most MaxOnlineCallers
    int16_t totalMinutes = 0;
    uint16_t newUsers = 0;
};

// The slots count the past callers and one more (the board lists slots - 1), and the report
// takes a caller's number as a signed 16-bit index.
inline constexpr size_t MaxPastCallers = 32766;
inline constexpr size_t MaxOnlineCallers = 32767;

// The login date as the record packs it: bits 0-4 day, 5-8 month, 9-15 year - LoginDateFirstYear.
// Computed in 16 bits: a year beyond 2107 wraps.
constexpr uint16_t PackLoginDate(uint16_t year, uint16_t month, uint16_t day) {
    return static_cast<uint16_t>((year - LoginDateFirstYear) * 512 + month * 32 + day);
}

// The record the report prints for `caller`, dated by `clock` when the caller logged in today.
inline CallerRecord LoadedCaller(const DayCaller& caller, const ClockReading& clock) {
    CallerRecord record{};
    static_cast<CallerFigures&>(record) = caller.figures;
    record.fullName = ShortText::From(caller.fullName);
    record.whoText = ShortText::From(caller.whoText);
    record.speed = ShortText::From(caller.speed);
    if (caller.loginToday) record.loginDate = PackLoginDate(clock.year, clock.month, clock.day);
    return record;
}

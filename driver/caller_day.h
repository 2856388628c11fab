#pragma once
// A day of callers given by the sysop in place of the two built-in samples: the past callers,
// the callers on line now and the day's figures. The run lists exactly these.

#include <cstdint>
#include <string>
#include <vector>

#include "macros/run_records.h"

// A caller as the day gives it: the figures, and the texts only as long as they are, so that a day
// of many callers costs about what its file does (a record holds three 256-byte texts).
struct DayCaller {
    CallerFigures figures{};
    std::string fullName;  // the board's bytes, at most ShortTextCapacity each
    std::string whoText;
    std::string speed;
    bool loginToday = false;  // loginDate is packed from the run's clock when the caller is loaded
};

struct CallerDay {
    std::vector<DayCaller> past;    // at most MaxPastCallers
    std::vector<DayCaller> online;  // at most MaxOnlineCallers
    int16_t totalMinutes = 0;
    uint16_t newUsers = 0;
};

// The slots count the past callers and one more (the board lists slots - 1), and the fillers
// take a caller's number as a signed 16-bit index.
inline constexpr size_t MaxPastCallers = 32766;
inline constexpr size_t MaxOnlineCallers = 32767;

// The figures and the fillers of the run for `day`, which must outlive the run.
void UseCallerDay(const CallerDay& day);
void FillDayCaller(int16_t index);
void FillDayOnlineCaller(int16_t index);
// The login date as the record packs it: bits 0-4 day, 5-8 month, 9-15 year - LoginDateFirstYear.
uint16_t PackLoginDate(uint16_t year, uint16_t month, uint16_t day);

#include "run/clock_values.h"

#include <ctime>

#include "text/six_byte_real.h"

ClockReading ReadSystemClock() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint16_t>(local.tm_mon + 1),
            static_cast<uint16_t>(local.tm_mday), static_cast<uint16_t>(local.tm_hour),
            static_cast<uint16_t>(local.tm_min)};
}

void SplitTotalMinutes(RunTotals& totals) {
    constexpr int32_t MinutesPerHour = 60;
    const SixByteReal hours =
        RealIntegralPart(RealDivide(RealFromInteger(totals.totalMinutes), RealFromInteger(MinutesPerHour)));
    totals.totalHours = static_cast<uint16_t>(RealRound(hours));
    totals.totalRestMinutes = static_cast<uint16_t>(totals.totalMinutes - MinutesPerHour * totals.totalHours);
}

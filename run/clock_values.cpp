/*
 * Supplies clock values, from the system's local time or from text, and splits a total of minutes
 * into hours and rest. ParseClockText checks the shape first, then the digits, then the ranges
 * from year down to minute, so each step can rely on the ones before it and the first mismatch
 * decides the message.
 */
#include "run/clock_values.h"

#include <ctime>
#include <string>

#include "text/six_byte_real.h"

ClockReading ReadSystemClock() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become 2024 and 1.
    return {static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint16_t>(local.tm_mon + 1),
            static_cast<uint16_t>(local.tm_mday), static_cast<uint16_t>(local.tm_hour),
            static_cast<uint16_t>(local.tm_min)};
}

void SplitTotalMinutes(RunTotals& totals) {
    constexpr int32_t MinutesPerHour = 60;
    const SixByteReal hours =
        RealIntegralPart(RealDivide(RealFromInteger(totals.totalMinutes), RealFromInteger(MinutesPerHour)));
    totals.totalHours = static_cast<uint16_t>(RealRound(hours));
    // Uses the hours just stored: when 135 minutes give 2 hours, the rest is 135 - 60 * 2 = 15.
    totals.totalRestMinutes = static_cast<uint16_t>(totals.totalMinutes - MinutesPerHour * totals.totalHours);
}

namespace {
constexpr std::string_view ClockPattern = "YYYY-MM-DD HH:MM";

bool IsLeapYear(uint16_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

uint16_t DaysInMonth(uint16_t year, uint16_t month) {
    constexpr uint8_t Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // `month` must be 1 to 12, as it indexes the table unchecked.
    return month == 2 && IsLeapYear(year) ? 29 : Days[month - 1];
}

}  // namespace

// The caller makes sure that start + count lies within `text`. Four digits reach 9999 at most;
// five could overflow the 16 bits.
std::optional<uint16_t> DecimalDigitsAt(std::string_view text, size_t start, size_t count) {
    uint16_t value = 0;
    for (size_t i = start; i < start + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = static_cast<uint16_t>(value * 10 + (text[i] - '0'));
    }
    return value;
}

std::optional<ClockReading> ParseClockText(std::string_view text, std::string& error) {
    // The size is compared first, so the characters indexed after it exist.
    const bool shaped =
        text.size() == ClockPattern.size() && text[4] == '-' && text[7] == '-' && text[10] == ' ' && text[13] == ':';
    const auto year = shaped ? DecimalDigitsAt(text, 0, 4) : std::nullopt;
    const auto month = shaped ? DecimalDigitsAt(text, 5, 2) : std::nullopt;
    const auto day = shaped ? DecimalDigitsAt(text, 8, 2) : std::nullopt;
    const auto hour = shaped ? DecimalDigitsAt(text, 11, 2) : std::nullopt;
    const auto minute = shaped ? DecimalDigitsAt(text, 14, 2) : std::nullopt;
    if (!year || !month || !day || !hour || !minute) {
        error = "expected \"" + std::string(ClockPattern) + "\"";
        return std::nullopt;
    }
    if (*year < FirstClockYear || *year > LastClockYear) {
        error = "the year must be " + std::to_string(FirstClockYear) + " to " + std::to_string(LastClockYear);
    } else if (*month < 1 || *month > 12) {
        error = "the month must be 01 to 12";
    } else if (*day < 1 || *day > DaysInMonth(*year, *month)) {
        // 2023-02-29 ends here: 29 is more than the 28 days DaysInMonth gives.
        error = "there is no such day";
    } else if (*hour > 23) {
        error = "the hour must be 00 to 23";
    } else if (*minute > 59) {
        error = "the minute must be 00 to 59";
    } else {
        return ClockReading{*year, *month, *day, *hour, *minute};
    }
    return std::nullopt;
}

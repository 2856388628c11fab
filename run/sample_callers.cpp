/*
 * Turns two constant rows into a CallerDay, one caller in the past list and one in the online
 * list, and adds the built-in totals. The day is built on the first request, and later ones get
 * the same constant object. A run falls back on it when its input gives no callers.
 */
#include "run/sample_callers.h"

#include <string_view>

namespace {
// One sample caller as data. Every counter not listed (messages, files, bytes, whole hours on
// line) is 0 for both; both logged in today.
struct SampleCaller {
    std::string_view fullName;
    std::string_view whoText;
    int16_t timesOn;  // 0 marks a new user
    int16_t onlineMinutes;
    int16_t onlineRestMinutes;
    int16_t loginHour;
    int16_t loginMinute;
    int16_t logoutHour;
    int16_t logoutMinute;
    int16_t node;
    std::string_view speed;
};

// The figures agree with each other: 12:00 to 12:21 is 21 minutes, less than an hour, so the rest
// minutes are 21 too. Change them together.
constexpr SampleCaller PastCaller = {
    .fullName = "Test Luser",
    .whoText = "test 'new' luser",
    .timesOn = 0,
    .onlineMinutes = 21,
    .onlineRestMinutes = 21,
    .loginHour = 12,
    .loginMinute = 0,
    .logoutHour = 12,
    .logoutMinute = 21,
    .node = 2,
    .speed = "28800",
};

// No logout yet, so its time and the minutes stay 0; the two callers' minutes, 21 + 0, equal
// BuiltInTotalMinutes.
constexpr SampleCaller OnlineCaller = {
    .fullName = "Testos Luseros",
    .whoText = "Testos the Conqueror",
    .timesOn = 7,
    .onlineMinutes = 0,
    .onlineRestMinutes = 0,
    .loginHour = 12,
    .loginMinute = 10,
    .logoutHour = 0,
    .logoutMinute = 0,
    .node = 1,
    .speed = "local",
};

// Every counter not listed is 0; both logged in today.
DayCaller Loaded(const SampleCaller& sample) {
    DayCaller loaded;
    CallerFigures& caller = loaded.figures;
    loaded.fullName = sample.fullName;
    loaded.whoText = sample.whoText;
    caller.timesOn = sample.timesOn;
    caller.onlineMinutes = sample.onlineMinutes;
    caller.onlineRestMinutes = sample.onlineRestMinutes;
    caller.loginHour = sample.loginHour;
    caller.loginMinute = sample.loginMinute;
    caller.logoutHour = sample.logoutHour;
    caller.logoutMinute = sample.logoutMinute;
    caller.node = sample.node;
    loaded.speed = sample.speed;
    loaded.loginToday = true;
    return loaded;
}

CallerDay BuildSampleDay() {
    CallerDay day;
    day.past.push_back(Loaded(PastCaller));
    day.online.push_back(Loaded(OnlineCaller));
    day.totalMinutes = BuiltInTotalMinutes;
    day.newUsers = BuiltInNewUsers;
    return day;
}
}  // namespace

const CallerDay& SampleCallerDay() {
    // A static local lives until the program ends, so a run can hold a reference to it without
    // copying.
    static const CallerDay day = BuildSampleDay();
    return day;
}

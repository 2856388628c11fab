#include "driver/sample_callers.h"

#include <string_view>

#include "driver/caller_day.h"
#include "macros/run_records.h"

namespace {
// One sample caller as data. Every counter not listed (messages, files, bytes, whole hours on
// line) is 0 for both; loginDate is no field of theirs (see FillSampleOnlineCaller).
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

// Every field of currentCaller but loginDate.
void Load(const SampleCaller& sample) {
    CallerRecord& caller = currentCaller;
    caller.fullName = ShortText::From(sample.fullName);
    caller.whoText = ShortText::From(sample.whoText);
    caller.messagesRead = caller.messagesWritten = 0;
    caller.filesUp = caller.filesDown = caller.pfilesUp = caller.pfilesDown = 0;
    caller.bytesUp = caller.bytesDown = 0;
    caller.timesOn = sample.timesOn;
    caller.onlineMinutes = sample.onlineMinutes;
    caller.onlineHours = 0;
    caller.onlineRestMinutes = sample.onlineRestMinutes;
    caller.loginHour = sample.loginHour;
    caller.loginMinute = sample.loginMinute;
    caller.logoutHour = sample.logoutHour;
    caller.logoutMinute = sample.logoutMinute;
    caller.node = sample.node;
    caller.speed = ShortText::From(sample.speed);
}
}  // namespace

void FillSampleCaller(int16_t) {
    Load(PastCaller);
    // Computed in 16 bits, as the packed date is: a year beyond 2107 wraps.
    currentCaller.loginDate = PackLoginDate(clockValues.year, clockValues.month, clockValues.day);
}

void FillSampleOnlineCaller(int16_t) {
    // loginDate stays: a past caller is always loaded first, so the caller on line shows its date, today's.
    Load(OnlineCaller);
}

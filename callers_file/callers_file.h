#pragma once
// The sysop's own day of callers as a JSON file: the past callers, the callers on line and the
// day's totals, every field checked against the width of the record that holds it.

#include <optional>
#include <string>
#include <string_view>

#include "run/caller_day.h"

struct CallersReading {
    std::optional<CallerDay> day;
    std::string error;    // without a day: one line naming the file and the field's path
    bool broken = false;  // the break key ended the reading: no day and no error
};

// The bytes of a callers file, read in one pass in time and memory linear in them; `fileName`
// only names it in the error.
CallersReading ParseCallersFile(std::string_view bytes, std::string_view fileName);

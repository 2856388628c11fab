#include "callers_file/callers_file.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <vector>

#include "conversion/code_page_437.h"
#include "run/clock_values.h"

namespace {
using Json = nlohmann::json;

enum class FieldKind : uint8_t { Text, Count, ByteCount, TimeOfDay, Date };

struct CallerField {
    std::string_view name;
    FieldKind kind;
    ShortText CallerRecord::*text = nullptr;
    int16_t CallerRecord::*count = nullptr;  // Count, and the hour of TimeOfDay
    int16_t CallerRecord::*minute = nullptr;
    int32_t CallerRecord::*bytes = nullptr;
};
// The fields of a caller, as the file names them.
const CallerField CallerFields[] = {
    {"name", FieldKind::Text, &CallerRecord::fullName},
    {"who", FieldKind::Text, &CallerRecord::whoText},
    {"login", FieldKind::TimeOfDay, nullptr, &CallerRecord::loginHour, &CallerRecord::loginMinute},
    {"logout", FieldKind::TimeOfDay, nullptr, &CallerRecord::logoutHour, &CallerRecord::logoutMinute},
    {"date", FieldKind::Date},
    {"node", FieldKind::Count, nullptr, &CallerRecord::node},
    {"speed", FieldKind::Text, &CallerRecord::speed},
    {"times_on", FieldKind::Count, nullptr, &CallerRecord::timesOn},
    {"online_minutes", FieldKind::Count, nullptr, &CallerRecord::onlineMinutes},
    {"messages_read", FieldKind::Count, nullptr, &CallerRecord::messagesRead},
    {"messages_written", FieldKind::Count, nullptr, &CallerRecord::messagesWritten},
    {"files_up", FieldKind::Count, nullptr, &CallerRecord::filesUp},
    {"files_down", FieldKind::Count, nullptr, &CallerRecord::filesDown},
    {"pfiles_up", FieldKind::Count, nullptr, &CallerRecord::pfilesUp},
    {"pfiles_down", FieldKind::Count, nullptr, &CallerRecord::pfilesDown},
    {"bytes_up", FieldKind::ByteCount, nullptr, nullptr, nullptr, &CallerRecord::bytesUp},
    {"bytes_down", FieldKind::ByteCount, nullptr, nullptr, nullptr, &CallerRecord::bytesDown},
};

constexpr int64_t CountLimit = std::numeric_limits<int16_t>::max();
constexpr int64_t ByteCountLimit = std::numeric_limits<int32_t>::max();
constexpr int64_t NewUsersLimit = std::numeric_limits<uint16_t>::max();

// A refusal: the path of the field and why; caught once, at the top.
struct Refusal {
    std::string path;
    std::string why;
};

// A value of the file for a message: control characters as "?", at most 40 characters.
std::string Shown(const Json& value) {
    std::string text = value.is_string() ? value.get<std::string>() : value.dump();
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    for (char& ch : text)
        if (static_cast<uint8_t>(ch) < 0x20 || ch == 0x7F) ch = '?';
    return text;
}

std::string_view TypeName(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "true or false";
        case Json::value_t::string: return "a text";
        case Json::value_t::array: return "a list";
        case Json::value_t::object: return "an object";
        case Json::value_t::number_float: return "a number with a fraction";
        default: return "a number";
    }
}

void ExpectType(const Json& value, const std::string& path, bool ok, std::string_view wanted) {
    if (!ok) throw Refusal{path, "expected " + std::string(wanted) + ", found " + std::string(TypeName(value))};
}

int64_t WholeNumber(const Json& value, const std::string& path, int64_t limit) {
    ExpectType(value, path, value.is_number_integer() || value.is_number_unsigned(), "a whole number");
    const bool negative = value.is_number_integer() && !value.is_number_unsigned() && value.get<int64_t>() < 0;
    if (negative || (value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(limit)) ||
        (!value.is_number_unsigned() && value.get<int64_t>() > limit)) {
        throw Refusal{path, Shown(value) + " is out of range 0 to " + std::to_string(limit)};
    }
    return value.get<int64_t>();
}

ShortText BoardText(const Json& value, const std::string& path) {
    ExpectType(value, path, value.is_string(), "a text");
    const Cp437Conversion converted = Utf8TextToCp437(value.get_ref<const std::string&>());
    if (converted.fault) {
        throw Refusal{path, "character " + std::to_string(converted.fault->column) + ": " + converted.fault->message};
    }
    if (converted.bytes.size() > static_cast<size_t>(ShortTextCapacity)) {
        throw Refusal{
            path, std::to_string(converted.bytes.size()) + " characters, at most " + std::to_string(ShortTextCapacity)};
    }
    return ShortText::From(converted.bytes);
}

// The digits of text[at, at + count) as a number; -1 when one is no digit.
int32_t Digits(std::string_view text, size_t at, size_t count) {
    int32_t value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

void ReadTimeOfDay(const Json& value, const std::string& path, int16_t& hour, int16_t& minute) {
    ExpectType(value, path, value.is_string(), "a time \"HH:MM\"");
    const std::string& text = value.get_ref<const std::string&>();
    const int32_t h = text.size() == 5 && text[2] == ':' ? Digits(text, 0, 2) : -1;
    const int32_t m = text.size() == 5 && text[2] == ':' ? Digits(text, 3, 2) : -1;
    if (h < 0 || h > 23 || m < 0 || m > 59) throw Refusal{path, Shown(value) + " is not a time of day"};
    hour = static_cast<int16_t>(h);
    minute = static_cast<int16_t>(m);
}

uint16_t ReadDate(const Json& value, const std::string& path) {
    ExpectType(value, path, value.is_string(), "a date \"YYYY-MM-DD\"");
    std::string why;
    const std::optional<ClockReading> date = ParseClockText(value.get<std::string>() + " 00:00", why);
    if (!date) {
        const bool shaped =
            value.get_ref<const std::string&>().size() == 10 && why.find("expected") == std::string::npos;
        throw Refusal{path, Shown(value) + " is not a date" + (shaped ? " (" + why + ")" : " \"YYYY-MM-DD\"")};
    }
    return PackLoginDate(date->year, date->month, date->day);
}

DayCaller ReadCaller(const Json& record, const std::string& path) {
    ExpectType(record, path, record.is_object(), "an object");
    DayCaller caller;
    caller.record = CallerRecord{};
    caller.loginToday = true;
    for (const auto& [key, value] : record.items()) {
        const std::string fieldPath = path + "." + key;
        const CallerField* field = nullptr;
        for (const CallerField& entry : CallerFields)
            if (entry.name == key) field = &entry;
        if (field == nullptr) throw Refusal{fieldPath, "unknown field"};
        CallerRecord& r = caller.record;
        switch (field->kind) {
            case FieldKind::Text: r.*field->text = BoardText(value, fieldPath); break;
            case FieldKind::Count:
                r.*field->count = static_cast<int16_t>(WholeNumber(value, fieldPath, CountLimit));
                break;
            case FieldKind::ByteCount:
                r.*field->bytes = static_cast<int32_t>(WholeNumber(value, fieldPath, ByteCountLimit));
                break;
            case FieldKind::TimeOfDay: ReadTimeOfDay(value, fieldPath, r.*field->count, r.*field->minute); break;
            case FieldKind::Date:
                r.loginDate = ReadDate(value, fieldPath);
                caller.loginToday = false;
                break;
        }
    }
    caller.record.onlineHours = static_cast<int16_t>(caller.record.onlineMinutes / 60);
    caller.record.onlineRestMinutes = static_cast<int16_t>(caller.record.onlineMinutes % 60);
    return caller;
}

std::vector<DayCaller> ReadCallers(const Json& list, const std::string& path, size_t limit) {
    ExpectType(list, path, list.is_array(), "a list");
    if (list.size() > limit) {
        throw Refusal{path, std::to_string(list.size()) + " callers, at most " + std::to_string(limit)};
    }
    std::vector<DayCaller> callers;
    callers.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i)
        callers.push_back(ReadCaller(list[i], path + "[" + std::to_string(i) + "]"));
    return callers;
}

void ReadTotals(const Json& totals, CallerDay& day) {
    ExpectType(totals, "totals", totals.is_object(), "an object");
    for (const auto& [key, value] : totals.items()) {
        const std::string path = "totals." + key;
        if (key == "total_minutes") {
            day.totalMinutes = static_cast<int16_t>(WholeNumber(value, path, CountLimit));
        } else if (key == "new_users") {
            day.newUsers = static_cast<uint16_t>(WholeNumber(value, path, NewUsersLimit));
        } else {
            throw Refusal{path, "unknown field"};
        }
    }
}

// Refuses a key that an object repeats, which the reader would otherwise take silently.
class RepeatedKeyGuard {
public:
    bool operator()(int depth, Json::parse_event_t event, Json& parsed) {
        const auto level = static_cast<size_t>(depth);
        if (event == Json::parse_event_t::object_start) {
            keys.resize(level + 1);
            keys[level].clear();
        } else if (event == Json::parse_event_t::key) {
            if (keys.size() < level) keys.resize(level);
            std::vector<std::string>& seen = keys[level - 1];
            const std::string& key = parsed.get_ref<const std::string&>();
            for (const std::string& earlier : seen)
                if (earlier == key) throw Refusal{key, "given twice in one object"};
            seen.push_back(key);
        }
        return true;
    }

private:
    std::vector<std::vector<std::string>> keys;
};

CallersReading Read(std::string_view bytes, std::string_view fileName) {
    CallersReading reading;
    const std::string prefix = std::string(fileName) + ": ";
    Json document;
    try {
        RepeatedKeyGuard guard;
        document = Json::parse(bytes.begin(), bytes.end(), std::ref(guard));
    } catch (const Refusal& refusal) {
        reading.error = prefix + refusal.path + ": " + refusal.why;
        return reading;
    } catch (const Json::exception& fault) {
        std::string why = fault.what();
        const size_t at = why.find("parse error at ");
        why = at == std::string::npos ? why : why.substr(at + 15);
        reading.error = prefix + "not JSON: " + why;
        return reading;
    }
    try {
        ExpectType(document, "the file", document.is_object(), "an object");
        CallerDay day;
        for (const auto& [key, value] : document.items()) {
            if (key == "callers") {
                day.past = ReadCallers(value, key, MaxPastCallers);
            } else if (key == "online") {
                day.online = ReadCallers(value, key, MaxOnlineCallers);
            } else if (key == "totals") {
                ReadTotals(value, day);
            } else {
                throw Refusal{key, "unknown field"};
            }
        }
        reading.day = std::move(day);
    } catch (const Refusal& refusal) {
        reading.error = prefix + refusal.path + ": " + refusal.why;
    }
    return reading;
}
}  // namespace

CallersReading ParseCallersFile(std::string_view bytes, std::string_view fileName) {
    CallersReading reading = Read(bytes, fileName);
    // Keys and values of the file stand in the line: none of their control bytes reaches a terminal.
    for (char& ch : reading.error)
        if (static_cast<uint8_t>(ch) < 0x20 || ch == 0x7F) ch = '?';
    return reading;
}

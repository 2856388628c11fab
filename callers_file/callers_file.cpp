/*
 * Reads a JSON file of callers into a CallerDay through the event interface of nlohmann::json.
 * ParseCallersFile has Read run the parser, whose events reach CallersFileReader; its `place`
 * decides what an event may be, and the fields of one caller or of the totals collect in `fields`
 * and `numbers` until the object closes. ReadCaller and ReadTotals then convert them, throwing a
 * Refusal on a bad value. Run catches it, Stop stores it, and a handler's false ends the parse.
 * Read finally hands over the day, the error or the sign of a break.
 */
#include "callers_file/callers_file.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <limits>
#include <map>
#include <vector>

#include "conversion/code_page_437.h"
#include "run/clock_values.h"
#include "text/break_key.h"
#include "text/utf8.h"

namespace {
using Json = nlohmann::json;

enum class FieldKind : uint8_t { Text, Count, ByteCount, TimeOfDay, Date };

// A row must set the pointers its kind uses, since ReadCallerField follows them without a null
// test: Text needs `text`, Count `count`, ByteCount `bytes`, TimeOfDay both `count` and `minute`.
// Date needs none, as its target is fixed in the code.
struct CallerField {
    std::string_view name;
    FieldKind kind;
    std::string DayCaller::*text = nullptr;
    int16_t CallerFigures::*count = nullptr;  // Count, and the hour of TimeOfDay
    int16_t CallerFigures::*minute = nullptr;
    int32_t CallerFigures::*bytes = nullptr;
};
// The fields of a caller, as the file names them.
const CallerField CallerFields[] = {
    {"name", FieldKind::Text, &DayCaller::fullName},
    {"who", FieldKind::Text, &DayCaller::whoText},
    {"login", FieldKind::TimeOfDay, nullptr, &CallerFigures::loginHour, &CallerFigures::loginMinute},
    {"logout", FieldKind::TimeOfDay, nullptr, &CallerFigures::logoutHour, &CallerFigures::logoutMinute},
    {"date", FieldKind::Date},
    {"node", FieldKind::Count, nullptr, &CallerFigures::node},
    {"speed", FieldKind::Text, &DayCaller::speed},
    {"times_on", FieldKind::Count, nullptr, &CallerFigures::timesOn},
    {"online_minutes", FieldKind::Count, nullptr, &CallerFigures::onlineMinutes},
    {"messages_read", FieldKind::Count, nullptr, &CallerFigures::messagesRead},
    {"messages_written", FieldKind::Count, nullptr, &CallerFigures::messagesWritten},
    {"files_up", FieldKind::Count, nullptr, &CallerFigures::filesUp},
    {"files_down", FieldKind::Count, nullptr, &CallerFigures::filesDown},
    {"pfiles_up", FieldKind::Count, nullptr, &CallerFigures::pfilesUp},
    {"pfiles_down", FieldKind::Count, nullptr, &CallerFigures::pfilesDown},
    {"bytes_up", FieldKind::ByteCount, nullptr, nullptr, nullptr, &CallerFigures::bytesUp},
    {"bytes_down", FieldKind::ByteCount, nullptr, nullptr, nullptr, &CallerFigures::bytesDown},
};

// The limits are the largest values of the target types, 32767, 2147483647 and 65535, so the casts
// after WholeNumber lose nothing.
constexpr int64_t CountLimit = std::numeric_limits<int16_t>::max();
constexpr int64_t ByteCountLimit = std::numeric_limits<int32_t>::max();
constexpr int64_t NewUsersLimit = std::numeric_limits<uint16_t>::max();
constexpr int NumberOverflowId = 406;  // the JSON reader's fault for a number beyond the range of a real

// A refusal: the path of the field and why; caught once, at the top.
struct Refusal {
    std::string path;
    std::string why;
};

// The text of each number with a fraction or exponent, or too large for 64 bits, by its field's
// name, as the file wrote it: the value alone cannot tell "1e2" from "100.0".
using NumberTexts = std::map<std::string, std::string, std::less<>>;

// At most 40 characters of a value for a message, cut between characters; TerminalSafeText makes it safe.
std::string CutForMessage(const std::string& text) {
    constexpr size_t Longest = 40;
    constexpr size_t Kept = 37;
    if (text.size() <= Longest) return text;
    // If a two-byte character fills bytes 36 and 37, byte 37 is a continuation byte, so the cut
    // moves back to 36 and the whole character is left out.
    size_t cut = Kept;
    while (cut > 0 && (static_cast<uint8_t>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    return text.substr(0, cut) + "...";
}
std::string ValueForMessage(const Json& value) {
    return CutForMessage(value.is_string() ? value.get<std::string>() : value.dump());
}

bool IsPlainInteger(std::string_view text) { return text.find_first_of(".eE") == std::string_view::npos; }

// `numberText` matters for reals alone: one written "1e2" is shown with its own text, while one
// with neither point nor exponent was an integer too large for 64 bits and is called a plain
// number.
std::string TypeName(const Json& value, const std::string* numberText) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "true or false";
        case Json::value_t::string: return "a text";
        case Json::value_t::array: return "a list";
        case Json::value_t::object: return "an object";
        case Json::value_t::number_float:
            if (numberText == nullptr) return "a number with a fraction";
            if (IsPlainInteger(*numberText)) return "a number";
            return CutForMessage(*numberText) + (numberText->find_first_of("eE") != std::string::npos
                                                     ? ", a number with an exponent"
                                                     : ", a number with a decimal point");
        default: return "a number";
    }
}

// One field's value, its path for a message, and the number as written when it was no integer.
struct FieldValue {
    // References, so a FieldValue must not outlive the value and path it was built from.
    const Json& value;
    const std::string& path;
    const std::string* numberText = nullptr;
};

void ExpectType(const FieldValue& field, bool ok, std::string_view wanted) {
    if (!ok) {
        throw Refusal{field.path,
                      "expected " + std::string(wanted) + ", found " + TypeName(field.value, field.numberText)};
    }
}

// Returns a value from 0 to `limit` or throws. The order of the tests decides the message:
// 99999999999999999999 arrives as a real but is reported as out of range, while 1e2 goes on to the
// type test and is refused as no whole number.
int64_t WholeNumber(const FieldValue& field, int64_t limit) {
    const Json& value = field.value;
    const std::string outOfRange = " is out of range 0 to " + std::to_string(limit);
    // Digits beyond 64 bits, which the reader keeps only as a real.
    if (value.is_number_float() && field.numberText != nullptr && IsPlainInteger(*field.numberText))
        throw Refusal{field.path, CutForMessage(*field.numberText) + outOfRange};
    ExpectType(field, value.is_number_integer() || value.is_number_unsigned(), "a whole number");
    const bool negative = value.is_number_integer() && !value.is_number_unsigned() && value.get<int64_t>() < 0;
    // An unsigned value is compared as uint64_t, because beyond the range of int64_t it would turn
    // negative and slip under the limit.
    if (negative || (value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(limit)) ||
        (!value.is_number_unsigned() && value.get<int64_t>() > limit)) {
        throw Refusal{field.path, ValueForMessage(value) + outOfRange};
    }
    return value.get<int64_t>();
}

std::string BoardText(const FieldValue& field) {
    ExpectType(field, field.value.is_string(), "a text");
    const Cp437Conversion converted = Utf8TextToCp437(field.value.get_ref<const std::string&>());
    if (const std::optional<ConversionFault> first = converted.FirstFault()) {
        throw Refusal{field.path, "character " + std::to_string(first->column) + ": " + first->message};
    }
    // Measured after the conversion, since the converted bytes are what is kept: "é" takes two
    // bytes in UTF-8 but one in code page 437.
    if (converted.bytes.size() > static_cast<size_t>(ShortTextCapacity)) {
        throw Refusal{field.path, std::to_string(converted.bytes.size()) + " characters, at most " +
                                      std::to_string(ShortTextCapacity)};
    }
    return converted.bytes;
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

constexpr int32_t LastHour = 23;
constexpr int32_t LastMinute = 59;

void ReadTimeOfDay(const FieldValue& field, int16_t& hour, int16_t& minute) {
    ExpectType(field, field.value.is_string(), "a time \"HH:MM\"");
    const std::string& text = field.value.get_ref<const std::string&>();
    // Length and colon are tested before Digits indexes the text. "9:05" has four characters and
    // gives -1; "24:00" gives 24 and fails the range test below. Nothing is stored until both
    // parts have passed.
    const int32_t h = text.size() == 5 && text[2] == ':' ? Digits(text, 0, 2) : -1;
    const int32_t m = text.size() == 5 && text[2] == ':' ? Digits(text, 3, 2) : -1;
    if (h < 0 || h > LastHour || m < 0 || m > LastMinute)
        throw Refusal{field.path, ValueForMessage(field.value) + " is not a time of day"};
    hour = static_cast<int16_t>(h);
    minute = static_cast<int16_t>(m);
}

uint16_t ReadDate(const FieldValue& field) {
    ExpectType(field, field.value.is_string(), "a date \"YYYY-MM-DD\"");
    const std::string& text = field.value.get_ref<const std::string&>();
    std::string why;
    // ParseClockText reads a date with a time, so midnight is added; the hour and minute of the
    // result are not used.
    const std::optional<ClockReading> date = ParseClockText(text + " 00:00", why);
    if (!date) {
        // Ten characters and a reason without the word "expected" count as the right form, so the
        // reason is passed on; otherwise the message shows the form. This hangs on the wording of
        // ParseClockText's messages.
        const bool shaped = text.size() == 10 && why.find("expected") == std::string::npos;
        throw Refusal{field.path, ValueForMessage(field.value) + " is not a date" +
                                      (shaped ? " (" + why + ")" : " \"YYYY-MM-DD\"")};
    }
    return PackLoginDate(date->year, date->month, date->day);
}

// The result points into the static table; null marks an unknown key, which key() and ReadCaller
// refuse.
const CallerField* FindCallerField(std::string_view key) {
    for (const CallerField& entry : CallerFields)
        if (entry.name == key) return &entry;
    return nullptr;
}

const std::string* NumberTextOf(const NumberTexts& numbers, const std::string& key) {
    const auto found = numbers.find(key);
    return found == numbers.end() ? nullptr : &found->second;
}

void ReadCallerField(const CallerField& field, const FieldValue& value, DayCaller& caller) {
    CallerFigures& r = caller.figures;
    switch (field.kind) {
        case FieldKind::Text: caller.*field.text = BoardText(value); break;
        case FieldKind::Count: r.*field.count = static_cast<int16_t>(WholeNumber(value, CountLimit)); break;
        case FieldKind::ByteCount: r.*field.bytes = static_cast<int32_t>(WholeNumber(value, ByteCountLimit)); break;
        case FieldKind::TimeOfDay: ReadTimeOfDay(value, r.*field.count, r.*field.minute); break;
        case FieldKind::Date:
            r.loginDate = ReadDate(value);
            // ReadCaller starts with loginToday true; a date given in the file takes that back,
            // whatever the date is.
            caller.loginToday = false;
            break;
    }
}

// Fields the file leaves out keep the defaults of DayCaller. Json sorts the keys of an object, so
// of two bad values the one whose key sorts first is reported, "bytes_up" before "node", whatever
// their order in the file.
DayCaller ReadCaller(const Json& record, const std::string& path, const NumberTexts& numbers) {
    DayCaller caller;
    caller.loginToday = true;
    for (const auto& [key, value] : record.items()) {
        const std::string fieldPath = path + "." + key;
        const CallerField* field = FindCallerField(key);
        if (field == nullptr) throw Refusal{fieldPath, "unknown field"};
        ReadCallerField(*field, {value, fieldPath, NumberTextOf(numbers, key)}, caller);
    }
    // Worked out after the loop, once online_minutes has been read if it is given: 135 minutes
    // become 2 hours and 15 minutes.
    caller.figures.onlineHours = static_cast<int16_t>(caller.figures.onlineMinutes / 60);
    caller.figures.onlineRestMinutes = static_cast<int16_t>(caller.figures.onlineMinutes % 60);
    return caller;
}

// key() admits these names and ReadTotals converts them, so a new total has to be added in both.
constexpr std::string_view TotalMinutesKey = "total_minutes";
constexpr std::string_view NewUsersKey = "new_users";

void ReadTotals(const Json& totals, const NumberTexts& numbers, CallerDay& day) {
    for (const auto& [key, value] : totals.items()) {
        const std::string path = "totals." + key;
        const FieldValue field{value, path, NumberTextOf(numbers, key)};
        if (key == TotalMinutesKey) {
            day.totalMinutes = static_cast<int16_t>(WholeNumber(field, CountLimit));
        } else if (key == NewUsersKey) {
            day.newUsers = static_cast<uint16_t>(WholeNumber(field, NewUsersLimit));
        } else {
            throw Refusal{path, "unknown field"};
        }
    }
}

// Where the reader stands: a callers file is an object of lists of callers and an object of
// totals, and nothing nests deeper, so that no file can make the reader hold more than one
// caller's fields at a time.
enum class Place : uint8_t { BeforeFile, InFile, InList, InTotals, InCaller, AfterFile };

constexpr std::string_view PastListKey = "callers";
constexpr std::string_view OnlineListKey = "online";
constexpr std::string_view TotalsKey = "totals";

// The file's events from the JSON reader, turned into the day one caller at a time: each limit is
// checked as it is reached, a key that is unknown or repeated stops the reading at once, and so
// does the break key.
class CallersFileReader {
public:
    explicit CallersFileReader(CallerDay& readDay) : day(readDay) {}

    bool null() { return Value(nullptr); }
    bool boolean(bool value) { return Value(value); }
    bool number_integer(Json::number_integer_t value) { return Value(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return Value(value); }
    // The text has to be stored before Value runs, because Value may look it up for its message.
    bool number_float(Json::number_float_t value, const std::string& text) {
        numbers[fieldKey] = text;
        return Value(value);
    }
    bool string(std::string& value) { return Value(std::move(value)); }
    bool binary(Json::binary_t&) { return Value(nullptr); }
    bool start_object(std::size_t) { return Open(Json::object()); }
    bool start_array(std::size_t) { return Open(Json::array()); }
    bool key(std::string& name);
    bool end_object();
    bool end_array();
    template <class Exception>
    bool parse_error(std::size_t, const std::string& token, const Exception& fault);

    bool Broken() const { return broken; }
    const std::optional<Refusal>& Refused() const { return refusal; }

private:
    bool Value(Json value);
    bool Open(Json structure);
    bool Stop(Refusal why);
    bool Run(const std::function<void()>& step);
    // The index counts from 0 and listLength from 1, so the third past caller is "callers[2]".
    // listLength must be at least 1 here, which Value and Open ensure by raising it first.
    std::string ListPath() const { return std::string(list) + "[" + std::to_string(listLength - 1) + "]"; }
    // For keys of a caller or of the totals, as in "online[0].node" or "totals.new_users"; at the
    // top level key() uses the bare key instead.
    std::string FieldPath() const {
        return (place == Place::InTotals ? std::string(TotalsKey) : ListPath()) + "." + fieldKey;
    }
    // What the conversion says of `value` in the current object's field, thrown as a refusal.
    void ReadField(Json value);

    CallerDay& day;
    Place place = Place::BeforeFile;
    std::string fieldKey;           // the last key read in the current object
    std::string_view list;          // the list being read: PastListKey or OnlineListKey
    size_t listLength = 0;          // callers met so far in it
    std::vector<std::string> keys;  // the keys of the current object, to refuse one given twice
    // Kept apart from `keys`, which Open clears for a new caller or totals while the file's own
    // object is still open.
    std::vector<std::string> fileKeys;
    Json fields;  // the current caller's or the totals' fields
    NumberTexts numbers;
    std::optional<Refusal> refusal;
    bool broken = false;
};

bool CallersFileReader::Stop(Refusal why) {
    refusal = std::move(why);
    return false;
}

// Runs one step of the conversion; its refusal ends the reading.
bool CallersFileReader::Run(const std::function<void()>& step) {
    // Refusals are caught here so that none passes up through the parser's own code; other
    // exceptions do.
    try {
        step();
    } catch (Refusal& why) {
        return Stop(std::move(why));
    }
    return true;
}

// A trial conversion of one value, made for the Refusal it throws: the result is dropped and `day`
// stays untouched. Wrapping the value in an object of one field lets ReadTotals and ReadCaller
// give the same message as at the end of an object.
void CallersFileReader::ReadField(Json value) {
    Json single = Json::object();
    single[fieldKey] = std::move(value);
    if (place == Place::InTotals) {
        CallerDay scratch;
        ReadTotals(single, numbers, scratch);
    } else {
        ReadCaller(single, ListPath(), numbers);
    }
}

bool CallersFileReader::key(std::string& name) {
    // The assignment sets the flag, and the negation turns it into the false that stops the
    // parser.
    if (BreakPending()) return !(broken = true);
    std::vector<std::string>& seen = place == Place::InFile ? fileKeys : keys;
    const bool known = place == Place::InFile     ? name == PastListKey || name == OnlineListKey || name == TotalsKey
                       : place == Place::InTotals ? name == TotalMinutesKey || name == NewUsersKey
                                                  : FindCallerField(name) != nullptr;
    fieldKey = std::move(name);
    const std::string path = place == Place::InFile ? fieldKey : FieldPath();
    if (!known) return Stop({path, "unknown field"});
    // Without this test a repeated key would quietly overwrite the earlier value in `fields`, and
    // a second "callers" list would start its count anew and get past the limit.
    for (const std::string& earlier : seen)
        if (earlier == fieldKey) return Stop({path, "given twice in one object"});
    seen.push_back(fieldKey);
    return true;
}

// Takes plain values, and also a list or object that Open found in the wrong place, so that both
// are refused in the same words.
bool CallersFileReader::Value(Json value) {
    if (BreakPending()) return !(broken = true);
    switch (place) {
        case Place::BeforeFile: return Stop({"the file", "expected an object, found " + TypeName(value, nullptr)});
        case Place::InFile:
            return Stop({fieldKey, std::string("expected ") + (fieldKey == TotalsKey ? "an object" : "a list") +
                                       ", found " + TypeName(value, NumberTextOf(numbers, fieldKey))});
        case Place::InList:
            // Counted although it is refused, so that ListPath names this very entry: for
            // "callers": [5] that is "callers[0]".
            ++listLength;
            return Stop({ListPath(), "expected an object, found " + TypeName(value, NumberTextOf(numbers, fieldKey))});
        case Place::InCaller:
        case Place::InTotals: fields[fieldKey] = std::move(value); return true;
        case Place::AfterFile: return false;
    }
    return false;
}

bool CallersFileReader::Open(Json structure) {
    if (BreakPending()) return !(broken = true);
    const bool object = structure.is_object();
    switch (place) {
        case Place::BeforeFile:
            if (!object) return Value(std::move(structure));
            place = Place::InFile;
            return true;
        case Place::InFile:
            // The totals must be an object and the two lists arrays; on a mismatch Value writes
            // the refusal.
            if (object != (fieldKey == TotalsKey)) return Value(std::move(structure));
            place = object ? Place::InTotals : Place::InList;
            // Points at the constant and not at fieldKey, which the callers' own keys soon
            // overwrite. For the totals the value has no effect, since FieldPath tests `place`
            // first.
            list = fieldKey == PastListKey ? PastListKey : OnlineListKey;
            listLength = 0;
            keys.clear();
            fields = Json::object();
            numbers.clear();
            return true;
        case Place::InList: {
            if (!object) return Value(std::move(structure));
            const size_t limit = list == PastListKey ? MaxPastCallers : MaxOnlineCallers;
            // Counted at the opening brace, so the first caller beyond the limit is refused before
            // its fields are read.
            if (++listLength > limit)
                return Stop({std::string(list), "more than " + std::to_string(limit) + " callers"});
            place = Place::InCaller;
            keys.clear();
            fields = Json::object();
            numbers.clear();
            return true;
        }
        // In the first past caller, "node": {} gives "callers[0].node: expected a whole number,
        // found an object". Stop has its turn if ReadField lets the structure through.
        case Place::InCaller:
        case Place::InTotals:
            // No field holds a list or an object: refused as its conversion refuses it, before it is read.
            return Run([&] { ReadField(std::move(structure)); }) && Stop({FieldPath(), "nested too deep"});
        case Place::AfterFile: return false;
    }
    return false;
}

bool CallersFileReader::end_object() {
    if (BreakPending()) return !(broken = true);
    switch (place) {
        case Place::InCaller:
            place = Place::InList;
            // ReadCaller finishes before push_back begins, so a refused caller is not added to the
            // list.
            return Run([&] {
                (list == PastListKey ? day.past : day.online).push_back(ReadCaller(fields, ListPath(), numbers));
            });
        case Place::InTotals: place = Place::InFile; return Run([&] { ReadTotals(fields, numbers, day); });
        default: place = Place::AfterFile; return true;
    }
}

// Open lets in no arrays but the lists at the top level, so the end of an array leads back there.
bool CallersFileReader::end_array() {
    place = Place::InFile;
    return true;
}

// The reader's own faults; a number beyond the range of a real is refused as its field refuses it.
template <class Exception>
bool CallersFileReader::parse_error(std::size_t, const std::string& token, const Exception& fault) {
    // For a number such as 1e999 the parser calls this instead of number_float, so its text is
    // stored here. Infinity has the type of a real, which together with the text is enough for the
    // field's own message: "expected a whole number, found 1e999, a number with an exponent".
    if ((place == Place::InCaller || place == Place::InTotals) && fault.id == NumberOverflowId) {
        numbers[fieldKey] = token;
        if (!Run([&] { ReadField(std::numeric_limits<double>::infinity()); })) return false;
    }
    std::string why = fault.what();
    const size_t at = why.find("parse error at ");
    why = at == std::string::npos ? why : why.substr(at + 15);
    return Stop({"not JSON", why});
}

CallersReading Read(std::string_view bytes, std::string_view fileName) {
    CallersReading reading;
    CallerDay day;
    CallersFileReader reader(day);
    const bool read = Json::sax_parse(bytes.begin(), bytes.end(), &reader);
    // sax_parse returns false for a break and for a refusal alike, so the reader is asked which it
    // was. The day is moved out on success alone; a half-filled one is dropped.
    if (reader.Broken()) {
        reading.broken = true;
        return reading;
    }
    if (const std::optional<Refusal>& refusal = reader.Refused()) {
        reading.error = std::string(fileName) + ": " + refusal->path + ": " + refusal->why;
    } else if (read) {
        reading.day = std::move(day);
    }
    return reading;
}
}  // namespace

CallersReading ParseCallersFile(std::string_view bytes, std::string_view fileName) {
    CallersReading reading = Read(bytes, fileName);
    // Keys and values of the file stand in the line: none of their controls reaches a terminal.
    reading.error = TerminalSafeText(reading.error);
    return reading;
}

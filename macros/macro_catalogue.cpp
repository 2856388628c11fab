#include "macros/macro_catalogue.h"

#include <algorithm>

#include "macros/name_abbreviation.h"
#include "macros/run_records.h"
#include "macros/width_rules.h"

namespace {
const CallerRecord& caller() { return currentCaller; }

ShortText Decimal(int32_t value) { return IntegerToText(value); }

ShortText FirstName() {
    ShortText name = caller().fullName;
    const int16_t blank = TextFindChar(' ', name);
    if (blank != 0) TextDelete(name, blank, ShortTextCapacity);
    return name;
}

ShortText LastName() {
    ShortText name = caller().fullName;
    const int16_t blank = TextFindChar(' ', name);
    if (blank != 0) TextDelete(name, 1, blank);
    return name;
}

ShortText FullNameInWidth(int32_t width) {
    const ShortText& name = caller().fullName;
    return FitTextToWidth(name.length > width ? AbbreviateName(name) : name, width);
}

ShortText TimeWithSeparator(int32_t hours, int32_t minutes, const ShortText& separator) {
    return TextConcat(TextConcat(FormatTwoDigits(hours), separator), FormatTwoDigits(minutes));
}

ShortText Year(int32_t year, int32_t yearSwitch) {
    ShortText text = Decimal(year);
    if (yearSwitch == 0) TextDelete(text, 1, 2);
    return text;
}

ShortText Speed() {
    static const ShortText Zero = ShortText::From("0");
    ShortText speed = TextCompare(caller().speed, Zero) == TextOrder::Equal ? ShortText::From("local") : caller().speed;
    constexpr int32_t SpeedMinimumWidth = 5;
    return AlignNumberToWidth(speed, SpeedMinimumWidth);
}

// Two character codes "first,second": the first for a new user, the second for anyone else.
ShortText NewUserMark(const ShortText& argument) {
    const int16_t comma = TextFindChar(',', argument);
    ShortText piece = argument;
    if (comma != 0) {
        if (caller().timesOn == 0) TextDelete(piece, comma, ShortTextCapacity);
        else TextDelete(piece, 1, comma);
    }
    return TextOfChar(static_cast<uint8_t>(TextToInteger(piece).value & 0xFF));
}

ShortText TotalUsers() {
    const int32_t sum =
        WrapToInt32(int64_t{runTotals.onlineCount} + runTotals.callerSlots - (runTotals.onlineInSlots ? 1 : 0));
    return Decimal(sum);
}

uint16_t LoginDay() { return caller().loginDate & 0x1F; }
uint16_t LoginMonth() { return caller().loginDate >> 5 & 0x0F; }
uint16_t LoginYear() { return static_cast<uint16_t>((caller().loginDate >> 9) + 1980); }

using A = const MacroArgument&;
constexpr ArgumentKind None = ArgumentKind::None;
constexpr ArgumentKind Width = ArgumentKind::Width;
constexpr ArgumentKind Text = ArgumentKind::Text;
}  // namespace

// clang-format off
constexpr std::array<MacroEntry, MacroCount> MacroCatalogue = {{
    {"@FIRST_NAME(",   Width, [](A a) { return FitTextToWidth(FirstName(), a.width); }},
    {"@LAST_NAME(",    Width, [](A a) { return FitTextToWidth(LastName(), a.width); }},
    {"@NAME(",         Width, [](A a) { return FullNameInWidth(a.width); }},
    {"@WHOTEXT(",      Width, [](A a) { return FitTextToWidth(caller().whoText, a.width); }},
    {"@MSG_READ",      None,  [](A) { return Decimal(caller().messagesRead); }},
    {"@MSG_WRITE",     None,  [](A) { return Decimal(caller().messagesWritten); }},
    {"@FILES_UP",      None,  [](A) { return Decimal(caller().filesUp); }},
    {"@FILES_DOWN",    None,  [](A) { return Decimal(caller().filesDown); }},
    {"@PFILES_UP",     None,  [](A) { return Decimal(caller().pfilesUp); }},
    {"@PFILES_DOWN",   None,  [](A) { return Decimal(caller().pfilesDown); }},
    {"@BYTES_UP",      None,  [](A) { return Decimal(caller().bytesUp); }},
    {"@BYTES_DOWN",    None,  [](A) { return Decimal(caller().bytesDown); }},
    {"@TIMES_ON",      None,  [](A) { return Decimal(caller().timesOn); }},
    {"@LOGIN_TIME(",   Text,  [](A a) { return TimeWithSeparator(caller().loginHour, caller().loginMinute, a.text); }},
    {"@LOGOUT_TIME(",  Text,  [](A a) { return TimeWithSeparator(caller().logoutHour, caller().logoutMinute, a.text); }},
    {"@LOGIN_DAY",     None,  [](A) { return FormatTwoDigits(LoginDay()); }},
    {"@LOGIN_MONTH",   None,  [](A) { return FormatTwoDigits(LoginMonth()); }},
    {"@LOGIN_YEAR(",   Width, [](A a) { return Year(LoginYear(), a.width); }},
    {"@ONLINE_MIN",    None,  [](A) { return Decimal(caller().onlineMinutes); }},
    {"@ONLINE_TIME(",  Text,  [](A a) { return TimeWithSeparator(caller().onlineHours, caller().onlineRestMinutes, a.text); }},
    {"@NODE(",         Width, [](A a) { return AlignNumberToWidth(Decimal(caller().node), a.width); }},
    {"@SPEED",         None,  [](A) { return Speed(); }},
    {"@NEWU(",         Text,  [](A a) { return NewUserMark(a.text); }},
    {"@DAY",           None,  [](A) { return FormatTwoDigits(clockValues.day); }},
    {"@MONTH",         None,  [](A) { return FormatTwoDigits(clockValues.month); }},
    {"@YEAR(",         Width, [](A a) { return Year(clockValues.year, a.width); }},
    {"@HOUR",          None,  [](A) { return FormatTwoDigits(clockValues.hour); }},
    {"@MIN",           None,  [](A) { return FormatTwoDigits(clockValues.minute); }},
    {"@TOTAL_MIN(",    Width, [](A a) { return AlignNumberToWidth(Decimal(runTotals.totalMinutes), a.width); }},
    {"@TOTAL_TIME(",   Text,  [](A a) { return TimeWithSeparator(runTotals.totalHours, runTotals.totalRestMinutes, a.text); }},
    {"@TOTAL_USERS(",  Width, [](A a) { return AlignNumberToWidth(TotalUsers(), a.width); }},
    {"@NEW_USERS(",    Width, [](A a) { return AlignNumberToWidth(Decimal(runTotals.newUsers), a.width); }},
}};
// clang-format on

namespace {
constexpr TokenIndex BuildTokenIndex() {
    TokenIndex built{};
    auto second = [](size_t e) {
        const std::string_view token = MacroCatalogue[e].token;
        return token.size() > 1 ? static_cast<uint8_t>(token[1]) : uint8_t{0};
    };
    // A counting sort on the second character that keeps the catalogue's order within one.
    for (size_t e = 0; e < MacroCount; ++e) ++built.start[second(e) + 1];
    for (size_t c = 1; c <= 256; ++c) built.start[c] = static_cast<uint8_t>(built.start[c] + built.start[c - 1]);
    uint8_t next[256] = {};
    for (size_t c = 0; c < 256; ++c) next[c] = built.start[c];
    for (size_t e = 0; e < MacroCount; ++e) built.order[next[second(e)]++] = static_cast<uint8_t>(e);
    for (size_t e = 0; e < MacroCount; ++e) {
        built.longestToken =
            std::max<int32_t>(built.longestToken, static_cast<int32_t>(MacroCatalogue[e].token.size()));
    }
    return built;
}
}  // namespace

constexpr TokenIndex MacroTokenIndex = BuildTokenIndex();

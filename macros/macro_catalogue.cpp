/*
 * Ties each "@" token to the kind of argument it takes and to a function that makes its
 * replacement text from the board records. The small helpers above the table do the formatting;
 * the table's functions only read the records and return a new text. From the finished table an
 * index is built at compile time, grouping the entries by the two characters after "@", so that a
 * search need only compare the few tokens that can begin at a position. Static assertions stop the
 * build when a token or the order of the rows breaks what the index and its users rely on.
 */
#include "macros/macro_catalogue.h"

#include <algorithm>

#include "macros/board_records.h"
#include "macros/name_abbreviation.h"
#include "macros/width_rules.h"

namespace {
ShortText Decimal(int32_t value) { return IntegerToText(value); }

// Cuts from the first blank to the end. Positions count from 1 and 0 means no blank, so "Ann Lee"
// gives "Ann" and a one-word name comes back whole.
ShortText FirstName(const CallerRecord& caller) {
    ShortText name = caller.fullName;
    const int16_t blank = TextFindChar(' ', name);
    if (blank != 0) TextDelete(name, blank, ShortTextCapacity);
    return name;
}

// Drops everything up to and including the first blank, so "Ann van Dam" gives "van Dam". A name
// without a blank comes back whole, the same text as its first name.
ShortText LastName(const CallerRecord& caller) {
    ShortText name = caller.fullName;
    const int16_t blank = TextFindChar(' ', name);
    if (blank != 0) TextDelete(name, 1, blank);
    return name;
}

// Abbreviates only when the full name is longer than the width. The short form is still fitted
// afterwards, since abbreviating does not aim at a given width.
ShortText FullNameInWidth(const CallerRecord& caller, int32_t width) {
    const ShortText& name = caller.fullName;
    if (name.length > width) return FitTextToWidth(AbbreviateName(name), width);
    return FitTextToWidth(name, width);
}

ShortText TimeWithSeparator(int32_t hours, int32_t minutes, const ShortText& separator) {
    return TextConcat(TextConcat(FormatTwoDigits(hours), separator), FormatTwoDigits(minutes));
}

// A switch of 0 drops the first two digits, so 2024 gives "24"; any other value keeps the whole
// year. This counts on a year of four digits.
ShortText Year(int32_t year, int32_t yearSwitch) {
    ShortText text = Decimal(year);
    if (yearSwitch == 0) TextDelete(text, 1, 2);
    return text;
}

// A speed of "0" is a local call; "local" already fills the five columns.
ShortText Speed(const CallerRecord& caller) {
    constexpr int32_t SpeedMinimumWidth = 5;
    const ShortText& speed = caller.speed;
    if (speed.length == 1 && speed.chars[0] == '0') return ShortText::From("local");
    return AlignNumberToWidth(speed, SpeedMinimumWidth);
}

// Two character codes "first,second": the first for a new user, the second for anyone else.
ShortText NewUserMark(const CallerRecord& caller, const ShortText& argument) {
    // With "65,66" the comma is at 3: a new user's piece loses position 3 onwards and leaves "65",
    // anyone else's loses 1 to 3 and leaves "66". Without a comma the whole argument is the code
    // for both.
    const int16_t comma = TextFindChar(',', argument);
    ShortText piece = argument;
    if (comma != 0) {
        if (caller.timesOn == 0) TextDelete(piece, comma, ShortTextCapacity);
        else TextDelete(piece, 1, comma);
    }
    // Only the low byte of the number counts, so 321 gives the same character as 65.
    return TextOfChar(static_cast<uint8_t>(TextToInteger(piece).value & 0xFF));
}

ShortText TotalUsers(const RunTotals& totals) {
    // Takes one off when the online callers already include one held in the slots: 3 online and 10
    // slots give 12 with the flag set, 13 without. The sum is made in 64 bits, so it can't
    // overflow before it is wrapped.
    const int32_t sum = WrapToInt32(int64_t{totals.onlineCount} + totals.callerSlots - (totals.onlineInSlots ? 1 : 0));
    return Decimal(sum);
}

// The login date is packed: day in bits 0 to 4, month in bits 5 to 8, years since
// LoginDateFirstYear above them. For example 0x5862 is day 2, month 3, year offset 44.
uint16_t LoginDay(const CallerRecord& caller) { return caller.loginDate & 0x1F; }
uint16_t LoginMonth(const CallerRecord& caller) { return caller.loginDate >> 5 & 0x0F; }
uint16_t LoginYear(const CallerRecord& caller) {
    return static_cast<uint16_t>((caller.loginDate >> 9) + LoginDateFirstYear);
}

using R = const BoardRecords&;
using A = const MacroArgument&;
// Short names for the enumerators, so that each table row fits on one line with its columns
// aligned.
constexpr ArgumentKind None = ArgumentKind::None;
constexpr ArgumentKind Width = ArgumentKind::Width;
constexpr ArgumentKind Text = ArgumentKind::Text;
constexpr ArgumentUse NoUse = ArgumentUse::None;
constexpr ArgumentUse TextWidth = ArgumentUse::TextWidth;
constexpr ArgumentUse NumberWidth = ArgumentUse::NumberWidth;
constexpr ArgumentUse YearDigits = ArgumentUse::YearDigits;
constexpr ArgumentUse TimeSeparator = ArgumentUse::TimeSeparator;
constexpr ArgumentUse CharacterCodes = ArgumentUse::CharacterCodes;
}  // namespace

// clang-format off
constexpr std::array<MacroEntry, MacroCount> MacroCatalogue = {{
    {"@FIRST_NAME(",   Width, TextWidth,      [](R r, A a) { return FitTextToWidth(FirstName(r.caller), a.width); }},
    {"@LAST_NAME(",    Width, TextWidth,      [](R r, A a) { return FitTextToWidth(LastName(r.caller), a.width); }},
    {"@NAME(",         Width, TextWidth,      [](R r, A a) { return FullNameInWidth(r.caller, a.width); }},
    {"@WHOTEXT(",      Width, TextWidth,      [](R r, A a) { return FitTextToWidth(r.caller.whoText, a.width); }},
    {"@MSG_READ",      None,  NoUse,          [](R r, A) { return Decimal(r.caller.messagesRead); }},
    {"@MSG_WRITE",     None,  NoUse,          [](R r, A) { return Decimal(r.caller.messagesWritten); }},
    {"@FILES_UP",      None,  NoUse,          [](R r, A) { return Decimal(r.caller.filesUp); }},
    {"@FILES_DOWN",    None,  NoUse,          [](R r, A) { return Decimal(r.caller.filesDown); }},
    {"@PFILES_UP",     None,  NoUse,          [](R r, A) { return Decimal(r.caller.pfilesUp); }},
    {"@PFILES_DOWN",   None,  NoUse,          [](R r, A) { return Decimal(r.caller.pfilesDown); }},
    {"@BYTES_UP",      None,  NoUse,          [](R r, A) { return Decimal(r.caller.bytesUp); }},
    {"@BYTES_DOWN",    None,  NoUse,          [](R r, A) { return Decimal(r.caller.bytesDown); }},
    {"@TIMES_ON",      None,  NoUse,          [](R r, A) { return Decimal(r.caller.timesOn); }},
    {"@LOGIN_TIME(",   Text,  TimeSeparator,  [](R r, A a) { return TimeWithSeparator(r.caller.loginHour, r.caller.loginMinute, a.text); }},
    {"@LOGOUT_TIME(",  Text,  TimeSeparator,  [](R r, A a) { return TimeWithSeparator(r.caller.logoutHour, r.caller.logoutMinute, a.text); }},
    {"@LOGIN_DAY",     None,  NoUse,          [](R r, A) { return FormatTwoDigits(LoginDay(r.caller)); }},
    {"@LOGIN_MONTH",   None,  NoUse,          [](R r, A) { return FormatTwoDigits(LoginMonth(r.caller)); }},
    {"@LOGIN_YEAR(",   Width, YearDigits,     [](R r, A a) { return Year(LoginYear(r.caller), a.width); }},
    {"@ONLINE_MIN",    None,  NoUse,          [](R r, A) { return Decimal(r.caller.onlineMinutes); }},
    {"@ONLINE_TIME(",  Text,  TimeSeparator,  [](R r, A a) { return TimeWithSeparator(r.caller.onlineHours, r.caller.onlineRestMinutes, a.text); }},
    {"@NODE(",         Width, NumberWidth,    [](R r, A a) { return FormatRightAligned(r.caller.node, a.width); }},
    {"@SPEED",         None,  NoUse,          [](R r, A) { return Speed(r.caller); }},
    {"@NEWU(",         Text,  CharacterCodes, [](R r, A a) { return NewUserMark(r.caller, a.text); }},
    {"@DAY",           None,  NoUse,          [](R r, A) { return FormatTwoDigits(r.clock.day); }},
    {"@MONTH",         None,  NoUse,          [](R r, A) { return FormatTwoDigits(r.clock.month); }},
    {"@YEAR(",         Width, YearDigits,     [](R r, A a) { return Year(r.clock.year, a.width); }},
    {"@HOUR",          None,  NoUse,          [](R r, A) { return FormatTwoDigits(r.clock.hour); }},
    {"@MIN",           None,  NoUse,          [](R r, A) { return FormatTwoDigits(r.clock.minute); }},
    {"@TOTAL_MIN(",    Width, NumberWidth,    [](R r, A a) { return FormatRightAligned(r.totals.totalMinutes, a.width); }},
    {"@TOTAL_TIME(",   Text,  TimeSeparator,  [](R r, A a) { return TimeWithSeparator(r.totals.totalHours, r.totals.totalRestMinutes, a.text); }},
    {"@TOTAL_USERS(",  Width, NumberWidth,    [](R r, A a) { return AlignNumberToWidth(TotalUsers(r.totals), a.width); }},
    {"@NEW_USERS(",    Width, NumberWidth,    [](R r, A a) { return FormatRightAligned(r.totals.newUsers, a.width); }},
}};
// clang-format on

namespace {
// Fills the index from the table alone, so a new row needs no change here. Entry numbers and
// offsets are kept in bytes, which limits the table to fewer than 256 rows.
constexpr TokenIndex BuildTokenIndex() {
    TokenIndex built{};
    auto key = [](size_t e) {
        const std::string_view token = MacroCatalogue[e].token;
        return TokenKey(static_cast<uint8_t>(token[1]), static_cast<uint8_t>(token[2]));
    };
    // A counting sort on the key that keeps the catalogue's order within one.
    for (size_t e = 0; e < MacroCount; ++e) ++built.start[key(e) + 1];
    // The counts were stored one place up, so after this running sum start[k] is the number of
    // entries with a smaller key, and the entries of key k lie in order from start[k] up to, but
    // not including, start[k + 1].
    for (size_t k = 1; k <= TokenKeyCount; ++k)
        built.start[k] = static_cast<uint8_t>(built.start[k] + built.start[k - 1]);
    // A separate write position for each key, because start must keep its values for the lookups.
    uint8_t next[TokenKeyCount] = {};
    for (size_t k = 0; k < TokenKeyCount; ++k) next[k] = built.start[k];
    for (size_t e = 0; e < MacroCount; ++e) built.order[next[key(e)]++] = static_cast<uint8_t>(e);
    // A shortcut past the order list: MacroCount means no token has this key, SharedKey means
    // several do, and any other value is the one candidate. "@NEWU(" and "@NEW_USERS(" share a
    // key, so theirs is SharedKey.
    for (size_t k = 0; k < TokenKeyCount; ++k) {
        const int32_t candidates = built.start[k + 1] - built.start[k];
        built.onlyEntry[k] = candidates == 0 ? MacroCount : candidates == 1 ? built.order[built.start[k]] : SharedKey;
    }
    // Starts at the upper limit so that the minimum below can only bring it down.
    built.shortestToken = ShortTextCapacity;
    for (size_t e = 0; e < MacroCount; ++e) {
        const std::string_view token = MacroCatalogue[e].token;
        built.pattern[e] = PatternOf(token, true);
        built.longestToken = std::max<int32_t>(built.longestToken, static_cast<int32_t>(token.size()));
        built.shortestToken = std::min<int32_t>(built.shortestToken, static_cast<int32_t>(token.size()));
        // Marks each byte that may follow the "@" in a token, letters in both cases: 'D' (68) also
        // marks 'd' (100). A byte left unmarked can't be part of a token's tail.
        for (const char ch : token.substr(1)) {
            const auto byte = static_cast<uint8_t>(ch);
            built.inTokenTail[byte] = true;
            if (byte >= 'A' && byte <= 'Z') built.inTokenTail[byte + 'a' - 'A'] = true;
        }
    }
    return built;
}

// What the expander relies on: a token is "@" and upper case without another "@", so two
// occurrences never overlap; no token begins another, so at most one begins at any position;
// three characters at least, for the index's key.
constexpr bool TokensAreSeparable() {
    for (const MacroEntry& entry : MacroCatalogue) {
        const std::string_view token = entry.token;
        if (token.size() < 3 || token.size() > TokenPatternWidth || token[0] != '@') return false;
        for (const char ch : token.substr(1)) {
            if (ch == '@' || (ch >= 'a' && ch <= 'z')) return false;
        }
        for (const MacroEntry& other : MacroCatalogue) {
            // Entries are told apart by address, not text, so two rows with equal tokens fail as
            // well. "@NEWU(" and "@NEW_USERS(" pass because they part at the fifth character.
            if (&other != &entry && other.token.starts_with(token)) return false;
        }
    }
    return true;
}
// Checked while compiling, so a row with an unsuitable token stops the build instead of upsetting
// a search.
static_assert(TokensAreSeparable());
}  // namespace

// Has to follow the table, whose values it reads while compiling.
constexpr TokenIndex MacroTokenIndex = BuildTokenIndex();

// Pins the border between the two groups of rows: those up to "@NEWU(" read only the caller
// record, those from "@DAY" on only the clock and the totals. A new row belongs in the matching
// group, and one in the first group also raises CallerMacroCount.
static_assert(MacroCatalogue[CallerMacroCount - 1].token == "@NEWU(" &&
              MacroCatalogue[CallerMacroCount].token == "@DAY");

/*
 * Pairs each "@" token with the rule for its argument and a phrase for what it prints, and finds
 * the token standing at a given place of a line. A caller passes an upper-cased line to
 * MacroTokenAt, which returns a pointer into MacroCatalogue, and hands that entry to RuleEntryOf
 * or RuleOf. The entry must remain the catalogue's own element, since its address is what leads to
 * the rule. The rest is constant data, but for one lookup table built at the first RuleEntryOf
 * call.
 */
#pragma once
// What each "@" macro prints and how its argument acts, beside the catalogue that expands it, for
// the editor server's hover; and the token at a place of an upper-cased line.

#include <array>
#include <cstdint>
#include <string_view>

#include "macros/macro_catalogue.h"

inline constexpr std::string_view PercentToken = "$PERCENT(";

// The enumerators stand in the order of WidthRuleTexts, so a value's number is also the index of
// its explanation: NumberWidth is 2, and the third text describes it. A new rule needs its text at
// the same position and a larger array size.
enum class WidthRule : uint8_t { NoArgument, TextWidth, NumberWidth, YearSwitch, Separator, CharacterCodes };

// clang-format off
inline constexpr std::array<std::string_view, 6> WidthRuleTexts = {
    "no argument: the value as it is",
    "the argument is a width: a longer value is cut to the width less 2 and gets \"..\", a shorter one is "
    "padded with blanks behind",
    "the argument is a width: blanks in front up to it; a longer number is never cut",
    "the argument is a switch: 0 prints two digits, anything else four",
    "the argument is the text printed between the hours and the minutes",
    "the argument is two character codes \"NEW,OTHER\": the character of the first for a new user, of the "
    "second for anyone else",
};

// The token keeps its "(" when the macro takes an argument, so in the table below a token ends in
// "(" exactly when its rule is something other than NoArgument.
struct MacroRule {
    std::string_view token;
    WidthRule rule;
    std::string_view prints;
};
// The order of the rows is free, because rules are matched to the catalogue by token. The
// assertion below compares just the counts, so a misspelt token still compiles.
inline constexpr MacroRule MacroRules[] = {
    {"@FIRST_NAME(",  WidthRule::TextWidth,      "the caller's first name, up to the first blank"},
    {"@LAST_NAME(",   WidthRule::TextWidth,      "the caller's name after the first blank"},
    {"@NAME(",        WidthRule::TextWidth,      "the caller's full name, as initials and last name when longer than the width"},
    {"@WHOTEXT(",     WidthRule::TextWidth,      "the caller's own line of text"},
    {"@MSG_READ",     WidthRule::NoArgument,     "the messages the caller read"},
    {"@MSG_WRITE",    WidthRule::NoArgument,     "the messages the caller wrote"},
    {"@FILES_UP",     WidthRule::NoArgument,     "the files the caller uploaded"},
    {"@FILES_DOWN",   WidthRule::NoArgument,     "the files the caller downloaded"},
    {"@PFILES_UP",    WidthRule::NoArgument,     "the private files the caller uploaded"},
    {"@PFILES_DOWN",  WidthRule::NoArgument,     "the private files the caller downloaded"},
    {"@BYTES_UP",     WidthRule::NoArgument,     "the bytes the caller uploaded"},
    {"@BYTES_DOWN",   WidthRule::NoArgument,     "the bytes the caller downloaded"},
    {"@TIMES_ON",     WidthRule::NoArgument,     "how often the caller called before, 0 for a new user"},
    {"@LOGIN_TIME(",  WidthRule::Separator,      "the time the caller logged in, two digits each"},
    {"@LOGOUT_TIME(", WidthRule::Separator,      "the time the caller logged off, two digits each"},
    {"@LOGIN_DAY",    WidthRule::NoArgument,     "the day of the caller's login, two digits"},
    {"@LOGIN_MONTH",  WidthRule::NoArgument,     "the month of the caller's login, two digits"},
    {"@LOGIN_YEAR(",  WidthRule::YearSwitch,     "the year of the caller's login"},
    {"@ONLINE_MIN",   WidthRule::NoArgument,     "the caller's minutes on line"},
    {"@ONLINE_TIME(", WidthRule::Separator,      "the caller's time on line, two digits each"},
    {"@NODE(",        WidthRule::NumberWidth,    "the node the caller used"},
    {"@SPEED",        WidthRule::NoArgument,     "the caller's connection speed in at least 5 columns, \"local\" for a local call"},
    {"@NEWU(",        WidthRule::CharacterCodes, "one character that marks a new user"},
    {"@DAY",          WidthRule::NoArgument,     "today's day of the month, two digits"},
    {"@MONTH",        WidthRule::NoArgument,     "today's month, two digits"},
    {"@YEAR(",        WidthRule::YearSwitch,     "today's year"},
    {"@HOUR",         WidthRule::NoArgument,     "the clock's hour, two digits"},
    {"@MIN",          WidthRule::NoArgument,     "the clock's minute, two digits"},
    {"@TOTAL_MIN(",   WidthRule::NumberWidth,    "the day's minutes on line of all callers"},
    {"@TOTAL_TIME(",  WidthRule::Separator,      "the day's time on line of all callers, two digits each"},
    {"@TOTAL_USERS(", WidthRule::NumberWidth,    "the day's callers, those on line counted"},
    {"@NEW_USERS(",   WidthRule::NumberWidth,    "the day's new users"},
};
// clang-format on

static_assert(std::size(MacroRules) == MacroCount, "one rule for each macro");

// The rule of a catalogue entry, found by its token (a test holds that every entry has one).
inline const MacroRule& RuleEntryOf(const MacroEntry& entry) {
    static const std::array<const MacroRule*, MacroCount> byEntry = [] {
        std::array<const MacroRule*, MacroCount> rules{};
        for (size_t e = 0; e < MacroCount; ++e) {
            // Stands in for an entry that no rule matches, so the pointer is never null; such an
            // entry would be described as @FIRST_NAME(.
            rules[e] = &MacroRules[0];
            for (const MacroRule& rule : MacroRules)
                if (rule.token == MacroCatalogue[e].token) rules[e] = &rule;
        }
        return rules;
    }();
    // The distance from the catalogue's first element is the index, so a copy of an entry must not
    // be passed in.
    return *byEntry[static_cast<size_t>(&entry - MacroCatalogue.data())];
}
inline WidthRule RuleOf(const MacroEntry& entry) { return RuleEntryOf(entry).rule; }

// The catalogue entry whose token begins at `at` of an upper-cased line, nullptr for none. No
// token begins another, so at most one matches; the token index narrows the candidates.
inline const MacroEntry* MacroTokenAt(std::string_view upper, size_t at) {
    // The key needs the two bytes after the "@", so a place with fewer behind it holds no token.
    if (at + 2 >= upper.size()) return nullptr;
    const TokenIndex& index = MacroTokenIndex;
    // The casts keep bytes above 127 from turning negative. "@NEWU(" and "@NEW_USERS(" share the
    // key of "NE", so one key can have several candidates.
    const size_t key = TokenKey(static_cast<uint8_t>(upper[at + 1]), static_cast<uint8_t>(upper[at + 2]));
    for (uint8_t k = index.start[key]; k < index.start[key + 1]; ++k) {
        const MacroEntry& candidate = MacroCatalogue[index.order[k]];
        // The count is clipped at the end of the line, so a final "@NAME" differs from "@NAME("
        // instead of being read past its end. This also tests the "@" itself, which the key leaves
        // out.
        if (upper.compare(at, candidate.token.size(), candidate.token) == 0) return &candidate;
    }
    return nullptr;
}

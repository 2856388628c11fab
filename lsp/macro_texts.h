/*
 * Supplies the English wording for macros from two constant tables, each read in its own way. A
 * catalogue entry's token is compared with the rows of MacroTexts, so the order of those rows is
 * free; its ArgumentUse is taken directly as an index into ArgumentUseTexts, so that order must
 * follow the enumeration. The compile-time check compares the number of rows with the catalogue,
 * not their tokens. The views point at string literals, so a returned text stays valid for the
 * whole run.
 */
#pragma once
// In words, for the editor server's hover and completion: what each "@" macro of the catalogue
// prints, and how each use of an argument (the catalogue's ArgumentUse) acts.

#include <array>
#include <string_view>

#include "macros/macro_catalogue.h"

// clang-format off
// By ArgumentUse.
inline constexpr std::array<std::string_view, 6> ArgumentUseTexts = {
    "no argument: the value as it is",
    "the argument is a width: a longer value is cut to the width less 2 and gets \"..\", a shorter one is "
    "padded with blanks behind",
    "the argument is a width: blanks in front up to it; a longer number is never cut",
    "the argument is a switch: 0 prints two digits, anything else four",
    "the argument is the text printed between the hours and the minutes",
    "the argument is two character codes \"NEW,OTHER\": the character of the first for a new user, of the "
    "second for anyone else",
};

// The token has to equal the catalogue's spelling byte for byte, with its "(" where the catalogue
// has one, since it is the lookup key.
struct MacroText {
    std::string_view token;
    std::string_view prints;
};
// Each text finishes the sentence that CallTexts begins with "prints" and closes with a period, so
// it starts in lower case and has no period of its own.
inline constexpr MacroText MacroTexts[] = {
    {"@FIRST_NAME(",  "the caller's first name, up to the first blank"},
    {"@LAST_NAME(",   "the caller's name after the first blank"},
    {"@NAME(",        "the caller's full name, as initials and last name when longer than the width"},
    {"@WHOTEXT(",     "the caller's own line of text"},
    {"@MSG_READ",     "the messages the caller read"},
    {"@MSG_WRITE",    "the messages the caller wrote"},
    {"@FILES_UP",     "the files the caller uploaded"},
    {"@FILES_DOWN",   "the files the caller downloaded"},
    {"@PFILES_UP",    "the private files the caller uploaded"},
    {"@PFILES_DOWN",  "the private files the caller downloaded"},
    {"@BYTES_UP",     "the bytes the caller uploaded"},
    {"@BYTES_DOWN",   "the bytes the caller downloaded"},
    {"@TIMES_ON",     "how often the caller called before, 0 for a new user"},
    {"@LOGIN_TIME(",  "the time the caller logged in, two digits each"},
    {"@LOGOUT_TIME(", "the time the caller logged off, two digits each"},
    {"@LOGIN_DAY",    "the day of the caller's login, two digits"},
    {"@LOGIN_MONTH",  "the month of the caller's login, two digits"},
    {"@LOGIN_YEAR(",  "the year of the caller's login"},
    {"@ONLINE_MIN",   "the caller's minutes on line"},
    {"@ONLINE_TIME(", "the caller's time on line, two digits each"},
    {"@NODE(",        "the node the caller used"},
    {"@SPEED",        "the caller's connection speed in at least 5 columns, \"local\" for a local call"},
    {"@NEWU(",        "one character that marks a new user"},
    {"@DAY",          "today's day of the month, two digits"},
    {"@MONTH",        "today's month, two digits"},
    {"@YEAR(",        "today's year"},
    {"@HOUR",         "the clock's hour, two digits"},
    {"@MIN",          "the clock's minute, two digits"},
    {"@TOTAL_MIN(",   "the day's minutes on line of all callers"},
    {"@TOTAL_TIME(",  "the day's time on line of all callers, two digits each"},
    {"@TOTAL_USERS(", "the day's callers, those on line counted"},
    {"@NEW_USERS(",   "the day's new users"},
};
// clang-format on
static_assert(std::size(MacroTexts) == MacroCount, "one text for each macro");

// What a catalogue entry prints, found by its token (a test holds that every entry has its own).
inline std::string_view PrintsOf(const MacroEntry& entry) {
    for (const MacroText& text : MacroTexts)
        if (text.token == entry.token) return text.prints;
    // Reached only when no row carries the entry's token; the caller then gets an empty phrase,
    // not an error.
    return {};
}
// There is no range check: `use` must be one of the values 0 to 5, and a new ArgumentUse needs its
// text at the matching index and a larger array.
inline std::string_view ArgumentUseText(ArgumentUse use) { return ArgumentUseTexts[static_cast<size_t>(use)]; }

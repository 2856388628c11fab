#include <gtest/gtest.h>

#include <string>

#include "macros/name_abbreviation.h"

namespace {
std::string Abbreviate(const std::string& fullName) {
    return std::string(AbbreviateName(ShortText::From(fullName)).View());
}
}  // namespace

TEST(NameAbbreviation, FirstWordToItsInitialsRestWhole) {
    const struct {
        std::string fullName;
        std::string expected;
    } cases[] = {
        {"Test Luser", "T Luser"},
        {"Testos Luseros", "T Luseros"},
        {"Anna-Maria Smith", "A-M Smith"},
        {"Karl-Otto Luser", "K-O Luser"},
        {"Anne-Marie Louise Luser", "A-M Louise Luser"},
        {"Hans,Peter Luser", "H,P Luser"},
        {"J.R.R. Luser", "J.R.R Luser"},
        {"St. John Luser", "S John Luser"},
        {"Karl- Otto", "K Otto"},
        {"Bob Luser", "B Luser"},
        {"Al Luser", "A Luser"},
        {"A Luser", "A Luser"},
        {"Sysop", "S "},
        {"Test  Luser", "T  Luser"},
        {" Luser", " Luser"},
        {"", " "},
        // Two separators in a row keep the second one even at the end of the word.
        {"A-- Luser", "A-- Luser"},
        {"Luser A-B-c.d e", "L A-B-c.d e"},
        {"Ab " + std::string(252, 'x'), "A " + std::string(252, 'x')},
        {std::string(255, 'a'), "a "},
        // Nothing is removed from an all-separator word, so the blank behind it is cut at 255.
        {std::string(255, '-'), std::string(255, '-')},
    };
    for (const auto& c : cases) EXPECT_EQ(Abbreviate(c.fullName), c.expected) << '"' << c.fullName << '"';
}

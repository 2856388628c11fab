/*
 * Tests that FindOutputFault tells acceptable output bytes from faulty ones, both for terminal
 * frames and for plain text. A table pairs hand-written byte strings with a verdict, and a string
 * passes when the returned fault is empty. The last test feeds the checker what a complete
 * template run presents, so the presenter and the checker have to agree on the same rules.
 */
#include <gtest/gtest.h>

#include "output_checker.h"
#include "test_support.h"

namespace {
// The last row gets its line feed too, so Rows(25, "") is 25 line feeds and nothing else.
std::string Rows(size_t count, std::string_view row) {
    std::string text;
    for (size_t i = 0; i < count; ++i) (text += row) += '\n';
    return text;
}

std::string Repeat(size_t count, std::string_view piece) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += piece;
    return text;
}

struct CheckerCase {
    const char* name;
    std::string bytes;
    PresentationMode mode;
    bool passes;
};

constexpr PresentationMode Frame = PresentationMode::Terminal;
constexpr PresentationMode Plain = PresentationMode::PlainText;

// The fault text is printed on a mismatch, so a wrongly refused case shows the reason it was
// refused.
void ExpectVerdict(const CheckerCase& c) {
    const std::string fault = FindOutputFault(c.bytes, c.mode);
    EXPECT_EQ(fault.empty(), c.passes) << c.name << ": " << fault;
}
}  // namespace

TEST(OutputChecker, TellsSafeFramesFromUnsafeOnes) {
    using namespace std::string_literals;
    // The plain-text cases break one rule at a time: 24 rows plus one long row still make 25 line
    // ends, so only the width of 81 can fail. The NUL case needs the s suffix, since a plain
    // literal would end at the zero byte.
    const CheckerCase cases[] = {
        {"SGR and glyphs", "\x1b[0;38;2;170;170;170m\xe2\x96\x88x\x1b[0m\n", Frame, true},
        {"bell as the last byte", "ab\n\a", Frame, true},
        {"bell inside the frame", "a\ab\n", Frame, false},
        {"OSC title", "\x1b]0;x\a", Frame, false},
        {"CSI that is no SGR", "\x1b[6n", Frame, false},
        {"SGR without its final m", "\x1b[31", Frame, false},
        {"SGR with a private marker", "\x1b[?25m", Frame, false},
        {"ESC Z", "\x1bZ", Frame, false},
        {"ENQ", "\x05", Frame, false},
        {"NUL", "a\0b"s, Frame, false},
        {"carriage return", "a\rb", Frame, false},
        {"tab", "a\tb", Frame, false},
        {"DEL", "\x7f", Frame, false},
        {"C1 CSI encoded", "\xc2\x9b", Frame, false},
        {"lone byte 0x9B", "\x9b", Frame, false},
        {"overlong slash", "\xc0\xaf", Frame, false},
        {"surrogate", "\xed\xa0\x80", Frame, false},
        {"cut character", "\xe2\x96", Frame, false},
        {"25 rows of 80 glyphs", Rows(25, Repeat(80, "\xe2\x96\x88")), Plain, true},
        {"25 empty rows", Rows(25, ""), Plain, true},
        {"24 rows", Rows(24, "x"), Plain, false},
        {"26 rows", Rows(26, "x"), Plain, false},
        {"a row of 81 characters", Rows(24, "x") + Repeat(81, "y") + "\n", Plain, false},
        {"last row without its line end", Rows(24, "x") + "y", Plain, false},
        {"SGR in plain text", Rows(24, "x") + "\x1b[0m\n", Plain, false},
        {"bell in plain text", Rows(25, "x") + "\a", Plain, false},
        {"control byte in plain text", Rows(24, "x") + "\x01\n", Plain, false},
    };
    for (const CheckerCase& c : cases) ExpectVerdict(c);
}

TEST(OutputChecker, PassesWhatThePresenterBuildsForARun) {
    // The header mixes blink and colour, a bell, a name macro and raw bytes above and below ASCII,
    // input that would fail the checker if it were copied through unchanged.
    const std::string frame =
        CrLf({"[HEADER_BEGIN]", "\x1b[1;5;44;33m\x07@NAME(30)\x01\xdb\xff", "[USER]", "[HEADER_END]"});
    for (const PresentationMode mode : {Frame, Plain}) {
        const RunOutput out = RunTemplate(frame, mode);
        EXPECT_EQ(FindOutputFault(out.presented, mode), "");
    }
}

/*
 * Renders one small template and prints the result.
 */
#include <gtest/gtest.h>

#include "test_support.h"

TEST(Smoke, Banner) {
    const RunOutput out = RunTemplate(CrLf({"[HEADER_BEGIN]", "Hello @NAME(10)|", "[USER]", "@NAME(20) @LOGIN_TIME(:)", "[HEADER_END]", "Bye"}));
    // Non-fatal, so the output still prints after a mismatch.
    EXPECT_EQ(out.exitCode, 0);
    std::fputs(out.presented.c_str(), stdout);
}

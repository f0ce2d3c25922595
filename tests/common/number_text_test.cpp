/*
 * Pins down how numbers become text and how text is read back, leniently or strictly.
 */
#include "common/number_text.h"

#include <gtest/gtest.h>

namespace brennik {
namespace {

// A blank stands where a negative number has its minus sign.
TEST(NumberTextTest, WritesTheSignedNumberForm) {
    EXPECT_EQ(numberText(1305), " 1305");
    EXPECT_EQ(numberText(0), " 0");
    EXPECT_EQ(numberText(-150), "-150");
}

// Blanks are skipped even between digits, and text without a leading number reads as 0.
TEST(NumberTextTest, LenientReadingTakesTheLeadingNumber) {
    struct {
        const char* text;
        double expected;
    } cases[] = {{" 1305", 1305}, {"2370abc", 2370}, {"", 0},          {"abc", 0},
                 {" -150", -150}, {"1.5", 1.5},      {" 1 305", 1305}, {"2.", 2}};
    for (const auto& c : cases) EXPECT_EQ(lenientNumber(c.text), c.expected) << c.text;
}

// A leading blank is accepted, but trailing text such as "px" leaves the result empty.
TEST(NumberTextTest, StrictReadingRefusesWhatIsNoNumber) {
    EXPECT_EQ(strictNumber(" 2805"), 2805);
    EXPECT_EQ(strictNumber("-1"), -1);
    EXPECT_FALSE(strictNumber("").has_value());
    EXPECT_FALSE(strictNumber("wide").has_value());
    EXPECT_FALSE(strictNumber("2805px").has_value());
}

TEST(NumberTextTest, RoundsHalvesToEven) {
    EXPECT_EQ(roundedNumber(1.5), 2);
    EXPECT_EQ(roundedNumber(2.5), 2);
    EXPECT_EQ(roundedNumber(0.4), 0);
}

}  // namespace
}  // namespace brennik

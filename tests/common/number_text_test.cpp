#include "common/number_text.h"

#include <gtest/gtest.h>

namespace brennik {
namespace {

TEST(NumberTextTest, WritesTheSignedNumberForm) {
    EXPECT_EQ(NumberText(1305), " 1305");
    EXPECT_EQ(NumberText(0), " 0");
    EXPECT_EQ(NumberText(-150), "-150");
}

TEST(NumberTextTest, LenientReadingTakesTheLeadingNumber) {
    struct {
        const char* text;
        double expected;
    } cases[] = {{" 1305", 1305}, {"2370abc", 2370}, {"", 0},          {"abc", 0},
                 {" -150", -150}, {"1.5", 1.5},      {" 1 305", 1305}, {"2.", 2}};
    for (const auto& c : cases) EXPECT_EQ(LenientNumber(c.text), c.expected) << c.text;
}

TEST(NumberTextTest, StrictReadingRefusesWhatIsNoNumber) {
    EXPECT_EQ(StrictNumber(" 2805"), 2805);
    EXPECT_EQ(StrictNumber("-1"), -1);
    EXPECT_FALSE(StrictNumber("").has_value());
    EXPECT_FALSE(StrictNumber("wide").has_value());
    EXPECT_FALSE(StrictNumber("2805px").has_value());
}

TEST(NumberTextTest, RoundsHalvesToEven) {
    EXPECT_EQ(RoundedNumber(1.5), 2);
    EXPECT_EQ(RoundedNumber(2.5), 2);
    EXPECT_EQ(RoundedNumber(0.4), 0);
}

}  // namespace
}  // namespace brennik

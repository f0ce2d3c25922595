#include "platform/settings/key_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brennik {
namespace {

// Keys found in any case through growth and shifts; the first line of a key counts.
TEST(KeyIndexTest, FindsEachKeyAfterGrowthAndShifts) {
    std::vector<std::string> lines;  // the key on each line
    KeyIndex index;
    auto keyOf = [&](std::size_t line) { return std::string_view(lines[line]); };
    for (int n = 0; n < 3000; ++n) {
        lines.push_back("Key" + std::to_string(n));
        index.add(lines.back(), lines.size() - 1, keyOf);
    }
    lines.push_back("KEY7");  // a second line of a key already there
    index.add(lines.back(), lines.size() - 1, keyOf);
    EXPECT_EQ(index.size(), 3000u);
    EXPECT_EQ(index.find("key7", keyOf), std::optional<std::size_t>(7));
    EXPECT_EQ(index.find("kEy2999", keyOf), std::optional<std::size_t>(2999));
    EXPECT_EQ(index.find("key3000", keyOf), std::nullopt);
    EXPECT_EQ(index.find("", keyOf), std::nullopt);

    lines.insert(lines.begin() + 10, "Inserted");
    index.shiftFrom(10);
    index.add("inserted", 10, keyOf);
    EXPECT_EQ(index.find("KEY9", keyOf), std::optional<std::size_t>(9));
    EXPECT_EQ(index.find("key10", keyOf), std::optional<std::size_t>(11));
    EXPECT_EQ(index.find("INSERTED", keyOf), std::optional<std::size_t>(10));
    for (int n = 0; n < 3000; ++n) {
        auto line = index.find("key" + std::to_string(n), keyOf);
        ASSERT_TRUE(line) << n;
        EXPECT_EQ(lines[*line], "Key" + std::to_string(n));
    }
}

}  // namespace
}  // namespace brennik

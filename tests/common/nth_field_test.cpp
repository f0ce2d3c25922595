/*
 * Runs NthField over a table of texts, delimiters and field numbers, each row as a test of its
 * own. Fields count from 1, and a number below 1 or past the last field gives an empty string. A
 * text without the delimiter has no fields at all, so even field 1 of "README" is empty. A
 * delimiter at the very start stays part of field 1: ",a,b" gives ",a" and then "b", while "a,,b"
 * does have an empty second field.
 */
#include "common/nth_field.h"

#include <gtest/gtest.h>

#include "support/case_name.h"

namespace brennik {
namespace {

struct FieldCase {
    const char* text;
    char delimiter;
    int n;
    const char* expected;
};

class NthFieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(NthFieldTest, PicksTheField) {
    const FieldCase& c = GetParam();
    EXPECT_EQ(NthField(c.text, c.delimiter, c.n), c.expected)
        << "'" << c.text << "' at '" << c.delimiter << "', field " << c.n;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NthFieldTest,
    ::testing::Values(
        FieldCase{"C:\\Docs\\a.txt,a.txt", ',', 1, "C:\\Docs\\a.txt"},
        FieldCase{"C:\\Docs\\a.txt,a.txt", ',', 2, "a.txt"},
        FieldCase{"C:\\Docs\\a.txt,a.txt", ',', 3, ""}, FieldCase{" 1305, 2370", ',', 1, " 1305"},
        FieldCase{" 1305, 2370", ',', 2, " 2370"}, FieldCase{"report.doc", '.', 1, "report"},
        FieldCase{"report.doc", '.', 2, "doc"}, FieldCase{"README", '.', 1, ""},
        FieldCase{"README", '.', 2, ""}, FieldCase{"C:\\", '\\', 1, "C:"},
        FieldCase{"C:\\", '\\', 2, ""}, FieldCase{"C:\\Docs", '\\', 2, "Docs"},
        FieldCase{".profile", '.', 1, ""}, FieldCase{",a,b", ',', 1, ",a"},
        FieldCase{",a,b", ',', 2, "b"}, FieldCase{"a,b,", ',', 3, ""},
        FieldCase{"a,,b", ',', 2, ""}, FieldCase{"a,,b", ',', 3, "b"},
        FieldCase{"a,,b,c", ',', 3, "b"}, FieldCase{" ,5", ',', 1, " "},
        FieldCase{" ,5", ',', 2, "5"}, FieldCase{"file..txt", '.', 3, "txt"},
        FieldCase{"x.y.z", '.', 3, "z"}, FieldCase{"None", ',', 2, ""},
        FieldCase{"a,b", ',', 0, ""}, FieldCase{"a,b", ',', -1, ""}, FieldCase{"", ',', 1, ""},
        // A middle dot in a safe file's name is no delimiter.
        FieldCase{"report\xC2\xB7"
                  "doc.SAFE",
                  '.', 2, "SAFE"}),
    [](const ::testing::TestParamInfo<FieldCase>& row) {
        const FieldCase& c = row.param;
        // Test names may not contain a minus sign, so field -1 is written as Minus1.
        std::string n = c.n < 0 ? "Minus" + std::to_string(-c.n) : std::to_string(c.n);
        // Whatever is neither comma nor dot is called Backslash; a row with a new delimiter needs
        // a branch here.
        std::string at = c.delimiter == ',' ? "Comma" : c.delimiter == '.' ? "Dot" : "Backslash";
        return testing::identifierFrom(c.text) + "_Field" + n + "_At" + at;
    });

}  // namespace
}  // namespace brennik

#pragma once

#include <optional>
#include <string>
#include <string_view>

// Numbers as the settings file holds them.
namespace brennik {

// The signed-number form: one leading blank before a number that is not negative (" 1305"),
// a minus sign before a negative one ("-150").
std::string numberText(long long number);

// The lenient reading: blanks skipped, the leading number taken (sign, digits, a fraction),
// 0 when the text does not begin with a number.
double lenientNumber(std::string_view text);

// The strict reading: the whole text, blanks around it aside, must be a number.
std::optional<double> strictNumber(std::string_view text);

// The nearest whole number, halves to even as the platform rounds.
long long roundedNumber(double number);

}  // namespace brennik

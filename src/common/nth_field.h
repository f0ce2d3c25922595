#pragma once

#include <string>
#include <string_view>

namespace brennik {

// Field n (from 1) of text split at delimiter. A delimiter as the very first character is no
// field boundary; a text without a delimiter after its first character has no fields, so even
// field 1 is then "". Fields come back exactly as they stand. "" whenever there is no field n.
std::string NthField(std::string_view text, char delimiter, int n);

// The same field as a view into text.
std::string_view nthFieldIn(std::string_view text, char delimiter, int n);

}  // namespace brennik

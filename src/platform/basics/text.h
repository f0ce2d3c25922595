#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Small text rules that the layer and the program share: ASCII case as Windows compares names,
// blanks at the ends, and UTF-8 boundaries.
namespace brennik {

char lowerAscii(char c);
std::string lowered(std::string_view text);
// Whether two names are equal without regard to ASCII case.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

// text without the characters of front at its start and of back at its end.
std::string_view trimmed(std::string_view text, std::string_view front = " \t",
                         std::string_view back = " \t");

// The number of UTF-8 characters in text.
std::size_t characterCount(std::string_view text);
// The first count characters of UTF-8 text.
std::string_view firstCharacters(std::string_view text, std::size_t count);
// The first bytes of UTF-8 text, at most limit of them, never ending inside a character.
std::string_view firstBytes(std::string_view text, std::size_t limit);

// "NAME" for a program name "NAME.exe" (the ending in any case); nothing for other names.
std::optional<std::string> withoutExeEnding(std::string_view name);

// Appends the UTF-8 bytes of one Unicode code point.
void appendUtf8(std::string& text, char32_t code);

}  // namespace brennik

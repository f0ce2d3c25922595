/*
 * Finds a field by counting boundaries first, then locating its two ends; NthField copies the view
 * that nthFieldIn returns, so its result does not depend on the text staying alive.
 */
#include "common/nth_field.h"

namespace brennik {

std::string NthField(std::string_view text, char delimiter, int n) {
    return std::string(nthFieldIn(text, delimiter, n));
}

// A delimiter in the first place is no boundary: ".profile" has no second field.
std::string_view nthFieldIn(std::string_view text, char delimiter, int n) {
    if (n <= 0 || text.size() < 2) return {};
    std::size_t boundaries = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == delimiter) ++boundaries;
    }
    const auto index = static_cast<std::size_t>(n);
    if (boundaries == 0 || index > boundaries + 1) return {};
    std::size_t begin = 0;
    // For field 2 of "a,b,c" the comma at 1 is the first boundary, so begin becomes 2; field 1
    // keeps begin at 0.
    for (std::size_t i = 1, seen = 0; index > 1 && i < text.size(); ++i) {
        if (text[i] == delimiter && ++seen == index - 1) {
            begin = i + 1;
            break;
        }
    }
    std::size_t end = text.size();
    for (std::size_t i = begin == 0 ? 1 : begin; i < text.size(); ++i) {
        if (text[i] == delimiter) {
            end = i;
            break;
        }
    }
    return text.substr(begin, end - begin);
}

}  // namespace brennik

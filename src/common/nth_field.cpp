#include "common/nth_field.h"

#include <vector>

namespace brennik {

std::string NthField(std::string_view text, char delimiter, int n) {
    if (n <= 0) return "";
    std::vector<std::size_t> boundaries;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == delimiter) boundaries.push_back(i);
    }
    if (boundaries.empty()) return "";
    std::size_t fieldCount = boundaries.size() + 1;
    std::size_t index = static_cast<std::size_t>(n);
    if (index > fieldCount) return "";
    std::size_t begin = index == 1 ? 0 : boundaries[index - 2] + 1;
    std::size_t end = index == fieldCount ? text.size() : boundaries[index - 1];
    return std::string(text.substr(begin, end - begin));
}

}  // namespace brennik

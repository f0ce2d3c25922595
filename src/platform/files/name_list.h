#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brennik {

// The names of a folder's files in one buffer: a listing of 100,000 files is a few allocations,
// not one a name.
class NameList {
  public:
    void add(std::string_view name) {
        text_.append(name);
        ends_.push_back(text_.size());
    }
    std::size_t size() const { return ends_.size(); }
    std::string_view operator[](std::size_t i) const {
        std::size_t start = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(text_).substr(start, ends_[i] - start);
    }

  private:
    std::string text_;
    std::vector<std::size_t> ends_;
};

}  // namespace brennik

#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brennik {

// Names in one buffer, a folder's files or the lines of a list: 100,000 of them are a few
// allocations, not one a name.
class NameList {
  public:
    void add(std::string_view name) {
        text_.append(name);
        ends_.push_back(text_.size());
    }
    // Takes the name at i out; those after it move up one.
    void remove(std::size_t i) {
        std::size_t start = i == 0 ? 0 : ends_[i - 1];
        std::size_t length = ends_[i] - start;
        text_.erase(start, length);
        ends_.erase(ends_.begin() + static_cast<std::ptrdiff_t>(i));
        for (std::size_t k = i; k < ends_.size(); ++k) ends_[k] -= length;
    }
    void clear() {
        text_.clear();
        ends_.clear();
    }
    // Room made beforehand for names of about textSize bytes in all, so that a long listing
    // is not copied as it grows.
    void reserve(std::size_t textSize, std::size_t count) {
        text_.reserve(textSize);
        ends_.reserve(count);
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

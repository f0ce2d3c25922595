#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brennik {

// Names in one buffer, a folder's files or the lines of a list: 100,000 of them are a few
// allocations, not one a name. Each name is followed in the buffer by a NUL, which no name
// holds, so that a name's end can be told from where it starts alone.
class NameList {
  public:
    void add(std::string_view name) {
        text_.append(name);
        ends_.push_back(text_.size());
        text_.push_back('\0');
    }
    // Takes the name at i out; those after it move up one.
    void remove(std::size_t i) {
        std::size_t start = startOf(i);
        std::size_t length = ends_[i] + 1 - start;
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
        text_.reserve(textSize + count);
        ends_.reserve(count);
    }
    std::size_t size() const { return ends_.size(); }
    std::string_view operator[](std::size_t i) const {
        std::size_t start = startOf(i);
        return std::string_view(text_).substr(start, ends_[i] - start);
    }

    // Where the name at i starts in the buffer.
    std::size_t startOf(std::size_t i) const { return i == 0 ? 0 : ends_[i - 1] + 1; }
    // Whether the name that starts at start is name; start is one that startOf gave.
    bool holdsAt(std::size_t start, std::string_view name) const {
        return name.find('\0') == std::string_view::npos &&
               text_.compare(start, name.size(), name) == 0 && text_[start + name.size()] == '\0';
    }

    // The buffer from start on, for asking the processor to fetch a name ahead of its use.
    const char* dataAt(std::size_t start) const { return text_.data() + start; }

  private:
    std::string text_;
    std::vector<std::size_t> ends_;
};

}  // namespace brennik

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// The keys of a settings section: which line holds a key, found without regard to case. Only
// line numbers and hashes are kept (eight bytes a slot); the keys themselves stay in the
// lines, which keyOf(line) reads back to tell keys of one hash apart.
namespace brennik {

class KeyIndex {
  public:
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

    // The line holding key, if any.
    template <typename KeyOf>
    std::optional<std::size_t> find(std::string_view key, KeyOf&& keyOf) const {
        if (slots_.empty()) return std::nullopt;
        std::uint32_t hash = hashOf(key);
        for (std::size_t at = hash & mask();; at = (at + 1) & mask()) {
            const Slot& slot = slots_[at];
            if (slot.linePlusOne == 0) return std::nullopt;
            if (slot.hash == hash && sameKey(keyOf(slot.linePlusOne - 1), key)) {
                return slot.linePlusOne - 1;
            }
        }
    }

    // Adds key on line unless the key is there already (the first line of a key counts);
    // whether it was added.
    template <typename KeyOf>
    bool add(std::string_view key, std::size_t line, KeyOf&& keyOf) {
        if (find(key, keyOf)) return false;
        if ((count_ + 1) * 5 > slots_.size() * 4) grow();
        place(hashOf(key), static_cast<std::uint32_t>(line + 1));
        ++count_;
        return true;
    }

    // Lines at or after line move one down, for a line put in before them.
    void shiftFrom(std::size_t line);

    // Whether two keys are one: without regard to case.
    static bool sameKey(std::string_view a, std::string_view b);

  private:
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t linePlusOne = 0;  // 0: empty
    };

    static std::uint32_t hashOf(std::string_view key);
    std::size_t mask() const { return slots_.size() - 1; }
    void place(std::uint32_t hash, std::uint32_t linePlusOne);
    void grow();

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

}  // namespace brennik

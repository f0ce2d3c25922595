#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/files/name_list.h"

namespace brennik {

// Whether a folder's listing holds a name, exactly as spelled: a table of the names' places,
// open addressing, four bytes a slot and twice as many slots as names.
class NameIndex {
  public:
    NameIndex() = default;
    explicit NameIndex(const NameList& names) : names_(&names) {
        std::size_t slots = 16;
        while (slots < 2 * names.size()) slots <<= 1;
        slots_.assign(slots, kEmpty);
        for (std::size_t i = 0; i < names.size(); ++i) {
            std::size_t at = firstSlot(names[i]);
            while (slots_[at] != kEmpty) at = (at + 1) & (slots - 1);
            slots_[at] = static_cast<std::uint32_t>(i);
        }
    }

    bool contains(std::string_view name) const {
        if (!names_) return false;
        for (std::size_t at = firstSlot(name);; at = (at + 1) & (slots_.size() - 1)) {
            if (slots_[at] == kEmpty) return false;
            if ((*names_)[slots_[at]] == name) return true;
        }
    }

  private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;

    std::size_t firstSlot(std::string_view name) const {
        return std::hash<std::string_view>{}(name) & (slots_.size() - 1);
    }

    const NameList* names_ = nullptr;
    std::vector<std::uint32_t> slots_;
};

}  // namespace brennik

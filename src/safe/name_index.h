#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/files/name_list.h"

namespace brennik {

// Whether a folder's listing holds a name, exactly as spelled: open addressing over eight-byte
// slots, at least a quarter more than names. A slot holds where its name starts in the list's
// buffer and part of its hash, so that a look-up reads the slot and the name and nothing else.
class NameIndex {
  public:
    NameIndex() = default;
    explicit NameIndex(const NameList& names) : names_(&names) {
        std::size_t slots = 16;
        while (slots * 4 < names.size() * 5) slots <<= 1;
        slots_.assign(slots, kEmpty);
        for (std::size_t i = 0; i < names.size(); ++i) {
            std::uint64_t hash = hashOf(names[i]);
            std::size_t at = hash & (slots - 1);
            while (slots_[at] != kEmpty) at = (at + 1) & (slots - 1);
            slots_[at] = slotOf(names.startOf(i), hash);
        }
    }

    bool contains(std::string_view name) const {
        return names_ &&
               anyCandidate(name, [&](std::size_t start) { return names_->holdsAt(start, name); });
    }

    // A look-up soon to come: fetchSlot asks the processor for the memory of name's first slot,
    // and fetchName, a while later, for that of the name the slot points at.
    void fetchSlot(std::string_view name) const {
        if (names_) __builtin_prefetch(&slots_[hashOf(name) & (slots_.size() - 1)]);
    }
    void fetchName(std::string_view name) const {
        if (!names_) return;
        anyCandidate(name, [&](std::size_t start) {
            __builtin_prefetch(names_->dataAt(start));
            return true;
        });
    }

  private:
    // The low 40 bits say where a name starts (a terabyte of names), the high 24 part of its hash.
    static constexpr unsigned kStartBits = 40;
    static constexpr std::uint64_t kStartMask = (std::uint64_t{1} << kStartBits) - 1;
    static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};

    // Gives take where each name of name's hash part starts, in probe order, until take says
    // yes; whether it did.
    template <typename Take>
    bool anyCandidate(std::string_view name, Take take) const {
        const std::uint64_t hash = hashOf(name);
        const std::uint64_t tag = tagOf(hash);
        for (std::size_t at = hash & (slots_.size() - 1);; at = (at + 1) & (slots_.size() - 1)) {
            const std::uint64_t slot = slots_[at];
            if (slot == kEmpty) return false;
            if ((slot >> kStartBits) == tag && take(slot & kStartMask)) return true;
        }
    }

    static std::uint64_t hashOf(std::string_view name) {
        return std::hash<std::string_view>{}(name);
    }
    // The tag is the hash's top bits, which the slot's place does not use, with its last bit
    // clear so that no slot reads as empty.
    static std::uint64_t tagOf(std::uint64_t hash) { return (hash >> kStartBits) & 0xFFFFFE; }
    static std::uint64_t slotOf(std::size_t start, std::uint64_t hash) {
        return (tagOf(hash) << kStartBits) | start;
    }

    const NameList* names_ = nullptr;
    std::vector<std::uint64_t> slots_;
};

}  // namespace brennik

/*
 * An open-addressing hash table with linear probing. A search ends at the first empty slot, so
 * add() grows the table before it would be over four fifths full, and no entry is taken out
 * singly.
 */
#include "platform/settings/key_index.h"

#include "platform/basics/text.h"

namespace brennik {

namespace {

// A power of two, because mask() is the size less one; doubling keeps it so.
constexpr std::size_t kFirstSize = 16;

}  // namespace

std::uint32_t KeyIndex::hashOf(std::string_view key) {
    // FNV-1a over the lower-case key.
    std::uint32_t hash = 2166136261u;
    for (char c : key) {
        hash ^= static_cast<unsigned char>(lowerAscii(c));
        hash *= 16777619u;
    }
    return hash;
}

bool KeyIndex::sameKey(std::string_view a, std::string_view b) { return equalsIgnoringCase(a, b); }

void KeyIndex::place(std::uint32_t hash, std::uint32_t linePlusOne) {
    std::size_t at = hash & mask();
    while (slots_[at].linePlusOne != 0) at = (at + 1) & mask();
    slots_[at] = {hash, linePlusOne};
}

void KeyIndex::grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? kFirstSize : old.size() * 2, Slot{});
    // The stored hashes place the entries again without reading their keys.
    for (const Slot& slot : old) {
        if (slot.linePlusOne != 0) place(slot.hash, slot.linePlusOne);
    }
}

void KeyIndex::shiftFrom(std::size_t line) {
    for (Slot& slot : slots_) {
        if (slot.linePlusOne != 0 && slot.linePlusOne - 1 >= line) ++slot.linePlusOne;
    }
}

}  // namespace brennik

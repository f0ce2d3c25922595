#pragma once

#include <set>
#include <string>

#include "platform/basics/text.h"

// The safe files of the list that an unlock of this run found damaged or no safe file at all:
// they cannot be unlocked, so their entries may leave the list by hand.
namespace brennik {

class UnopenableSafeFiles {
  public:
    // Windows paths, without regard to case, as the platform compares them.
    void add(const std::string& safeFile) { files_.insert(lowered(safeFile)); }
    bool holds(const std::string& safeFile) const { return files_.contains(lowered(safeFile)); }

  private:
    std::set<std::string> files_;
};

}  // namespace brennik

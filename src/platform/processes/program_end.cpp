#include "platform/processes/program_end.h"

#include <cstdio>
#include <cstdlib>

namespace brennik {

void ImmediateProgramEnd::endAtOnce() {
    if (!removedAtEnd_.empty()) std::remove(removedAtEnd_.c_str());
    std::fflush(nullptr);
    std::_Exit(0);
}

}  // namespace brennik

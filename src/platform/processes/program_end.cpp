/*
 * Flushes the open stdio streams, then exits with code 0 without running destructors or atexit
 * handlers.
 */
#include "platform/processes/program_end.h"

#include <cstdio>
#include <cstdlib>

namespace brennik {

void ImmediateProgramEnd::endAtOnce() {
    std::fflush(nullptr);
    std::_Exit(0);
}

}  // namespace brennik

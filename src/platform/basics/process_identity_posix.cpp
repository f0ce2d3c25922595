#include "platform/basics/process_identity.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace brennik {

long currentProcessId() { return static_cast<long>(::getpid()); }

bool processIsRunning(long id) {
    if (id <= 0) return false;
    // Another user's process answers EPERM: it runs.
    return ::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

}  // namespace brennik

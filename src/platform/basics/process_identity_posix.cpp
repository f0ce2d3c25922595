/*
 * Answers questions about processes and processors directly from the system's own calls.
 */
#include "platform/basics/process_identity.h"

#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace brennik {

long currentProcessId() { return static_cast<long>(::getpid()); }

bool processIsRunning(long id) {
    // kill takes 0 and negative ids as process groups, so they are turned away; signal 0 then only
    // probes.
    if (id <= 0) return false;
    // Another user's process answers EPERM: it runs.
    return ::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

unsigned usableProcessors() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        int count = CPU_COUNT(&allowed);
        if (count > 0) return static_cast<unsigned>(count);
    }
    // Reached when the affinity query fails; hardware_concurrency may answer 0 for "unknown".
    unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? cores : 1;
}

}  // namespace brennik

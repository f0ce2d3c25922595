#pragma once

// Which processes run: stands in for the platform's process ids, which name temporary files,
// and how many processors this one may use.
namespace brennik {

// This process's id, which names its temporary files.
long currentProcessId();
// Whether a process of this id still runs (a temporary named after a dead one is left over).
bool processIsRunning(long id);
// The processors this process may run on: fewer than the machine has where its affinity says
// so (taskset, a container's share); at least 1.
unsigned usableProcessors();

}  // namespace brennik

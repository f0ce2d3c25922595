#pragma once

// Which processes run: stands in for the platform's process ids, which name temporary files.
namespace brennik {

// This process's id, which names its temporary files.
long currentProcessId();
// Whether a process of this id still runs (a temporary named after a dead one is left over).
bool processIsRunning(long id);

}  // namespace brennik

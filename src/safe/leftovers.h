#pragma once

#include <string>
#include <vector>

#include "common/program_services.h"

// What an interrupted lock or unlock leaves in the folders of the safe list: archives, which
// may hold the only copy of a file and are left for the user, and the archiver's hidden
// temporaries of runs that have ended, which nothing needs.
namespace brennik {

struct Leftovers {
    std::vector<std::string> archives;  // Windows paths
    int removedTemporaries = 0;
};

// The folder of a safe-list record, ending in "\"; "" for a record without one.
std::string recordFolder(const std::string& record);

// Looks in the given folders of safe-list records. An archive counts when it is the ".ZIP" of a
// lock ("report·doc.ZIP") beside its plain file, or of an unlock ("report.ZIP") whose safe file
// is gone. The archiver's temporaries whose process no longer runs are removed: its own
// ".pkzip25-<process>.tmp" and ".part", and those that earlier versions named after what they
// stood for (".<stem>.ZIP.<process>.tmp", ".<entry>.<process>.part"); nothing else is touched.
Leftovers findLeftovers(ProgramServices& services, const std::vector<std::string>& folders);

// The start-up's one message about leftover archives; "" when there are none.
std::string leftoverMessage(const std::vector<std::string>& archives);

}  // namespace brennik

#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/program_services.h"

// What an interrupted lock or unlock leaves in the folders of the safe list: archives, which
// may hold the only copy of a file and are left for the user, and the archiver's hidden
// temporaries of runs that have ended, which nothing needs.
namespace brennik {

struct Leftovers {
    std::vector<std::string> archives;  // Windows paths
    int removedTemporaries = 0;
    std::vector<std::string> finishedLocks;     // safe files given their name, Windows paths
    std::vector<std::string> finishedUnlocks;   // safe files given their name back
    std::vector<std::string> plainFilesBeside;  // plain files that stand beside those
    std::vector<std::string> missingSafeFiles;  // the stored paths of entries without one
    // Folders where a lock's overwrite of its plain file was finished, Windows paths.
    std::vector<std::string> finishedRemovals;
};

// A folder whose files were listed already (by the browser): every regular file, hidden ones too.
struct ListedFolder {
    std::string folder;  // Windows path ending in "\"
    std::vector<std::string> files;
};

// The start-up's look at what interrupted locks and unlocks left, made as the safe list is read:
// each record is checked as it goes by, its folder listed once, the first time a record names it.
//
// A record's safe file is looked up in its folder's listing: where a whole "<stem·ext>.ZIP"
// stands alone in its place (a lock cut short after the archive was made and the plain file
// deleted) it is given its safe name; where a whole "<stem>.ZIP" holding the entry's file stands
// instead (an unlock cut short), it gets its safe name back, and a plain file beside it is noted;
// where none of them stands, the entry is noted as missing its safe file. Nothing leaves the list
// or the settings file, and no record costs a look at the disk of its own.
//
// At the end every folder looked in (and where the last lock ran) is scanned. An archive counts
// when it is the ".ZIP" of a lock ("report·doc.ZIP") beside its plain file, whether or not a
// record names it, or of an unlock ("report.ZIP") whose safe file is gone. A plain file that a
// lock cut short left under its wipe name is overwritten and removed: the lock recorded its
// safe file before it gave it that name. The archiver's
// temporaries whose process no longer runs are removed: its own ".pkzip25-<process>.tmp" and
// ".part", and those that earlier versions named after what they stood for
// (".<stem>.ZIP.<process>.tmp", ".<entry>.<process>.part"); nothing else is touched.
class LeftoverSearch {
  public:
    // A folder of listed is looked at in the files given, not listed again.
    explicit LeftoverSearch(ProgramServices& services, std::vector<ListedFolder> listed = {});
    ~LeftoverSearch();
    LeftoverSearch(const LeftoverSearch&) = delete;
    LeftoverSearch& operator=(const LeftoverSearch&) = delete;

    void checkRecord(std::string_view record);
    // Scans the folders of the records checked and lastFolders too; all that was found.
    Leftovers finish(const std::vector<std::string>& lastFolders);

  private:
    struct Search;
    std::unique_ptr<Search> search_;
};

// The start-up's one message about all it found; "" when there is nothing to say.
std::string startupCheckMessage(const Leftovers& found);

// What it says of leftover archives; "" when there are none.
std::string leftoverMessage(const std::vector<std::string>& archives);

}  // namespace brennik

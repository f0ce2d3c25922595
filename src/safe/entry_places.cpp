#include "safe/entry_places.h"

#include "common/nth_field.h"
#include "platform/files/host_path.h"

namespace brennik {

std::optional<SafeFileNames> entryNames(SafeContext& c, int position) {
    SafeRecord record = c.safeList.record(position);
    if (!record.found()) return std::nullopt;
    return SafeFileNames::ofRecord(record.value, NthField(record.value, ',', 2));
}

std::string entryFolder(SafeContext& c, int position) {
    auto names = entryNames(c, position);
    return names ? names->folder() : "";
}

int entryOfSafeFile(SafeContext& c, const std::string& windowsPath) {
    // Only entries of the name its lock gave are looked at, from the lines in memory: a drop
    // must not look at every safe file of a long list.
    auto locked = lockedNameOf(windowsBaseName(windowsPath));
    if (!locked) return 0;
    auto wanted = c.services.files.identity(windowsPath);
    if (!wanted.ok()) return 0;
    for (int position = 1; position < c.safeList.lineCount(); ++position) {
        if (c.safeList.line(position) != *locked) continue;
        auto names = entryNames(c, position);
        if (!names) continue;
        auto found = c.services.files.identity(names->safeFile());
        if (found.ok() && found.value == wanted.value) return position;
    }
    return 0;
}

}  // namespace brennik

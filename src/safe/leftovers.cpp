#include "safe/leftovers.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "common/nth_field.h"
#include "platform/processes/archiver_contract.h"
#include "platform/processes/process_starter.h"
#include "platform/basics/text.h"
#include "safe/safe_names.h"

namespace brennik {

namespace {

constexpr std::size_t kArchivesNamed = 5;

// An archiver temporary's name: ".pkzip25-", the process id, then ".tmp" for an archive being
// written or ".part" for a file being extracted. Earlier versions named what it stands for
// instead: "." and an archive "<stem>.ZIP" or an entry's file name, "." and the process id,
// then ".tmp" or ".part", and for libzip's own temporaries a dot and six characters more.
struct Temporary {
    std::string of;  // empty in the names that are the archiver's by their form
    long owner = 0;
    bool extracting = false;
};

std::optional<Temporary> asArchiverTemporary(const std::string& name) {
    auto temporary = parseArchiverTemporary(name);
    if (!temporary) return std::nullopt;
    return Temporary{"", temporary->owner, temporary->kind == TemporaryKind::PlainText};
}

std::optional<Temporary> asTemporary(const std::string& name) {
    if (auto temporary = asArchiverTemporary(name)) return temporary;
    if (!name.starts_with('.')) return std::nullopt;
    for (const char* ending : {".tmp", ".part"}) {
        auto at = name.rfind(ending);
        if (at == std::string::npos) continue;
        std::string rest = name.substr(at + std::char_traits<char>::length(ending));
        if (!rest.empty() && !(rest.size() == 7 && rest[0] == '.')) continue;
        auto dot = name.rfind('.', at - 1);
        if (dot == std::string::npos || dot == 0) continue;
        std::string digits = name.substr(dot + 1, at - dot - 1);
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        return Temporary{name.substr(1, dot - 1), std::atol(digits.c_str()),
                         std::string(ending) == ".part"};
    }
    return std::nullopt;
}

// The names of the safe list's entries, read only when an archive asks for them.
class EntryNames {
  public:
    explicit EntryNames(ProgramServices& services) : services_(services) {}
    const std::vector<std::string>& get() {
        if (!read_) {
            services_.settings.readSafeList(
                [this](const std::string& record) { names_.push_back(NthField(record, ',', 2)); });
            read_ = true;
        }
        return names_;
    }

  private:
    ProgramServices& services_;
    std::vector<std::string> names_;
    bool read_ = false;
};

}  // namespace

std::string recordFolder(const std::string& record) {
    std::string path = NthField(record, ',', 1);
    auto slash = path.find_last_of('\\');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

Leftovers findLeftovers(ProgramServices& services, const std::vector<std::string>& folders) {
    EntryNames entries(services);
    Leftovers found;
    for (const std::string& folder : folders) {
        auto listed = services.files.listAllFiles(folder);
        if (!listed.ok()) continue;
        for (const std::string& file : listed.value) {
            if (auto temporary = asTemporary(file)) {
                // Only what the archiver names so, for an archive or a safe-list entry, is ours.
                const auto& names = entries.get();
                bool ours = temporary->of.empty() ||
                            (temporary->extracting ? std::find(names.begin(), names.end(),
                                                               temporary->of) != names.end()
                                                   : extensionOf(temporary->of) == "ZIP");
                if (ours && temporary->owner != currentProcessId() &&
                    !processIsRunning(temporary->owner) &&
                    !failed(services.files.removeFile(folder + file))) {
                    ++found.removedTemporaries;
                }
                continue;
            }
            if (!equalsIgnoringCase(extensionOf(file), "zip") || file.starts_with('.')) continue;
            std::string stem = file.substr(0, file.size() - 4);
            for (const std::string& name : entries.get()) {
                bool ofALock = stem == SafeStem(name) && services.files.fileExists(folder + name);
                bool ofAnUnlock = stem == NthField(name, '.', 1) &&
                                  !services.files.fileExists(folder + SafeStem(name) + ".SAFE");
                if (ofALock || ofAnUnlock) {
                    found.archives.push_back(folder + file);
                    break;
                }
            }
        }
    }
    std::sort(found.archives.begin(), found.archives.end());
    return found;
}

std::string leftoverMessage(const std::vector<std::string>& archives) {
    if (archives.empty()) return "";
    std::string text = archives.size() == 1
                           ? "A lock or unlock was cut short and left this archive:\r"
                           : "Locks or unlocks were cut short and left these archives:\r";
    for (std::size_t i = 0; i < archives.size() && i < kArchivesNamed; ++i) {
        text += archives[i] + "\r";
    }
    if (archives.size() > kArchivesNamed) {
        text += "and " + std::to_string(archives.size() - kArchivesNamed) + " more.\r";
    }
    return text +
           "It may hold the only copy of a file. Brennik leaves it as it is:\ropen it "
           "with the password and the long suffix, or remove it.";
}

}  // namespace brennik

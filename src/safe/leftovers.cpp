#include "safe/leftovers.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>

#include "archiver/zip_records.h"
#include "common/nth_field.h"
#include "platform/basics/process_identity.h"
#include "platform/basics/text.h"
#include "platform/processes/archiver_contract.h"
#include "safe/name_index.h"
#include "safe/plain_file_removal.h"
#include "safe/safe_names.h"

namespace brennik {

namespace {

constexpr std::size_t kArchivesNamed = 5;

std::span<const unsigned char> asBytes(const std::string& bytes) {
    return {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()};
}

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

// A folder of the safe list, listed once: its files, and an index of them by name.
struct FolderListing {
    std::string folder;  // as the records spell it
    NameList files;
    NameIndex index;  // over files: a listing stays where the map put it
    // Whether it holds what the scan for leftovers looks at by name: hidden files and archives.
    bool holdsCandidates = false;

    bool has(std::string_view name) const { return index.contains(name); }
};

// Hidden files and archives ("<name>.zip", any case), which the scan looks at by name.
bool mayBeLeftover(std::string_view file) {
    if (file.starts_with('.')) return true;
    auto dot = file.find('.');
    if (dot == std::string_view::npos) return false;
    std::string_view extension = file.substr(dot + 1);
    extension = extension.substr(0, extension.find('.'));
    return equalsIgnoringCase(extension, "zip");
}

// Each folder listed once, when it is first asked for: from the files given for it, else from
// the disk. A folder that cannot be listed is asked for once too.
class FolderLister {
  public:
    FolderLister(ProgramServices& services, std::vector<ListedFolder> given)
        : services_(services), given_(std::move(given)) {}

    // nullptr for a folder that cannot be listed.
    const FolderListing* listingOf(std::string_view folder) {
        if (cached_ && folder == cachedFolder_) return cachedListing_;
        cachedFolder_.assign(folder);
        cached_ = true;
        const std::string key = lowered(folder);
        auto found = listings_.find(key);
        if (found == listings_.end()) {
            found = listings_.emplace(key, std::in_place).first;
            if (!list(cachedFolder_, *found->second)) found->second.reset();
        }
        cachedListing_ = found->second ? &*found->second : nullptr;
        return cachedListing_;
    }

    bool anyCandidates() const { return anyCandidates_; }

    template <typename Visit>
    void forEachListing(Visit visit) const {
        for (const auto& [key, listing] : listings_) {
            if (listing) visit(*listing);
        }
    }

  private:
    // Lists folder into its place in the map, where its index stays over its files.
    bool list(const std::string& folder, FolderListing& listing) {
        listing.folder = folder;
        if (!readFiles(folder, listing.files)) return false;
        listing.index = NameIndex(listing.files);
        for (std::size_t i = 0; i < listing.files.size() && !listing.holdsCandidates; ++i) {
            listing.holdsCandidates = mayBeLeftover(listing.files[i]);
        }
        anyCandidates_ = anyCandidates_ || listing.holdsCandidates;
        return true;
    }

    bool readFiles(const std::string& folder, NameList& files) {
        for (const ListedFolder& given : given_) {
            if (!equalsIgnoringCase(given.folder, folder)) continue;
            for (const std::string& file : given.files) files.add(file);
            return true;
        }
        auto listed = services_.files.listAllFileNames(folder);
        if (!listed.ok()) return false;
        files = std::move(listed.value);
        return true;
    }

    ProgramServices& services_;
    std::vector<ListedFolder> given_;
    // By folder, without regard to case; nodes, so that an index stays over its listing.
    std::unordered_map<std::string, std::optional<FolderListing>> listings_;
    bool anyCandidates_ = false;
    bool cached_ = false;
    std::string cachedFolder_;
    const FolderListing* cachedListing_ = nullptr;
};

// Whether an archive ends as every archive of ours does, with its end record: an add names it
// only once it is whole, so that end tells it from a file cut short by a copy.
bool looksWhole(ProgramServices& services, const std::string& archive) {
    auto end = services.files.readEnd(archive, zip::EndRecord::kSize);
    if (!end.ok() || end.value.size() != zip::EndRecord::kSize) return false;
    zip::EndRecord record;
    std::span<const unsigned char> bytes = asBytes(end.value);
    return record.decodeFrom(bytes);
}

// Whether a name of an archive's form is a link: no lock or unlock makes one, so it is no
// archive of theirs, whatever it points at.
bool isLink(ProgramServices& services, const std::string& path) {
    auto links = services.files.links(path);
    return links.ok() && links.value.symbolicLink;
}

// Whether an archive's first entry is named name, as an add names the file it packs.
bool holdsEntryNamed(ProgramServices& services, const std::string& archive, std::string_view name) {
    auto start = services.files.readStart(archive, zip::LocalHeader::kFixedSize + name.size());
    if (!start.ok()) return false;
    zip::LocalHeader header;
    std::span<const unsigned char> bytes = asBytes(start.value);
    if (!header.decodeFixedFrom(bytes) || header.nameSize != name.size()) return false;
    // Only the name is read: the extra fields that follow it do not matter here.
    header.extraSize = 0;
    return header.decodeNameAndExtraFrom(bytes) && header.name == name;
}

// The fields of a record, "<stored path>,<name>", looked at where they stand.
struct RecordFields {
    std::string_view storedPath;
    std::string_view folder;  // ending in "\"
    std::string_view name;
};

RecordFields fieldsOf(std::string_view record) {
    auto comma = record.find(',');
    std::string_view stored = record.substr(0, comma);
    std::string_view name;
    if (comma != std::string_view::npos) {
        name = record.substr(comma + 1);
        name = name.substr(0, name.find(','));
    }
    auto slash = stored.find_last_of('\\');
    std::string_view folder = slash == std::string_view::npos ? "" : stored.substr(0, slash + 1);
    return {stored, folder, name};
}

// Each record's safe file, looked up in its folder's listing as the records go by: a lock cut
// short after its archive was made is finished, and a safe file that is not there is noted.
//
// A look-up in a long listing misses the cache twice, for its slot and for its name. So a record
// is checked only some records after it came: its slot is fetched as it comes, its name halfway,
// while the records before it are checked. What is done and found keeps the records' order.
class SafeFileCheck {
  public:
    SafeFileCheck(ProgramServices& services, FolderLister& lister, Leftovers& found)
        : services_(services), lister_(lister), found_(found) {}

    void check(std::string_view record) {
        RecordFields fields = fieldsOf(record);
        if (fields.name.empty()) return;
        if (waiting_ == kRing) checkOldest();
        Waiting& next = ring_[(oldest_ + waiting_) % kRing];
        ++waiting_;
        next.record.assign(record);
        next.listing = lister_.listingOf(fields.folder);
        next.stem.clear();
        appendSafeStem(next.stem, fields.name);
        next.safeName.assign(next.stem).append(".SAFE");
        if (next.listing) next.listing->index.fetchSlot(next.safeName);
        if (waiting_ > kAhead) {
            const Waiting& halfway = ring_[(oldest_ + waiting_ - 1 - kAhead) % kRing];
            if (halfway.listing) halfway.listing->index.fetchName(halfway.safeName);
        }
    }

    // Checks the records still waiting.
    void finish() {
        while (waiting_ > 0) checkOldest();
    }

  private:
    static constexpr std::size_t kAhead = 2;
    static constexpr std::size_t kRing = 2 * kAhead;

    // A record on its way, copied: the one given lives only during the call.
    struct Waiting {
        std::string record;
        const FolderListing* listing = nullptr;  // nullptr: its folder cannot be listed
        std::string stem;                        // "<base>·<extension>"
        std::string safeName;
    };

    void checkOldest() {
        Waiting& oldest = ring_[oldest_];
        oldest_ = (oldest_ + 1) % kRing;
        --waiting_;
        checkNow(oldest);
    }

    void checkNow(const Waiting& waiting) {
        RecordFields fields = fieldsOf(waiting.record);
        const FolderListing* listing = waiting.listing;
        if (!listing) {
            found_.missingSafeFiles.emplace_back(fields.storedPath);
            return;
        }
        stem_ = waiting.stem;
        if (listing->has(waiting.safeName)) return;
        if (listing->has(named(stem_, ".ZIP")) && !isLink(services_, listing->folder + name_)) {
            // Beside its plain file it is a leftover, said as such; alone and whole, the lock's
            // last steps were cut short and are done now; else it is said as a leftover too.
            if (!listing->has(fields.name)) finishLock(listing->folder);
            return;
        }
        // An unlock cut short leaves its archive: a whole one of this entry gets its safe name
        // back, anything else is said as a leftover.
        std::string_view base = nthFieldIn(fields.name, '.', 1);
        if (listing->has(named(base, ".ZIP")) && !isLink(services_, listing->folder + name_)) {
            finishUnlock(*listing, base, fields.name);
            return;
        }
        found_.missingSafeFiles.emplace_back(fields.storedPath);
    }

  private:
    std::string_view named(std::string_view stem, const char* ending) {
        name_.assign(stem).append(ending);
        return name_;
    }

    void finishLock(const std::string& folder) {
        const std::string archive = folder + stem_ + ".ZIP";
        const std::string safeFile = folder + stem_ + ".SAFE";
        if (looksWhole(services_, archive) && !failed(services_.files.rename(archive, safeFile))) {
            services_.files.syncFolderOf(safeFile);
            found_.finishedLocks.push_back(safeFile);
        } else {
            found_.archives.push_back(archive);
        }
    }

    void finishUnlock(const FolderListing& listing, std::string_view base, std::string_view name) {
        const std::string archive = listing.folder + std::string(base) + ".ZIP";
        const std::string safeFile = listing.folder + stem_ + ".SAFE";
        if (!looksWhole(services_, archive) || !holdsEntryNamed(services_, archive, name) ||
            failed(services_.files.rename(archive, safeFile))) {
            return;
        }
        services_.files.syncFolderOf(safeFile);
        found_.finishedUnlocks.push_back(safeFile);
        // The extract may have finished too: the user then has both, and nothing is deleted.
        std::string_view plain = name;
        if (name.ends_with(kNoExtensionEnding) && !listing.has(name)) plain = base;
        if (listing.has(plain))
            found_.plainFilesBeside.push_back(listing.folder + std::string(plain));
    }

    ProgramServices& services_;
    FolderLister& lister_;
    Leftovers& found_;
    Waiting ring_[kRing];
    std::size_t oldest_ = 0;
    std::size_t waiting_ = 0;
    std::string stem_;
    std::string name_;
};

// Whether the archive stem "<base>·<extension>" is a lock's whose plain file "<base>.<extension>"
// stands in folder: a lock cut short before or after its record was written.
bool standsBesideItsPlainFile(const FolderListing& listing, const std::string& stem) {
    const std::string dot(kMiddleDot);
    for (auto at = stem.find(dot); at != std::string::npos; at = stem.find(dot, at + 1)) {
        std::string base = stem.substr(0, at);
        std::string extension = stem.substr(at + dot.size());
        if (base.empty() || extension.empty() || extension.find('.') != std::string::npos) continue;
        if (listing.has(base + "." + extension)) return true;
    }
    return false;
}

// Removes a temporary that no run writes: the archiver's own hold theirs locked while they run;
// those of earlier versions, named after what they stood for, go once their process has ended.
bool removeAbandoned(ProgramServices& services, const Temporary& temporary,
                     const std::string& path) {
    if (temporary.of.empty()) return !failed(services.files.removeAbandonedTemporary(path));
    return !processIsRunning(temporary.owner) && !failed(services.files.removeFile(path));
}

// The archiver's temporaries and the archives that interrupted locks and unlocks left in one
// folder's files.
void scanFolder(ProgramServices& services, const FolderListing& listing,
                const std::vector<std::string>& names, Leftovers& found) {
    const std::string& folder = listing.folder;
    for (std::size_t i = 0; i < listing.files.size(); ++i) {
        const std::string file(listing.files[i]);
        if (isWipeName(file)) {
            if (finishPlainFileRemoval(services.files, folder + file)) {
                found.finishedRemovals.push_back(folder);
            }
            continue;
        }
        if (auto temporary = asTemporary(file)) {
            // Only what the archiver names so, for an archive or a safe-list entry, is ours.
            bool ours = temporary->of.empty() ||
                        (temporary->extracting
                             ? std::find(names.begin(), names.end(), temporary->of) != names.end()
                             : extensionOf(temporary->of) == "ZIP");
            if (ours && temporary->owner != currentProcessId() &&
                removeAbandoned(services, *temporary, folder + file)) {
                ++found.removedTemporaries;
            }
            continue;
        }
        if (!equalsIgnoringCase(extensionOf(file), "zip") || file.starts_with('.')) continue;
        std::string stem = file.substr(0, file.size() - 4);
        bool leftBehind = standsBesideItsPlainFile(listing, stem) ||
                          std::any_of(names.begin(), names.end(), [&](const std::string& name) {
                              return stem == NthField(name, '.', 1) &&
                                     !services.files.fileExists(folder + SafeStem(name) + ".SAFE");
                          });
        if (leftBehind && !isLink(services, folder + file)) found.archives.push_back(folder + file);
    }
}

}  // namespace

struct LeftoverSearch::Search {
    Search(ProgramServices& used, std::vector<ListedFolder> listed)
        : services(used), lister(used, std::move(listed)), check(used, lister, found) {}

    ProgramServices& services;
    FolderLister lister;
    Leftovers found;
    SafeFileCheck check;
};

LeftoverSearch::LeftoverSearch(ProgramServices& services, std::vector<ListedFolder> listed)
    : search_(std::make_unique<Search>(services, std::move(listed))) {}

LeftoverSearch::~LeftoverSearch() = default;

void LeftoverSearch::checkRecord(std::string_view record) { search_->check.check(record); }

Leftovers LeftoverSearch::finish(const std::vector<std::string>& lastFolders) {
    search_->check.finish();
    for (const std::string& folder : lastFolders) search_->lister.listingOf(folder);
    // The entries' names are read again only for a scan that needs them.
    std::vector<std::string> names;
    if (search_->lister.anyCandidates()) {
        search_->services.settings.readSafeList(
            [&](std::string_view record) { names.push_back(NthField(record, ',', 2)); });
    }
    Leftovers& found = search_->found;
    search_->lister.forEachListing([&](const FolderListing& listing) {
        if (listing.holdsCandidates) scanFolder(search_->services, listing, names, found);
    });
    std::sort(found.archives.begin(), found.archives.end());
    return std::move(found);
}

namespace {

// A few of a list by name, each on a line, and how many more there are.
std::string someOf(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size() && i < kArchivesNamed; ++i) text += items[i] + "\r";
    if (items.size() > kArchivesNamed) {
        text += "and " + std::to_string(items.size() - kArchivesNamed) + " more.\r";
    }
    return text;
}

std::string finishedLocksMessage(const std::vector<std::string>& safeFiles) {
    if (safeFiles.empty()) return "";
    return (safeFiles.size() == 1
                ? std::string("A lock was cut short after its archive was made; its safe file now "
                              "has its name:\r")
                : std::string("Locks were cut short after their archives were made; their safe "
                              "files now have their names:\r")) +
           someOf(safeFiles);
}

std::string finishedUnlocksMessage(const Leftovers& found) {
    if (found.finishedUnlocks.empty()) return "";
    std::string text =
        (found.finishedUnlocks.size() == 1
             ? std::string("An unlock was cut short; its safe file has its name again and "
                           "stays in the safe list:\r")
             : std::string("Unlocks were cut short; their safe files have their names again "
                           "and stay in the safe list:\r")) +
        someOf(found.finishedUnlocks);
    if (found.plainFilesBeside.empty()) return text;
    return text +
           "The unlocked file stands beside it as well, so you have both; nothing was "
           "deleted:\r" +
           someOf(found.plainFilesBeside);
}

std::string finishedRemovalsMessage(const std::vector<std::string>& folders) {
    if (folders.empty()) return "";
    return (folders.size() == 1
                ? std::string("A lock was cut short while the old copy of its file was being "
                              "overwritten; that is done now, and the copy is gone, in:\r")
                : std::string("Locks were cut short while the old copies of their files were "
                              "being overwritten; that is done now, and the copies are gone, "
                              "in:\r")) +
           someOf(folders) + "Their safe files hold the files.";
}

std::string missingSafeFilesMessage(const std::vector<std::string>& storedPaths) {
    if (storedPaths.empty()) return "";
    if (storedPaths.size() == 1) {
        return "1 entry of the safe list has no safe file where it was locked:\r" +
               someOf(storedPaths) +
               "Moved or deleted, or on a drive that is not there now. The safe list keeps it:\r"
               "put the safe file back, or connect its drive, to unlock it; Delete on the "
               "entry takes it off the list.";
    }
    return std::to_string(storedPaths.size()) +
           " entries of the safe list have no safe file where they were locked:\r" +
           someOf(storedPaths) +
           "Moved or deleted, or on a drive that is not there now. The safe list keeps them:\r"
           "put each safe file back, or connect its drive, to unlock it; Delete on an entry "
           "takes it off the list.";
}

}  // namespace

std::string startupCheckMessage(const Leftovers& found) {
    std::string text;
    for (const std::string& part :
         {leftoverMessage(found.archives), finishedLocksMessage(found.finishedLocks),
          finishedUnlocksMessage(found), finishedRemovalsMessage(found.finishedRemovals),
          missingSafeFilesMessage(found.missingSafeFiles)}) {
        if (part.empty()) continue;
        if (!text.empty()) text += "\r\r";
        text += part;
    }
    return text;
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

#include "safe/lock_refusal.h"

#include "common/nth_field.h"
#include "platform/basics/text.h"
#include "platform/files/path_mapper.h"
#include "safe/safe_names.h"

namespace brennik {

namespace {

LockCheck refused(std::string message) { return {LockVerdict::Refused, std::move(message)}; }

// What the name alone tells: hidden files, safe files, archives and names of two extensions.
LockCheck nameRefusal(const std::string& folder, const std::string& name) {
    if (name.starts_with('.') || !PathMapper::isShowable(name)) {
        return refused(name +
                       " is a hidden file or has a name that Brennik cannot show. It cannot be "
                       "locked.");
    }
    std::string extension = lowered(NthField(name, '.', 2));
    if (extension == "safe") return refused(name + " is already Encrypted.");
    if (extension == "zip") return refused("Skipping ZIP File.");
    // The ending is the lock's own mark of a file without extension: the unlock would take it
    // off, and the file would come back under another name.
    if (name.ends_with(kNoExtensionEnding)) {
        std::string plain =
            name.substr(0, name.size() - std::string_view(kNoExtensionEnding).size());
        return refused(name + " ends in \"" + kNoExtensionEnding +
                       "\", the ending Brennik gives a file without extension while it is "
                       "locked:\rit would come back as " +
                       plain + ".\rRename it, then lock it.");
    }
    // Folder and name are joined as they stand: a dot in the folder counts too.
    if (!NthField(folder + name, '.', 3).empty()) {
        return refused("Cannot process path\\files with more than 1 extension.");
    }
    return {};
}

// What the file is: a plain, visible, writable file with no other name.
LockCheck fileRefusal(ProgramServices& services, const std::string& path, const std::string& name) {
    auto attributes = services.files.attributes(path);
    if (!attributes.ok()) return {LockVerdict::Gone, ""};
    if (attributes.value & AttributeFolder) {
        return refused(name + " is a folder. Only single files can be locked.");
    }
    if (attributes.value & AttributeHidden) {
        return refused(name +
                       " is a hidden file or has a name that Brennik cannot show. It cannot be "
                       "locked.");
    }
    // The archiver takes plain files only; a pipe would be waited on.
    if (attributes.value & AttributeDevice)
        return refused(name + " is no plain file. It cannot be locked.");
    if (attributes.value & AttributeReadOnly) {
        return refused(name + " is marked READONLY. Aborting Process.");
    }
    auto links = services.files.links(path);
    if (!links.ok()) return {};
    // The lock would delete the link and leave the file in plain text.
    if (links.value.symbolicLink) {
        return refused(name +
                       " is a link to a file elsewhere.\rLock the file itself, where it "
                       "lies.");
    }
    if (links.value.names > 1) {
        return refused(name +
                       " has other names (hard links).\rLocked here, its content would stay "
                       "readable under them.");
    }
    return {};
}

// Whether the safe list can keep the file and its names in the folder are free.
LockCheck placeRefusal(ProgramServices& services, const std::string& folder,
                       const std::string& name) {
    const SafeFileNames names = SafeFileNames::ofFile(folder, name);
    const std::string& locked = names.name();
    // A record that would not read back as written could never be unlocked.
    std::string problem = recordProblem(names.plainPath(), locked);
    if (!problem.empty()) return refused(name + " cannot be locked:\r" + problem);
    if (!services.settings.readable()) {
        return refused(name +
                       " cannot be locked:\rthe settings file cannot be read, so the safe list "
                       "could not keep it.");
    }
    if (!services.settings.writable()) {
        return refused(name +
                       " cannot be locked:\rthe settings file is read-only, so the safe list "
                       "could not keep it.");
    }
    if (services.files.fileExists(names.safeFile())) {
        return refused("A safe file named " + SafeStem(locked) + ".SAFE already exists\rin " +
                       folder + ".\r" + name + " was not locked; no file was changed.");
    }
    // An archive that stands before the add could be taken for this run's.
    if (services.files.fileExists(names.lockArchive())) {
        return refused("An archive " + SafeStem(locked) + ".ZIP from an earlier lock stands\rin " +
                       folder + ". It may hold an older copy of " + name +
                       ":\rmove it away or remove it, then lock again.\rNo file was changed.");
    }
    // A file without extension is renamed to its ".(-)" name for the lock: that name must be free.
    if (locked != name && services.files.fileExists(names.plainPath())) {
        return refused(name + " cannot be locked while " + locked + " stands beside it\rin " +
                       folder + ": " + name + " is renamed to " + locked +
                       " while it is locked.\rRename one of them, then lock again. No file was "
                       "changed.");
    }
    return {};
}

}  // namespace

LockCheck lockRefusal(ProgramServices& services, const std::string& folder,
                      const std::string& name) {
    LockCheck check = nameRefusal(folder, name);
    if (check.allowed()) check = fileRefusal(services, joinPath(folder, name), name);
    if (check.allowed()) check = placeRefusal(services, folder, name);
    return check;
}

}  // namespace brennik

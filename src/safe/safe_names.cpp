/*
 * Turns a file's folder and name into the names it carries through locking and unlocking, and a
 * safe file's name back into the locked one. The two factories of SafeFileNames settle the folder,
 * with its closing separator, and the locked name; the path methods then build on those two. Names
 * are split at dots and records at commas, and recordProblem tells beforehand whether a record
 * would survive being read back.
 */
#include "safe/safe_names.h"

#include "common/nth_field.h"
#include "common/number_text.h"
#include "platform/basics/text.h"
#include "platform/settings/profile_store.h"

namespace brennik {

std::string joinPath(const std::string& folder, const std::string& name) {
    return !folder.empty() && folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

std::string extensionOf(const std::string& name) { return NthField(name, '.', 2); }

std::string SafeStem(const std::string& name) {
    std::string stem;
    appendSafeStem(stem, name);
    return stem;
}

void appendSafeStem(std::string& stem, std::string_view name) {
    stem.append(nthFieldIn(name, '.', 1)).append(kMiddleDot).append(nthFieldIn(name, '.', 2));
}

std::optional<std::string> lockedNameOf(const std::string& safeFileName) {
    const std::string ending = ".safe";
    // The length test refuses a bare ".safe" and, by coming first, keeps the start of the substr
    // from wrapping below zero for shorter names.
    if (safeFileName.size() <= ending.size() ||
        lowered(safeFileName.substr(safeFileName.size() - ending.size())) != ending) {
        return std::nullopt;
    }
    const std::string stem = safeFileName.substr(0, safeFileName.size() - ending.size());
    const std::string dot = kMiddleDot;
    // In "report·doc" the dot is found at byte 6; it takes two bytes in UTF-8, so the extension
    // starts at byte 8.
    auto at = stem.find(dot);
    if (at == std::string::npos || stem.find(dot, at + 1) != std::string::npos) return std::nullopt;
    const std::string base = stem.substr(0, at);
    const std::string extension = stem.substr(at + dot.size());
    if (base.empty() || extension.empty() || base.starts_with('.') ||
        (base + extension).find_first_of(".,") != std::string::npos) {
        return std::nullopt;
    }
    const std::string lowerExtension = lowered(extension);
    if (lowerExtension == "safe" || lowerExtension == "zip") return std::nullopt;
    return base + "." + extension;
}

SafeFileNames SafeFileNames::ofFile(const std::string& folder, const std::string& name) {
    std::string locked = extensionOf(name).empty() ? name + kNoExtensionEnding : name;
    std::string joined = joinPath(folder, locked);
    // Cutting the name off the joined path leaves the folder with its separator, whether or not it
    // came with one: "C:\DOCS" and "README.(-)" join to 18 characters, and the first 8 are the
    // folder.
    return {joined.substr(0, joined.size() - locked.size()), locked};
}

std::optional<SafeFileNames> SafeFileNames::ofRecord(const std::string& record,
                                                     const std::string& name) {
    // The folder is the stored path less the entry's name, so that dots in folder names do
    // not matter.
    std::string stored = NthField(record, ',', 1);
    // An empty record, as a failed lookup yields, ends at the length test. Past it stored is
    // longer than name, so the folder has at least one character when back() looks at it.
    if (NthField(name, '.', 1).empty() || stored.size() <= name.size() ||
        stored.compare(stored.size() - name.size(), name.size(), name) != 0) {
        return std::nullopt;
    }
    std::string folder = stored.substr(0, stored.size() - name.size());
    if (folder.back() != '\\') return std::nullopt;
    while (folder.size() > 3 && folder.ends_with("\\\\")) folder.pop_back();
    return SafeFileNames(folder, name);
}

std::string SafeFileNames::plainName() const {
    return hasNoExtension() ? NthField(name_, '.', 1) : name_;
}

bool SafeFileNames::hasNoExtension() const { return extensionOf(name_) == kNoExtension; }

std::string SafeFileNames::stemPath() const { return folder_ + SafeStem(name_); }
std::string SafeFileNames::lockArchive() const { return stemPath() + ".ZIP"; }
// Only the base name counts here, so report.doc and report.txt in one folder share this archive
// name although their safe files differ. An unlock must be ready to find it taken.
std::string SafeFileNames::unlockArchive() const {
    return folder_ + NthField(name_, '.', 1) + ".ZIP";
}
std::string SafeFileNames::safeFile() const { return stemPath() + ".SAFE"; }
std::string SafeFileNames::drive() const { return NthField(folder_, '\\', 1); }

std::string safeRecord(const std::string& plainPath, const std::string& name) {
    return plainPath + "," + name;
}

std::string safeListKey(int count) { return count < 3 ? "1" : numberText(count - 1); }

std::string recordProblem(const std::string& plainPath, const std::string& name) {
    // A path such as C:\A,B\x.doc would make field 2 of the record "B\x.doc" instead of "x.doc",
    // and a search by name would miss the entry.
    if (plainPath.find(',') != std::string::npos) {
        return "its folder or name holds a comma, which the safe list cannot keep.";
    }
    std::string record = safeRecord(plainPath, name);
    if (characterCount(record) > ProfileStore::kBufferSize - 1) {
        return "its folder and name are longer than the safe list can keep (" +
               std::to_string(ProfileStore::kBufferSize - 1) + " characters).";
    }
    if (ProfileStore::readBack(record) != record) {
        return "its name begins or ends with a blank or holds a line break, which the safe "
               "list cannot keep.";
    }
    return "";
}

}  // namespace brennik

#pragma once

#include <optional>
#include <string>
#include <string_view>

// The naming rule of safe files: report.doc in C:\DOCS becomes C:\DOCS\report·doc.SAFE; a name
// without extension is first given the ending ".(-)".
namespace brennik {

// The extension that a file without one is given while it is locked, and its ending.
inline constexpr const char* kNoExtension = "(-)";
inline constexpr const char* kNoExtensionEnding = ".(-)";
inline constexpr const char* kMiddleDot = "\xC2\xB7";
inline constexpr const char* kSafeListHeading = "-SAFE FILES-";

// The path of name in folder, with exactly one "\" between them ("C:\" + "a.txt" is "C:\a.txt",
// and so is "C:\DOCS\" + "a.txt" "C:\DOCS\a.txt").
std::string joinPath(const std::string& folder, const std::string& name);
// Field 2 of the name split at ".": "" for a name without extension.
std::string extensionOf(const std::string& name);
// Base name, a middle dot and extension: the archive's name without an extension of its own.
std::string SafeStem(const std::string& name);
// The same, appended to stem: for a loop over many names, with no new string for each.
void appendSafeStem(std::string& stem, std::string_view name);

// The name a lock gives the file that a safe file of this name holds: "report·doc.SAFE" holds
// "report.doc", "README·(-).SAFE" holds "README.(-)" (any letter case of ".SAFE"); nothing for
// a name that no lock makes (no middle dot or two, a comma, a hidden or second extension).
std::optional<std::string> lockedNameOf(const std::string& safeFileName);

// The names of one file in the safe: report.doc in C:\DOCS is packed as report·doc.ZIP, kept
// as report·doc.SAFE and unpacked from report.ZIP; README is first named README.(-).
class SafeFileNames {
  public:
    // The file name in folder, under the name it is locked by (its ".(-)" ending given).
    static SafeFileNames ofFile(const std::string& folder, const std::string& name);
    // The file that a safe-list record (path and name) stands for; nothing when the record does
    // not end with the name it lists. Folders ending in two separators, as records of older
    // runs may, count as one.
    static std::optional<SafeFileNames> ofRecord(const std::string& record,
                                                 const std::string& name);

    // The folder, ending in "\".
    const std::string& folder() const { return folder_; }
    // The name it is locked by, as the safe list shows it: "README.(-)".
    const std::string& name() const { return name_; }
    // The name it has outside the safe: "README".
    std::string plainName() const;
    bool hasNoExtension() const;

    std::string plainPath() const { return folder_ + name_; }
    std::string stemPath() const;       // the add's archive, without extension
    std::string lockArchive() const;    // what the add writes: "report·doc.ZIP"
    std::string unlockArchive() const;  // what the extract reads: "report.ZIP"
    std::string safeFile() const;       // "report·doc.SAFE"
    std::string drive() const;          // "C:"

  private:
    SafeFileNames(std::string folder, std::string name)
        : folder_(std::move(folder)), name_(std::move(name)) {}
    std::string folder_;
    std::string name_;
};

// The safe-list record of a locked file: its full path, a comma and its name.
std::string safeRecord(const std::string& plainPath, const std::string& name);
// The settings key of the safe-list entry that stands at position in a list of count lines
// (the heading included): "1" for the first entry, else the number text (" 2", " 3").
std::string safeListKey(int count);

// Why a record of this path and name would not read back exactly as written, by the settings
// file's own read rules; "" when it would.
std::string recordProblem(const std::string& plainPath, const std::string& name);

}  // namespace brennik

#pragma once

#include <string>

// The naming rule of safe files: report.doc in C:\DOCS becomes C:\DOCS\report·doc.SAFE; a name
// without extension is first given the ending ".(-)".
namespace brennik {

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

// The safe-list record of a locked file: its full path, a comma and its name.
std::string safeRecord(const std::string& plainPath, const std::string& name);
// The settings key of the safe-list entry that stands at position in a list of count lines
// (the heading included): "1" for the first entry, else the number text (" 2", " 3").
std::string safeListKey(int count);

// Why a record of this path and name would not read back exactly as written, by the settings
// file's own read rules; "" when it would.
std::string recordProblem(const std::string& plainPath, const std::string& name);

}  // namespace brennik

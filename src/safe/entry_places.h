#pragma once

#include <optional>
#include <string>

#include "safe/safe_context.h"
#include "safe/safe_names.h"

// Where the safe list's entries stand: the files a record names, and the entry of a safe file.
namespace brennik {

// The names of the file that the entry at position stands for; nothing for the heading or a
// record that names no file.
std::optional<SafeFileNames> entryNames(SafeContext& c, int position);

// Where the entry at position was locked, for its tooltip: "C:\DOCS\"; "" when not known.
std::string entryFolder(SafeContext& c, int position);

// The position of the entry whose safe file is the file at windowsPath (the same file, by
// whatever path it is named), or 0 when no entry's is.
int entryOfSafeFile(SafeContext& c, const std::string& windowsPath);

}  // namespace brennik

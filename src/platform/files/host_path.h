#pragma once

#include <string>

// Pieces of host paths ("/home/ann/Docs/a.txt") and of Windows paths ("C:\Docs\a.txt").
namespace brennik {

// The last component: "a.txt".
std::string hostBaseName(const std::string& path);
// All but the last component: "/home/ann/Docs"; "/" for a file in the root; "." for a bare name.
std::string hostParentFolder(const std::string& path);
// folder and name with one "/" between them.
std::string hostJoin(const std::string& folder, const std::string& name);
// The last component of a Windows path.
std::string windowsBaseName(const std::string& path);

}  // namespace brennik

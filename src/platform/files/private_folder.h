#pragma once

#include <string>

#include "platform/basics/error_number.h"

// Folders that only their user may read or write in: where locks, windows and sockets are kept,
// which another user could fake through a folder of theirs or a link to a public one.
namespace brennik {

// Makes path a folder of the user's alone (its parent must stand), or closes one of the user's
// that is open to others. PermissionDenied where anything else stands there: another user's
// folder, a link, a file.
ErrorNumber makePrivateFolder(const std::string& path);

// Whether path is a folder of the user's alone, and no link.
bool isPrivateFolder(const std::string& path);

}  // namespace brennik

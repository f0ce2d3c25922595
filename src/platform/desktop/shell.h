#pragma once

#include <cstddef>
#include <string>

#include "platform/basics/error_number.h"

// The desktop shell: special folders, recent documents, file operations and change notices.
// Each call's value is the routine's own result; an error means the routine could not be
// called at all.
namespace brennik {

// Shell folder numbers.
enum ShellFolder : int {
    CSIDL_DESKTOP = 0,
    CSIDL_RECENT = 8,
    CSIDL_DESKTOPDIRECTORY = 16,
};

// File operations and their flags.
enum : unsigned { FO_MOVE = 1, FO_RENAME = 4 };
enum : unsigned { FOF_SILENT = 4, FOF_RENAMEONCOLLISION = 8 };

// A shell item list; here, the host folder it names.
struct ItemList {
    std::string hostPath;
};

// The file-operation record. from and to are lists of Windows paths, each ended by a NUL and
// the list by a second one; a single folder in to may stand alone.
struct FileOperation {
    unsigned func = 0;
    std::string from;
    std::string to;
    unsigned flags = 0;
};

class Shell {
  public:
    virtual ~Shell() = default;
    // 0 and the folder's item list, or a non-zero result for a folder that does not exist.
    virtual Result<int> specialFolderLocation(int folder, ItemList& list) = 0;
    // true and the folder's Windows path, when it fits a buffer of bufferSize characters.
    virtual Result<bool> pathFromItemList(const ItemList& list, std::size_t bufferSize,
                                          std::string& path) = 0;
    // Writes a shortcut to path into the Recent folder, named after path's file name with
    // ".lnk". Non-zero when the shortcut stands there afterwards.
    virtual Result<int> addToRecentDocuments(const std::string& path) = 0;
    // Moves or renames; 0 on success. A rename with FOF_RENAMEONCOLLISION onto a name that is
    // taken picks the next free one ("Name (2).lnk").
    virtual Result<int> fileOperation(const FileOperation& operation) = 0;
    // Tells the desktop that the folder changed; the value says whether the notice went out.
    virtual Result<bool> notifyChange(const ItemList& list) = 0;
};

}  // namespace brennik

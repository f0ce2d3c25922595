#pragma once

#include "platform/desktop/shell.h"
#include "platform/files/file_services.h"

#include <vector>

// The shell on a Linux desktop: the desktop folder is the XDG desktop folder (user-dirs.dirs,
// default ~/Desktop); the Recent folder is <system folder>/Recent; a shortcut is a symbolic link
// to the target's host file.
namespace brennik {

class HostShell final : public Shell {
  public:
    HostShell(FileServices& files, std::string home, std::string configHome,
              std::string systemFolder);

    Result<int> specialFolderLocation(int folder, ItemList& list) override;
    Result<bool> pathFromItemList(const ItemList& list, std::size_t bufferSize,
                                  std::string& path) override;
    Result<int> addToRecentDocuments(const std::string& path) override;
    Result<int> fileOperation(const FileOperation& operation) override;
    Result<bool> notifyChange(const ItemList& list) override;

    // The desktop folder as user-dirs.dirs names it.
    std::string desktopFolder() const;
    std::string recentFolder() const { return systemFolder_ + "/Recent"; }

  private:
    ErrorNumber move(const std::string& from, const std::string& to);

    FileServices& files_;
    std::string home_;
    std::string configHome_;
    std::string systemFolder_;
};

// The entries of a NUL-separated list that ends with an empty entry.
std::vector<std::string> listEntries(const std::string& list);

// The name the shell gives a file renamed onto a taken name: "Name (2).ext", "Name (3).ext", ...
std::string nameOnCollision(const std::string& name, int number);

}  // namespace brennik

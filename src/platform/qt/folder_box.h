#pragma once

#include <QListWidget>

#include <optional>
#include <string>
#include <vector>

#include "platform/files/file_services.h"

// The folder list box: the drive's root and each folder down to the open one, then the open
// folder's subfolders, indented. A double click or Enter opens an entry. Setting the path raises
// changed() when the folder differs.
namespace brennik {

class FolderBox : public QListWidget {
    Q_OBJECT
  public:
    FolderBox(FileServices& files, QWidget* parent = nullptr);

    // Opens a folder. A bare drive ("d:", or "d: [label]" as the drive box reports it) opens
    // that drive's current folder, or keeps the open folder when it is on that drive. A drive or
    // folder that cannot be read fails with its error number and leaves the box as it was.
    ErrorNumber setPath(const std::string& path);
    // The open folder ("C:\Docs"; "C:\" for a root).
    const std::string& path() const { return path_; }
    // The full path of the entry at the current index.
    std::string currentEntryPath() const;
    // The files of the open folder, from the same reading as its subfolders, once: the file
    // box then needs no reading of its own. Nothing when folder is not the open one or they
    // were taken already.
    std::optional<std::vector<std::string>> takeOpenFolderFiles(const std::string& folder);
    // Every file of that reading, hidden ones included, while its files have not been taken;
    // nothing for another folder.
    std::optional<std::vector<std::string>> openFolderAllFiles(const std::string& folder) const;

  signals:
    void changed();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    // A list without the keyboard tells no screen reader that its new current entry has it:
    // reading a folder anew (F5 in the file list) moves the current entry here.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

  private:
    void fill(const std::string& folder, const std::vector<std::string>& subfolders);
    void openEntry(QListWidgetItem* entry);

    FileServices& files_;
    std::string path_;
    std::optional<std::vector<std::string>> openFolderFiles_;
    std::vector<std::string> openFolderHiddenFiles_;
};

}  // namespace brennik

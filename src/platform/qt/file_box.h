#pragma once

#include <string>
#include <vector>

#include "platform/files/file_services.h"
#include "platform/qt/press_list_box.h"

// The file list box: the files of its folder (no folders, no hidden files), sorted without regard
// to case.
namespace brennik {

class FileBox : public PressListBox {
    Q_OBJECT
  public:
    FileBox(FileServices& files, QWidget* parent = nullptr);

    // Lists the files of folder; on an error the box keeps what it showed.
    ErrorNumber setPath(const std::string& folder);
    const std::string& path() const { return path_; }
    // Reads the folder anew.
    ErrorNumber refresh();
    // Shows files of folder that were just read (unsorted).
    void showListed(const std::string& folder, const std::vector<std::string>& listed);

    // The order of names in the box: without regard to case, as the desktop's language
    // collates them.
    static std::vector<std::size_t> sortedOrder(const std::vector<std::string>& listed);

  private:
    ErrorNumber fill(const std::string& folder);

    FileServices& files_;
    std::string path_;
};

}  // namespace brennik

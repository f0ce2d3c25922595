#pragma once

#include <QComboBox>

#include <string>
#include <vector>

#include "platform/files/file_services.h"

// The drive list box: the drives of the drive table in letter order. It reports its drive as
// the platform's drive box does: "c: [label]", or "c:" for a drive without a label. The table
// is read anew each time the box opens, so drives added while the program runs show.
namespace brennik {

class DriveBox : public QComboBox {
    Q_OBJECT
  public:
    DriveBox(FileServices& files, QWidget* parent = nullptr);

    std::string drive() const;
    // Selects the drive named by the text's first letter, in either case; raises changed()
    // only when that is another drive. DeviceUnavailable for a letter that is not listed.
    ErrorNumber setDrive(const std::string& text);

    void showPopup() override;

  signals:
    void changed();

  private:
    // Fills the box from the drive table, keeping the selected drive; raises no change.
    void fill();
    // Selects the drive shown in the box's list too.
    void markShownDriveInList();

    FileServices& files_;
    std::vector<char> letters_;
};

}  // namespace brennik

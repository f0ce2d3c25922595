#pragma once

#include <QComboBox>

#include <string>
#include <vector>

#include "platform/file_services.h"

// The drive list box: the drives of the drive table in letter order. It reports its drive as
// the platform's drive box does: "c: [label]", or "c:" for a drive without a label.
namespace brennik {

class DriveBox : public QComboBox {
    Q_OBJECT
  public:
    DriveBox(FileServices& files, QWidget* parent = nullptr);

    std::string drive() const;
    // Selects the drive named by the text's first letter, in either case; raises changed()
    // only when that is another drive. DeviceUnavailable for a letter that is not listed.
    ErrorNumber setDrive(const std::string& text);

  signals:
    void changed();

  private:
    std::vector<char> letters_;
};

}  // namespace brennik

#pragma once

#include <QWidget>

#include "common/program_services.h"

namespace brennik {

// The desktop icon window: a tiny always-on-top window with the program's icon that stands in
// for the main window. A mouse press in it, Enter or Space brings the main window back.
class DesktopIconWindow : public QWidget {
    Q_OBJECT
  public:
    explicit DesktopIconWindow(ProgramServices& services);

    // The load steps: the place from IPOS, always on top, the width.
    void load();
    // Closes the window for good, at quit; any other close brings the main window back.
    void closeForGood();

  signals:
    void pressed();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    ProgramServices& services_;
    bool closingForGood_ = false;
};

}  // namespace brennik

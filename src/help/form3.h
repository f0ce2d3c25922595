#pragma once

#include <QWidget>

#include "help/help_context.h"

namespace brennik {

// The desktop icon window: a tiny always-on-top window with the program's icon that stands in
// for the main window. A mouse press in it brings the main window back.
class Form3 : public QWidget {
    Q_OBJECT
  public:
    explicit Form3(HelpContext& context);

    // The load steps: the place from IPOS, always on top, the width.
    void load();

  signals:
    void pressed();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    HelpContext& context_;
};

}  // namespace brennik

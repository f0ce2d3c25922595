#pragma once

#include <QLabel>

#include "platform/qt/outside_drop.h"

namespace brennik {

// The picture of the safe: reports mouse presses with their button. It takes the keyboard, and
// Enter or Space on it asks for the menu as a left press does. Another program's drop of files
// on it is reported once the drop is over.
class SafePicture : public QLabel {
    Q_OBJECT
  public:
    explicit SafePicture(QWidget* parent = nullptr);

  signals:
    void pressed(Qt::MouseButton button);
    void menuRequested();
    void outsideDropped(const OutsideDrop& drop);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

}  // namespace brennik

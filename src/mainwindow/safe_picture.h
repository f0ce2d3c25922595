#pragma once

#include <QLabel>

namespace brennik {

// The picture of the safe: reports mouse presses with their button.
class SafePicture : public QLabel {
    Q_OBJECT
  public:
    using QLabel::QLabel;

  signals:
    void pressed(Qt::MouseButton button);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace brennik

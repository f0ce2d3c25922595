#pragma once

#include <QLabel>

namespace brennik {

// The picture of the safe: reports mouse presses with their button. It takes the keyboard, and
// Enter or Space on it asks for the menu as a left press does.
class SafePicture : public QLabel {
    Q_OBJECT
  public:
    explicit SafePicture(QWidget* parent = nullptr);

  signals:
    void pressed(Qt::MouseButton button);
    void menuRequested();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace brennik

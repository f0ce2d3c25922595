#pragma once

#include <QAbstractButton>
#include <QPixmap>

namespace brennik {

// A button drawn as a picture: Tab reaches it, it shows the focus, Space, Enter and a click
// press it, and a screen reader hears a push button under its accessible name.
class PictureButton : public QAbstractButton {
    Q_OBJECT
  public:
    PictureButton(const QPixmap& picture, QWidget* parent = nullptr);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QPixmap picture_;
};

}  // namespace brennik

#pragma once

#include <QListWidget>
#include <QPoint>

// A list box whose mouse press selects the entry under the pointer and is reported at once, as
// the platform's list box reports its mouse-down; the release is reported with its screen point
// so that a drag that began with the press can be dropped.
namespace brennik {

class PressListBox : public QListWidget {
    Q_OBJECT
  public:
    explicit PressListBox(QWidget* parent = nullptr);

    // The text of the entry at index, "" when there is none.
    std::string entryText(int index) const;

  signals:
    void pressed(Qt::MouseButton button);
    void released(QPoint globalPoint);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};

}  // namespace brennik

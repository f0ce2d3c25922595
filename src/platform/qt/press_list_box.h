#pragma once

#include <QListView>
#include <QPoint>

#include <functional>

#include <string>
#include <string_view>

#include "platform/qt/entry_list_model.h"

// A list box whose mouse press selects the entry under the pointer and is reported at once, as
// the platform's list box reports its mouse-down; the release is reported with its screen point
// so that a drag that began with the press can be dropped. Enter on the current entry is reported
// as entered(), the keyboard's way to what a drag does.
namespace brennik {

class PressListBox : public QListView {
    Q_OBJECT
  public:
    explicit PressListBox(QWidget* parent = nullptr);

    int count() const { return model_.rowCount(); }
    // The text of the entry at index, "" when there is none.
    std::string entryText(int index) const;
    // The first entry whose text is text, or -1.
    int rowOf(std::string_view text) const;
    // Where the entry at index is drawn, in the box's viewport.
    QRect entryPlace(int index) const;
    int currentRow() const;
    void setCurrentRow(int index);

    void addEntry(std::string_view text);
    void removeEntry(int index);
    void clearEntries();
    // The first entry heads the others: a screen reader hears it as a heading.
    void setFirstEntryHeading(bool heading) { model_.setFirstRowHeading(heading); }
    // What an entry's tooltip says, asked for when it is shown; "" for none.
    void setToolTips(std::function<std::string(int row)> toolTips) {
        model_.setToolTips(std::move(toolTips));
    }
    // For many entries at once.
    EntryListModel::Batch batch() { return EntryListModel::Batch(model_); }

  signals:
    void pressed(Qt::MouseButton button);
    void released(QPoint globalPoint);
    void entered();
    // Delete on the current entry.
    void deletePressed();
    // The right button on an entry, or the menu key or Shift+F10 on the current one: its menu,
    // to show at globalPoint.
    void entryMenuRequested(int index, QPoint globalPoint);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // An empty box shows the keyboard's place too.
    void paintEvent(QPaintEvent* event) override;

  private:
    EntryListModel model_;
};

}  // namespace brennik

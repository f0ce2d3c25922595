#pragma once

#include <QObject>
#include <QPoint>
#include <QWidget>

#include <string>

#include "mainwindow/archiver_progress_bar.h"
#include "mainwindow/browser.h"
#include "mainwindow/panels.h"
#include "mainwindow/safe_menu.h"
#include "mainwindow/safe_picture.h"
#include "platform/qt/press_list_box.h"
#include "safe/safe_context.h"

namespace brennik {

// The keyboard's way through the window and what a screen reader is told of it: the Tab round
// left to right, the names and descriptions of the controls, the menu key and Shift+F10 (a
// safe-list entry's own menu, else the safe's), F5 in the browser and Delete on an entry.
class KeyboardRoute : public QObject {
    Q_OBJECT
  public:
    struct Controls {
        SafePicture& safePicture;
        PressListBox& safeList;
        ArchiverProgressBar& progress;
        Panels& panels;
        Browser& browser;
        SafeMenu& menu;
    };
    KeyboardRoute(QWidget& window, SafeContext& context, const Controls& controls);

  private:
    void nameControls();
    void setTabRound();
    // "Locked in <folder>" of the entry at row; "" for none.
    std::string entryPlace(int row);
    // The entry's own menu: where it was locked, and the way off the list.
    void openEntryMenu(int row, QPoint globalAt);
    void openMenuOfFocus();
    void takeEntryOff(int row);

    QWidget& window_;
    SafeContext& context_;
    Controls controls_;
};

}  // namespace brennik

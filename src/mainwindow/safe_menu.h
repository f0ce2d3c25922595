#pragma once

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QWidget>

#include <string>

#include "common/program_services.h"
#include "mainwindow/window_frame.h"

namespace brennik {

// The safe's pop-up menu: the help pages, the desktop icon, minimize and exit, and the two
// switches it keeps, "Play Sounds" and "Always on Top". Its entries keep their design names
// ("DoSounds", "Form1TOP", ...).
class SafeMenu : public QObject {
    Q_OBJECT
  public:
    SafeMenu(QWidget& window, ProgramServices& services, WindowFrame& frame);

    // Opened by the keyboard: below the safe picture, which takes the keyboard.
    void openBelow(QWidget& picture);
    // Opened by a press: where the pointer is.
    void openAtPointer();

    // The switches as the settings stored them.
    void setSwitches(bool alwaysOnTop, bool playSounds);
    bool alwaysOnTop() const { return alwaysOnTopAction_->isChecked(); }
    // Plays a cue when "Play Sounds" is checked.
    void playCue(const std::string& bareName);

  private:
    QAction* addEntry(QMenu* menu, const char* objectName, const char* caption);
    void addHelpEntries();

    ProgramServices& services_;
    WindowFrame& frame_;
    QMenu* menu_;
    QAction* playSoundsAction_;
    QAction* alwaysOnTopAction_;
};

}  // namespace brennik

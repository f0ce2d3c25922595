#pragma once

#include <QObject>
#include <QWidget>

#include <string>

#include "common/app_state.h"
#include "common/program_services.h"
#include "help/help_window.h"
#include "mainwindow/desktop_icon.h"

namespace brennik {

// The main window's frame: its caption, its width and place on the screen, whether it stays on
// top, and the two windows that stand in for it or beside it, the desktop icon and the help.
class WindowFrame : public QObject {
    Q_OBJECT
  public:
    // The four widths of the window, in twips.
    static constexpr int kSafeAlone = 2805;
    static constexpr int kWithSafeList = 4305;
    static constexpr int kWithBrowser = 6315;
    static constexpr int kWithBoth = 7815;

    WindowFrame(QWidget& window, AppState& state, ProgramServices& services);

    HelpWindow& help() { return help_; }
    DesktopIcon& icon() { return icon_; }

    // Shows caption at once, before the thread waits.
    void setCaption(const std::string& caption);

    // The width that the program last gave the window, in twips; mid-slide widths lie between
    // the four, and the window never leaves their range.
    int formWidth() const { return formWidth_; }
    void setFormWidth(int width);
    // The window's outer width and height in twips: its client area, the fixed border around
    // it and, above it, the caption bar.
    int windowWidth() const;
    int windowHeight() const;

    // A later run: at the stored "left,top", kept on the screen.
    void placeAt(const std::string& position);
    // A first run: left of the screen's centre, the help window clear of it.
    void placeForFirstRun();
    void placeFirstStartHelp();
    // The place to store: "left,top" in twips.
    std::string position() const;
    // The icon window's place to store, which loads it when it is not; the window is closed.
    std::string iconPositionAtQuit();

    void setStayOnTop(bool onTop);
    // Forward with the keyboard, from behind the desktop icon too; an open dialog keeps the
    // keyboard.
    void comeForward(QWidget* keyboardKeeper);

  private:
    QWidget& window_;
    HelpWindow help_;
    DesktopIcon icon_;
    int formWidth_ = 0;
};

}  // namespace brennik

#pragma once

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QWidget>

#include <string>

#include "common/app_state.h"
#include "help/desktop_icon.h"
#include "help/help_window.h"
#include "mainwindow/form1_view.h"
#include "mainwindow/main_services.h"
#include "mainwindow/safe_picture.h"
#include "platform/qt/drive_box.h"
#include "platform/qt/file_box.h"
#include "platform/qt/folder_box.h"
#include "platform/qt/press_list_box.h"
#include "safe/archiver_runner.h"
#include "safe/forms/password_dialog.h"
#include "safe/safe_context.h"

namespace brennik {

// The main window: the safe picture, the safe list, the browser and the pop-up menu. Its load
// is the program's start-up and its close request the shutdown.
class Form1 : public QWidget {
    Q_OBJECT
  public:
    Form1(AppState& state, MainServices& services);

    // The start-up. Returns false when the program ended during it (another copy runs).
    bool load();

    // The four widths of the window, in twips.
    static constexpr int kSafeAlone = 2805;
    static constexpr int kWithSafeList = 4305;
    static constexpr int kWithBrowser = 6315;
    static constexpr int kWithBoth = 7815;

    // The window's outer width in twips: its client area and the fixed border around it.
    int windowWidth() const;
    static constexpr int kBorderTwips = 120;

    std::string caption() const { return windowTitle().toStdString(); }
    void setCaption(const std::string& caption);

    // Lays the controls out for the open safe list.
    void ShowSafeListPanel();
    // The panel buttons.
    void OpenLeftClick();
    void OpenRightClick();
    // The browser: the drive box's and the folder box's change handling.
    void Drive1Change();
    void Dir1Change();
    // Shows a help page in the help window.
    void ShowHelpPage(const std::string& page, const std::string& caption, bool captionFirst);
    HelpWindow& help() { return help_; }
    DesktopIcon& desktopIcon() { return icon_; }
    // A press on the safe picture: the desktop icon for the right button, else the menu.
    void SafeImageMouseDown(Qt::MouseButton button);
    // Picking and dropping: the presses on the two lists and the drop on the safe picture.
    void File1MouseDown(Qt::MouseButton button);
    void List1MouseDown();
    void SafeImageDragDrop();
    PasswordDialog& passwordDialog() { return password_; }
    // Plays a cue when "Play Sounds" is checked.
    void PlayCue(const std::string& bareName);

    // Controls and menu entries, under their design names.
    SafePicture* SafeImage;
    QPushButton* OpenLeft;
    QPushButton* OpenRight;
    PressListBox* List1;
    FileBox* File1;
    FolderBox* Dir1;
    DriveBox* Drive1;
    QLabel* Picture1;
    QLabel* Picture2;
    QMenu* Menu;
    QAction* Contest;
    QAction* CloseMenu;
    QAction* MinForm;
    QAction* DoSounds;
    QAction* GoIcon;
    QAction* Form1TOP;
    QMenu* IsHelp;
    QAction* HAbout;
    QAction* HelpPGM;
    QAction* HOptions;
    QAction* HelpIcon;
    QAction* HPassword;
    QAction* HTech;
    QAction* HLegal;
    QAction* DoExit;

    int FormWidth = 0;
    std::string LastDrive;
    std::string OperationMark;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildControls();
    void buildMenu();
    QAction* addMenuEntry(QMenu* menu, const char* objectName, const char* caption);
    void setFormWidth(int width);
    void moveControlsSideways(std::initializer_list<QWidget*> controls, int twips);
    void slideBrowserTo(int target);

    void loadLaterRun(const std::string& position);
    void loadFirstRun();
    void fillSafeList();
    void restoreWidth();

    bool confirmQuit();
    void saveAtQuit();
    int verifyValueAtQuit();
    std::string iconPositionAtQuit();

    void toggleAlwaysOnTop();
    void togglePlaySounds();

    void connectHelpEntries();
    void beginDrag(QLabel* source);
    void endDrag(QPoint globalPoint);
    static int dragSourceTop(int index);

    AppState& state_;
    MainServices& services_;
    HelpContext helpContext_;
    HelpWindow help_;
    DesktopIcon icon_;
    Form1View view_;
    ArchiverRunner archiver_;
    SafeContext safeContext_;
    Form2Context form2Context_;
    PasswordDialog password_;
    bool dragging_ = false;
};

}  // namespace brennik

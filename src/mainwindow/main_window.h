#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <string>

#include "common/app_state.h"
#include "common/program_services.h"
#include "help/help_window.h"
#include "mainwindow/archiver_progress_bar.h"
#include "mainwindow/desktop_icon.h"
#include "mainwindow/safe_list_box_view.h"
#include "mainwindow/safe_picture.h"
#include "mainwindow/window_places.h"
#include "platform/qt/drive_box.h"
#include "platform/qt/file_box.h"
#include "platform/qt/folder_box.h"
#include "platform/qt/press_list_box.h"
#include "safe/archiver_runner.h"
#include "safe/forms/password_dialog.h"
#include "safe/lock_refusal.h"
#include "safe/pick.h"
#include "safe/safe_context.h"
#include "safe/safe_list.h"

namespace brennik {

// What the start-up learns from the process rather than from the settings.
struct LaunchFacts {
    std::string programFolder;  // host path of the folder that holds the executables
    bool anotherCopyRunning = false;
    // The runtime folder (host path) when it is not the user's own private folder, else "".
    std::string unsafeRuntimeFolder;
    // Asks the running copy to bring its window forward, after this start said it runs.
    std::function<void()> bringRunningCopyForward;
};

// The main window: the safe picture, the safe list, the browser and the pop-up menu. Its load
// is the program's start-up and its close request the shutdown. Its controls keep their design
// names as object names ("List1", "File1", "Form1TOP", ...). Locking and unlocking see it as
// their MainWindowView.
class MainWindow : public QWidget, public MainWindowView {
    Q_OBJECT
  public:
    MainWindow(AppState& state, ProgramServices& services);

    // The start-up. Returns false when the program ended during it (another copy runs).
    bool load(const LaunchFacts& facts);
    // A later start asked for the window: it comes forward with the keyboard, from behind the
    // desktop icon too.
    void comeForward();
    // A file named on the command line, once the window stands: taken as a file dropped on the
    // safe from a file manager; a safe file that the list holds unlocks as Enter on its entry.
    void takeCommandLineFile(const std::string& hostPath);
    // A file a later start handed over: taken as that start's command line would have it, with
    // the window forward; while a message box waits for its answer, it waits too; refused while
    // a lock, an unlock or the password dialog is under way, all refused at once in one message.
    void takeHandedFile(const std::string& hostPath);
    // A safe file from outside that the list does not hold: put on the list after a question,
    // with the record its lock made, and unlocked; a name no lock makes is refused.
    void offerUnknownSafeFile(const std::string& folder, const std::string& name);

    // The four widths of the window, in twips.
    static constexpr int kSafeAlone = 2805;
    static constexpr int kWithSafeList = 4305;
    static constexpr int kWithBrowser = 6315;
    static constexpr int kWithBoth = 7815;

    // The window's outer width and height in twips: its client area, the fixed border around
    // it and, above it, the caption bar.
    int windowWidth() const;
    int windowHeight() const;
    // The width that the program last gave the window, in twips.
    int formWidth() const { return formWidth_; }
    // The drive last accepted by the drive box.
    const std::string& lastDrive() const { return lastDrive_; }

    std::string caption() const override { return windowTitle().toStdString(); }
    void setCaption(const std::string& caption) override;
    void refreshFileList() override;
    void showProgress(std::uint64_t done, std::uint64_t total) override;
    // F5: the browser reads its folder anew, its subfolders and its files.
    void rereadFolder();
    // Delete or the entry's menu: an entry whose safe file is gone leaves the list, after a
    // question.
    void takeEntryOff(int position);
    void moveBrowserTo(const std::string& drive, const std::string& folder) override;
    void unloadPasswordDialog() override;
    bool mayOverwrite(const std::string& path) override;

    // What the last press picked; the presses and every folder change set it.
    Pick pick() const { return pick_; }
    void setPick(Pick pick) { pick_ = pick; }
    // Whether the start-up's restore of the stored folder is still waiting for its change.
    bool restoringFolder() const { return restoringFolder_; }

    // Lays the controls out for the open safe list.
    void ShowSafeListPanel();
    // Shows a help page in the help window.
    void ShowHelpPage(const HelpPage& page) override;
    HelpWindow& help() { return help_; }
    DesktopIcon& desktopIcon() { return icon_; }
    PasswordDialog& passwordDialog() { return password_; }
    // Plays a cue when "Play Sounds" is checked.
    void PlayCue(const std::string& bareName);

    // The desktop session ends: saves what the quit's Yes saves and ends the program. A lock or
    // unlock in progress finishes first.
    void endSession();

    // The handlers of the panel buttons, the browser, the safe picture and the two lists.
    void onSafeListButtonClicked();
    void onBrowserButtonClicked();
    void onDriveChanged();
    void onFolderChanged();
    // Shows the files of folder in the file box, from the folder box's reading when it has
    // just read that folder.
    void showFilesOf(const std::string& folder);
    // A press on the safe picture: the desktop icon for the right button, else the menu.
    void onSafePicturePressed(Qt::MouseButton button);
    void onFilePressed(Qt::MouseButton button);
    void onSafeListPressed();
    void onFileEntered();
    void onSafeListEntered();
    void onDropOnSafe();
    // Another program's drop of files on the safe picture.
    void onOutsideDrop(const OutsideDrop& drop);
    // Opens the menu below the safe picture: the keyboard's way to it.
    void openMenuAtSafe();
    // The menu key or Shift+F10: a safe-list entry's own menu where the list has the keyboard
    // on one, else the safe's.
    void openMenuOfFocus();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildControls();
    void takeWaitingHandOvers();
    void refuseHandOver(const std::string& hostPath);
    void sayRefusedHandOvers();
    // "Locked in <folder>" of the entry at row; "" for none.
    std::string entryPlace(int row);
    // The entry's own menu: where it was locked, and the way off the list.
    void openEntryMenu(int row, QPoint globalAt);
    void buildMenu();
    void buildKeyboardRoute();
    QAction* addMenuEntry(QMenu* menu, const char* objectName, const char* caption);
    // A message box with the exclamation icon under the window's caption.
    void warn(const std::string& text);
    void setFormWidth(int width);
    void moveControlsSideways(std::initializer_list<QWidget*> controls, int twips);
    void slideBrowserTo(int target);

    // The panels' states; the buttons' captions show them.
    bool safeListOpen() const;
    bool browserOpen() const;
    void markSafeListOpen(bool open);
    void markBrowserOpen(bool open);
    // The browser's controls stand outside the window while it is closed: hidden, so that
    // neither the Tab round nor a screen reader meets them.
    void showBrowserControls(bool open);

    void lockDropped(const std::string& password);
    void unlockDropped(const std::string& password);
    void runOperation(const std::function<void()>& operation);

    void loadLaterRun(const std::string& position);
    void loadFirstRun();
    void placeFirstStartHelp();
    // Fills the safe list and says once what interrupted locks and unlocks left in the folders
    // of its records and in lastFolder, where the last lock ran (its files in lastListing when
    // the browser has read them). Whether it gave any file a new name.
    bool fillAndCheckSafeList(const std::string& lastFolder,
                              std::optional<std::vector<std::string>> lastListing);
    void restoreWidth();

    bool confirmQuit();
    void saveAtQuit();
    Verify verifyValueAtQuit();
    std::string iconPositionAtQuit();

    void toggleAlwaysOnTop();
    void togglePlaySounds();

    void connectHelpEntries();
    // The checks of a press on a list entry; true when it picked something to drop.
    bool pickFile(int index);
    // Picks the file name in folder for a lock when it may be locked; says why it may not,
    // except for a file that is gone, which the caller decides about.
    LockCheck pickPlainFile(const std::string& folder, const std::string& name);
    bool pickSafeListEntry(int index);
    void beginDrag(QLabel* source);
    void endDrag(QPoint globalPoint);
    static int dragSourceTop(int index);

    AppState& state_;
    ProgramServices& services_;
    HelpWindow help_;
    DesktopIcon icon_;
    SafeList safeEntries_;
    UnopenableSafeFiles unopenable_;
    ArchiverRunner archiver_;
    SafeContext safeContext_;
    PasswordDialog password_;

    SafePicture* safePicture_;
    ArchiverProgressBar* archiverProgress_;
    QPushButton* safeListButton_;
    QPushButton* browserButton_;
    PressListBox* safeList_;
    FileBox* fileList_ = nullptr;
    FolderBox* folderList_;
    DriveBox* driveList_;
    QLabel* fileDragIcon_;
    QLabel* entryDragIcon_;
    std::unique_ptr<SafeListBoxView> safeListView_;
    QMenu* safeMenu_;
    QAction* contestAction_;
    QAction* closeMenuAction_;
    QAction* minimizeAction_;
    QAction* playSoundsAction_;
    QAction* desktopIconAction_;
    QAction* alwaysOnTopAction_;
    QMenu* helpMenu_;
    QAction* aboutAction_;
    QAction* gettingStartedAction_;
    QAction* userOptionsAction_;
    QAction* usingIconAction_;
    QAction* forgotPasswordAction_;
    QAction* technicalSupportAction_;
    QAction* legalAction_;
    QAction* exitAction_;

    enum class Panel { Closed, Open };
    Panel safeListPanel_ = Panel::Closed;
    Panel browserPanel_ = Panel::Closed;
    int formWidth_ = 0;
    std::string lastDrive_;
    Pick pick_ = Pick::None;
    // The folder of the plain file picked last.
    std::string pickFolder_;
    // Set while the start-up points the folder box at the stored folder, whose change is not
    // the user's.
    bool restoringFolder_ = false;
    bool dragging_ = false;
    // What the open password dialog was opened for.
    struct Dropped {
        std::string name;
        std::string folder;
    };
    Dropped dropped_;
    bool operationRunning_ = false;
    bool endAfterOperation_ = false;
    // Hand-overs that came while a message box was open, taken once it is answered; and those
    // refused meanwhile, said together.
    std::vector<std::string> waitingHandOvers_;
    std::vector<std::string> refusedHandOvers_;
    QTimer* handOverWait_;
};

}  // namespace brennik

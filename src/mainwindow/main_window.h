#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

#include "common/app_state.h"
#include "common/program_services.h"
#include "mainwindow/archiver_progress_bar.h"
#include "mainwindow/browser.h"
#include "mainwindow/hand_overs.h"
#include "mainwindow/keyboard_route.h"
#include "mainwindow/panels.h"
#include "mainwindow/pick_and_drop.h"
#include "mainwindow/safe_list_box_view.h"
#include "mainwindow/safe_menu.h"
#include "mainwindow/safe_operations.h"
#include "mainwindow/safe_picture.h"
#include "mainwindow/start_up.h"
#include "mainwindow/window_frame.h"
#include "platform/qt/press_list_box.h"
#include "safe/archiver_runner.h"
#include "safe/safe_context.h"
#include "safe/safe_list.h"
#include "safe/unopenable_safe_files.h"

namespace brennik {

// The main window ("Form1"): the safe picture ("SafeImage"), the safe list ("List1") and the
// parts that own the rest, each a child object of the window: its frame, the menu, the
// browser, the panels, picking and dropping, the operations, the files from outside and the
// keyboard's route. It puts them together, is what locking and unlocking see of the window,
// and runs the start-up and the shutdown.
class MainWindow : public QWidget, public MainWindowView {
    Q_OBJECT
  public:
    MainWindow(AppState& state, ProgramServices& services);

    // The start-up. Returns false when the program ended during it (another copy runs).
    bool load(const LaunchFacts& facts);
    // A later start asked for the window: it comes forward with the keyboard, from behind the
    // desktop icon too.
    void comeForward();
    // A file named on the command line, or handed over by a later start.
    void takeCommandLineFile(const std::string& hostPath);
    void takeHandedFile(const std::string& hostPath);
    // The desktop session ends: saves what the quit's Yes saves and ends the program. A lock or
    // unlock in progress finishes first.
    void endSession();

    std::string caption() const override { return windowTitle().toStdString(); }
    void setCaption(const std::string& caption) override;
    void refreshFileList() override;
    void showProgress(std::uint64_t done, std::uint64_t total) override;
    void moveBrowserTo(const std::string& drive, const std::string& folder) override;
    void unloadPasswordDialog() override;
    bool mayOverwrite(const std::string& path) override;
    void ShowHelpPage(const HelpPage& page) override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildSafeAndList();
    void buildParts();
    bool confirmQuit();
    void saveAtQuit();
    Verify verifyValueAtQuit();

    AppState& state_;
    ProgramServices& services_;
    SafeList safeEntries_;
    UnopenableSafeFiles unopenable_;
    ArchiverRunner archiver_;
    SafeContext safeContext_;

    SafePicture* safePicture_;
    ArchiverProgressBar* archiverProgress_;
    PressListBox* safeList_;
    std::unique_ptr<SafeListBoxView> safeListView_;
    WindowFrame* frame_;
    SafeMenu* menu_;
    Browser* browser_;
    PickAndDrop* picks_;
    Panels* panels_;
    SafeOperations* operations_;
    HandOvers* handOvers_;
    bool endAfterOperation_ = false;
};

}  // namespace brennik

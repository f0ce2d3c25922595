/*
 * Builds the window's parts, connects their signals and passes most calls on to the part that does
 * the work. The safe picture and the list come first, because the later parts are given references
 * to them. A drop runs from the picture or the picks to the operations, and the end of an
 * operation comes back here. The program ends by one of two ways, closeEvent after a question or
 * endSession without one; both save through saveAtQuit before the help is unloaded.
 */
#include "mainwindow/main_window.h"

#include <QCloseEvent>
#include <QPixmap>

#include "common/number_text.h"
#include "mainwindow/control_colours.h"
#include "platform/qt/background.h"
#include "platform/qt/twips.h"
#include "platform/qt/window_role.h"
#include "platform/qt/window_system.h"
#include "safe/operation_outcomes.h"

namespace brennik {

namespace {

constexpr int kFormHeight = 2685;

}  // namespace

// Members are initialised in the order the header declares them, so safeContext_ must stay
// declared after archiver_ and safeEntries_, which it is built from. It also receives the window
// itself while the part pointers are still unset: calls through MainWindowView must wait until
// buildParts is done.
MainWindow::MainWindow(AppState& state, ProgramServices& services)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      state_(state),
      services_(services),
      safeEntries_(services.settings),
      archiver_(state, services),
      safeContext_{state, services, archiver_, *this, safeEntries_, unopenable_} {
    setObjectName("Form1");
    setAccessibleWindowRole(this, QAccessible::Window);
    setWindowIcon(QIcon(":/art/brennik.png"));
    paintBackground(this, kFormBack);
    moveInTwips(this, 1305, 2370);
    // A twip is 1/1440 inch, so at 96 dpi 7695 by 2685 twips make 513 by 179 pixels.
    setFixedSize(pixelsFromTwips(7695), pixelsFromTwips(kFormHeight));
    buildSafeAndList();
    buildParts();
}

void MainWindow::buildSafeAndList() {
    safePicture_ = new SafePicture(this);
    safePicture_->setObjectName("SafeImage");
    safePicture_->setPixmap(QPixmap(":/art/safe.bmp"));
    paintBackground(safePicture_, kControlBack);
    moveInTwips(safePicture_, 360, 120);
    safePicture_->resize(safePicture_->pixmap().size());
    archiverProgress_ = new ArchiverProgressBar(services_.windows, services_.clock, safePicture_);

    safeList_ = new PressListBox(this);
    safeList_->setObjectName("List1");
    safeList_->setFirstEntryHeading(true);
    paintBackground(safeList_, kControlBack);
    placeInTwips(safeList_, 6240, 120, 1455, 2400);
    // The view refers to the list box and safeEntries_ gets only a plain pointer to it. As a
    // member the view is destroyed before the box, which QWidget's destructor deletes as a child.
    safeListView_ = std::make_unique<SafeListBoxView>(*safeList_);
    safeEntries_.follow(safeListView_.get());
    safeList_->hide();
}

void MainWindow::buildParts() {
    // The order is fixed by what each part is given: the menu needs the frame, the picks need the
    // menu and the browser, the panels need the picks' icon, and the hand-overs need the picks and
    // the operations.
    frame_ = new WindowFrame(*this, state_, services_);
    menu_ = new SafeMenu(*this, services_, *frame_);
    browser_ = new Browser(*this, state_, services_, *safePicture_);
    safeList_->setCursor(browser_->files().cursor());
    picks_ = new PickAndDrop(*this, state_, services_, *menu_, safeEntries_,
                             {browser_->files(), *safeList_, *safePicture_});
    panels_ =
        new Panels(*this, *frame_, *browser_, {*safePicture_, *safeList_, picks_->fileDragIcon()});
    operations_ = new SafeOperations(*this, state_, services_, safeContext_, *archiverProgress_);
    handOvers_ = new HandOvers(
        *this, {safeContext_, *picks_, *operations_, *safeList_, [this] { comeForward(); }});
    // No pointer is kept, since the window owns it as its QObject parent. It comes last because
    // its constructor already uses the panels, the browser and the menu.
    new KeyboardRoute(*this, safeContext_,
                      {*safePicture_, *safeList_, *archiverProgress_, *panels_, *browser_, *menu_});

    connect(browser_, &Browser::folderChanged, picks_, &PickAndDrop::forget);
    connect(picks_, &PickAndDrop::dropped, operations_,
            [this] { operations_->askPasswordFor(picks_->current()); });
    // Completes a session end that arrived during an operation and was put off by endSession.
    connect(operations_, &SafeOperations::ended, this, [this] {
        if (endAfterOperation_) endSession();
    });
    connect(safePicture_, &SafePicture::pressed, this, [this](Qt::MouseButton button) {
        if (button == Qt::RightButton) {
            frame_->icon().ShowDesktopIcon();
        } else {
            menu_->openAtPointer();
        }
    });
    connect(safePicture_, &SafePicture::outsideDropped, handOvers_, &HandOvers::takeOutsideDrop);
}

bool MainWindow::load(const LaunchFacts& facts) {
    return StartUp(*this, state_, services_, {*frame_, *menu_, *browser_, *panels_, safeEntries_})
        .run(facts);
}

void MainWindow::comeForward() { frame_->comeForward(operations_->dialog().window()); }

void MainWindow::takeCommandLineFile(const std::string& hostPath) {
    handOvers_->takeCommandLineFile(hostPath);
}

void MainWindow::takeHandedFile(const std::string& hostPath) {
    handOvers_->takeHandedFile(hostPath);
}

void MainWindow::setCaption(const std::string& caption) { frame_->setCaption(caption); }

void MainWindow::refreshFileList() { browser_->refreshFiles(); }

void MainWindow::showProgress(std::uint64_t done, std::uint64_t total) {
    // The pause is taken only for steps that showStep answers with true.
    if (archiverProgress_->showStep(done, total)) services_.clock.sleep(1);
}

void MainWindow::moveBrowserTo(const std::string& drive, const std::string& folder) {
    browser_->moveTo(drive, folder);
}

void MainWindow::unloadPasswordDialog() { operations_->dialog().unload(); }

bool MainWindow::mayOverwrite(const std::string& path) {
    // Any answer but No allows the overwrite, while confirmQuit needs an explicit Yes.
    return services_.messages.show(overwriteQuestion(path), MessageExclamationYesNo, caption()) !=
           AnswerNo;
}

void MainWindow::ShowHelpPage(const HelpPage& page) { frame_->help().ShowHelpPage(page); }

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!confirmQuit()) {
        event->ignore();
        setEnabled(true);
        return;
    }
    saveAtQuit();
    frame_->help().unload();
    event->accept();
}

// May run twice for one session end: the first call during an operation only sets the flag, and
// the ended signal calls again. running() must be false by then, or the end is put off once more.
void MainWindow::endSession() {
    if (operations_->running()) {
        // The operation goes on to its end; a box that waits for the user answers cautiously.
        endAfterOperation_ = true;
        services_.messages.dismissOpen();
        return;
    }
    saveAtQuit();
    frame_->help().unload();
    services_.end.endAtOnce();
}

bool MainWindow::confirmQuit() {
    return services_.messages.show("Quit Brennik?", MessageQuestionYesNo, caption()) == AnswerYes;
}

void MainWindow::saveAtQuit() {
    Settings& settings = services_.settings;
    // A minimized window leaves POS and SIZE as they were last saved.
    if (!minimizedOnScreen(this)) {
        settings.WriteSetting(kOptions, "POS", frame_->position());
        settings.WriteSetting(kOptions, "SIZE", numberText(frame_->windowWidth()));
    }
    settings.WriteSetting(kOptions, "VERIF", verifySettingText(verifyValueAtQuit()));
    settings.WriteSetting(kOptions, "IPOS", frame_->iconPositionAtQuit());
    settings.WriteSetting(kOptions, "ONTOP", menu_->alwaysOnTop() ? "True" : "False");
}

Verify MainWindow::verifyValueAtQuit() {
    // A lock's dialog forces Verify for itself only: VERIF keeps the user's own last choice.
    PasswordDialog& password = operations_->dialog();
    PasswordForm* open = password.window();
    // With the dialog open for a pick other than a plain file, its own Verify is saved. With it
    // closed or open for a plain file, the stored VERIF is read and written back.
    Verify value = open && open->pick() != Pick::PlainFile
                       ? open->verifyValue()
                       : verifyFromSetting(services_.settings.ReadSetting(kOptions, "VERIF"));
    // The form is read before this, because unloading ends the dialog it belongs to.
    password.unload();
    return value;
}

}  // namespace brennik

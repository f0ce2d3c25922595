#include "mainwindow/main_window.h"

#include <QCursor>
#include <QPixmap>
#include <QShortcut>
#include <algorithm>

#include "platform/basics/text.h"
#include "platform/qt/check_item_accessible.h"
#include "platform/qt/list_scroll_bar_quiet.h"
#include "platform/qt/twips.h"
#include "platform/qt/window_role.h"
#include "safe/entry_places.h"
#include "safe/entry_removal.h"
#include "safe/lock_file.h"
#include "safe/operation_outcomes.h"
#include "safe/safe_names.h"
#include "safe/unlock_file.h"

namespace brennik {

namespace {

const QColor kFormBack(192, 192, 192);
const QColor kControlBack(224, 224, 224);
constexpr int kFormHeight = 2685;

void paintBackground(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::Base, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QPushButton* panelButton(QWidget* parent, const char* name, int left) {
    auto* button = new QPushButton("", parent);
    button->setObjectName(name);
    QFont font = button->font();
    font.setPointSizeF(9.75);
    font.setBold(true);
    button->setFont(font);
    // Tab reaches it and Space presses it; a click leaves the keyboard where it was.
    button->setFocusPolicy(Qt::TabFocus);
    placeInTwips(button, left, 2350, 275, 275);
    return button;
}

QLabel* dragSource(QWidget* parent, const char* name, int left, const char* icon) {
    auto* picture = new QLabel(parent);
    picture->setObjectName(name);
    picture->setPixmap(QPixmap(icon));
    placeInTwips(picture, left, 2520, 135, 135);
    picture->hide();
    return picture;
}

}  // namespace

MainWindow::MainWindow(AppState& state, ProgramServices& services)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      state_(state),
      services_(services),
      help_(state, services, *this),
      icon_(services, *this),
      safeEntries_(services.settings),
      archiver_(state, services),
      safeContext_{state, services, archiver_, *this, safeEntries_, unopenable_},
      password_(state, services, *this) {
    setObjectName("Form1");
    setAccessibleWindowRole(this, QAccessible::Window);
    setWindowIcon(QIcon(":/art/brennik.png"));
    paintBackground(this, kFormBack);
    moveInTwips(this, 1305, 2370);
    setFixedSize(pixelsFromTwips(7695), pixelsFromTwips(kFormHeight));
    buildControls();
    buildMenu();
    buildKeyboardRoute();
    connect(&password_, &PasswordDialog::lockRequested, this, &MainWindow::lockDropped);
    connect(&password_, &PasswordDialog::unlockRequested, this, &MainWindow::unlockDropped);
}

void MainWindow::buildControls() {
    safePicture_ = new SafePicture(this);
    safePicture_->setObjectName("SafeImage");
    safePicture_->setPixmap(QPixmap(":/art/safe.bmp"));
    paintBackground(safePicture_, kControlBack);
    moveInTwips(safePicture_, 360, 120);
    safePicture_->resize(safePicture_->pixmap().size());
    archiverProgress_ = new ArchiverProgressBar(services_.windows, services_.clock, safePicture_);
    handOverWait_ = new QTimer(this);
    handOverWait_->setInterval(100);
    connect(handOverWait_, &QTimer::timeout, this, &MainWindow::takeWaitingHandOvers);

    safeListButton_ = panelButton(this, "OpenLeft", 555);
    markSafeListOpen(false);
    browserButton_ = panelButton(this, "OpenRight", 1905);
    markBrowserOpen(false);
    connect(safeListButton_, &QPushButton::clicked, this, &MainWindow::onSafeListButtonClicked);
    connect(browserButton_, &QPushButton::clicked, this, &MainWindow::onBrowserButtonClicked);

    safeList_ = new PressListBox(this);
    safeList_->setObjectName("List1");
    safeList_->setFirstEntryHeading(true);
    paintBackground(safeList_, kControlBack);
    placeInTwips(safeList_, 6240, 120, 1455, 2400);
    safeListView_ = std::make_unique<SafeListBoxView>(*safeList_);
    safeEntries_.follow(safeListView_.get());
    safeList_->hide();

    fileList_ = new FileBox(services_.files, this);
    fileList_->setObjectName("File1");
    paintBackground(fileList_, kControlBack);
    placeInTwips(fileList_, 2760, 120, 1720, 2400);
    fileList_->setCursor(QCursor(QPixmap(":/art/list_cursor.png"), 8, 4));

    folderList_ = new FolderBox(services_.files, this);
    folderList_->setObjectName("Dir1");
    paintBackground(folderList_, kControlBack);
    placeInTwips(folderList_, 4560, 105, 1530, 2055);

    driveList_ = new DriveBox(services_.files, this);
    driveList_->setObjectName("Drive1");
    paintBackground(driveList_, kControlBack);
    placeInTwips(driveList_, 4560, 2190, 1530, 315);

    // The boxes are pointed at their folder by the start-up, which lists it once.
    connect(driveList_, &DriveBox::changed, this, &MainWindow::onDriveChanged);
    connect(fileList_, &FileBox::pressed, this, &MainWindow::onFilePressed);
    connect(safeList_, &PressListBox::pressed, this, [this] { onSafeListPressed(); });
    connect(fileList_, &FileBox::released, this, &MainWindow::endDrag);
    connect(safeList_, &PressListBox::released, this, &MainWindow::endDrag);
    connect(folderList_, &FolderBox::changed, this, &MainWindow::onFolderChanged);

    fileDragIcon_ = dragSource(this, "Picture1", 3360, ":/art/drag_file.png");
    entryDragIcon_ = dragSource(this, "Picture2", 1080, ":/art/drag_entry.png");
}

QAction* MainWindow::addMenuEntry(QMenu* menu, const char* objectName, const char* caption) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(objectName);
    return action;
}

void MainWindow::buildMenu() {
    safeMenu_ = new QMenu("Menu", this);
    safeMenu_->setObjectName("Menu");
    contestAction_ = addMenuEntry(safeMenu_, "Contest", "WIN CONTEST!");
    closeMenuAction_ = addMenuEntry(safeMenu_, "CloseMenu", "Close This Menu");
    minimizeAction_ = addMenuEntry(safeMenu_, "MinForm", "Minimize");
    installCheckItemAccessibility();
    quietListScrollBars();
    playSoundsAction_ = addMenuEntry(safeMenu_, "DoSounds", "Play Sounds");
    playSoundsAction_->setCheckable(true);
    playSoundsAction_->setChecked(true);
    desktopIconAction_ = addMenuEntry(safeMenu_, "GoIcon", "Desktop Icon");
    alwaysOnTopAction_ = addMenuEntry(safeMenu_, "Form1TOP", "Always on Top");
    alwaysOnTopAction_->setCheckable(true);
    helpMenu_ = safeMenu_->addMenu("Help");
    helpMenu_->setObjectName("IsHelp");
    aboutAction_ = addMenuEntry(helpMenu_, "HAbout", "About");
    gettingStartedAction_ = addMenuEntry(helpMenu_, "HelpPGM", "Getting Started");
    userOptionsAction_ = addMenuEntry(helpMenu_, "HOptions", "User Options");
    usingIconAction_ = addMenuEntry(helpMenu_, "HelpIcon", "Using the Desktop Icon");
    forgotPasswordAction_ = addMenuEntry(helpMenu_, "HPassword", "I forgot my Password!");
    technicalSupportAction_ = addMenuEntry(helpMenu_, "HTech", "Technical Support");
    legalAction_ = addMenuEntry(helpMenu_, "HLegal", "Legal");
    exitAction_ = addMenuEntry(safeMenu_, "DoExit", "Exit");

    // Qt moves a checkable entry's mark before the handler runs.
    connect(alwaysOnTopAction_, &QAction::triggered, this, [this] { toggleAlwaysOnTop(); });
    connect(playSoundsAction_, &QAction::triggered, this, [this] { togglePlaySounds(); });
    connect(minimizeAction_, &QAction::triggered, this, [this] { showMinimized(); });
    connect(exitAction_, &QAction::triggered, this, [this] { close(); });
    connect(desktopIconAction_, &QAction::triggered, this, [this] { icon_.ShowDesktopIcon(); });
    connectHelpEntries();
    connect(safePicture_, &SafePicture::pressed, this, &MainWindow::onSafePicturePressed);
    connect(safePicture_, &SafePicture::outsideDropped, this, &MainWindow::onOutsideDrop);
}

void MainWindow::connectHelpEntries() {
    const std::pair<QAction*, HelpPageId> entries[] = {
        {contestAction_, HelpPageId::Contest},
        {aboutAction_, HelpPageId::About},
        {gettingStartedAction_, HelpPageId::GettingStarted},
        {userOptionsAction_, HelpPageId::UserOptions},
        {usingIconAction_, HelpPageId::UsingTheIcon},
        {forgotPasswordAction_, HelpPageId::UsingPasswords},
        {technicalSupportAction_, HelpPageId::TechnicalSupport},
        {legalAction_, HelpPageId::Legal},
    };
    for (auto [entry, id] : entries) {
        connect(entry, &QAction::triggered, this, [this, id] { ShowHelpPage(helpPage(id)); });
    }
}

void MainWindow::buildKeyboardRoute() {
    safePicture_->setAccessibleName("Safe");
    safePicture_->setAccessibleDescription(
        "Drop a file here to lock it, or a safe-list entry to unlock it. Enter opens the menu.");
    safeListButton_->setAccessibleName("Safe list");
    browserButton_->setAccessibleName("Browser");
    safeList_->setAccessibleName("Safe list");
    safeList_->setAccessibleDescription("Locked files. Enter unlocks the selected one.");
    fileList_->setAccessibleName("Files");
    fileList_->setAccessibleDescription("Files of the folder. Enter locks the selected one.");
    folderList_->setAccessibleName("Folders");
    driveList_->setAccessibleName("Drive");
    archiverProgress_->setAccessibleName("Archiver progress");
    fileDragIcon_->setAccessibleName("Dragged file");
    entryDragIcon_->setAccessibleName("Dragged safe-list entry");
    // Left to right, as the window stands; hidden panels drop out of the round by themselves.
    QWidget* const round[] = {safeList_, safePicture_, safeListButton_, browserButton_,
                              fileList_, folderList_,  driveList_};
    for (std::size_t i = 1; i < std::size(round); ++i) {
        setTabOrder(round[i - 1], round[i]);
    }
    // After the order: Qt leaves a control that takes no focus out of setTabOrder.
    showBrowserControls(browserOpen());
    safePicture_->setFocus();

    connect(safePicture_, &SafePicture::menuRequested, this, &MainWindow::openMenuAtSafe);
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, &MainWindow::openMenuOfFocus);
    }
    auto* reread = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(reread, &QShortcut::activated, this, &MainWindow::rereadFolder);
    connect(fileList_, &FileBox::entered, this, &MainWindow::onFileEntered);
    connect(safeList_, &PressListBox::entered, this, &MainWindow::onSafeListEntered);
    connect(safeList_, &PressListBox::deletePressed, this,
            [this] { takeEntryOff(safeList_->currentRow()); });
    connect(safeList_, &PressListBox::entryMenuRequested, this, &MainWindow::openEntryMenu);
    // Said by the tooltip, and to a screen reader as the entry's description.
    safeList_->setToolTips([this](int row) { return entryPlace(row); });
}

std::string MainWindow::entryPlace(int row) {
    std::string folder = safeEntries_.isEntry(row) ? entryFolder(safeContext_, row) : "";
    return folder.empty() ? std::string() : "Locked in " + folder;
}

void MainWindow::openEntryMenu(int row, QPoint globalAt) {
    if (!safeEntries_.isEntry(row)) return;
    QMenu menu(this);
    menu.setObjectName("EntryMenu");
    // Where it was locked, for the keyboard too; it does nothing.
    std::string place = entryPlace(row);
    if (!place.empty()) menu.addAction(QString::fromStdString(place))->setEnabled(false);
    QAction* takeOff = menu.addAction("Take Off the Safe List...");
    menu.setActiveAction(takeOff);
    if (menu.exec(globalAt) == takeOff) takeEntryOff(row);
}

void MainWindow::openMenuOfFocus() {
    const int row = safeList_->currentRow();
    if (focusWidget() == safeList_ && safeEntries_.isEntry(row)) {
        openEntryMenu(row,
                      safeList_->viewport()->mapToGlobal(safeList_->entryPlace(row).bottomLeft()));
        return;
    }
    openMenuAtSafe();
}

void MainWindow::openMenuAtSafe() {
    safePicture_->setFocus(Qt::ShortcutFocusReason);
    QRect picture = safePicture_->rect();
    safeMenu_->exec(safePicture_->mapToGlobal(QPoint(picture.center().x(), picture.bottom())));
}

void MainWindow::onSafePicturePressed(Qt::MouseButton button) {
    if (button == Qt::RightButton) {
        icon_.ShowDesktopIcon();
        return;
    }
    safeMenu_->exec(QCursor::pos());
}

void MainWindow::ShowHelpPage(const HelpPage& page) { help_.ShowHelpPage(page); }

void MainWindow::setCaption(const std::string& caption) {
    setWindowTitle(QString::fromStdString(caption));
    // The busy caption must reach the screen before the thread waits.
    repaint();
}

void MainWindow::refreshFileList() { fileList_->refresh(); }

void MainWindow::showProgress(std::uint64_t done, std::uint64_t total) {
    if (archiverProgress_->showStep(done, total)) services_.clock.sleep(1);
}

void MainWindow::comeForward() {
    if (icon_.shown()) {
        icon_.bringMainWindowBack();
    } else {
        setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
        raise();
        activateWindow();
    }
    // An open password dialog keeps the keyboard.
    if (PasswordForm* dialog = password_.window()) {
        dialog->raise();
        dialog->activateWindow();
    }
}

void MainWindow::takeEntryOff(int position) { takeEntryOffByHand(safeContext_, position); }

void MainWindow::rereadFolder() {
    const std::string folder = folderList_->path();
    folderList_->setPath(folder);
    showFilesOf(folder);
}

void MainWindow::moveBrowserTo(const std::string& drive, const std::string& folder) {
    driveList_->setDrive(drive);
    // Another folder shows its files through the folder change; the same one is read anew for
    // the file just restored into it.
    std::string before = folderList_->path();
    folderList_->setPath(folder);
    if (equalsIgnoringCase(folderList_->path(), before)) showFilesOf(folder);
}

void MainWindow::unloadPasswordDialog() { password_.unload(); }

bool MainWindow::mayOverwrite(const std::string& path) {
    return services_.messages.show(overwriteQuestion(path), MessageExclamationYesNo, caption()) !=
           AnswerNo;
}

void MainWindow::warn(const std::string& text) {
    services_.messages.show(text, MessageExclamation, caption());
}

void MainWindow::setFormWidth(int width) {
    formWidth_ = width;
    // Mid-slide widths lie between the four; the window never leaves their range.
    int shown = std::clamp(width, kSafeAlone, kWithBoth);
    setFixedSize(pixelsFromTwips(shown - kWindowBorderTwips), height());
}

int MainWindow::windowWidth() const { return widthInTwips(this) + kWindowBorderTwips; }
int MainWindow::windowHeight() const {
    return heightInTwips(this) + kWindowBorderTwips + kWindowCaptionTwips;
}

void MainWindow::PlayCue(const std::string& bareName) {
    if (playSoundsAction_->isChecked()) services_.sound.play(bareName, PlayMode::ReturnAtOnce);
}

}  // namespace brennik

/*
 * Builds the main window in code and wires its controls to their handlers. The constructor hands
 * shared services and callbacks to the helpers for help, desktop icon, password and archiver, then
 * creates the controls and the menu. User input arrives as Qt signals and goes on to those helpers
 * or to the window's own handlers. Positions and sizes are given in twips and converted when they
 * are applied.
 */
#include "mainwindow/form1.h"

#include <QCursor>
#include <QPixmap>
#include <algorithm>

#include "platform/qt/twips.h"
#include "safe/lock_file.h"
#include "safe/safe_names.h"
#include "safe/unlock_file.h"

namespace brennik {

namespace {

const QColor kFormBack(192, 192, 192);
const QColor kControlBack(224, 224, 224);
// In twips; the lowest edge placed in twips is that of the drag pictures, 2520 + 135 = 2655, which
// leaves 30 below it.
constexpr int kFormHeight = 2685;

// Sets two palette roles because plain widgets fill themselves with Window, while lists and text
// views use Base for the area behind their items.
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
    // A click on a panel button leaves the keyboard focus where it was, for example in one of the
    // lists.
    button->setFocusPolicy(Qt::NoFocus);
    placeInTwips(button, left, 2350, 275, 275);
    return button;
}

QLabel* dragSource(QWidget* parent, const char* name, int left, const char* icon) {
    auto* picture = new QLabel(parent);
    picture->setObjectName(name);
    picture->setPixmap(QPixmap(icon));
    placeInTwips(picture, left, 2520, 135, 135);
    // An explicitly hidden child stays hidden when its parent is shown, so the picture needs a
    // show() of its own to appear.
    picture->hide();
    return picture;
}

}  // namespace

// The contexts carry callbacks for the caption, the operation mark and the lock and unlock steps,
// so each is looked up when it is needed and not fixed at construction. Members are initialised in
// the order of their declaration, whatever the order here, so a member that is read while another
// is built must be declared ahead of it.
Form1::Form1(AppState& state, MainServices& services)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      state_(state),
      services_(services),
      helpContext_{state, services.files, services.settings, services.messages,
                   [this] { return caption(); }},
      help_(helpContext_),
      icon_(helpContext_, *this),
      view_(*this),
      archiver_(state, services.files, services.settings, services.processes, services.windows,
                services.clock),
      safeContext_{
          state,          services.files, services.settings, services.messages, services.pointer,
          services.sound, services.clock, services.end,      archiver_,         view_,
          view_},
      form2Context_{state,
                    services.settings,
                    services.messages,
                    [this] { return caption(); },
                    [this]() -> const std::string& { return OperationMark; },
                    [this] { LockFile(safeContext_); },
                    [this] { UnlockFile(safeContext_); }},
      password_(form2Context_) {
    setObjectName("Form1");
    setWindowIcon(QIcon(":/art/brennik.png"));
    paintBackground(this, kFormBack);
    moveInTwips(this, 1305, 2370);
    // 7695 is the right edge of List1, 6240 + 1455, so the window starts wide enough for every
    // panel.
    setFixedSize(pixelsFromTwips(7695), pixelsFromTwips(kFormHeight));
    // Must come before buildMenu(), which connects to a signal of SafeImage.
    buildControls();
    buildMenu();
}

// The new widgets have this window or a child of it as parent, so Qt deletes them with it and the
// member pointers own nothing.
void Form1::buildControls() {
    SafeImage = new SafePicture(this);
    SafeImage->setObjectName("SafeImage");
    SafeImage->setPixmap(QPixmap(":/art/safe.bmp"));
    paintBackground(SafeImage, kControlBack);
    moveInTwips(SafeImage, 360, 120);
    // The size comes from the bitmap itself, so a different bitmap needs no other number changed.
    SafeImage->resize(SafeImage->pixmap().size());

    OpenLeft = panelButton(this, "OpenLeft", 555);
    OpenLeft->setText("<");
    OpenRight = panelButton(this, "OpenRight", 1905);
    OpenRight->setText(">");
    connect(OpenLeft, &QPushButton::clicked, this, &Form1::OpenLeftClick);
    connect(OpenRight, &QPushButton::clicked, this, &Form1::OpenRightClick);

    List1 = new PressListBox(this);
    List1->setObjectName("List1");
    paintBackground(List1, kControlBack);
    placeInTwips(List1, 6240, 120, 1455, 2400);
    // The heading is an ordinary item in row 0, so code that goes by row number has to allow for
    // it.
    List1->addItem(kSafeListHeading);
    List1->hide();

    File1 = new FileBox(services_.files, this);
    File1->setObjectName("File1");
    paintBackground(File1, kControlBack);
    placeInTwips(File1, 2760, 120, 1720, 2400);
    File1->setCursor(QCursor(QPixmap(":/art/list_cursor.png"), 8, 4));

    Dir1 = new FolderBox(services_.files, this);
    Dir1->setObjectName("Dir1");
    paintBackground(Dir1, kControlBack);
    // The folder box ends at 105 + 2055 = 2160, 30 twips above the drive box at 2190.
    placeInTwips(Dir1, 4560, 105, 1530, 2055);

    Drive1 = new DriveBox(services_.files, this);
    Drive1->setObjectName("Drive1");
    paintBackground(Drive1, kControlBack);
    placeInTwips(Drive1, 4560, 2190, 1530, 315);

    // The boxes start on the process's current folder, as the platform's boxes do.
    Dir1->setPath(services_.files.currentFolder());
    // Taken from the folder box and not asked for again, so both boxes show the folder in the form
    // that Dir1 reports it.
    File1->setPath(Dir1->path());
    // Connected only after the boxes have their first path, so filling them does not run the
    // change handlers during construction.
    connect(Drive1, &DriveBox::changed, this, &Form1::Drive1Change);
    connect(File1, &FileBox::pressed, this, &Form1::File1MouseDown);
    connect(List1, &PressListBox::pressed, this, [this] { List1MouseDown(); });
    // A drag can start in either list, so a release in either one ends it.
    connect(File1, &FileBox::released, this, &Form1::endDrag);
    connect(List1, &PressListBox::released, this, &Form1::endDrag);
    connect(Dir1, &FolderBox::changed, this, &Form1::Dir1Change);

    Picture1 = dragSource(this, "Picture1", 3360, ":/art/drag_file.png");
    Picture2 = dragSource(this, "Picture2", 1080, ":/art/drag_entry.png");
}

// The menu owns the action it creates; the returned pointer is only for connecting and for reading
// the mark.
QAction* Form1::addMenuEntry(QMenu* menu, const char* objectName, const char* caption) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(objectName);
    return action;
}

void Form1::buildMenu() {
    Menu = new QMenu("Menu", this);
    Menu->setObjectName("Menu");
    Contest = addMenuEntry(Menu, "Contest", "WIN CONTEST!");
    CloseMenu = addMenuEntry(Menu, "CloseMenu", "Close This Menu");
    MinForm = addMenuEntry(Menu, "MinForm", "Minimize");
    DoSounds = addMenuEntry(Menu, "DoSounds", "Play Sounds");
    DoSounds->setCheckable(true);
    // Sounds start switched on. setChecked() does not emit triggered(), so setting the mark from
    // code never runs the menu handler.
    DoSounds->setChecked(true);
    GoIcon = addMenuEntry(Menu, "GoIcon", "Desktop Icon");
    Form1TOP = addMenuEntry(Menu, "Form1TOP", "Always on Top");
    Form1TOP->setCheckable(true);
    IsHelp = Menu->addMenu("Help");
    IsHelp->setObjectName("IsHelp");
    HAbout = addMenuEntry(IsHelp, "HAbout", "About");
    HelpPGM = addMenuEntry(IsHelp, "HelpPGM", "Getting Started");
    HOptions = addMenuEntry(IsHelp, "HOptions", "User Options");
    HelpIcon = addMenuEntry(IsHelp, "HelpIcon", "Using the Desktop Icon");
    HPassword = addMenuEntry(IsHelp, "HPassword", "I forgot my Password!");
    HTech = addMenuEntry(IsHelp, "HTech", "Technical Support");
    HLegal = addMenuEntry(IsHelp, "HLegal", "Legal");
    DoExit = addMenuEntry(Menu, "DoExit", "Exit");

    // Qt moves a checkable entry's mark before the handler runs.
    connect(Form1TOP, &QAction::triggered, this, [this] { toggleAlwaysOnTop(); });
    connect(DoSounds, &QAction::triggered, this, [this] { togglePlaySounds(); });
    connect(MinForm, &QAction::triggered, this, [this] { showMinimized(); });
    // Exit goes through close(), so it meets the same close event as the title bar's button.
    connect(DoExit, &QAction::triggered, this, [this] { close(); });
    connect(GoIcon, &QAction::triggered, this, [this] { icon_.ShowDesktopIcon(); });
    connectHelpEntries();
    connect(SafeImage, &SafePicture::pressed, this, &Form1::SafeImageMouseDown);
}

void Form1::connectHelpEntries() {
    struct HelpEntry {
        QAction* entry;
        const char* page;
        const char* caption;
        bool captionFirst;
    };
    // The last value goes to ShowHelpPage(): with true the heading is in place before the page is
    // shown, with false it follows.
    const HelpEntry entries[] = {
        {Contest, "BRK006", "Win Contest!", false},
        {HAbout, "BRK000", "About", false},
        {HelpPGM, "BRK001", "Getting Started", false},
        {HOptions, "BRK004", "User Options", false},
        {HelpIcon, "BRK002", "Using the Icon", true},
        {HPassword, "BRK003", "Using Passwords", false},
        {HTech, "BRK005", "Technical Support", false},
        {HLegal, "BRK007", "Legal", false},
    };
    for (const HelpEntry& e : entries) {
        // The entry is captured by copy because the array is gone once this method returns; its
        // texts are string literals and outlive it.
        connect(e.entry, &QAction::triggered, this,
                [this, e] { ShowHelpPage(e.page, e.caption, e.captionFirst); });
    }
}

void Form1::SafeImageMouseDown(Qt::MouseButton button) {
    if (button == Qt::RightButton) {
        icon_.ShowDesktopIcon();
        return;
    }
    // Any button but the right one opens the menu, at the pointer. exec() runs its own event loop
    // and returns when the menu has closed, so other events are handled meanwhile.
    Menu->exec(QCursor::pos());
}

void Form1::ShowHelpPage(const std::string& page, const std::string& caption, bool captionFirst) {
    help_.ShowHelpPage(page, caption, captionFirst);
}

void Form1::setCaption(const std::string& caption) {
    setWindowTitle(QString::fromStdString(caption));
}

void Form1::setFormWidth(int width) {
    // FormWidth keeps the width as given, even one out of range; only the shown size is limited.
    // One twip less than kSafeAlone is stored as such but shown as kSafeAlone.
    FormWidth = width;
    // A width from a file edited by hand may be anything; the window stays usable.
    int shown = std::clamp(width, kSafeAlone, kWithBoth);
    // Widths here include the window's border, while setFixedSize() sets the area inside it. The
    // border is taken off here and added again in windowWidth(), so the two must use the same
    // constant.
    setFixedSize(pixelsFromTwips(shown - kBorderTwips), height());
}

int Form1::windowWidth() const { return widthInTwips(this) + kBorderTwips; }

void Form1::PlayCue(const std::string& bareName) {
    // The menu mark itself is asked at each cue, so a change takes effect from the next sound on.
    // ReturnAtOnce keeps the window from waiting for the sound to end.
    if (DoSounds->isChecked()) services_.sound.play(bareName, PlayMode::ReturnAtOnce);
}

}  // namespace brennik

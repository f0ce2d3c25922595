#include "help/help_page_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QShortcut>
#include <QWindow>

#include "common/help_page_table.h"
#include "platform/basics/text.h"
#include "platform/qt/background.h"
#include "platform/qt/stay_on_top.h"
#include "platform/qt/twips.h"
#include "platform/qt/window_role.h"

namespace brennik {

namespace {

const QColor kPaper(255, 224, 192);
const QColor kHeading(128, 64, 0);

// A window counts as another window of the program unless it is one of its message boxes or
// a pop-up menu.
bool isOrdinaryWindow(QWindow* window) {
    if (!window || window->type() == Qt::Popup) return false;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() == window) return !qobject_cast<QMessageBox*>(widget);
    }
    return true;
}

// The page as shown: "{program folder}" names the folder the program runs from.
QString pageText(const std::string& content, const std::string& programFolder) {
    std::string_view shown = firstBytes(content, HelpPageWindow::kLongestPage);
    QString text = QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
    return text.replace(QStringLiteral("{program folder}"), QString::fromStdString(programFolder));
}

}  // namespace

HelpPageWindow::HelpPageWindow(AppState& state, ProgramServices& services,
                               const QWidget& mainWindow)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      state_(state),
      services_(services),
      mainWindow_(mainWindow) {
    setObjectName("Form4");
    setWindowTitle("Brennik");
    setAccessibleWindowRole(this, QAccessible::Window);
    setWindowIcon(QIcon(":/art/brennik.png"));
    paintBackground(this, kPaper);
    moveInTwips(this, 4110, 1455);
    setFixedSize(pixelsFromTwips(4890), pixelsFromTwips(4845));

    pageFrame_ = new QGroupBox(this);
    pageFrame_->setObjectName("Frame1");
    paintBackground(pageFrame_, kPaper);
    QFont headingFont = pageFrame_->font();
    headingFont.setPointSizeF(12);
    headingFont.setBold(true);
    pageFrame_->setFont(headingFont);
    QPalette headingPalette = pageFrame_->palette();
    headingPalette.setColor(QPalette::WindowText, kHeading);
    pageFrame_->setPalette(headingPalette);
    placeInTwips(pageFrame_, 100, 120, 4695, 4095);

    pageText_ = new QPlainTextEdit(pageFrame_);
    pageText_->setObjectName("Text1");
    pageText_->setReadOnly(true);
    // A caret that the arrow keys move, so that a screen reader reads the page line by line.
    pageText_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    pageText_->setFrameShape(QFrame::NoFrame);
    pageText_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab goes on to OK: the page holds no tabs to type.
    pageText_->setTabChangesFocus(true);
    paintBackground(pageText_, kPaper);
    QFont textFont = QApplication::font();
    textFont.setPointSizeF(8.25);
    textFont.setBold(false);
    pageText_->setFont(textFont);
    QPalette textPalette = pageText_->palette();
    textPalette.setColor(QPalette::Text, Qt::black);
    pageText_->setPalette(textPalette);
    placeInTwips(pageText_, 120, 360, 4455, 3735);

    okPicture_ = new PictureButton(QPixmap(":/art/ok.png"), this);
    okPicture_->setObjectName("OK");
    okPicture_->setAccessibleName("OK");
    okPicture_->setAccessibleDescription("Closes the help");
    okPicture_->setCursor(QCursor(QPixmap(":/art/ok_pointer.png"), 13, 2));
    placeInTwips(okPicture_, 1620, 4320, 1515, 510);
    connect(okPicture_, &PictureButton::clicked, this, &QWidget::close);
    // Enter and Escape close the page wherever the keyboard is in it.
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }
    setTabOrder(pageText_, okPicture_);
    // The keyboard starts on OK, where it shows, as in a message box; Tab reaches the page.
    okPicture_->setFocus();

    connect(qApp, &QGuiApplication::focusWindowChanged, this, &HelpPageWindow::followFocus);
}

void HelpPageWindow::setFrameCaption(const std::string& caption) {
    pageFrame_->setTitle(QString::fromStdString(caption));
    setAccessibleName(QString::fromStdString("Brennik help: " + caption));
}

void HelpPageWindow::showActivated() {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    followStayOnTop();
    show();
    raise();
    activateWindow();
    // The activation that the window system reports for this showing is this one.
    previousFocus_ = windowHandle();
    runActivationSteps();
}

void HelpPageWindow::followStayOnTop() {
    // Below an always-on-top main window most of the page would be hidden.
    bool onTop = mainWindow_.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop) setStayOnTop(this, onTop);
}

void HelpPageWindow::followFocus(QWindow* window) {
    // Losing the focus to another application, and coming back from it, is no activation:
    // the way back starts outside the program, whichever of its windows had the focus before.
    if (!window) {
        previousFocus_ = nullptr;
        return;
    }
    if (!isOrdinaryWindow(window)) {
        previousFocus_ = window;
        return;
    }
    bool activated = window == windowHandle() && previousFocus_ && previousFocus_ != window &&
                     isOrdinaryWindow(previousFocus_);
    previousFocus_ = window;
    if (activated && isVisible()) runActivationSteps();
}

void HelpPageWindow::runActivationSteps() {
    if (!keepsPlace_) {
        // Centred in the screen's free area, which need not begin at its corner.
        QRect screen = screenAreaInTwips(leftInTwips(this), topInTwips(this));
        moveInTwips(this, screen.x() + (screen.width() - widthInTwips(this)) / 2,
                    screen.y() + (screen.height() - heightInTwips(this)) / 2);
    }
    std::string page = state_.AppFolder + helpPageFileName(state_.HelpPage);
    auto length = services_.files.length(page);
    if (!length.ok()) {
        services_.messages.show("Help file missing or corrupted - Reinstall Brennik",
                                MessageCritical, mainWindow_.windowTitle().toStdString());
        close();
        return;
    }
    setWindowState(windowState() & ~Qt::WindowMinimized);
    auto content = services_.files.readFile(page);
    // A page that cannot be read leaves the text as it was, without a message.
    if (content.ok()) pageText_->setPlainText(pageText(content.value, programFolder()));
}

std::string HelpPageWindow::programFolder() const {
    auto host = services_.files.toHost(state_.AppFolder);
    if (!host.ok()) return state_.AppFolder;
    std::string folder = host.value;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

void HelpPageWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    if (closing_) return;
    closing_ = true;
    emit closed();
}

}  // namespace brennik

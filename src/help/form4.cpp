/*
 * Shows a help page in a fixed-size, paper-coloured window. The page is chosen from context_.state
 * when runActivationSteps runs, not when the window is built: showActivated calls it directly, and
 * followFocus calls it when the focus arrives from another ordinary window of the program. A
 * changed HelpPage therefore appears at the next activation. The OK label and a failed page lookup
 * both leave through close(), and closeEvent announces the end with closed().
 */
#include "help/form4.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QWindow>

#include "platform/qt/twips.h"

namespace brennik {

namespace {

const QColor kPaper(255, 224, 192);
const QColor kHeading(128, 64, 0);

// Window colours plain widgets and Base the text area, so both are set. Child widgets do not fill
// their own background unless autoFillBackground is on.
void paintPaper(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, kPaper);
    palette.setColor(QPalette::Base, kPaper);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// A window counts as another window of the program unless it is one of its message boxes or
// a pop-up menu.
bool isOrdinaryWindow(QWindow* window) {
    if (!window || window->type() == Qt::Popup) return false;
    // A QWindow does not tell which widget it belongs to, so the top-level widgets are searched
    // for it. One that belongs to none of them counts as ordinary.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() == window) return !qobject_cast<QMessageBox*>(widget);
    }
    return true;
}

// The text of a UTF-8 page cut to its first bytes, never inside a character.
QString firstBytesAsText(const std::string& content, std::size_t limit) {
    std::size_t end = std::min(content.size(), limit);
    // content[end] is the first byte left out; if it continues a character, end moves back to that
    // character's start. With a two-byte character at 9 and 10 and a limit of 10, end becomes 9
    // and the whole character goes.
    if (end < content.size()) {
        while (end > 0 && (static_cast<unsigned char>(content[end]) & 0xC0) == 0x80) --end;
    }
    return QString::fromUtf8(content.data(), static_cast<qsizetype>(end));
}

}  // namespace

Form4::Form4(HelpContext& context)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      context_(context) {
    setObjectName("Form4");
    setWindowTitle("Brennik");
    setWindowIcon(QIcon(":/art/brennik.png"));
    paintPaper(this);
    moveInTwips(this, 4110, 1455);
    setFixedSize(pixelsFromTwips(4890), pixelsFromTwips(4845));

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName("Frame1");
    paintPaper(Frame1);
    QFont headingFont = Frame1->font();
    headingFont.setPointSizeF(12);
    headingFont.setBold(true);
    Frame1->setFont(headingFont);
    QPalette headingPalette = Frame1->palette();
    headingPalette.setColor(QPalette::WindowText, kHeading);
    Frame1->setPalette(headingPalette);
    placeInTwips(Frame1, 100, 120, 4695, 4095);

    Text1 = new QPlainTextEdit(Frame1);
    Text1->setObjectName("Text1");
    Text1->setReadOnly(true);
    Text1->setFrameShape(QFrame::NoFrame);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    paintPaper(Text1);
    // Starts from the application's font because the text area would otherwise inherit the frame's
    // bold 12-point one.
    QFont textFont = QApplication::font();
    textFont.setPointSizeF(8.25);
    textFont.setBold(false);
    Text1->setFont(textFont);
    QPalette textPalette = Text1->palette();
    textPalette.setColor(QPalette::Text, Qt::black);
    Text1->setPalette(textPalette);
    placeInTwips(Text1, 120, 360, 4455, 3735);

    OK = new QLabel(this);
    OK->setObjectName("OK");
    OK->setPixmap(QPixmap(":/art/ok.png"));
    OK->setCursor(QCursor(QPixmap(":/art/ok_pointer.png"), 13, 2));
    placeInTwips(OK, 1620, 4320, 1515, 510);
    // A QLabel has no click signal, so eventFilter watches for the mouse release.
    OK->installEventFilter(this);

    connect(qApp, &QGuiApplication::focusWindowChanged, this, &Form4::followFocus);
}

void Form4::setFrameCaption(const std::string& caption) {
    Frame1->setTitle(QString::fromStdString(caption));
}

void Form4::showActivated() {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    // The activation that the window system reports for this showing is this one.
    previousFocus_ = windowHandle();
    runActivationSteps();
}

void Form4::followFocus(QWindow* window) {
    // Losing the focus to another application, and coming back from it, is no activation.
    if (!window || !isOrdinaryWindow(window)) {
        if (window) previousFocus_ = window;
        return;
    }
    // Needs a remembered window other than this one. After a switch to another application
    // previousFocus_ is still this window, and after a message box it is the box, so neither
    // return reloads the page.
    bool activated = window == windowHandle() && previousFocus_ && previousFocus_ != window &&
                     isOrdinaryWindow(previousFocus_);
    previousFocus_ = window;
    if (activated && isVisible()) runActivationSteps();
}

void Form4::runActivationSteps() {
    // Centres the window unless the mark is "New": 4890 twips wide on a screen of 15360, it goes
    // to 5235 from the left.
    if (HelpWindowMark != "New") {
        QSize screen = screenSizeInTwips(this);
        moveInTwips(this, (screen.width() - widthInTwips(this)) / 2,
                    (screen.height() - heightInTwips(this)) / 2);
    }
    std::string page = context_.state.AppFolder + context_.state.HelpPage + ".dat";
    // The length is asked for only to learn whether the page is there; without it the user gets a
    // message and the window closes.
    auto length = context_.files.length(page);
    if (!length.ok()) {
        context_.messages.show("Help file missing or corrupted - Reinstall Brennik",
                               MessageCritical, context_.mainCaption());
        close();
        return;
    }
    setWindowState(windowState() & ~Qt::WindowMinimized);
    auto host = context_.files.toHost(page);
    if (!host.ok()) return;
    auto content = context_.files.hostFiles().readFile(host.value);
    // A page that cannot be read leaves the text as it was, without a message.
    if (content.ok()) Text1->setPlainText(firstBytesAsText(content.value, kLongestPage));
}

bool Form4::eventFilter(QObject* watched, QEvent* event) {
    // Any mouse button counts, and returning true keeps the release from the label itself.
    if (watched == OK && event->type() == QEvent::MouseButtonRelease) {
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Form4::closeEvent(QCloseEvent* event) {
    event->accept();
    if (closing_) return;
    // Set before the signal goes out, so a receiver that closes the window again does not cause a
    // second closed().
    closing_ = true;
    emit closed();
}

}  // namespace brennik

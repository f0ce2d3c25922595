/*
 * Draws the program's icon in a small tool window and reports a press, a key or a refused close
 * through one signal, pressed(). The constructor sets the fixed traits; load() must follow to
 * narrow the window, place it from the settings and put it on top. Only closeForGood() lets a
 * close through.
 */
#include "mainwindow/desktop_icon_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>

#include "common/nth_field.h"
#include "common/number_text.h"
#include "mainwindow/window_places.h"
#include "platform/qt/stay_on_top.h"
#include "platform/qt/twips.h"
#include "platform/qt/window_role.h"

namespace brennik {

DesktopIconWindow::DesktopIconWindow(ProgramServices& services)
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      services_(services) {
    setObjectName("Form3");
    setWindowTitle("|||||||||");
    setAccessibleWindowRole(this, QAccessible::Window);
    setAccessibleName("Brennik desktop icon");
    setAccessibleDescription("Enter, Space or a click brings the Brennik window back");
    setFocusPolicy(Qt::StrongFocus);
    setWindowIcon(QIcon(":/art/brennik.png"));
    setFixedSize(pixelsFromTwips(1560), pixelsFromTwips(480));
}

void DesktopIconWindow::load() {
    std::string position = services_.settings.ReadSetting(kOptions, "IPOS");
    // Only the width changes here; the height stays as the constructor set it. It has to come
    // before the placing, which measures the window.
    setFixedSize(pixelsFromTwips(486), height());
    // Off the screen the icon could not be pressed, and the main window would not come back.
    int left = clampedTwips(lenientNumber(NthField(position, ',', 1)));
    // IPOS holds left and top with a comma between: "3000,1200" gives left 3000 and top 1200, in
    // twips.
    int top = clampedTwips(lenientNumber(NthField(position, ',', 2)));
    // The place is kept on the screen by the size of the whole frame, not just of the area inside
    // it.
    TwipsArea frame = estimatedFrame(left, top, widthInTwips(this), heightInTwips(this));
    TwipsPoint place =
        keptOnScreen(left, top, frame.width, frame.height, areaOf(screenAreaInTwips(left, top)));
    moveInTwips(this, place.left, place.top);
    setStayOnTop(this, true);
}

void DesktopIconWindow::closeForGood() {
    closingForGood_ = true;
    close();
}

void DesktopIconWindow::closeEvent(QCloseEvent* event) {
    // The flag is set before close() is called, because the close event is handled within that
    // call.
    if (closingForGood_) {
        event->accept();
        return;
    }
    // Without the icon the program would run on with no window to bring it back.
    event->ignore();
    emit pressed();
}

void DesktopIconWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, QPixmap(":/art/brennik.png"));
}

void DesktopIconWindow::mousePressEvent(QMouseEvent*) { emit pressed(); }

void DesktopIconWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            emit pressed();
            return;
        default:
            // Keys without a meaning here go to the base class, which leaves them unaccepted.
            QWidget::keyPressEvent(event);
    }
}

}  // namespace brennik

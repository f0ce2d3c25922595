#include "mainwindow/window_frame.h"

#include <algorithm>

#include "common/nth_field.h"
#include "common/number_text.h"
#include "mainwindow/window_places.h"
#include "platform/qt/stay_on_top.h"
#include "platform/qt/twips.h"

namespace brennik {

WindowFrame::WindowFrame(QWidget& window, AppState& state, ProgramServices& services)
    : QObject(&window), window_(window), help_(state, services, window), icon_(services, window) {
    setObjectName("frame");
}

void WindowFrame::setCaption(const std::string& caption) {
    window_.setWindowTitle(QString::fromStdString(caption));
    window_.repaint();
}

void WindowFrame::setFormWidth(int width) {
    formWidth_ = width;
    int shown = std::clamp(width, kSafeAlone, kWithBoth);
    window_.setFixedSize(pixelsFromTwips(shown - kWindowBorderTwips), window_.height());
}

int WindowFrame::windowWidth() const { return widthInTwips(&window_) + kWindowBorderTwips; }

int WindowFrame::windowHeight() const {
    return heightInTwips(&window_) + kWindowBorderTwips + kWindowCaptionTwips;
}

void WindowFrame::placeAt(const std::string& position) {
    // A place from a hand-edited file, another screen or another scale may lie anywhere: the
    // window stands on the screen.
    int left = clampedTwips(lenientNumber(NthField(position, ',', 1)));
    int top = clampedTwips(lenientNumber(NthField(position, ',', 2)));
    TwipsPoint place = keptOnScreen(left, top, windowWidth(), windowHeight(),
                                    areaOf(screenAreaInTwips(left, top)));
    moveInTwips(&window_, place.left, place.top);
}

void WindowFrame::placeForFirstRun() {
    TwipsArea screen = areaOf(screenAreaInTwips());
    TwipsPoint place = firstRunPlace(windowWidth(), windowHeight(), screen.width, screen.height);
    place = keptOnScreen(screen.left + place.left, screen.top + place.top, windowWidth(),
                         windowHeight(), screen);
    moveInTwips(&window_, place.left, place.top);
}

void WindowFrame::placeFirstStartHelp() {
    // Its place was chosen for a small screen at one scale; elsewhere it may cover this window.
    QWidget* help = help_.window();
    TwipsArea helpFrame = estimatedFrame(leftInTwips(help), topInTwips(help), widthInTwips(help),
                                         heightInTwips(help));
    TwipsArea frame{leftInTwips(&window_), topInTwips(&window_), windowWidth(), windowHeight()};
    TwipsPoint place = clearOf(helpFrame, frame, areaOf(screenAreaInTwips()));
    moveInTwips(help, place.left, place.top);
}

std::string WindowFrame::position() const {
    return numberText(leftInTwips(&window_)) + "," + numberText(topInTwips(&window_));
}

std::string WindowFrame::iconPositionAtQuit() {
    DesktopIconWindow& icon = icon_.window();
    std::string position = numberText(leftInTwips(&icon)) + "," + numberText(topInTwips(&icon));
    icon_.unload();
    return position;
}

void WindowFrame::setStayOnTop(bool onTop) {
    brennik::setStayOnTop(&window_, onTop);
    help_.followStayOnTop();
}

void WindowFrame::comeForward(QWidget* keyboardKeeper) {
    if (icon_.shown()) {
        icon_.bringMainWindowBack();
    } else {
        window_.setWindowState(window_.windowState() & ~Qt::WindowMinimized);
        window_.show();
        window_.raise();
        window_.activateWindow();
    }
    if (keyboardKeeper) {
        keyboardKeeper->raise();
        keyboardKeeper->activateWindow();
    }
}

}  // namespace brennik

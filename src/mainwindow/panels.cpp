#include "mainwindow/panels.h"

#include <QCoreApplication>

#include "common/number_text.h"
#include "mainwindow/window_places.h"
#include "platform/qt/input_swallower.h"
#include "platform/qt/twips.h"
#include "platform/qt/window_activation.h"

namespace brennik {

namespace {

constexpr int kSafeListWidth = 1500;
constexpr int kSlideStep = 15;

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

}  // namespace

Panels::Panels(QWidget& window, WindowFrame& frame, Browser& browser, const Controls& controls)
    : QObject(&window), window_(window), frame_(frame), browser_(browser), controls_(controls) {
    setObjectName("panels");
    safeListButton_ = panelButton(&window, "OpenLeft", 555);
    markSafeListOpen(false);
    browserButton_ = panelButton(&window, "OpenRight", 1905);
    markBrowserOpen(false);
    connect(safeListButton_, &QPushButton::clicked, this, &Panels::toggleSafeList);
    connect(browserButton_, &QPushButton::clicked, this, &Panels::toggleBrowser);
}

// "<" on the left button opens the safe list, ">" closes it; ">" on the right button opens the
// browser, "<" closes it.
void Panels::markSafeListOpen(bool open) {
    safeListPanel_ = open ? Panel::Open : Panel::Closed;
    safeListButton_->setText(open ? ">" : "<");
    safeListButton_->setAccessibleDescription(open ? "The safe list is open; Space closes it"
                                                   : "The safe list is closed; Space opens it");
}

void Panels::markBrowserOpen(bool open) {
    browserPanel_ = open ? Panel::Open : Panel::Closed;
    browserButton_->setText(open ? "<" : ">");
    browserButton_->setAccessibleDescription(open ? "The browser is open; Space closes it"
                                                  : "The browser is closed; Space opens it");
    browser_.showControls(open);
}

void Panels::restoreWidth(const std::string& storedSize) {
    auto stored = strictNumber(storedSize);
    // A SIZE that is no number comes only from a file edited by hand: the safe alone. Any other
    // number is taken as the nearest of the four widths, between which the panels move.
    int width = stored ? nearestFormWidth(*stored) : WindowFrame::kSafeAlone;
    frame_.setFormWidth(width);
    if (width == WindowFrame::kWithBrowser) {
        markBrowserOpen(true);
    } else if (width != WindowFrame::kSafeAlone) {
        showSafeListPanel();
        if (width == WindowFrame::kWithBoth) markBrowserOpen(true);
    }
}

void Panels::moveSideways(std::initializer_list<QWidget*> controls, int twips) {
    for (QWidget* control : controls) {
        moveInTwips(control, leftInTwips(control) + twips, topInTwips(control));
    }
}

void Panels::showSafeListPanel() {
    moveSideways({&controls_.safePicture}, kSafeListWidth);
    moveInTwips(&controls_.safeList, 150, topInTwips(&controls_.safeList));
    moveSideways({safeListButton_, browserButton_, &browser_.folders(), &browser_.drives(),
                  &browser_.files(), &controls_.fileDragIcon},
                 kSafeListWidth);
    markSafeListOpen(true);
    controls_.safeList.show();
}

void Panels::toggleSafeList() {
    if (!safeListOpen()) {
        QWidget* keyboard = window_.focusWidget();
        window_.hide();
        frame_.setFormWidth(frame_.formWidth() + kSafeListWidth);
        moveInTwips(&window_, leftInTwips(&window_) - kSafeListWidth, topInTwips(&window_));
        showSafeListPanel();
        window_.show();
        keepKeyboardAfterShowingAgain(&window_, keyboard);
        return;
    }
    controls_.safePicture.hide();
    frame_.setFormWidth(frame_.formWidth() - kSafeListWidth);
    moveSideways({&controls_.safePicture}, -kSafeListWidth);
    controls_.safePicture.show();
    moveSideways({safeListButton_, browserButton_}, -kSafeListWidth);
    moveInTwips(&window_, leftInTwips(&window_) + kSafeListWidth, topInTwips(&window_));
    moveSideways(
        {&browser_.folders(), &browser_.drives(), &browser_.files(), &controls_.fileDragIcon},
        -kSafeListWidth);
    controls_.safeList.hide();
    markSafeListOpen(false);
}

void Panels::slideBrowserTo(int target) {
    // Presses during the slide are dropped, not taken once it is over.
    InputSwallower swallower;
    int step = frame_.formWidth() < target ? kSlideStep : -kSlideStep;
    while (step > 0 ? frame_.formWidth() < target : frame_.formWidth() > target) {
        frame_.setFormWidth(frame_.formWidth() + step);
        window_.repaint();
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
}

void Panels::toggleBrowser() {
    // The window is disabled during the slide, which takes the keyboard from its control.
    QWidget* keyboard = window_.focusWidget();
    window_.setEnabled(false);
    const int width = frame_.formWidth();
    if (browserOpen()) {
        // A width that is none of the four closes to the safe alone.
        slideBrowserTo(width == WindowFrame::kWithBoth ? WindowFrame::kWithSafeList
                                                       : WindowFrame::kSafeAlone);
        if (frame_.formWidth() != WindowFrame::kWithSafeList &&
            frame_.formWidth() != WindowFrame::kSafeAlone) {
            frame_.setFormWidth(WindowFrame::kSafeAlone);
        }
        markBrowserOpen(false);
    } else {
        // The slide shows them coming in.
        browser_.showControls(true);
        if (width == WindowFrame::kSafeAlone) {
            slideBrowserTo(WindowFrame::kWithBrowser);
        } else if (width == WindowFrame::kWithSafeList) {
            slideBrowserTo(WindowFrame::kWithBoth);
        }
        markBrowserOpen(true);
    }
    window_.setEnabled(true);
    if (keyboard && keyboard->focusPolicy() != Qt::NoFocus) {
        keyboard->setFocus(Qt::OtherFocusReason);
    } else {
        controls_.safePicture.setFocus(Qt::OtherFocusReason);
    }
    if (browserOpen()) browser_.refreshFiles();
}

}  // namespace brennik

#include <QCoreApplication>

#include "mainwindow/main_window.h"
#include "platform/qt/input_swallower.h"
#include "platform/qt/twips.h"
#include "platform/qt/window_activation.h"

namespace brennik {

namespace {
constexpr int kSafeListWidth = 1500;
constexpr int kSlideStep = 15;
}  // namespace

// "<" on the left button opens the safe list, ">" closes it; ">" on the right button opens the
// browser, "<" closes it.
bool MainWindow::safeListOpen() const { return safeListPanel_ == Panel::Open; }
bool MainWindow::browserOpen() const { return browserPanel_ == Panel::Open; }

// The caption shows which way the button slides its panel.
void MainWindow::markSafeListOpen(bool open) {
    safeListPanel_ = open ? Panel::Open : Panel::Closed;
    safeListButton_->setText(open ? ">" : "<");
    safeListButton_->setAccessibleDescription(open ? "The safe list is open; Space closes it"
                                                   : "The safe list is closed; Space opens it");
}

void MainWindow::markBrowserOpen(bool open) {
    browserPanel_ = open ? Panel::Open : Panel::Closed;
    browserButton_->setText(open ? "<" : ">");
    browserButton_->setAccessibleDescription(open ? "The browser is open; Space closes it"
                                                  : "The browser is closed; Space opens it");
    showBrowserControls(open);
}

void MainWindow::showBrowserControls(bool open) {
    if (!fileList_) return;
    for (QWidget* control : {static_cast<QWidget*>(fileList_), static_cast<QWidget*>(folderList_),
                             static_cast<QWidget*>(driveList_)}) {
        if (!open && focusWidget() == control) safePicture_->setFocus(Qt::TabFocusReason);
        control->setFocusPolicy(open ? Qt::StrongFocus : Qt::NoFocus);
        control->setVisible(open);
    }
}

void MainWindow::moveControlsSideways(std::initializer_list<QWidget*> controls, int twips) {
    for (QWidget* control : controls) {
        moveInTwips(control, leftInTwips(control) + twips, topInTwips(control));
    }
}

void MainWindow::ShowSafeListPanel() {
    moveControlsSideways({safePicture_}, kSafeListWidth);
    moveInTwips(safeList_, 150, topInTwips(safeList_));
    moveControlsSideways(
        {safeListButton_, browserButton_, folderList_, driveList_, fileList_, fileDragIcon_},
        kSafeListWidth);
    markSafeListOpen(true);
    safeList_->show();
}

void MainWindow::onSafeListButtonClicked() {
    if (!safeListOpen()) {
        QWidget* keyboard = focusWidget();
        hide();
        setFormWidth(formWidth_ + kSafeListWidth);
        moveInTwips(this, leftInTwips(this) - kSafeListWidth, topInTwips(this));
        ShowSafeListPanel();
        show();
        keepKeyboardAfterShowingAgain(this, keyboard);
        return;
    }
    formWidth_ -= kSafeListWidth;
    safePicture_->hide();
    setFormWidth(formWidth_);
    moveControlsSideways({safePicture_}, -kSafeListWidth);
    safePicture_->show();
    moveControlsSideways({safeListButton_, browserButton_}, -kSafeListWidth);
    moveInTwips(this, leftInTwips(this) + kSafeListWidth, topInTwips(this));
    moveControlsSideways({folderList_, driveList_, fileList_, fileDragIcon_}, -kSafeListWidth);
    safeList_->hide();
    markSafeListOpen(false);
}

void MainWindow::slideBrowserTo(int target) {
    // Presses during the slide are dropped, not taken once it is over.
    InputSwallower swallower;
    int step = formWidth_ < target ? kSlideStep : -kSlideStep;
    while (step > 0 ? formWidth_ < target : formWidth_ > target) {
        setFormWidth(formWidth_ + step);
        repaint();
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
}

void MainWindow::onBrowserButtonClicked() {
    // The window is disabled during the slide, which takes the keyboard from its control.
    QWidget* keyboard = focusWidget();
    setEnabled(false);
    if (browserOpen()) {
        // A width that is none of the four closes to the safe alone.
        slideBrowserTo(formWidth_ == kWithBoth ? kWithSafeList : kSafeAlone);
        if (formWidth_ != kWithSafeList && formWidth_ != kSafeAlone) setFormWidth(kSafeAlone);
        markBrowserOpen(false);
    } else {
        // The slide shows them coming in.
        showBrowserControls(true);
        if (formWidth_ == kSafeAlone)
            slideBrowserTo(kWithBrowser);
        else if (formWidth_ == kWithSafeList)
            slideBrowserTo(kWithBoth);
        markBrowserOpen(true);
    }
    setEnabled(true);
    if (keyboard && keyboard->focusPolicy() != Qt::NoFocus) {
        keyboard->setFocus(Qt::OtherFocusReason);
    } else {
        safePicture_->setFocus(Qt::OtherFocusReason);
    }
    if (browserOpen()) fileList_->refresh();
}

}  // namespace brennik

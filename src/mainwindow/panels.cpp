#include <QCoreApplication>

#include "mainwindow/form1.h"
#include "platform/qt/twips.h"

namespace brennik {

namespace {
constexpr int kSafeListWidth = 1500;
constexpr int kSlideStep = 15;
}  // namespace

void Form1::moveControlsSideways(std::initializer_list<QWidget*> controls, int twips) {
    for (QWidget* control : controls) {
        moveInTwips(control, leftInTwips(control) + twips, topInTwips(control));
    }
}

void Form1::ShowSafeListPanel() {
    moveControlsSideways({SafeImage}, kSafeListWidth);
    moveInTwips(List1, 150, topInTwips(List1));
    moveControlsSideways({OpenLeft, OpenRight, Dir1, Drive1, File1, Picture1}, kSafeListWidth);
    OpenLeft->setText(">");
    List1->show();
}

void Form1::OpenLeftClick() {
    if (OpenLeft->text() == "<") {
        hide();
        setFormWidth(FormWidth + kSafeListWidth);
        moveInTwips(this, leftInTwips(this) - kSafeListWidth, topInTwips(this));
        ShowSafeListPanel();
        show();
        return;
    }
    FormWidth -= kSafeListWidth;
    SafeImage->hide();
    setFormWidth(FormWidth);
    moveControlsSideways({SafeImage}, -kSafeListWidth);
    SafeImage->show();
    moveControlsSideways({OpenLeft, OpenRight}, -kSafeListWidth);
    moveInTwips(this, leftInTwips(this) + kSafeListWidth, topInTwips(this));
    moveControlsSideways({Dir1, Drive1, File1, Picture1}, -kSafeListWidth);
    List1->hide();
    OpenLeft->setText("<");
}

void Form1::slideBrowserTo(int target) {
    int step = FormWidth < target ? kSlideStep : -kSlideStep;
    while (step > 0 ? FormWidth < target : FormWidth > target) {
        setFormWidth(FormWidth + step);
        repaint();
        // Each step reaches the screen; the window is disabled, so no input is taken meanwhile.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void Form1::OpenRightClick() {
    setEnabled(false);
    if (OpenRight->text() != ">") {
        // A width that is none of the four closes to the safe alone.
        slideBrowserTo(FormWidth == kWithBoth ? kWithSafeList : kSafeAlone);
        if (FormWidth != kWithSafeList && FormWidth != kSafeAlone) setFormWidth(kSafeAlone);
        OpenRight->setText(">");
    } else {
        if (FormWidth == kSafeAlone)
            slideBrowserTo(kWithBrowser);
        else if (FormWidth == kWithSafeList)
            slideBrowserTo(kWithBoth);
        OpenRight->setText("<");
    }
    setEnabled(true);
    if (OpenRight->text() == "<") File1->refresh();
}

}  // namespace brennik

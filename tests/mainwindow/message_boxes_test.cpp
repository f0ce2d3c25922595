/*
 * Checks that a message box stays within half the screen's width even when its text holds a long
 * path or a single word with no space to break at.
 */
#include "platform/qt/qt_message_boxes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <string>

namespace brennik {
namespace {

// A refusal that names a long path wraps within the box instead of running off its edge.
TEST(MessageBoxesTest, LongPathsAndWordsWrapInsideTheBox) {
    const std::string deep =
        "C:\\" + std::string(60, 'x') + "\\Reports of the year\\" + std::string(120, 'y') + ".doc";
    const std::string texts[] = {
        deep + " cannot be locked: its name is longer than the safe list keeps.",
        "/home/user/" + std::string(200, 'z'),
    };
    for (const std::string& text : texts) {
        QtMessageBoxes boxes;
        int width = 0;
        // show() does not return until the box is closed, so this runs from inside it, measures
        // the box and dismisses it.
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                width = box->sizeHint().width();
            }
            boxes.dismissOpen();
        });
        boxes.show(text, MessageExclamation, "Brennik");
        // The width stays 0 if no box was found, which would otherwise pass the upper limit
        // unnoticed.
        EXPECT_GT(width, 0);
        EXPECT_LE(width, QGuiApplication::primaryScreen()->availableGeometry().width() / 2) << text;
    }
}

}  // namespace
}  // namespace brennik

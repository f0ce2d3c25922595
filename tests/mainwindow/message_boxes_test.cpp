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

// A name as long as a path may be is shortened in the middle: the box fits the screen and its
// button can be reached; the whole text stays in the box's details, to read and copy.
TEST(MessageBoxesTest, AVeryLongNameIsShortenedInTheMiddleAndKeptWhole) {
    const std::string name = "/home/user/" + std::string(2000, 'a') + "\xC3\xA9" +
                             std::string(2083, 'b') + "/report.doc";
    const std::string text = name + "\rcannot be found.";
    QtMessageBoxes boxes;
    int height = 0;
    QString shown, details;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            height = box->sizeHint().height();
            shown = box->text();
            details = box->detailedText();
        }
        boxes.dismissOpen();
    });
    boxes.show(text, MessageExclamation, "Brennik");
    EXPECT_GT(height, 0);
    EXPECT_LE(height, QGuiApplication::primaryScreen()->availableGeometry().height() / 2);
    shown.remove(QChar(0x200B));
    EXPECT_TRUE(shown.startsWith("/home/user/aaa")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QString("bbb/report.doc\ncannot be found."))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_EQ(details.toStdString(), name + "\ncannot be found.");
}

}  // namespace
}  // namespace brennik

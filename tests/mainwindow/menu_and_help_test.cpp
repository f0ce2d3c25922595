#include <QAccessible>

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <map>

#include <QTest>
#include <QTimer>
#include <filesystem>

#include "help/help_page_window.h"
#include "main_window_fixture.h"
#include "mainwindow/desktop_icon_window.h"
#include "platform/qt/press_list_box.h"
#include "platform/qt/twips.h"
#include "support/case_name.h"

namespace brennik {
namespace {

using testing::child;

using testing::MainWindowTest;

class MenuTest : public MainWindowTest {
  protected:
    void SetUp() override {
        for (const char* page :
             {"BRK000", "BRK002", "BRK003", "BRK004", "BRK005", "BRK006", "BRK007"}) {
            testing::writeTextFile(programFolder + "/" + page + ".dat",
                                   std::string("Page ") + page);
        }
        writeSettings("[OPTIONS]\nPOS= 3000, 2370\nSIZE= 2805\nPATH=C:\\\n");
        start();
        form->show();
    }
    HelpPageWindow* helpWindow() { return frame().help().window(); }
};

TEST_F(MenuTest, TreeHasItsEntriesInOrderWithTheirTicks) {
    std::vector<std::string> top;
    // A separator would appear among the actions with an empty text, so comparing the whole list
    // also shows that there is none.
    for (QAction* a : child<QMenu>(*form, "Menu")->actions())
        top.push_back(a->text().toStdString());
    EXPECT_EQ(
        top, (std::vector<std::string>{"WIN CONTEST!", "Close This Menu", "Minimize", "Play Sounds",
                                       "Desktop Icon", "Always on Top", "Help", "Exit"}));
    std::vector<std::string> help;
    for (QAction* a : child<QMenu>(*form, "IsHelp")->actions())
        help.push_back(a->text().toStdString());
    EXPECT_EQ(help, (std::vector<std::string>{"About", "Getting Started", "User Options",
                                              "Using the Desktop Icon", "I forgot my Password!",
                                              "Technical Support", "Legal"}));
    // This window has a state of its own and is never loaded, so the ticks seen are those it is
    // built with and not those from the settings.
    AppState fresh;
    MainWindow built(fresh, services);
    EXPECT_TRUE(child<QAction>(built, "DoSounds")->isChecked());
    EXPECT_FALSE(child<QAction>(built, "Form1TOP")->isChecked());
    // A screen reader hears the two switches as checkable entries that say whether they are on.
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(child<QMenu>(built, "Menu"));
    ASSERT_NE(menu, nullptr);
    // Maps an entry's name to whether it is checkable and whether it is checked. Entries that
    // cannot be ticked are left out, so the comparison also fails if a third one becomes
    // checkable.
    std::map<std::string, std::pair<bool, bool>> switches;
    for (int i = 0; i < menu->childCount(); ++i) {
        QAccessibleInterface* entry = menu->child(i);
        if (entry->state().checkable) {
            switches[entry->text(QAccessible::Name).toStdString()] = {true, entry->state().checked};
        }
    }
    EXPECT_EQ(switches, (std::map<std::string, std::pair<bool, bool>>{
                            {"Play Sounds", {true, true}}, {"Always on Top", {true, false}}}));
}

TEST_F(MenuTest, HelpEntriesShowTheirPagesUnderTheirHeadings) {
    struct {
        QAction* entry;
        const char* page;
        const char* heading;
    } rows[] = {{child<QAction>(*form, "Contest"), "BRK006", "Win Contest!"},
                {child<QAction>(*form, "HAbout"), "BRK000", "About"},
                {child<QAction>(*form, "HelpPGM"), "BRK001", "Getting Started"},
                {child<QAction>(*form, "HOptions"), "BRK004", "User Options"},
                {child<QAction>(*form, "HelpIcon"), "BRK002", "Using the Icon"},
                {child<QAction>(*form, "HPassword"), "BRK003", "Using Passwords"},
                {child<QAction>(*form, "HTech"), "BRK005", "Technical Support"},
                {child<QAction>(*form, "HLegal"), "BRK007", "Legal"}};
    for (const auto& row : rows) {
        row.entry->trigger();
        ASSERT_NE(helpWindow(), nullptr) << row.page;
        EXPECT_EQ(state.HelpPage, row.page);
        EXPECT_EQ(child<QGroupBox>(*helpWindow(), "Frame1")->title().toStdString(), row.heading);
        EXPECT_EQ(helpWindow()->windowTitle(), "Brennik");
        // The fixture gave BRK001 its own text; the others hold "Page " and their name, so a page
        // shown under the wrong entry is noticed.
        std::string expected = std::string(row.page) == "BRK001" ? "Getting started."
                                                                 : std::string("Page ") + row.page;
        EXPECT_EQ(child<QPlainTextEdit>(*helpWindow(), "Text1")->toPlainText().toStdString(),
                  expected);
    }
    EXPECT_TRUE(messages.shown.empty());
}

// Below an always-on-top main window the page would be hidden.
TEST_F(MenuTest, TheHelpWindowStaysOnTopWhileTheMainWindowDoes) {
    auto onTop = [](QWidget* window) {
        return window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    };
    // The switch goes on before the page is opened, so the new window must take the flag over at
    // once. The two later triggers turn the switch off and on with the page open.
    child<QAction>(*form, "Form1TOP")->trigger();
    child<QAction>(*form, "HAbout")->trigger();
    ASSERT_NE(helpWindow(), nullptr);
    EXPECT_TRUE(onTop(helpWindow()));
    child<QAction>(*form, "Form1TOP")->trigger();
    EXPECT_FALSE(onTop(helpWindow())) << "it follows the switch while open";
    child<QAction>(*form, "Form1TOP")->trigger();
    EXPECT_TRUE(onTop(helpWindow()));
}

// The two entries work in a different order. HelpIcon sets its heading before its page is found
// missing, so the message appears over the new heading; HPassword finds the page missing first and
// the old heading is still there.
TEST_F(MenuTest, CaptionFirstShowsTheNewHeadingDuringTheMissingPageMessage) {
    child<QAction>(*form, "HTech")->trigger();
    std::filesystem::remove(programFolder + "/BRK002.dat");
    std::filesystem::remove(programFolder + "/BRK003.dat");
    std::string headingDuringMessage;
    // The heading is read while the message is up, so this must be set before the action that
    // causes the message.
    messages.whileNextIsShown([&] {
        headingDuringMessage = child<QGroupBox>(*helpWindow(), "Frame1")->title().toStdString();
    });
    child<QAction>(*form, "HelpIcon")->trigger();
    EXPECT_EQ(headingDuringMessage, "Using the Icon");

    // Puts a known heading back, so that the second half cannot pass on what the first half left
    // behind.
    child<QAction>(*form, "HTech")->trigger();
    messages.whileNextIsShown([&] {
        headingDuringMessage = child<QGroupBox>(*helpWindow(), "Frame1")->title().toStdString();
    });
    child<QAction>(*form, "HPassword")->trigger();
    EXPECT_EQ(headingDuringMessage, "Technical Support");
}

TEST_F(MenuTest, MissingPageGivesOneMessageAndNoWindow) {
    std::filesystem::remove(programFolder + "/BRK007.dat");
    child<QAction>(*form, "HLegal")->trigger();
    // The count is asserted first because the lines below read the first message.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Help file missing or corrupted - Reinstall Brennik");
    EXPECT_EQ(messages.shown[0].style, MessageCritical);
    EXPECT_EQ(messages.shown[0].title, "Brennik");
    EXPECT_EQ(helpWindow(), nullptr);
}

TEST_F(MenuTest, LongPageShowsItsFirstBytesOnACharacterBoundary) {
    // With 32,766 letters before it, the two bytes of the é are bytes 32,767 and 32,768. A limit
    // of 32,767 bytes cuts it in half, so the whole character is dropped and 32,766 remain.
    std::string page(32766, 'a');
    page += "\xC3\xA9tail";  // the é straddles byte 32,767
    testing::writeTextFile(programFolder + "/BRK004.dat", page);
    child<QAction>(*form, "HOptions")->trigger();
    QString shown = child<QPlainTextEdit>(*helpWindow(), "Text1")->toPlainText();
    EXPECT_EQ(shown.size(), 32766);

    // A page of exactly 32,767 single-byte letters is shown whole. Together with the first page
    // this fixes the limit: one byte less would shorten this page, one more would let the é
    // through.
    testing::writeTextFile(programFolder + "/BRK004.dat", std::string(32767, 'b'));
    child<QAction>(*form, "HOptions")->trigger();
    EXPECT_EQ(child<QPlainTextEdit>(*helpWindow(), "Text1")->toPlainText().size(), 32767);
}

// A help page takes a caret that the arrow keys move, line by line, and nothing typed changes it.
TEST_F(MenuTest, AHelpPageTakesACaretThatTheArrowKeysMove) {
    testing::writeTextFile(programFolder + "/BRK004.dat", "First line\r\nSecond line\r\nThird");
    child<QAction>(*form, "HOptions")->trigger();
    auto* text = child<QPlainTextEdit>(*helpWindow(), "Text1");
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_Down);
    EXPECT_EQ(text->textCursor().blockNumber(), 1);
    QTest::keyClick(text, Qt::Key_End);
    EXPECT_EQ(text->textCursor().positionInBlock(), 11);
    QTest::keyClicks(text, "typed");
    EXPECT_EQ(text->toPlainText().toStdString(), "First line\nSecond line\nThird");
    EXPECT_TRUE(text->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));
}

TEST_F(MenuTest, LeftAndMiddlePressesOpenTheMenuTheRightOneTheIcon) {
    int shown = 0;
    QObject::connect(child<QMenu>(*form, "Menu"), &QMenu::aboutToShow, [&] {
        ++shown;
        QTimer::singleShot(0, child<QMenu>(*form, "Menu"), &QMenu::close);
    });
    pressSafe(Qt::LeftButton);
    pressSafe(Qt::MiddleButton);
    EXPECT_EQ(shown, 2);
    pressSafe(Qt::RightButton);
    EXPECT_EQ(shown, 2);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(frame().icon().window().isVisible());
}

TEST_F(MenuTest, MenuEntryChosenRunsBeforeThePressReturns) {
    QObject::connect(child<QMenu>(*form, "Menu"), &QMenu::aboutToShow, [&] {
        QTimer::singleShot(0, [&] {
            child<QMenu>(*form, "Menu")->setActiveAction(child<QAction>(*form, "GoIcon"));
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(child<QMenu>(*form, "Menu"), &enter);
        });
    });
    pressSafe(Qt::LeftButton);
    EXPECT_FALSE(child<QMenu>(*form, "Menu")->isVisible());
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(frame().icon().window().isVisible());
}

TEST_F(MainWindowTest, FirstRunHelpStaysWhereItOpenedUntilClosed) {
    start();
    form->show();
    HelpPageWindow* help = frame().help().window();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(child<QGroupBox>(*help, "Frame1")->title(), "Getting Started");
    // At 4110, 1455 it would cover the main window on this screen: it stands beside it.
    auto frameOf = [](QWidget* window) {
        return QRect(window->pos(), window->size() + QSize(8, 26));
    };
    EXPECT_FALSE(frameOf(help).intersects(frameOf(form.get())));
    EXPECT_EQ(topInTwips(help), 1455 / 15 * 15);
    const QPoint opened = help->pos();
    child<QAction>(*form, "HelpPGM")->trigger();
    EXPECT_EQ(help->pos(), opened);

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // The OK picture is a button a screen reader names and Tab reaches.
    QAccessibleInterface* ok =
        QAccessible::queryAccessibleInterface(child<PictureButton>(*help, "OK"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->role(), QAccessible::Button);
    EXPECT_EQ(ok->text(QAccessible::Name), "OK");
    EXPECT_TRUE(child<PictureButton>(*help, "OK")->focusPolicy() & Qt::TabFocus);
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(help);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name).toStdString().rfind("Brennik help: ", 0), 0u);
    QApplication::sendEvent(child<PictureButton>(*help, "OK"), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(child<PictureButton>(*help, "OK"), &release);
    QApplication::processEvents();
    EXPECT_EQ(frame().help().window(), nullptr);
    child<QAction>(*form, "HelpPGM")->trigger();
    help = frame().help().window();
    QSize screen = screenAreaInTwips().size();
    EXPECT_EQ(leftInTwips(help), (screen.width() - widthInTwips(help)) / 2 / 15 * 15);
}

TEST_F(MenuTest, ActivationFromAnotherProgramWindowCentresAndRereads) {
    child<QAction>(*form, "HTech")->trigger();
    HelpPageWindow* help = helpWindow();
    // Away from the centre, so that the centring can be seen.
    help->move(10, 10);
    testing::writeTextFile(programFolder + "/BRK005.dat", "Read anew");
    // The help window must lose the activation before it can gain it again, and the events are
    // processed after each step so that both changes arrive.
    form->activateWindow();
    QApplication::processEvents();
    help->activateWindow();
    QApplication::processEvents();
    QSize screen = screenAreaInTwips().size();
    EXPECT_EQ(leftInTwips(help), (screen.width() - widthInTwips(help)) / 2 / 15 * 15);
    EXPECT_EQ(child<QPlainTextEdit>(*help, "Text1")->toPlainText(), "Read anew");
}

// One stored icon place and where the icon must stand for it. ipos is the text put straight after
// "IPOS=", and left and top are in twips.
struct IconPlaceCase {
    const char* name;
    const char* ipos;
    int left;
    int top;
};

class IconPlaceTest : public MainWindowTest, public ::testing::WithParamInterface<IconPlaceCase> {};

TEST_P(IconPlaceTest, IconWindowTakesItsPlaceFromIpos) {
    writeSettings(std::string("[OPTIONS]\nPOS= 3000, 2370\nSIZE= 2805\nPATH=C:\\\nIPOS=") +
                  GetParam().ipos + "\n");
    start();
    form->show();
    child<QAction>(*form, "GoIcon")->trigger();
    DesktopIconWindow& icon = frame().icon().window();
    EXPECT_TRUE(icon.isVisible());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(leftInTwips(&icon), GetParam().left);
    EXPECT_EQ(topInTwips(&icon), GetParam().top);
    EXPECT_EQ(icon.windowTitle(), "|||||||||");
    // A screen reader hears what the window is, not its bars.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&icon);
    EXPECT_EQ(accessible->role(), QAccessible::Window);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Brennik desktop icon");
    EXPECT_TRUE(icon.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(icon.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(widthInTwips(&icon), 480);
}

// Without a comma the whole place is given up, so " 3405" gives 0, 0 and not 3405, 0. With a comma
// the two halves are read apart: "left" counts as 0 while 2940 is kept.
INSTANTIATE_TEST_SUITE_P(Places, IconPlaceTest,
                         ::testing::Values(IconPlaceCase{"Stored", " 3405, 2940", 3405, 2940},
                                           IconPlaceCase{"Missing", "", 0, 0},
                                           IconPlaceCase{"LeftOnly", " 3405", 0, 0},
                                           IconPlaceCase{"LeftNoNumber", "left, 2940", 0, 2940}),
                         testing::CaseName());

// Off the screen the icon could not be pressed to bring the main window back.
TEST_F(MainWindowTest, AnIconPlaceOffTheScreenPutsTheIconOnIt) {
    for (const char* stored : {" 900000, 900000", " -900000, -50", " 5, 99999999999"}) {
        writeSettings(std::string("[OPTIONS]\nPOS= 3000, 2370\nSIZE= 2805\nPATH=C:\\\nIPOS=") +
                      stored + "\n");
        start();
        form->show();
        child<QAction>(*form, "GoIcon")->trigger();
        DesktopIconWindow& icon = frame().icon().window();
        QSize screen = screenAreaInTwips().size();
        EXPECT_GE(leftInTwips(&icon), 0) << stored;
        EXPECT_GE(topInTwips(&icon), 0) << stored;
        EXPECT_LE(leftInTwips(&icon) + widthInTwips(&icon), screen.width()) << stored;
        EXPECT_LE(topInTwips(&icon) + heightInTwips(&icon), screen.height()) << stored;
    }
}

TEST_F(MainWindowTest, IconWindowKeepsTheUsersPlaceForTheRunAndStoresIt) {
    writeSettings("[OPTIONS]\nPOS= 3000, 2370\nSIZE= 6315\nPATH=C:\\\nIPOS= 3405, 2940\n");
    start();
    form->show();
    const QRect mainPlace = form->geometry();
    pressSafe(Qt::RightButton);
    DesktopIconWindow& icon = frame().icon().window();
    icon.move(pixelsFromTwips(1500), pixelsFromTwips(900));
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), button, button,
                          Qt::NoModifier);
        QApplication::sendEvent(&icon, &press);
        EXPECT_TRUE(form->isVisible());
        EXPECT_FALSE(icon.isVisible());
        EXPECT_EQ(form->geometry(), mainPlace);
        child<QAction>(*form, "GoIcon")->trigger();
        EXPECT_EQ(leftInTwips(&icon), 1500);
    }
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&icon, &press);
    form->close();
    EXPECT_EQ(settings.ReadSetting("OPTIONS", "IPOS"), "1500, 900");
}

}  // namespace
}  // namespace brennik

namespace brennik {
namespace {

TEST_F(MainWindowTest, ClosingTheIconWindowThroughTheWindowManagerBringsTheMainWindowBack) {
    start();
    form->show();
    child<QAction>(*form, "GoIcon")->trigger();
    ASSERT_FALSE(form->isVisible());
    frame().icon().window().close();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(frame().icon().window().isVisible());
}

}  // namespace
}  // namespace brennik

namespace brennik {
namespace {

// With the keyboard on a safe-list entry, the menu key and Shift+F10 open the entry's own menu,
// which says where it was locked; a screen reader hears that as the entry's description.
TEST_F(MainWindowTest, TheKeyboardOpensAnEntrysOwnMenuWhichSaysWhereItWasLocked) {
    writeSettings("[OPTIONS]\nPOS= 3000, 2370\nSIZE= 4305\n[FILES]\n1=C:\\DOCS\\a.doc,a.doc\n");
    testing::writeTextFile(system.onC("DOCS/a\xC2\xB7"
                                      "doc.SAFE"),
                           "safe");
    start();
    form->show();
    QApplication::setActiveWindow(form.get());
    auto* list = child<PressListBox>(*form, "List1");
    list->setFocus();
    list->setCurrentIndex(list->model()->index(1, 0));
    QAccessibleInterface* entry = QAccessible::queryAccessibleInterface(list)->child(1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(QAccessible::Description).toStdString(), "Locked in C:\\DOCS\\");

    // Shift+F10 through the window's shortcuts; the menu key as the window system turns it into
    // a context menu event of the keyboard's.
    for (bool menuKey : {false, true}) {
        QStringList shown;
        bool safeMenu = false;
        QObject::connect(child<QMenu>(*form, "Menu"), &QMenu::aboutToShow, [&] {
            safeMenu = true;
            QTimer::singleShot(0, child<QMenu>(*form, "Menu"), &QMenu::close);
        });
        QTimer::singleShot(0, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* action : menu->actions()) shown << action->text();
                menu->close();
            }
        });
        if (menuKey) {
            QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(1, 1),
                                    list->mapToGlobal(QPoint(1, 1)));
            QApplication::sendEvent(list, &event);
        } else {
            QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
        }
        EXPECT_FALSE(safeMenu) << "the safe's menu opened";
        EXPECT_EQ(shown, (QStringList{"Locked in C:\\DOCS\\", "Take Off the Safe List..."}));
        QObject::disconnect(child<QMenu>(*form, "Menu"), &QMenu::aboutToShow, nullptr, nullptr);
    }
}

}  // namespace
}  // namespace brennik

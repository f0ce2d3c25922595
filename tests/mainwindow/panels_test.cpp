/*
 * Clicks the two panel buttons of the main window and checks, for the four widths it can have,
 * where the edges and controls stand afterwards. The tests write their settings before start(),
 * because the window takes its first width from SIZE. OpenLeft adds or removes 1500 twips on the
 * left side, and OpenRight 3510 on the right, which gives 2805, 4305, 6315 and 7815. Two further
 * tests count the steps of the slide and try a width outside the four. The last one checks that
 * sound cues obey their menu switch.
 */
#include <QEvent>

#include "main_window_fixture.h"
#include "platform/qt/twips.h"
#include "support/case_name.h"

namespace brennik {
namespace {

using testing::child;

using testing::MainWindowTest;

struct PanelCase {
    const char* name;
    // Width in twips that is written to SIZE, so the state before the click.
    int from;
    bool left;  // OpenLeft pressed, else OpenRight
    int width;
    // Signed shift of the left edge in twips. Opening the safe list gives -1500 and closing it
    // 1500, while the browser side gives 0.
    int leftEdgeMove;
    const char* openLeft;
    const char* openRight;
    // Left edge of the safe after the click. It is 1860 with the list open and 360 without, the
    // same 1500 twips that the list takes.
    int safeImage;
    bool safeListShown;
    int picture1;
};

// GoogleTest finds this by argument lookup and prints a failing case as "2805 OpenLeft" instead of
// its raw bytes.
void PrintTo(const PanelCase& c, std::ostream* os) {
    *os << c.from << (c.left ? " OpenLeft" : " OpenRight");
}

class PanelTest : public MainWindowTest, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(PanelTest, MovesBetweenTheFourWidths) {
    const PanelCase& c = GetParam();
    writeSettings("[OPTIONS]\nPOS= 3000, 2370\nSIZE=" + std::to_string(c.from) + "\nPATH=C:\\\n");
    MainWindow& f = start();
    f.show();
    // Both edges are read before the click, since the checks below compare against where the
    // window really stood.
    const int left = leftInTwips(&f);
    const int right = left + frame().windowWidth();
    (c.left ? child<QPushButton>(f, "OpenLeft") : child<QPushButton>(f, "OpenRight"))->click();

    EXPECT_EQ(frame().formWidth(), c.width);
    EXPECT_EQ(frame().windowWidth(), c.width);
    EXPECT_EQ(leftInTwips(&f), left + c.leftEdgeMove);
    // With a left edge at 3000, opening the list from 2805 gives 1500 + 4305 = 5805, the same
    // right edge as 3000 + 2805.
    if (c.left) {
        EXPECT_EQ(leftInTwips(&f) + frame().windowWidth(), right) << "the right edge stays";
    }
    EXPECT_EQ(child<QPushButton>(f, "OpenLeft")->text().toStdString(), c.openLeft);
    EXPECT_EQ(child<QPushButton>(f, "OpenRight")->text().toStdString(), c.openRight);
    EXPECT_EQ(leftInTwips(child<SafePicture>(f, "SafeImage")), c.safeImage);
    EXPECT_EQ(child<PressListBox>(f, "List1")->isVisible(), c.safeListShown);
    // The list keeps its place once it has been open: 7815 to 6315 hides it at 150. From 2805 to
    // 6315 it was never opened, so it is still at 6240.
    bool listWasPlaced = c.safeListShown || c.from == 4305 || c.from == 7815;
    EXPECT_EQ(leftInTwips(child<PressListBox>(f, "List1")), listWasPlaced ? 150 : 6240);
    EXPECT_EQ(leftInTwips(child<QLabel>(f, "Picture1")), c.picture1);
    EXPECT_EQ(leftInTwips(child<QLabel>(f, "Picture2")), 1080);
    EXPECT_EQ(leftInTwips(child<QPushButton>(f, "OpenLeft")), c.safeImage + 195);
    EXPECT_TRUE(f.isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    StateTable, PanelTest,
    ::testing::Values(
        PanelCase{"SafeAloneOpensTheList", 2805, true, 4305, -1500, ">", ">", 1860, true, 4860},
        PanelCase{"SafeAloneOpensTheBrowser", 2805, false, 6315, 0, "<", "<", 360, false, 3360},
        PanelCase{"ListClosesToTheSafe", 4305, true, 2805, 1500, "<", ">", 360, false, 3360},
        PanelCase{"ListOpensTheBrowserToo", 4305, false, 7815, 0, ">", "<", 1860, true, 4860},
        PanelCase{"BrowserOpensTheListToo", 6315, true, 7815, -1500, ">", "<", 1860, true, 4860},
        PanelCase{"BrowserClosesToTheSafe", 6315, false, 2805, 0, "<", ">", 360, false, 3360},
        PanelCase{"BothCloseTheList", 7815, true, 6315, 1500, "<", "<", 360, false, 3360},
        PanelCase{"BothCloseTheBrowser", 7815, false, 4305, 0, ">", ">", 1860, true, 4860}),
    testing::CaseName());

class ResizeCounter : public QObject {
  public:
    // Returning false lets the event go on to the window, so counting does not alter the slide.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) ++resizes;
        return false;
    }
    int resizes = 0;
};

TEST_F(MainWindowTest, BrowserSlidesInStepsOfFifteenTwips) {
    writeSettings("[OPTIONS]\nPOS= 3000, 2370\nSIZE= 2805\nPATH=C:\\\n");
    MainWindow& f = start();
    f.show();
    ResizeCounter counter;
    // Installed after show(), so that the resizes of the first display are not counted.
    f.installEventFilter(&counter);
    child<QPushButton>(f, "OpenRight")->click();
    // The browser is 6315 - 2805 = 3510 twips wide, and 3510 / 15 = 234 steps. Closing must take
    // as many.
    EXPECT_EQ(counter.resizes, 234);
    counter.resizes = 0;
    child<QPushButton>(f, "OpenRight")->click();
    EXPECT_EQ(counter.resizes, 234);
    EXPECT_EQ(frame().windowWidth(), 2805);
}

// A hand-edited width is taken as the nearest of the four, so that the panels open and close.
TEST_F(MainWindowTest, WidthThatIsNoneOfTheFourTakesTheNearestAndThePanelsWork) {
    // 5000 is 695 from 4305 and 1315 from 6315, so the window starts at 4305 with the list open.
    writeSettings("[OPTIONS]\nPOS= 3000, 2370\nSIZE= 5000\nPATH=C:\\\n");
    MainWindow& f = start();
    f.show();
    EXPECT_EQ(frame().formWidth(), 4305);
    EXPECT_TRUE(child<PressListBox>(f, "List1")->isVisible());
    child<QPushButton>(f, "OpenRight")->click();
    EXPECT_EQ(frame().formWidth(), 7815);
    EXPECT_EQ(child<QPushButton>(f, "OpenRight")->text(), "<");
    child<QPushButton>(f, "OpenRight")->click();
    EXPECT_EQ(frame().formWidth(), 4305);
    EXPECT_EQ(child<QPushButton>(f, "OpenRight")->text(), ">");
}

TEST_F(MainWindowTest, CuesFollowPlaySounds) {
    MainWindow& f = start();
    child<QAction>(f, "DoSounds")->setChecked(false);
    // With the switch off the cue must not reach the player at all, so the later count of one
    // belongs to drop.wav alone.
    testing::part<SafeMenu>(f).playCue("grab.wav");
    EXPECT_TRUE(sound.played.empty());
    child<QAction>(f, "DoSounds")->setChecked(true);
    testing::part<SafeMenu>(f).playCue("drop.wav");
    ASSERT_EQ(sound.played.size(), 1u);
    EXPECT_EQ(sound.played[0].name, "drop.wav");
    EXPECT_EQ(sound.played[0].mode, PlayMode::ReturnAtOnce);
}

}  // namespace
}  // namespace brennik

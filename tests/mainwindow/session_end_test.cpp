// The desktop session ends while the program runs.
#include <signal.h>

#include <QCoreApplication>
#include <QThread>

#include "main_window_fixture.h"
#include "platform/qt/session_end.h"
#include "platform/qt/twips.h"

namespace brennik {
namespace {

using testing::child;
using testing::MainWindowTest;

TEST(SessionEndWatcherTest, TermAndHangUpArriveAsOneSignalOnTheWindowThread) {
    SessionEndWatcher watcher;
    int requested = 0;
    QObject::connect(&watcher, &SessionEndWatcher::endRequested, [&] { ++requested; });
    // raise runs the handler before it returns, but the watcher's own signal may come later
    // through the event loop, so each number gets up to 200 rounds with a 5 ms sleep, at least a
    // second, before the test gives up.
    for (int number : {SIGTERM, SIGHUP}) {
        int before = requested;
        ASSERT_EQ(::raise(number), 0);
        for (int i = 0; i < 200 && requested == before; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
        EXPECT_EQ(requested, before + 1) << number;
    }
}

class SessionEndTest : public MainWindowTest {
  protected:
    void SetUp() override {
        writeSettings("[OPTIONS]\nPOS= 1305, 2370\nSIZE= 2805\nPATH=C:\\\n");
        start();
        form->show();
        moveInTwips(form.get(), 1500, 1200);
    }
};

TEST_F(SessionEndTest, SavesWhatTheQuitSavesWithoutAskingAndEnds) {
    child<QAction>(*form, "Form1TOP")->trigger();
    form->endSession();
    EXPECT_TRUE(messages.shown.empty()) << "no quit question";
    EXPECT_EQ(end.ends, 1);
    // Keys already in the file keep their line and take the new value, 1305, 2370 becoming 1500,
    // 1200, while VERIF, IPOS and ONTOP, absent from what SetUp wrote, follow after PATH.
    EXPECT_EQ(settingsText(),
              "[OPTIONS]\nPOS=1500, 1200\nSIZE=2805\nPATH=C:\\\nVERIF=0\nIPOS=0, "
              "0\nONTOP=True\n");
}

// An archiver that counts as started, so that the lock waits for it.
class StartedArchiver final : public ProcessStarter {
  public:
    // Nothing is launched, so no archive appears, and with an exit code of 1 the plain file has to
    // stay.
    ErrorNumber start(const std::string&, const std::string*) override { return ErrorNumber::None; }
    std::optional<int> lastExitCode(int) override { return 1; }
};

TEST_F(SessionEndTest, ALockInProgressFinishesBeforeTheEnd) {
    testing::writeTextFile(programFolder + "/pkzip25", "an archiver");
    testing::writeTextFile(system.onC("report.doc"), "plain");
    StartedArchiver archiver;
    useProcesses(archiver);
    // -1 stands for a wait that never came. The clock may sleep several times, and the guard lets
    // only the first sleep end the session, so a 0 afterwards proves both that the lock waited and
    // that the end was held back.
    int endsDuringTheWait = -1;
    clock.onSleep = [&](int) {
        if (endsDuringTheWait >= 0) return;
        form->endSession();
        endsDuringTheWait = end.ends;
    };
    state.CurrentFolder = "C:\\";
    ASSERT_TRUE(picks().pickPlainFile("C:\\", "report.doc").allowed());
    picks().dropOnSafe();
    PasswordForm* dialog = password().window();
    ASSERT_NE(dialog, nullptr);
    for (int i = 0; i < 2; ++i) {
        child<PasswordBox>(*dialog, "Text1")->insert("secret");
        child<QPushButton>(*dialog, "Command1")->click();
    }
    EXPECT_EQ(endsDuringTheWait, 0) << "the end waits while the lock runs";
    EXPECT_EQ(end.ends, 1) << "and comes once the lock is done";
    EXPECT_TRUE(testing::pathExists(system.onC("report.doc"))) << "the add wrote nothing";
    EXPECT_EQ(settings.ReadSetting("OPTIONS", "POS"), "1500, 1200");
}

TEST_F(SessionEndTest, ABoxWaitingForTheUserInAnUnlockIsDismissedAndTheUnlockEnds) {
    // An entry whose record names no folder.
    form.reset();
    // Written between two runs, because start fills the list. The part before the comma, where
    // other entries hold the full path, is empty.
    settings.WriteSetting("FILES", "1", ",nothing.doc");
    start();
    messages.shown.clear();
    // Row 0 is the list's heading, so the first entry is row 1.
    child<PressListBox>(*form, "List1")->setCurrentRow(1);
    pressEnter("List1");
    PasswordForm* dialog = password().window();
    ASSERT_NE(dialog, nullptr);
    // Has to be set before the click, since the box opens and is dismissed inside it: the end
    // count is still 0 there and 1 once the click has returned.
    messages.whileNextIsShown([&] {
        form->endSession();
        EXPECT_EQ(end.ends, 0) << "the unlock is still running";
    });
    child<PasswordBox>(*dialog, "Text1")->insert("secret");
    child<QPushButton>(*dialog, "Command1")->click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("no usable record"), std::string::npos);
    EXPECT_EQ(messages.dismissals, 1);
    EXPECT_EQ(end.ends, 1);
}

}  // namespace
}  // namespace brennik

/*
 * Picks files and safe-list entries as a user would, by mouse, by Enter or by a drop from outside,
 * and checks which are refused and which open the password dialog. A press on a list entry runs
 * its checks and sets the current pick; letting go over the safe, or pressing Enter, leads on to
 * the dialog. The fixtures build on each other: PickingTest sends presses and releases, DropTest
 * aims the release at the safe, and OutsideDropTest sends drag events with URLs. Results are read
 * from the recorded messages and sounds, the pick, the dialog and the archiver's command lines.
 */
#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWindow>

#include <sys/stat.h>

#include <filesystem>

#include "main_window_fixture.h"
#include "platform/qt/twips.h"

namespace brennik {
namespace {

using testing::child;

using testing::MainWindowTest;

class PickingTest : public MainWindowTest {
  protected:
    // Creates the files, starts and shows the window if there is none yet, then browses to the
    // folder. Settings must be written before the first call, since that call may start the
    // window.
    void openFolder(const std::string& hostFolder, const std::vector<std::string>& names) {
        for (const auto& name : names)
            testing::writeTextFile(system.onC(hostFolder + "/" + name), "x");
        if (!form) {
            start();
            form->show();
        }
        // The host path uses forward slashes and the window expects a drive path, so A/B becomes
        // C:\A\B.
        std::string windowsFolder = "C:\\" + hostFolder;
        for (char& c : windowsFolder) {
            if (c == '/') c = '\\';
        }
        child<FolderBox>(*form, "Dir1")->setPath(windowsFolder);
        // The folder may be the one already on display with new files in it, as when a test calls
        // this in a loop, so the list is read again.
        child<FileBox>(*form, "File1")->refresh();
    }
    void pressFile(const std::string& name, Qt::MouseButton button = Qt::LeftButton) {
        int found = child<FileBox>(*form, "File1")->rowOf(name);
        // A failed ASSERT in a helper returns from the helper alone. The test itself goes on
        // without a press.
        ASSERT_GE(found, 0) << name;
        child<FileBox>(*form, "File1")->setCurrentRow(found);
        pressList("File1", button);
    }
    // The safe-list entry at row picked by a press and let go outside the safe.
    void pickSafeListEntry(int row) {
        child<PressListBox>(*form, "List1")->setCurrentRow(row);
        pressList("List1");
        // A point far outside the window, so that letting go is no drop and the pick stays without
        // a dialog.
        releaseList("List1", QPoint(-10000, -10000));
        // Forgets the cue of this preparing press, so a test counts the sounds of its own steps.
        sound.played.clear();
    }
    // Mouse events reach a list through its viewport.
    void releaseOver(QWidget* widget, QAbstractScrollArea* list) {
        QWidget* pressedIn = list->viewport();
        QPoint global = widget->mapToGlobal(widget->rect().center());
        // The release goes to the list where the press was, as Qt delivers it while a button is
        // held. Its position is the target's centre in that list's coordinates, which may well lie
        // outside the list.
        QMouseEvent release(QEvent::MouseButtonRelease, pressedIn->mapFromGlobal(global), global,
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(pressedIn, &release);
    }
};

TEST_F(PickingTest, FilesThatCannotBeLockedAreRefusedWithTheirMessage) {
    // The order of the checks shows in the names that break two rules: x.Safe.txt and data.zip.old
    // have two dots each, but get the message for safe and ZIP files, not the one about
    // extensions. The dots of the folder count too, so MY.DOCS with a.txt is refused.
    struct {
        const char* folder;
        const char* name;
        std::string message;
    } cases[] = {
        {"DOCS", "REPORT.SAFE", "REPORT.SAFE is already Encrypted."},
        {"DOCS", "Report\xC2\xB7txt.SAFE", "Report\xC2\xB7txt.SAFE is already Encrypted."},
        {"DOCS", "x.Safe.txt", "x.Safe.txt is already Encrypted."},
        {"DOCS", "data.zip", "Skipping ZIP File."},
        {"DOCS", "DATA2.ZIP", "Skipping ZIP File."},
        {"DOCS", "data.zip.old", "Skipping ZIP File."},
        {"DOCS", "a.b.c", "Cannot process path\\files with more than 1 extension."},
        {"MY.DOCS", "a.txt", "Cannot process path\\files with more than 1 extension."},
    };
    writeSettings("[FILES]\n1=C:\\a.doc,a.doc\n");
    for (const auto& c : cases) {
        openFolder(c.folder, {c.name});
        // Sets a good pick first, so that the check at the end of the loop can show that a refused
        // press leaves it in place.
        pickSafeListEntry(1);
        messages.shown.clear();
        pressFile(c.name);
        ASSERT_EQ(messages.shown.size(), 1u) << c.name;
        EXPECT_EQ(messages.shown[0].text, c.message);
        EXPECT_EQ(messages.shown[0].style, MessageExclamation);
        EXPECT_EQ(messages.shown[0].title, "Brennik");
        // The name follows the press even when it is refused, unlike the pick below.
        EXPECT_EQ(state.SelectedName, c.name);
        EXPECT_EQ(picks().current().pick, Pick::SafeListEntry);
    }
    EXPECT_TRUE(sound.played.empty());
}

TEST_F(PickingTest, ValidPressPlaysTheCueMarksALockAndPlacesTheDragSource) {
    // One dot in the whole path is allowed: it is in the folder here, and the file has none.
    openFolder("MY.DOCS", {"README"});
    pressFile("README");
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(picks().current().pick, Pick::PlainFile);
    ASSERT_EQ(sound.played.size(), 1u);
    EXPECT_EQ(sound.played[0].name, "grab.wav");
    // The drag source stands at row * 200 + 240 twips, so 240 for row 0.
    EXPECT_EQ(topInTwips(child<QLabel>(*form, "Picture1")), 240);
    releaseOver(child<FolderBox>(*form, "Dir1"), child<FileBox>(*form, "File1"));
    EXPECT_EQ(password().window(), nullptr) << "a release elsewhere is no drop";
}

TEST_F(PickingTest, DragSourceFollowsTheEntryUpToTheThirteenth) {
    std::vector<std::string> names;
    // Names run from f100.txt to f114.txt. With three digits throughout, alphabetical order is
    // numerical order, and f112.txt is at row 12.
    for (int i = 0; i < 15; ++i) names.push_back("f" + std::to_string(100 + i) + ".txt");
    openFolder("MANY", names);
    pressFile("f112.txt");
    EXPECT_EQ(topInTwips(child<QLabel>(*form, "Picture1")), 12 * 200 + 240);
    pressFile("f113.txt");
    // Row 13 would give 13 * 200 + 240 = 2840, but past the thirteenth entry the source goes to
    // the fixed place 1440.
    EXPECT_EQ(topInTwips(child<QLabel>(*form, "Picture1")), 1440);
}

TEST_F(PickingTest, ReadOnlyAndRightButtonPressesStartNoDrag) {
    openFolder("DOCS", {"locked.txt", "fine.txt"});
    system.files().setAttributes("C:\\DOCS\\locked.txt", AttributeReadOnly);
    pressFile("locked.txt");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "locked.txt is marked READONLY. Aborting Process.");
    // The right button adds neither a message nor a cue. The one message counted at the end is
    // still that of the read-only file.
    pressFile("fine.txt", Qt::RightButton);
    EXPECT_TRUE(sound.played.empty());
    EXPECT_EQ(picks().current().pick, Pick::None);
    // Deleted without a refresh, so the list still has its row and the press meets a file that no
    // longer exists.
    std::filesystem::remove(system.onC("DOCS/fine.txt"));
    pressFile("fine.txt");
    EXPECT_EQ(messages.shown.size(), 1u) << "a file that is gone is passed over";
    EXPECT_TRUE(sound.played.empty());
}

TEST_F(PickingTest, ANameEndingInTheLocksOwnMarkStartsNoDrag) {
    openFolder("DOCS", {"README.(-)"});
    pressFile("README.(-)");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("ends in \".(-)\""), std::string::npos)
        << messages.shown[0].text;
    // Nothing was picked before, so a refused press must leave the pick at None.
    EXPECT_EQ(picks().current().pick, Pick::None);
}

TEST_F(PickingTest, SafeListPressesAndTheDropOnTheSafe) {
    // Both the stored record and the safe file must be there before start(), so that the list has
    // an entry at row 1.
    settings.WriteSetting("FILES", "1", "C:\\a.doc,a.doc");
    testing::writeTextFile(system.onC("a\xC2\xB7"
                                      "doc.SAFE"),
                           "safe");
    start();
    form->show();
    child<PressListBox>(*form, "List1")->setCurrentRow(0);
    pressList("List1");
    EXPECT_TRUE(sound.played.empty()) << "the heading is no entry";
    testing::writeTextFile(system.onC("b.doc"), "b");
    // Makes a plain file the current pick, so the press below has to replace it, not merely set an
    // empty one.
    ASSERT_TRUE(picks().pickPlainFile("C:\\", "b.doc").allowed());
    child<PressListBox>(*form, "List1")->setCurrentRow(1);
    pressList("List1");
    EXPECT_EQ(state.SelectedName, "a.doc");
    EXPECT_EQ(picks().current().pick, Pick::SafeListEntry);
    // Row 1 gives 200 + 240 = 440 twips. Widgets stand on whole pixels, so the expected value
    // makes the same trip through pixels and back.
    EXPECT_EQ(topInTwips(child<QLabel>(*form, "Picture2")), twipsFromPixels(pixelsFromTwips(440)));
    EXPECT_EQ(leftInTwips(child<QLabel>(*form, "Picture2")), 1080);
    releaseOver(child<SafePicture>(*form, "SafeImage"), child<PressListBox>(*form, "List1"));
    // The first cue is the grab of the press, the second the drop.
    ASSERT_EQ(sound.played.size(), 2u);
    EXPECT_EQ(sound.played[1].name, "drop.wav");
    ASSERT_NE(password().window(), nullptr);
    PasswordForm* first = password().window();
    // Called directly, with the dialog already open. It must keep the same window, so that a
    // half-typed password is not lost.
    picks().dropOnSafe();
    EXPECT_EQ(password().window(), first) << "a second drop leaves the dialog as it is";
}

}  // namespace
}  // namespace brennik

namespace brennik {
namespace {

using testing::child;

class DropTest : public PickingTest {
  protected:
    void dropOnTheSafe(QAbstractScrollArea* list) {
        releaseOver(child<SafePicture>(*form, "SafeImage"), list);
    }
};

TEST_F(DropTest, NameTheSafeListCannotKeepIsRefusedBeforeThePasswordIsAsked) {
    // The space at the end of the name is what the safe list cannot keep. Press and drop together
    // must give exactly one message.
    openFolder("DOCS", {"notes.txt "});
    pressFile("notes.txt ");
    dropOnTheSafe(child<FileBox>(*form, "File1"));
    EXPECT_EQ(password().window(), nullptr);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("cannot be locked"), std::string::npos);
}

TEST_F(DropTest, BrowsingWhileTheDialogIsOpenChangesNeitherThePickNorItsFolder) {
    openFolder("DOCS", {"report.doc"});
    testing::makeFolder(system.onC("OTHER"));
    pressFile("report.doc");
    dropOnTheSafe(child<FileBox>(*form, "File1"));
    ASSERT_NE(password().window(), nullptr);
    child<FolderBox>(*form, "Dir1")->setPath("C:\\OTHER");
    ASSERT_EQ(state.CurrentFolder, "C:\\OTHER");
    // Changing the folder clears the window's pick. The open dialog must therefore work from its
    // own copy of what was dropped, or Done would have nothing to lock.
    EXPECT_EQ(picks().current().pick, Pick::None);
    PasswordForm* dialog = password().window();
    // A lock asks twice, and the box is looked up again for the second entry because each prompt
    // has a new one.
    child<PasswordBox>(*dialog, "Text1")->insert("secret");
    child<QPushButton>(*dialog, "Command1")->click();
    child<PasswordBox>(*dialog, "Text1")->insert("secret");
    child<QPushButton>(*dialog, "Command1")->click();
    ASSERT_FALSE(processes.lines.empty()) << "Done locked, it did not unlock";
    // The -add argument tells a lock from an unlock, and the path below shows that the folder of
    // the drop was used, not C:\OTHER.
    EXPECT_NE(processes.lines.back().find("-add"), std::string::npos);
    EXPECT_NE(processes.lines.back().find("C:\\DOCS\\report.doc"), std::string::npos);
    EXPECT_EQ(state.CurrentFolder, "C:\\OTHER") << "the browser still shows where the user went";
}

}  // namespace
}  // namespace brennik

namespace brennik {
namespace {

TEST_F(PickingTest, LinksAreRefusedAtThePressAndOtherKindsAreNotListed) {
    openFolder("DOCS", {"target.doc"});
    std::filesystem::create_symlink(system.onC("DOCS/target.doc"), system.onC("DOCS/link.doc"));
    ASSERT_EQ(::mkfifo(system.onC("DOCS/pipe").c_str(), 0600), 0);
    // The link and the pipe were made after the folder was listed, so without this the missing
    // pipe would prove nothing.
    child<FileBox>(*form, "File1")->refresh();
    EXPECT_EQ(child<FileBox>(*form, "File1")->rowOf("pipe"), -1);
    // The link is in the list, unlike the pipe, as pressFile() needs to find its row. The refusal
    // comes at the press.
    pressFile("link.doc");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("is a link"), std::string::npos);
    EXPECT_EQ(picks().current().pick, Pick::None);
    EXPECT_TRUE(sound.played.empty());
}

}  // namespace
}  // namespace brennik

namespace brennik {
namespace {

using testing::child;

// Enter on a list entry is the keyboard's drag onto the safe: the press's checks, then the drop's.
TEST_F(DropTest, EnterOnAListEntryDoesWhatItsDropOnTheSafeDoes) {
    settings.WriteSetting("FILES", "1", "C:\\a.doc,a.doc");
    testing::writeTextFile(system.onC("a\xC2\xB7"
                                      "doc.SAFE"),
                           "safe");
    openFolder("DOCS", {"REPORT.SAFE", "notes.txt ", "report.doc"});
    auto* files = child<FileBox>(*form, "File1");
    // Keys are sent to the list itself, whereas the mouse events above go to its viewport.
    auto enterOn = [](PressListBox* list, int row) {
        list->setCurrentRow(row);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(list, &enter);
    };
    // The first name fails the checks of the press, the second those of the drop, so Enter is
    // shown to run both.
    struct {
        const char* name;
        const char* refusal;  // part of the message, or nullptr for none
    } cases[] = {
        {"REPORT.SAFE", "is already Encrypted."},
        {"notes.txt ", "cannot be locked"},
    };
    for (const auto& c : cases) {
        messages.shown.clear();
        enterOn(files, files->rowOf(c.name));
        ASSERT_EQ(messages.shown.size(), 1u) << c.name;
        EXPECT_NE(messages.shown[0].text.find(c.refusal), std::string::npos) << c.name;
        EXPECT_EQ(password().window(), nullptr) << c.name;
    }
    messages.shown.clear();
    sound.played.clear();
    enterOn(files, files->rowOf("report.doc"));
    EXPECT_TRUE(messages.shown.empty());
    ASSERT_NE(password().window(), nullptr);
    EXPECT_EQ(password().window()->pick(), Pick::PlainFile);
    ASSERT_EQ(sound.played.size(), 1u) << "no grab without a drag";
    EXPECT_EQ(sound.played[0].name, "drop.wav");
    // An open dialog makes a further drop change nothing, so it has to go before the safe list can
    // be tried.
    password().unload();

    auto* safeList = child<PressListBox>(*form, "List1");
    enterOn(safeList, 0);
    EXPECT_EQ(password().window(), nullptr) << "the heading is no entry";
    enterOn(safeList, 1);
    ASSERT_NE(password().window(), nullptr);
    EXPECT_EQ(password().window()->pick(), Pick::SafeListEntry);
    EXPECT_EQ(state.SelectedName, "a.doc");
}

// The keyboard goes round the window from left to right, and each stop says what it is.
// Left to right as the window stands, and only through what can be seen: the browser's
// controls, which a closed browser leaves outside the window, are out of the round.
TEST_F(PickingTest, TabGoesRoundTheWindowFromLeftToRight) {
    start();
    child<QPushButton>(*form, "OpenLeft")->click();
    // Follows the focus chain from the first name and expects the others in order. The loop runs
    // one step past the last index and i % round.size() then gives 0, so the last stop must lead
    // back to the first.
    auto expectRound = [&](const std::vector<const char*>& round) {
        QWidget* at = child<QWidget>(*form, round[0]);
        for (std::size_t i = 1; i <= round.size(); ++i) {
            EXPECT_FALSE(at->accessibleName().isEmpty()) << round[i - 1];
            at = at->nextInFocusChain();
            // Passes over what Tab would not stop at. isVisibleTo() asks whether a control would
            // show if the form did, which works although this test never shows the form.
            while (at->focusPolicy() == Qt::NoFocus || !at->isVisibleTo(form.get())) {
                at = at->nextInFocusChain();
            }
            EXPECT_EQ(at->objectName().toStdString(), round[i % round.size()]);
        }
    };
    expectRound({"List1", "SafeImage", "OpenLeft", "OpenRight"});
    child<QPushButton>(*form, "OpenRight")->click();
    expectRound({"List1", "SafeImage", "OpenLeft", "OpenRight", "File1", "Dir1", "Drive1"});
    // Puts the keyboard on a browser control just before the browser closes, so that the focus has
    // to move.
    child<QWidget>(*form, "Dir1")->setFocus();
    child<QPushButton>(*form, "OpenRight")->click();
    EXPECT_EQ(form->focusWidget(), child<QWidget>(*form, "SafeImage"))
        << "the keyboard leaves a control that goes out of sight";
}

}  // namespace
}  // namespace brennik

namespace brennik {
namespace {

using testing::child;

// A file manager's drop on the safe picture: what it carries, as a list of URIs.
class OutsideDropTest : public PickingTest {
  protected:
    // Sent to the window, as the window system delivers a drag: it finds the widget under it.
    void dropUris(const QList<QUrl>& uris) {
        // Both events hold a pointer to this data, so it must live until the drop has been
        // handled.
        QMimeData data;
        data.setUrls(uris);
        auto* safe = child<SafePicture>(*form, "SafeImage");
        // The events go to the window, not to the picture, so the position is given in the form's
        // coordinates.
        QPoint centre = safe->mapTo(form.get(), safe->rect().center());
        // The source offers both actions and proposes a move. The window must answer with a copy
        // at the enter and again at the drop.
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(centre, offered, &data, Qt::LeftButton, Qt::NoModifier);
        enter.setDropAction(Qt::MoveAction);
        // A native window handle is needed here, so openFolder(), which shows the form, must have
        // run before.
        QApplication::sendEvent(form->windowHandle(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        EXPECT_EQ(enter.dropAction(), Qt::CopyAction) << "a source told of a move deletes";
        QDropEvent drop(centre, offered, &data, Qt::LeftButton, Qt::NoModifier);
        drop.setDropAction(Qt::MoveAction);
        QApplication::sendEvent(form->windowHandle(), &drop);
        EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
        // Lets queued work from the drop finish before the caller looks for messages or the
        // dialog.
        QApplication::processEvents();
    }
    QUrl onC(const std::string& path) {
        return QUrl::fromLocalFile(QString::fromStdString(system.onC(path)));
    }
};

TEST_F(OutsideDropTest, OneLocalFileIsLockedInItsOwnFolder) {
    // Browses to a different folder than the dropped file's, so the path given to the archiver can
    // only come from the drop.
    openFolder("OTHER", {"x.txt"});
    testing::writeTextFile(system.onC("DOCS/report.doc"), "plain");
    dropUris({onC("DOCS/report.doc")});
    PasswordForm* dialog = password().window();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->pick(), Pick::PlainFile);
    // One turn for the password and one for its verification, with the box looked up anew in each.
    for (int entry = 0; entry < 2; ++entry) {
        child<PasswordBox>(*dialog, "Text1")->insert("secret");
        child<QPushButton>(*dialog, "Command1")->click();
    }
    ASSERT_FALSE(processes.lines.empty());
    EXPECT_NE(processes.lines.back().find("C:\\DOCS\\report.doc"), std::string::npos);
    EXPECT_EQ(state.CurrentFolder, "C:\\OTHER") << "the browser stays where it was";
}

// A second drop while the dialog asks for the first file's password is said, and the first
// lock goes on as it was asked for.
TEST_F(OutsideDropTest, ASecondDropWhileTheDialogIsOpenIsSaidAndLeavesTheFirstPick) {
    openFolder("DOCS", {"a.txt", "b.txt"});
    dropUris({onC("DOCS/a.txt")});
    PasswordForm* dialog = password().window();
    ASSERT_NE(dialog, nullptr);
    // Starts the count afresh, so the one message below belongs to the second drop.
    messages.shown.clear();
    dropUris({onC("DOCS/b.txt")});
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("The password for a.txt is asked for first"),
              std::string::npos)
        << messages.shown[0].text;
    EXPECT_EQ(password().window(), dialog);
    EXPECT_EQ(state.SelectedName, "a.txt");
}

TEST_F(OutsideDropTest, WhatCannotBeLockedIsRefusedWithAMessage) {
    openFolder("DOCS", {"report.SAFE", ".hidden", "a.txt", "b.txt", "README.(-)"});
    testing::makeFolder(system.onC("DOCS/Sub"));
    std::filesystem::create_symlink(system.onC("DOCS/a.txt"), system.onC("DOCS/link.txt"));
    ASSERT_EQ(::mkfifo(system.onC("DOCS/pipe").c_str(), 0600), 0);
    // Two files are refused even though either could be locked alone, and a file URL with a host
    // name counts as another computer's. gone.txt is never created. The last case adds an encoded
    // zero character to a good path, which must not be cut down to the existing a.txt.
    const struct {
        QList<QUrl> uris;
        const char* says;
    } cases[] = {
        {{onC("DOCS/a.txt"), onC("DOCS/b.txt")}, "one file at a time"},
        {{QUrl("https://example.org/a.doc")}, "is not on this computer"},
        {{QUrl("file://otherhost/home/a.doc")}, "is not on this computer"},
        {{onC("DOCS/Sub")}, "Sub is a folder"},
        {{onC("DOCS/report.SAFE")}, "is no safe file that Brennik made"},
        {{onC("DOCS/.hidden")}, "is a hidden file"},
        {{onC("DOCS/gone.txt")}, "cannot be found"},
        {{onC("DOCS/link.txt")}, "is a link"},
        {{onC("DOCS/pipe")}, "is no plain file"},
        {{onC("DOCS/README.(-)")}, "ends in \".(-)\""},
        {{QUrl(onC("DOCS/a.txt").toString() + "%00")}, "Only a file"},
    };
    for (const auto& c : cases) {
        messages.shown.clear();
        dropUris(c.uris);
        ASSERT_EQ(messages.shown.size(), 1u) << c.says;
        EXPECT_NE(messages.shown[0].text.find(c.says), std::string::npos) << messages.shown[0].text;
        // None of the refusals may leave a dialog open, which would also make the following cases
        // meet the answer for a second drop.
        EXPECT_EQ(password().window(), nullptr) << c.says;
    }
    // a.txt took part in several refused drops whose source proposed a move, and it must still be
    // there.
    EXPECT_TRUE(testing::pathExists(system.onC("DOCS/a.txt")));
}

}  // namespace
}  // namespace brennik

/*
 * Runs the desktop shortcut maker on a private system and checks the links it leaves, its waits,
 * the pointer and its messages. The fixture puts a BrokenShell in front of a real HostShell, so
 * calls reach temporary folders unless a test names the step that is to fail. Time, pointer and
 * message boxes are recording doubles that outlive each run, so a test with several runs must
 * clear them or expect their sum. The naming helpers are tested by themselves, without the
 * fixture.
 */
#include "shortcut/shortcut_maker.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/desktop/host_shell.h"
#include "support/scripted_services.h"
#include "support/test_system.h"

namespace brennik {
namespace {

namespace fs = std::filesystem;

// Makes one shell routine impossible to call.
class BrokenShell final : public Shell {
  public:
    explicit BrokenShell(Shell& inner) : inner_(inner) {}
    Result<int> specialFolderLocation(int folder, ItemList& list) override {
        // A broken step returns its error without reaching the inner shell, so it changes nothing
        // on disk, while the steps before it have done their work.
        if (broken == "lookup") return {0, ErrorNumber::PathFileAccessError};
        return inner_.specialFolderLocation(folder, list);
    }
    Result<bool> pathFromItemList(const ItemList& list, std::size_t size,
                                  std::string& path) override {
        return inner_.pathFromItemList(list, size, path);
    }
    Result<int> addToRecentDocuments(const std::string& path) override {
        if (broken == "recent") return {0, ErrorNumber::PathFileAccessError};
        return inner_.addToRecentDocuments(path);
    }
    Result<int> fileOperation(const FileOperation& operation) override {
        // Moving and renaming share this routine, so the operation's code tells which of them is
        // to fail.
        if ((broken == "move" && operation.func == FO_MOVE) ||
            (broken == "rename" && operation.func == FO_RENAME)) {
            return {0, ErrorNumber::PathFileAccessError};
        }
        return inner_.fileOperation(operation);
    }
    Result<bool> notifyChange(const ItemList& list) override {
        if (broken == "notify") return {false, ErrorNumber::PathFileAccessError};
        return inner_.notifyChange(list);
    }
    // The step to fail: "lookup", "recent", "move", "rename" or "notify". When empty, every call
    // is passed on.
    std::string broken;

  private:
    Shell& inner_;
};

// The members are built in the order they are declared, and later ones use earlier ones: the host
// shell needs the system's folders, and the services refer to the shell and the recorders.
class ShortcutMakerTest : public ::testing::Test {
  protected:
    ShortcutMakerTest() {
        // The program folder lies outside drive C:, so it needs a drive on the root folder to have
        // a Windows path.
        system.addDrive('z', "/");
        testing::makeFolder(programFolder);
        testing::writeTextFile(programFolder + "/brennik", "#!/bin/sh\n");
        testing::makeFolder(desktop());
    }
    std::string desktop() const { return system.driveC() + "/Desktop"; }
    std::string recent() const { return system.folders().system + "/Recent"; }
    // Makes a new maker each time, so repeated runs share only what is on disk and in the
    // recorders.
    void runMaker() {
        std::string own = system.files().paths().toWindows(programFolder).value;
        ShortcutMaker maker(services, own);
        maker.run();
    }

    testing::TestSystem system;
    testing::TempFolder root;
    std::string programFolder = root.at("lib/brennik");
    HostShell host{system.files(), system.driveC(), system.driveC() + "/.config",
                   system.folders().system};
    BrokenShell shell{host};
    testing::VirtualClock clock;
    testing::RecordingPointer pointer;
    testing::ScriptedMessageBoxes messages;
    ShortcutServices services{shell, clock, pointer, messages};
};

TEST_F(ShortcutMakerTest, PutsBrennikOnTheDesktopAndLeavesTheRecentFolderAsItWas) {
    runMaker();
    const std::string link = desktop() + "/Brennik.lnk";
    ASSERT_TRUE(fs::is_symlink(link));
    // Both sides are resolved, so the comparison holds even if the temporary folder is itself
    // reached through a link.
    EXPECT_EQ(fs::canonical(link), fs::canonical(programFolder + "/brennik"));
    EXPECT_TRUE(fs::is_empty(recent()));
    // The virtual clock only notes the two waits, so the test does not spend three seconds on
    // them.
    EXPECT_EQ(clock.sleeps, (std::vector<int>{1500, 1500}));
    EXPECT_EQ(pointer.changes, (std::vector<std::string>{"hourglass", "default"}));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ShortcutMakerTest, SecondRunKeepsTheFirstShortcutAndAddsANumberedOne) {
    runMaker();
    runMaker();
    runMaker();
    EXPECT_TRUE(fs::is_symlink(desktop() + "/Brennik.lnk"));
    EXPECT_TRUE(fs::is_symlink(desktop() + "/Brennik (2).lnk"));
    EXPECT_TRUE(fs::is_symlink(desktop() + "/Brennik (3).lnk"));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ShortcutMakerTest, DesktopFolderComesFromTheUserDirectories) {
    // HostShell was given drive C: as the home folder, so $HOME/Schreibtisch is the folder made
    // below. The usual Desktop folder exists too, which lets the last check show that it was
    // passed over.
    testing::writeTextFile(system.driveC() + "/.config/user-dirs.dirs",
                           "# written by xdg-user-dirs-update\n"
                           "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    testing::makeFolder(system.driveC() + "/Schreibtisch");
    runMaker();
    EXPECT_TRUE(fs::is_symlink(system.driveC() + "/Schreibtisch/Brennik.lnk"));
    EXPECT_FALSE(fs::exists(desktop() + "/Brennik.lnk"));
}

// A fresh account has no desktop folder: it is made where the XDG rules put it; one that
// cannot be made is said, never passed over.
TEST_F(ShortcutMakerTest, AMissingDesktopFolderIsMadeOrSaid) {
    // remove() takes only an empty folder, which the desktop still is here; after the run it holds
    // a link, so the second half needs remove_all().
    fs::remove(desktop());
    runMaker();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(fs::is_symlink(desktop() + "/Brennik.lnk"));

    fs::remove_all(desktop());
    // A plain file under the folder's name keeps the folder from being made.
    testing::writeTextFile(desktop(), "a file where the folder would go");
    runMaker();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "Error creating desktop shortcut. Error retrieving folder location.");
    EXPECT_EQ(pointer.changes.back(), "default");
}

// The cases share one system and run in turn. Failed lookup and notify calls give the opening
// sentence alone, while the other three add their step's own text.
TEST_F(ShortcutMakerTest, FailureInsideAStepShowsThatStepsText) {
    struct {
        const char* broken;
        const char* text;
    } cases[] = {
        {"lookup", "Error creating desktop shortcut. "},
        {"recent",
         "Error creating desktop shortcut. Error adding shortcut to the Recent File list."},
        {"move", "Error creating desktop shortcut. Error creating desktop shortcut."},
        {"rename", "Error creating desktop shortcut. Error renaming desktop shortcut."},
        {"notify", "Error creating desktop shortcut. "},
    };
    for (const auto& c : cases) {
        messages.shown.clear();
        // Set beforehand so that a run which never touched the pointer would fail the last check.
        pointer.hourglass = true;
        shell.broken = c.broken;
        runMaker();
        ASSERT_EQ(messages.shown.size(), 1u) << c.broken;
        EXPECT_EQ(messages.shown[0].text, c.text);
        EXPECT_EQ(messages.shown[0].style, MessageExclamation);
        EXPECT_EQ(messages.shown[0].title, "Create Shortcut");
        EXPECT_FALSE(pointer.hourglass) << "the pointer comes back after the message";
    }
}

TEST(ShellNamingTest, CollisionNamesCountFromTwo) {
    EXPECT_EQ(nameOnCollision("Brennik.lnk", 2), "Brennik (2).lnk");
    EXPECT_EQ(nameOnCollision("README", 3), "README (3)");
    // The length is given because the text holds null characters: a, null, b, null, null makes 5.
    // A null ends each entry and one more ends the list.
    EXPECT_EQ(listEntries(std::string("a\0b\0\0", 5)), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace brennik

/*
 * Looks up bare sound names through the player and plays cues that cannot start. The current
 * folder of the test system is searched before the system folder, and a name found in neither
 * gives an empty path. Whether there is a sound output is asked through a function handed to the
 * constructor, which the second test replaces with one that says no.
 */
#include "platform/qt/qt_sound_player.h"

#include <gtest/gtest.h>

#include "support/test_system.h"

namespace brennik {
namespace {

TEST(SoundPlayerTest, BareNamesComeFromTheCurrentFolderThenTheSystemFolder) {
    testing::TestSystem system;
    testing::writeTextFile(system.folders().system + "/grab.wav", "system grab");
    testing::writeTextFile(system.folders().system + "/drop.wav", "system drop");
    // drop.wav lies in both folders, so only the order of the search decides between them;
    // grab.wav is in the system folder alone.
    testing::writeTextFile(system.onC("DOCS/drop.wav"), "folder drop");
    ASSERT_EQ(system.files().changeFolder("C:\\DOCS"), ErrorNumber::None);
    QtSoundPlayer player(system.files(), system.fs(), system.folders().system);
    EXPECT_EQ(player.locate("drop.wav"), system.onC("DOCS/drop.wav"));
    EXPECT_EQ(player.locate("grab.wav"), system.folders().system + "/grab.wav");
    EXPECT_EQ(player.locate("alarm.wav"), "");
    player.play("alarm.wav", PlayMode::ToTheEnd);  // the beep; returns at once
}

// The final cue on a machine without a sound output: nothing starts, so nothing is waited for.
TEST(SoundPlayerTest, NoSoundOutputStartsNothingAndWaitsForNothing) {
    testing::TestSystem system;
    testing::writeTextFile(system.folders().system + "/goodbye.wav", "RIFF");
    QtSoundPlayer player(system.files(), system.fs(), system.folders().system,
                         [] { return false; });
    player.play("goodbye.wav", PlayMode::ToTheEnd);
    EXPECT_FALSE(player.started());
    player.play("goodbye.wav", PlayMode::ReturnAtOnce);
    EXPECT_FALSE(player.started());
}

}  // namespace
}  // namespace brennik

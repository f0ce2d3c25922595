/*
 * Pits two InstanceLock objects on one path against each other: the later one is refused while the
 * earlier lives, and admitted once that one is destroyed or its process has died. The rival or the
 * crashing holder is a forked child, and a rival's answer comes back as its exit status.
 */
#include "platform/processes/instance_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/temp_folder.h"

namespace brennik {
namespace {

TEST(InstanceLockTest, SecondHolderIsRefusedUntilTheFirstEnds) {
    testing::TempFolder folder;
    const std::string path = folder.at("brennik.lock");
    {
        InstanceLock first(path);
        EXPECT_FALSE(first.heldByAnother());
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // _exit ends the child without running the destructors it copied from the parent,
            // first's among them.
            InstanceLock second(path);
            ::_exit(second.heldByAnother() ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    InstanceLock again(path);
    EXPECT_FALSE(again.heldByAnother());
}

TEST(InstanceLockTest, CrashedHolderLeavesNoLock) {
    testing::TempFolder folder;
    const std::string path = folder.at("brennik.lock");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InstanceLock held(path);
        ::abort();
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    InstanceLock after(path);
    EXPECT_FALSE(after.heldByAnother());
}

TEST(InstanceLockTest, UnmakeableLockIsNoOtherInstance) {
    // The folder is missing, so no lock file can be made.
    InstanceLock lock("/nonexistent-folder/brennik.lock");
    EXPECT_FALSE(lock.heldByAnother());
}

}  // namespace
}  // namespace brennik

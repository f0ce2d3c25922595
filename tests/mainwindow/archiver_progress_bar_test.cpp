#include "mainwindow/archiver_progress_bar.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "support/fake_services.h"
#include "support/wait_until.h"

namespace brennik {
namespace {

using testing::waitUntil;

// The bar waits a second, then follows what the archiver publishes, and goes with the run.
TEST(ArchiverProgressBarTest, ShowsTheArchiversProgressAfterASecond) {
    testing::FakeServices fake;
    QWidget window;
    QWidget picture(&window);
    picture.setGeometry(24, 8, 300, 200);
    ArchiverProgressBar bar(fake.windows, fake.clock, &picture);
    window.resize(600, 300);
    window.show();
    // The picture slides when a panel opens.
    picture.move(160, 8);

    auto archiver = fake.windows.hold("pkzip25");
    ASSERT_NE(archiver, nullptr);
    archiver->publishProgress(30, 120);
    bar.begin();
    bar.refresh();
    EXPECT_FALSE(bar.isVisible()) << "shown before a second had passed";

    fake.clock.sleep(1000);
    ASSERT_TRUE(waitUntil([&] { return bar.isVisible(); })) << "the timer shows it";
    EXPECT_EQ(bar.value(), 250);
    EXPECT_TRUE(picture.geometry().contains(bar.geometry()));
    archiver->publishProgress(90, 120);
    EXPECT_TRUE(waitUntil([&] { return bar.value() == 750; })) << bar.value();

    bar.end();
    EXPECT_FALSE(bar.isVisible());
    // A window without progress shows none.
    archiver.reset();
    auto silent = fake.windows.hold("pkzip25");
    bar.begin();
    fake.clock.sleep(2000);
    bar.refresh();
    EXPECT_FALSE(bar.isVisible());
    EXPECT_TRUE(fake.windows.exists("PKZIP25"));
    bar.end();
}

// A step of the lock's own, once the archiver is gone (the overwrite of the plain file), goes on
// the same bar, and asks for the windows to be painted at most every tenth of a second.
TEST(ArchiverProgressBarTest, AStepOfTheOperationsOwnGoesOnTheSameBar) {
    testing::FakeServices fake;
    QWidget window;
    QWidget picture(&window);
    picture.setGeometry(24, 8, 300, 200);
    ArchiverProgressBar bar(fake.windows, fake.clock, &picture);
    window.show();
    bar.begin();
    EXPECT_FALSE(bar.showStep(10, 100)) << "shown before a second had passed";
    EXPECT_FALSE(bar.isVisible());

    fake.clock.sleep(1000);
    EXPECT_TRUE(bar.showStep(20, 100));
    EXPECT_TRUE(bar.isVisible());
    EXPECT_EQ(bar.value(), 200);
    EXPECT_FALSE(bar.showStep(40, 100)) << "painted again at once";
    EXPECT_EQ(bar.value(), 200);
    fake.clock.sleep(100);
    EXPECT_TRUE(bar.showStep(60, 100));
    EXPECT_EQ(bar.value(), 600);
    EXPECT_FALSE(bar.showStep(0, 0));
    bar.end();
    EXPECT_FALSE(bar.isVisible());
}

}  // namespace
}  // namespace brennik

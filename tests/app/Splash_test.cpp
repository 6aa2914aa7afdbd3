// Splash window: the start picture, the slide show order, skipped unreadable slides, the end of a pass.
#include "app/Splash.h"

#include "app/Apptest.h"
#include "app/Programfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Drives the splash window by hand: TimerBeep stands in for the timer and OnClick for the user,
// while Done, CurrentPicture and Slides show the result. Pictures lie in a temporary program
// folder, and the slide show options are written to the registry. Both must be in place before the
// form under test is constructed. The registry and the program folder are shared by the whole
// process, so they are set up before each test and reset after it.
class SplashTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearRegistry();
        SetProgramFilesForTest(dir.path(), QStringLiteral("vistrel"));
    }
    void TearDown() override {
        SetProgramFilesForTest(QString(), QString());
        ClearRegistry();
    }
    void Slides(const QString& sub, bool cycle) {
        Registry reg;
        OpenProgramSubKey(reg, "ProgramOptions");
        reg.WriteString("SlideShowDir", sub);
        // Without cycle the value is left out altogether, not written as off.
        if (cycle) reg.WriteString("SlideShowCicle", "");
    }
    QTemporaryDir dir;
};
}  // namespace

TEST_F(SplashTest, WithoutAPictureThereIsNoSplash) {
    TLogoPictureForm splash;
    EXPECT_FALSE(splash.Valid());
    // The file now exists but cannot be decoded, which must give the same result as no file. A
    // second form is needed because the first was built before the file existed.
    QFile bad(ProgramPictureFile());
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    TLogoPictureForm damaged;
    EXPECT_FALSE(damaged.Valid());
}

TEST_F(SplashTest, WithoutSlidesTheTimerChangesNothing) {
    ASSERT_TRUE(WritePicture(ProgramPictureFile(), 120, 80));
    TLogoPictureForm splash;
    ASSERT_TRUE(splash.Valid());
    EXPECT_EQ(splash.size(), QSize(120, 80));
    splash.TimerBeep();
    EXPECT_FALSE(splash.Done());
    EXPECT_EQ(splash.CurrentPicture(), ProgramPictureFile());
    splash.OnClick();
    EXPECT_TRUE(splash.Done());
}

TEST_F(SplashTest, OnePassOfTheShowEndsTheWaitAndUnreadableSlidesAreSkipped) {
    ASSERT_TRUE(WritePicture(ProgramPictureFile(), 120, 80));
    QDir(dir.path()).mkpath("slides");
    // Written out of order and with one upper-case extension, so the expected order cannot come
    // from the order of creation.
    for (const char* n : {"d.jpg", "a.jpg", "c.JPG", "b.jpg"}) ASSERT_TRUE(WritePicture(dir.filePath(QStringLiteral("slides/") + n), 60, 40));
    {
        // The name sorts between b.jpg and c.JPG, so the skip falls inside the pass: the third
        // tick drops bb.jpg and shows c.JPG at once. The block closes the file before the form
        // reads it.
        QFile broken(dir.filePath("slides/bb.jpg"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("damaged");
    }
    Slides("slides", false);
    TLogoPictureForm splash;
    // Five, because a slide is found unreadable only when its turn comes; after the pass four are
    // left.
    ASSERT_EQ(splash.Slides().size(), 5);
    QStringList shown;
    for (int tick = 0; tick < 4; ++tick) {
        splash.TimerBeep();
        shown << QFileInfo(splash.CurrentPicture()).fileName();
        EXPECT_FALSE(splash.Done());
    }
    EXPECT_EQ(shown, (QStringList{"a.jpg", "b.jpg", "c.JPG", "d.jpg"}));  // by name; bb.jpg dropped
    EXPECT_EQ(splash.Slides().size(), 4);
    EXPECT_EQ(splash.size(), QSize(60, 40));
    splash.TimerBeep();  // the tick after the last slide ends the wait
    EXPECT_TRUE(splash.Done());
}

TEST_F(SplashTest, WithSlideShowCicleTheShowRepeatsUntilAClick) {
    ASSERT_TRUE(WritePicture(ProgramPictureFile(), 120, 80));
    QDir(dir.path()).mkpath("slides");
    ASSERT_TRUE(WritePicture(dir.filePath("slides/a.jpg"), 60, 40));
    Slides("slides", true);
    TLogoPictureForm splash;
    // One slide and ten ticks: without the repeat, the second tick would already have ended the
    // wait.
    for (int tick = 0; tick < 10; ++tick) splash.TimerBeep();
    EXPECT_FALSE(splash.Done());
    splash.OnClick();
    EXPECT_TRUE(splash.Done());
}

TEST_F(SplashTest, AllSlidesUnreadableLeaveAnEmptyShow) {
    ASSERT_TRUE(WritePicture(ProgramPictureFile(), 120, 80));
    QDir(dir.path()).mkpath("slides");
    QFile broken(dir.filePath("slides/x.jpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.close();
    Slides("slides", false);
    TLogoPictureForm splash;
    // The only slide is dropped on this tick, so the list becomes empty and the start picture
    // stays.
    splash.TimerBeep();
    EXPECT_TRUE(splash.Slides().isEmpty());
    EXPECT_EQ(splash.CurrentPicture(), ProgramPictureFile());
}

// About box: version text, product line, picture sizes, the access sequence and the checked links.
#include "app/About.h"

#include "app/Apptest.h"
#include "app/Globals.h"
#include "app/Programfiles.h"
#include "app/Programoptions.h"
#include "app/Shellopen.h"

#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(VersionText, MajorDotTwoDigitMinorAndTheFileDate) {
    EXPECT_EQ(VersionTextFor("2.5.0.0", QDate(2022, 3, 1)), QStringLiteral("2.05 (2022. 3. 1.)"));
    EXPECT_EQ(VersionTextFor("1.12.3", QDate(2026, 12, 21)), QStringLiteral("1.12 (2026. 12. 21.)"));
    EXPECT_EQ(VersionTextFor("", QDate(2022, 3, 1)), QString());     // no version compiled in
    EXPECT_EQ(VersionTextFor("abc", QDate(2022, 3, 1)), QString());
    EXPECT_FALSE(VersionText().isEmpty());  // the program's own
}

namespace {
class AboutTest : public ::testing::Test {
protected:
    // Registry, MaintainerMode and the program folder are shared by the whole test process, so
    // each test sets them anew. TearDown undoes the folder and the mode before the temporary
    // folder is removed.
    void SetUp() override {
        ClearRegistry();
        MaintainerMode = false;
        SetProgramFilesForTest(dir.path(), QStringLiteral("vistrel"));
    }
    void TearDown() override {
        SetProgramFilesForTest(QString(), QString());
        MaintainerMode = false;
    }
    // Clicks the centre of a cell of the 3 x 3 grid over the shown picture.
    static void ClickCell(TAboutForm& form, int column, int row) {
        // Integer thirds: at the designed 96 pixels a cell is 32 wide, and column 2 is clicked at
        // 2 * 32 + 16 = 80.
        const int w = form.ProgramIcon->width() / 3, h = form.ProgramIcon->height() / 3;
        form.ProgramIconMouseDown(column * w + w / 2, row * h + h / 2);
    }
    QTemporaryDir dir;
};
}  // namespace

TEST_F(AboutTest, PictureIsShownAtHalfSizeOrTheDesignedOneStays) {
    {
        TAboutForm form(nullptr);  // no picture file: the designed picture and size
        EXPECT_EQ(form.ProgramIcon->size(), QSize(96, 96));
        EXPECT_EQ(form.ProductName->text(), ProgramTitle);
    }
    // Half of 301 is cut to 150, which is why the width is odd here.
    ASSERT_TRUE(WritePicture(ProgramPictureFile(), 301, 200));
    TAboutForm form(nullptr);
    EXPECT_EQ(form.ProgramIcon->size(), QSize(150, 100));
}

TEST_F(AboutTest, AccessSequenceSwitchesMaintainerModeOn) {
    // Two digits name one cell, counted from 0, so 14 digits give 7 cells and "11" is the middle
    // one. Cell (0, 0) is not in this sequence, which makes it the wrong click below.
    const QVector<QPoint> seq = ParseAccessSequence(QStringLiteral("11211112112111"));
    ASSERT_EQ(seq.size(), 7);
    TAboutForm form(nullptr);
    // A wrong cell in the middle starts the count again; the wrong click is no new first click.
    for (int i = 0; i < 3; ++i) ClickCell(form, seq[i].x(), seq[i].y());
    EXPECT_EQ(form.ClickCount(), 3u);
    ClickCell(form, 0, 0);
    EXPECT_EQ(form.ClickCount(), 0u);
    // Six right clicks must leave the mode off; the seventh switches it on and sets the count back
    // to 0.
    for (int i = 0; i < 6; ++i) ClickCell(form, seq[i].x(), seq[i].y());
    EXPECT_FALSE(MaintainerMode);
    ClickCell(form, seq[6].x(), seq[6].y());
    EXPECT_TRUE(MaintainerMode);
    EXPECT_EQ(form.ClickCount(), 0u);
}

TEST_F(AboutTest, TheSequenceIsAProgramSettingAndTinyPicturesTakeNoClicks) {
    {
        // The setting has to be stored before TProgramOptions is constructed.
        Registry reg;
        OpenProgramSubKey(reg, "ProgramOptions");
        reg.WriteString("MaintainerSequence", "2200");
    }
    TProgramOptions options;
    TheProgramOptions = &options;
    TAboutForm form(nullptr);
    ClickCell(form, 2, 2);
    ClickCell(form, 0, 0);
    // The global points to a local object, so it is cleared before that object goes out of scope.
    TheProgramOptions = nullptr;
    EXPECT_TRUE(MaintainerMode);
    MaintainerMode = false;
    // 2 / 3 is 0 in integers, so a cell would have no width to divide by.
    form.ProgramIcon->setFixedSize(2, 2);  // too small to divide into thirds
    form.ProgramIconMouseDown(1, 1);
    form.ProgramIconMouseDown(0, 0);
    EXPECT_FALSE(MaintainerMode);
    EXPECT_TRUE(ParseAccessSequence("123").isEmpty());
    EXPECT_TRUE(ParseAccessSequence("1131").isEmpty());  // a row of 3 lies outside the grid
}

TEST_F(AboutTest, ProductLineIsEscapedRtf) {
    TAboutForm form(nullptr);
    form.ProductName->setText(QStringLiteral("Vistrel {x}"));
    form.Version->setText(QStringLiteral("1.00"));
    form.Copyright->setText(QStringLiteral("© Tarvoni"));
    form.www->setText(QStringLiteral("www.tarvoni.example"));
    EXPECT_EQ(ProductLineRtf(form, "\\b "),
              QByteArray("\\sb180\\f4\\fs16 \\b Vistrel \\{x\\} 1.00 \\u169? Tarvoni\\tab www.tarvoni.example\\par"));
}

TEST_F(AboutTest, LinksOpenOnlyWebAndMailAddresses) {
    QList<QUrl> opened;
    // The opener refers to the local list, so the previous one is put back before the list is
    // destroyed.
    const UrlOpenerFunction previous = SetUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    TAboutForm form(nullptr);
    form.www->setText(QStringLiteral("www.tarvoni.example"));
    form.mail->setText(QStringLiteral("info@tarvoni.example"));
    EXPECT_TRUE(form.wwwClick());
    EXPECT_TRUE(form.mailClick());
    // Each label now holds something other than a plain address: a file URL, a mail address with a
    // query part, and then a bare path. All must return false and leave the list at two entries.
    form.www->setText(QStringLiteral("file:///etc/passwd"));
    form.mail->setText(QStringLiteral("x@y.example?attach=/etc/passwd"));
    EXPECT_FALSE(form.wwwClick());
    EXPECT_FALSE(form.mailClick());
    form.www->setText(QStringLiteral("/usr/bin/xterm"));
    EXPECT_FALSE(form.wwwClick());
    SetUrlOpener(previous);
    ASSERT_EQ(opened.size(), 2);
    // An address without a scheme is opened as https.
    EXPECT_EQ(opened[0], QUrl("https://www.tarvoni.example"));
    EXPECT_EQ(opened[1], QUrl("mailto:info@tarvoni.example"));
}

TEST(ShellOpen, OnlyWebMailAndHtmlPages) {
    QList<QUrl> opened;
    const UrlOpenerFunction previous = SetUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    EXPECT_TRUE(ShellOpen(QUrl("https://www.tarvoni.example/a")));
    EXPECT_TRUE(ShellOpen(QUrl("mailto:info@tarvoni.example")));
    // This and the next case are both file URLs, so the scheme alone does not decide: the HTML
    // page passes and the shell does not.
    EXPECT_TRUE(ShellOpen(QUrl::fromLocalFile("/opt/vistrel/help/index.html")));
    EXPECT_FALSE(ShellOpen(QUrl("file:///bin/sh")));
    EXPECT_FALSE(ShellOpen(QUrl("smb://host/share")));
    EXPECT_FALSE(ShellOpen(QUrl()));
    SetUrlOpener(previous);
    EXPECT_EQ(opened.size(), 3);
}

// The help window: pages shown in the program itself (no browser asked), links, back, forward and the
// contents, the caption in the interface language, and the window following a modal dialog.
#include "foundation/ui/Helpwindow.h"

#include "foundation/Vqlanguages.h"
#include "foundation/ui/Baseui.h"
#include "testsupport.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// The title matters to the tests because the window shows it in its caption. Both texts are filled
// in by a single arg call, so a "%1" inside the title would not be replaced again. A failed open
// ends only this helper, not the calling test.
void WritePage(const QString& file, const QString& title, const QString& body) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("<html><head><title>%1</title></head><body>%2</body></html>").arg(title, body).toUtf8());
}

// Gives each test two pages that link to each other, a help folder that vanishes with the fixture
// and a recorder in place of the desktop. The help settings and URL handlers apply to the whole
// process, so TearDown has to undo what SetUp did.
class HelpWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        lang.SetTextForTest("IDS_HELPWINDOW", "Help");
        lang.SetTextForTest("IDS_HELPBACK", "Back");
        lang.SetTextForTest("IDS_HELPFORWARD", "Forward");
        lang.SetTextForTest("IDS_HELPCONTENTS", "Contents");
        WritePage(dir.filePath("index.html"), "Contents page", "<a href=\"12.html\">twelve</a>");
        WritePage(dir.filePath("12.html"), "Twelve", "<a href=\"index.html\">back home</a>");
        SetHelpFolder(dir.path());
        SetHelpFile("index.html");
        // Without a browser: every URL the desktop is asked to open is only recorded.
        QDesktopServices::setUrlHandler("file", &recorder, "Open");
        QDesktopServices::setUrlHandler("http", &recorder, "Open");
    }
    void TearDown() override {
        // The window goes first, while the texts, the folder and the recorder still exist.
        // Deleting null does nothing, so a test may end without a window.
        delete THelpWindow::Current();
        // The desktop services keep a pointer to the recorder, so the handlers must be removed
        // before this member is destroyed.
        QDesktopServices::unsetUrlHandler("file");
        QDesktopServices::unsetUrlHandler("http");
        SetHelpFolder(QString());
        SetHelpFile(QString());
    }
    TVQLanguages lang;
    QTemporaryDir dir;
    UrlRecorder recorder;
};
}  // namespace

TEST_F(HelpWindowTest, PagesOpenInTheProgramWithBackForwardAndContents) {
    // The number selects the page: 12 opens "12.html" in the help folder.
    ASSERT_TRUE(ShowHelp(12));
    THelpWindow* w = THelpWindow::Current();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->PageFile(), dir.filePath("12.html"));
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Help – Twelve"));
    EXPECT_TRUE(w->Browser->toPlainText().contains("back home"));
    // The first page has nothing before it in the history.
    EXPECT_FALSE(w->BackButton->isEnabled());

    // Contents counts as an ordinary step: the history becomes 12, index. Back then returns to 12
    // and leaves index ahead for Forward.
    w->ContentsButton->click();
    EXPECT_EQ(w->PageFile(), dir.filePath("index.html"));
    EXPECT_TRUE(w->BackButton->isEnabled());
    w->BackButton->click();
    EXPECT_EQ(w->PageFile(), dir.filePath("12.html"));
    EXPECT_TRUE(w->ForwardButton->isEnabled());
    w->ForwardButton->click();
    EXPECT_EQ(w->PageFile(), dir.filePath("index.html"));

    // A second request reuses the one window.
    ASSERT_TRUE(ShowHelp(0));
    EXPECT_EQ(THelpWindow::Current(), w);
    // Pages are local files, and the handler for "file" would have recorded one passed to the
    // desktop.
    EXPECT_TRUE(recorder.urls.isEmpty());
}

TEST_F(HelpWindowTest, LinksStayInTheHelpFolderAndWebLinksGoToTheDesktop) {
    ASSERT_TRUE(ShowHelp(0));
    THelpWindow* w = THelpWindow::Current();
    // The signal is emitted directly, which replaces a mouse click on the link. The relative
    // address is resolved to the page in the help folder.
    emit w->Browser->anchorClicked(QUrl("12.html"));
    EXPECT_EQ(w->PageFile(), dir.filePath("12.html"));
    QTemporaryDir outside;
    WritePage(outside.filePath("secret.html"), "Secret", "x");
    // This file exists, so only its place outside the help folder can be the reason for refusing
    // it. The next link points to nothing at all. Neither may change the page, and the count of
    // one below shows that neither reached the desktop.
    emit w->Browser->anchorClicked(QUrl::fromLocalFile(outside.filePath("secret.html")));
    emit w->Browser->anchorClicked(QUrl("../missing.html"));
    EXPECT_EQ(w->PageFile(), dir.filePath("12.html"));
    emit w->Browser->anchorClicked(QUrl("http://127.0.0.1/page"));
    ASSERT_EQ(recorder.urls.size(), 1);
    EXPECT_EQ(recorder.urls[0], QUrl("http://127.0.0.1/page"));
}

TEST_F(HelpWindowTest, HelpFromAModalDialogIsUsableBesideIt) {
    QDialog dialog;
    bool shown = false;
    // The zero timer fires only once exec() runs its event loop, so help is requested while the
    // dialog is modal. The lambda may capture by reference because exec() does not return before
    // the dialog is closed.
    QTimer::singleShot(0, [&] {
        shown = ShowHelp(12);
        THelpWindow* w = THelpWindow::Current();
        // The window belongs to the running dialog, so the dialog's modality does not block it.
        EXPECT_EQ(w ? w->parentWidget() : nullptr, &dialog);
        // Ends exec(); without it the test would wait forever.
        dialog.reject();
    });
    dialog.exec();
    EXPECT_TRUE(shown);
}

// File-dialog seam: filters, default extension, and the scripted chooser's refusal handling.
#include "platform/ui/Filechooser.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(FileChooser, FiltersAndExtensions) {
    EXPECT_EQ(QtFileFilter("Projekt (*.kvo)|*.kvo|Minden fájl (*.*)|*.*"),
              QStringLiteral("Projekt (*.kvo);;Minden fájl (*.*)"));
    EXPECT_EQ(QtFileFilter("Képek|*.bmp;*.jpg"), QStringLiteral("Képek (*.bmp *.jpg)"));
    EXPECT_EQ(QtFileFilter("Qt (*.x)"), QStringLiteral("Qt (*.x)"));
    EXPECT_EQ(ApplyDefaultExtension("/p/a", "kvo"), QStringLiteral("/p/a.kvo"));
    EXPECT_EQ(ApplyDefaultExtension("/p/a.KVO", "kvo"), QStringLiteral("/p/a.KVO"));
    EXPECT_EQ(ApplyDefaultExtension("/p/a.txt", "kvo"), QStringLiteral("/p/a.txt"));
    EXPECT_FALSE(ExtensionDiffers("/p/a.KVO", "kvo"));
    EXPECT_TRUE(ExtensionDiffers("/p/a.txt", "kvo"));
}

TEST(FileChooser, ScriptedChooserRetriesAfterARefusal) {
    ScriptedFileChooser chooser;
    chooser.Answer("/p/bad");
    chooser.Answer("/p/good");
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    request.title = "Mentés";
    request.defaultExtension = "kvo";
    QStringList asked;
    request.canClose = [&](const QString& name, bool) {
        asked << name;
        return !name.endsWith("bad.kvo");
    };
    EXPECT_EQ(ChooseFile(nullptr, request), std::optional<QString>("/p/good.kvo"));
    EXPECT_EQ(asked, (QStringList{"/p/bad.kvo", "/p/good.kvo"}));
    EXPECT_EQ(chooser.Refused(), 1);
    EXPECT_EQ(ChooseFile(nullptr, request), std::nullopt);  // nothing queued: cancelled
    ASSERT_EQ(chooser.Requests().size(), 2u);
    EXPECT_EQ(chooser.Requests()[0].title, QStringLiteral("Mentés"));
}

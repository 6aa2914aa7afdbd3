// File-dialog seam: filters, default extension, the scripted chooser's refusal handling and the question
// before a save dialog replaces a file.
#include "platform/ui/Filechooser.h"

#include "platform/Messagebox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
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

TEST(FileChooser, SaveDialogsAskBeforeReplacingAFile) {
    QTemporaryDir dir;
    const QString existing = dir.filePath("old.txt");
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ScriptedMessageBoxes boxes;
    ScriptedFileChooser chooser;
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    request.defaultExtension = "txt";
    SetOverwriteQuestion([](const QString& file) { return QStringLiteral("Felülírja? ") + file; });

    // No keeps the dialog open (the next name is tried), Yes takes the file; No is the default answer.
    boxes.Answer(MessageBoxResult::No);
    chooser.Answer(existing);
    boxes.Answer(MessageBoxResult::Yes);
    chooser.Answer(existing);
    EXPECT_EQ(ChooseFile(nullptr, request), std::optional<QString>(existing));
    ASSERT_EQ(boxes.Messages().size(), 2u);
    EXPECT_EQ(boxes.Messages()[0].text, QStringLiteral("Felülírja? ") + QDir::toNativeSeparators(existing));
    EXPECT_EQ(DefaultMessageBoxAnswer(boxes.Messages()[0].flags), MessageBoxResult::No);

    // A new name, an open dialog and a save dialog that does not replace its file ask nothing; a name that
    // canClose refuses is not asked about either.
    const QString fresh = dir.filePath("new.txt");
    chooser.Answer(fresh);
    EXPECT_EQ(ChooseFile(nullptr, request), std::optional<QString>(fresh));
    FileDialogRequest open = request;
    open.mode = FileDialogRequest::Mode::Open;
    chooser.Answer(existing);
    EXPECT_EQ(ChooseFile(nullptr, open), std::optional<QString>(existing));
    FileDialogRequest merge = request;
    merge.confirmOverwrite = false;
    chooser.Answer(existing);
    EXPECT_EQ(ChooseFile(nullptr, merge), std::optional<QString>(existing));
    FileDialogRequest refusing = request;
    refusing.canClose = [](const QString&, bool) { return false; };
    chooser.Answer(existing);
    EXPECT_EQ(ChooseFile(nullptr, refusing), std::nullopt);
    EXPECT_EQ(boxes.Messages().size(), 2u);
    SetOverwriteQuestion({});
}

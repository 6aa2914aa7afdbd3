// What a user sees of the main window and its project commands: Qt's own texts in the interface language, no
// internal names on screen, menus with mnemonics, the window title, the file choosers' buttons and start
// folders, messages that name the file, and the warning before a project that another instance holds open.
#include "app/Main.h"

#include "app/Apptest.h"
#include "windows/Overwrite.h"
#include "app/Debugflags.h"
#include "app/Globals.h"
#include "foundation/Mymemorystream.h"
#include "foundation/Vqlanguages.h"
#include "platform/Messagebox.h"
#include "platform/Systemtext.h"
#include "platform/ui/Filechooser.h"
#include "platform/ui/Messageboxdialog.h"
#include "project/Myprojektdb.h"
#include "project/Projektoptions.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolBar>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {
// Fixture in which each test starts its own window against a cleared registry and a new language
// table. Message boxes are answered by the scripted handler, which also records them, so a test
// can check both the wording and the number of messages.
class ScreenTextsTest : public ::testing::Test {
protected:
    // The registry is cleared before the language table is built, so a language or recent list
    // stored earlier cannot influence the start. The tests rely on this when they expect Magyar
    // without having chosen it.
    void SetUp() override {
        ClearRegistry();
        languages = std::make_unique<TVQLanguages>();
        TMainForm::OnlineCheck = nullptr;
    }
    void TearDown() override {
        // The window goes first, while the language table, the message script and the temporary
        // folder still exist. Left to member destruction, which runs in reverse order of
        // declaration, the folder and the script would go before the window.
        form.reset();
        languages.reset();
        DebugFlagText.clear();
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Tarvoni").removeRecursively();
        ClearRegistry();
    }
    // The returned reference is valid until the next Start or form.reset(). The new window is
    // constructed before the assignment destroys the old one, so a test that starts several
    // windows resets form in between to keep them from overlapping.
    TMainForm& Start(const QStringList& args) {
        form = std::make_unique<TMainForm>(TMainFormStart{args});
        return *form;
    }
    // Needs a window from Start, since form is dereferenced. Setting the language changes the
    // table; ApplyProgramOptions then brings the existing window up to date. A failed ASSERT
    // leaves only this helper, and the calling test runs on.
    void SwitchTo(const QString& language) {
        TVQLanguages::Instance->SetLanguage(language);
        ASSERT_EQ(TVQLanguages::Instance->GetLanguage(), language);
        form->ApplyProgramOptions();
    }
    // Creates an empty project and returns its full path. The inner block destroys the store
    // before the path is handed out; a store still alive would count as another instance holding
    // the file. A subfolder in the name must already exist.
    QString MakeProject(const QString& name) {
        { TDataModuleForm store(dir.path(), name, true); }
        return dir.filePath(name);
    }

    std::unique_ptr<TVQLanguages> languages;
    std::unique_ptr<TMainForm> form;
    ScriptedMessageBoxes boxes;
    QTemporaryDir dir;
};

// Every visible text of the window that is an object name or a raw text key, as "where: text".
QStringList InternalNamesOnScreen(QMainWindow& window) {
    // The names of the window and all its descendants form the list of forbidden texts. Each text
    // is compared as a whole, so a sentence that merely contains an object name is not reported.
    QSet<QString> names{window.objectName()};
    for (QObject* o : window.findChildren<QObject*>())
        if (!o->objectName().isEmpty()) names.insert(o->objectName());
    QStringList found;
    // Ampersands and outer blanks are removed before comparing, so a mnemonic cannot hide a name:
    // "&ToolBar1" is found if some object is called ToolBar1. Empty texts pass, which is why a
    // caller that needs a text must test for that itself.
    auto check = [&](const QString& where, const QString& text) {
        QString plain = text;
        plain.remove(QLatin1Char('&'));
        plain = plain.trimmed();
        if (!plain.isEmpty() && (names.contains(plain) || plain.startsWith(QLatin1String("IDS_"))))
            found << where + ": " + text;
    };
    auto checkAction = [&](QAction* a) {
        if (!a->isVisible()) return;
        check(a->objectName(), a->text());
        check(a->objectName(), a->toolTip());
        check(a->objectName(), a->statusTip());
    };
    // isVisible is true only when the parents are shown too, so the window must have been shown
    // before this call; otherwise the widgets are skipped and the result looks faultless.
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        check(w->objectName(), w->windowTitle());
        check(w->objectName(), w->toolTip());
        if (auto* b = qobject_cast<QAbstractButton*>(w)) check(w->objectName(), b->text());
        if (auto* l = qobject_cast<QLabel*>(w)) check(w->objectName(), l->text());
        if (auto* g = qobject_cast<QGroupBox*>(w)) check(w->objectName(), g->title());
    }
    // Entries of closed menus are reached here as actions, although their menu widgets are not
    // visible.
    for (QAction* a : window.findChildren<QAction*>()) checkAction(a);
    // The tool bars' context menu shows each tool bar's title.
    std::unique_ptr<QMenu> popup(window.createPopupMenu());
    // createPopupMenu returns null for a window without tool bars or dock widgets, and otherwise
    // leaves the menu to the caller to delete.
    if (popup)
        for (QAction* a : popup->actions()) checkAction(a);
    return found;
}

// The visible entries of the menu bar without a mnemonic, and mnemonics used twice.
QStringList MenuBarWithoutMnemonics(QMainWindow& window) {
    QStringList faults;
    QSet<QChar> used;
    for (QAction* a : window.menuBar()->actions()) {
        if (!a->isVisible()) continue;
        const QString text = a->text();
        // The pattern needs a character after the ampersand, so text[at + 1] below is within
        // range. For "&File" the match is at 0 and the key is 'f'. A lone "&" at the end does not
        // count as a mnemonic.
        const qsizetype at = text.indexOf(QRegularExpression(QStringLiteral("&[^&]")));
        if (at < 0) {
            faults << "no mnemonic: " + text;
            continue;
        }
        // Lower case makes "&File" and "&format" clash, as they do on the keyboard.
        const QChar key = text[at + 1].toLower();
        if (used.contains(key)) faults << "mnemonic used twice: " + text;
        used.insert(key);
    }
    return faults;
}
}  // namespace

TEST_F(ScreenTextsTest, QtsOwnTextsFollowTheInterfaceLanguage) {
    TMainForm& f = Start({"-N"});
    ASSERT_EQ(TVQLanguages::Instance->GetLanguage(), QStringLiteral("Magyar"));
    EXPECT_EQ(TVQLanguages::Instance->Language->QtLocale().language(), QLocale::Hungarian);
    // The buttons of a message box, as the program shows them.
    const MessageBoxHandler scripted = SetMessageBoxHandler(nullptr);
    // This test needs a real QMessageBox whose buttons can be read, so the former handler is kept
    // in scripted and set again at the end.
    InstallQtMessageBoxes(&f);
    auto buttonsOfAQuestion = [] {
        QStringList texts;
        // The callback has to be registered before the box is shown, because ShowMessageBox blocks
        // until the box is closed. Clicking No inside the callback ends that wait and yields the
        // expected result.
        WhenModal([&texts](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box) return;
            texts << box->button(QMessageBox::Yes)->text() << box->button(QMessageBox::No)->text();
            box->button(QMessageBox::No)->click();
        });
        EXPECT_EQ(ShowMessageBox(QStringLiteral("?"), MessageBoxFlags::IconQuestion | MessageBoxFlags::YesNo),
                  MessageBoxResult::No);
        return texts;
    };
    // The labels and buttons of the file chooser.
    auto fileChooserTexts = [] {
        QStringList texts;
        WhenModal([&texts](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog) return;
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            texts << dialog->labelText(QFileDialog::LookIn) << dialog->labelText(QFileDialog::FileName)
                  << buttons->button(QDialogButtonBox::Cancel)->text();
            // Rejecting the dialog ends the blocking Choose call, which reports a cancelled choice
            // as nullopt.
            dialog->reject();
        });
        FileDialogRequest request;
        request.title = QStringLiteral("t");
        EXPECT_EQ(FileChooser().Choose(nullptr, request), std::nullopt);
        return texts;
    };
    const QStringList english = {"&Yes", "&No"};
    const QStringList englishChooser = {"Look in:", "File &name:", "Cancel"};
    const QStringList hungarian = buttonsOfAQuestion();
    const QStringList hungarianChooser = fileChooserTexts();
    // The lists stay empty if the callback met some other window, so their sizes are asserted
    // before they are indexed.
    ASSERT_EQ(hungarian.size(), 2);
    ASSERT_EQ(hungarianChooser.size(), 3);
    for (int i = 0; i < 2; ++i) EXPECT_NE(hungarian[i], english[i]);
    for (int i = 0; i < 3; ++i) EXPECT_NE(hungarianChooser[i], englishChooser[i]);
    EXPECT_EQ(hungarian[0].toLower().remove('&'), QStringLiteral("igen"));
    SwitchTo("English");
    EXPECT_EQ(buttonsOfAQuestion(), english);
    EXPECT_EQ(fileChooserTexts(), englishChooser);
    SwitchTo("Magyar");
    // Going back to Magyar must give the first texts again, which shows that the switch works in
    // both directions and not just once.
    EXPECT_EQ(buttonsOfAQuestion(), hungarian);
    SetMessageBoxHandler(scripted);
}

TEST_F(ScreenTextsTest, NoInternalNameOnScreenAndEveryMenuHasAMnemonicInBothLanguages) {
    const QString file = MakeProject("walk.kvo");
    // The two flags bring up the debug window and the test menu, so their texts are examined as
    // well. The asserts below make sure they are really there.
    TMainForm& f = Start({"-DStart=1;TestMenuItem=1", "-N"});
    f.show();
    ASSERT_NE(f.DebugForm, nullptr);
    ASSERT_TRUE(f.TestMenuItem->isVisible());
    QMap<QString, QString> debugTexts;  // language: the debug window's caption and label
    for (const char* language : {"Magyar", "English"}) {
        SCOPED_TRACE(language);
        SwitchTo(language);
        // Each language is walked without and then with a project, since the visible entries may
        // differ. Closing the project at the end of the second pass gives the next language the
        // same starting point.
        for (bool open : {false, true}) {
            SCOPED_TRACE(open ? "project open" : "no project");
            if (open) {
                f.OpenDialog.fileName = file;
                f.OpenProject(true);
                ASSERT_TRUE(f.ProjectOpen);
            }
            EXPECT_EQ(InternalNamesOnScreen(f).join('\n').toStdString(), "");
            EXPECT_EQ(MenuBarWithoutMnemonics(f).join('\n').toStdString(), "");
            if (open) f.OpenProject(false);
        }
        // Tested separately because InternalNamesOnScreen lets an empty title pass.
        EXPECT_FALSE(f.ToolBar1->windowTitle().isEmpty());
        debugTexts[language] = f.DebugForm->windowTitle() + "|" + f.DebugForm->findChild<QLabel*>()->text();
    }
    // The debug window speaks the interface language too.
    EXPECT_NE(debugTexts["Magyar"], debugTexts["English"]);
}

TEST_F(ScreenTextsTest, TheTitleNamesTheProgramOnce) {
    const QString file = MakeProject("title.kvo");
    TMainForm& f = Start({file, "-N"});
    ASSERT_TRUE(f.ProjectOpen);
    EXPECT_EQ(f.windowTitle(), ProgramTitle + " - " + file);
    // The window system appends Qt's application display name to every caption that does not end in it.
    EXPECT_NE(QGuiApplication::applicationDisplayName(), ProgramTitle);
}

TEST_F(ScreenTextsTest, FileChoosersSayWhatTheyDoAndSaveAsStartsInTheProjectsFolder) {
    // MakeProject does not create folders, so the subfolder must exist first.
    QDir(dir.path()).mkdir("sub");
    const QString file = MakeProject("sub/choose.kvo");
    TMainForm& f = Start({"-N"});
    ScriptedFileChooser files;
    files.Cancel();
    f.NewProjekt->trigger();
    files.Cancel();
    f.DeleteProjekt->trigger();
    // This answer opens the project that Save As needs; its folder is what the fourth request is
    // compared with.
    files.Answer(file);
    f.OpenProjekt->trigger();
    ASSERT_TRUE(f.ProjectOpen);
    files.Cancel();
    f.SaveAsProjekt->trigger();
    const auto& asked = files.Requests();
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0].acceptLabel, LangText("IDS_NEWPROJEKTBUTTON"));
    EXPECT_EQ(asked[1].acceptLabel, LangText("IDS_DELETEPROJEKTBUTTON"));
    EXPECT_FALSE(asked[0].acceptLabel.isEmpty());
    EXPECT_FALSE(asked[1].acceptLabel.isEmpty());
    EXPECT_TRUE(asked[2].acceptLabel.isEmpty());  // Qt's own "Open"
    EXPECT_EQ(asked[3].mode, FileDialogRequest::Mode::Save);
    // The request carries only the folder, without a file name.
    EXPECT_EQ(asked[3].fileName, dir.filePath("sub"));
    // The chooser shows the label on its accepting button.
    QString shown;
    WhenModal([&shown](QWidget* w) {
        if (auto* dialog = qobject_cast<QFileDialog*>(w)) {
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            shown = buttons->button(QDialogButtonBox::Open)->text();
            dialog->reject();
        }
    });
    FileDialogRequest request;
    request.acceptLabel = LangText("IDS_DELETEPROJEKTBUTTON");
    // Removing the scripted chooser makes the next Choose show a real dialog, which the callback
    // registered above reads and rejects.
    SetFileChooser(nullptr);
    EXPECT_EQ(FileChooser().Choose(nullptr, request), std::nullopt);
    EXPECT_EQ(shown, request.acceptLabel);
}

TEST_F(ScreenTextsTest, MessagesAboutAFileNameTheFile) {
    const QString text = dir.filePath("notes.kvo");
    {
        QFile t(text);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write("plain text, no project");
    }
    const QString missing = dir.filePath("gone.kvo");
    {
        // The block closes the registry key before a window is started. Entry "1" is the one that
        // LastProjektAction1 offers in the last case.
        Registry reg;
        OpenProgramSubKey(reg, "LastProjekts");
        reg.WriteString("1", missing);
    }
    struct Case {
        const char* what;
        QStringList args;
        QString key, file;
    };
    const Case cases[] = {
        {"a file that is no project", {text, "-N"}, "IDS_PROJEKTTYPEERROR", text},
        {"a folder on the command line", {dir.path(), "-N"}, "IDS_PROJEKTISFOLDER", dir.path()},
        {"a missing file on the command line", {missing, "-N"}, "IDS_PROJEKTNOTFOUND", missing},
        {"a missing file from the recent list", {"-N"}, "IDS_PROJEKTNOTFOUND", missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.Clear();
        TMainForm& f = Start(c.args);
        // Only the recent-list case has a single argument. The others fail while the window is
        // being constructed; this one must be triggered from the menu.
        if (c.args.size() == 1) {
            ASSERT_TRUE(f.LastProjektAction1->isVisible());
            f.LastProjektAction1->trigger();
        }
        EXPECT_FALSE(f.ProjectOpen);
        ASSERT_EQ(boxes.Messages().size(), 1u);
        EXPECT_EQ(boxes.Messages()[0].text, LangFormat(c.key, {QDir::toNativeSeparators(c.file)}));
        // The comparison above would also hold if the sentence had no placeholder for the path, so
        // the path itself is looked for too.
        EXPECT_TRUE(boxes.Messages()[0].text.contains(c.file));
        form.reset();
    }
    // The program's own name, in every language.
    for (const TLanguage& l : TVQLanguages::Instance->Languages)
        EXPECT_TRUE(l.GetString("IDS_PROJEKTTYPEERROR").contains(l.GetString("IDS_PRGTITLEBrivola"))) << l.Id.toStdString();
}

TEST_F(ScreenTextsTest, ANewProjectThatCannotBeWrittenIsReportedOnceInTheProgramsOwnWords) {
    TMainForm& f = Start({"-N"});
    // The parent folder does not exist, so creating the file fails with ENOENT.
    const QString file = dir.filePath("no such folder/new.kvo");
    ScriptedFileChooser files;
    files.Answer(file);
    boxes.Clear();
    f.NewProjekt->trigger();
    EXPECT_FALSE(f.ProjectOpen);
    ASSERT_EQ(boxes.Messages().size(), 1u);
    // The store's sentence, with the file-system step's sentence and the system's reason inside it.
    const QString text = boxes.Messages()[0].text;
    // Two placeholders cut a sentence into three pieces: "A %s B %s C" gives "A ", " B " and " C".
    // The save sentence takes the file and then the whole create sentence, which takes the file
    // and the reason, hence the nesting checked below.
    const QStringList save = LangText("IDS_PROJEKTSAVEERROR").split("%s");
    const QStringList create = LangText("IDS_FILECREATEERROR").split("%s");
    ASSERT_EQ(save.size(), 3);
    ASSERT_EQ(create.size(), 3);
    EXPECT_TRUE(text.startsWith(save[0] + file + save[1] + create[0] + file)) << text.toStdString();
    // The reason in the user's language, not the system's English.
    EXPECT_TRUE(text.contains(create[1] + LangText("IDS_SYSERROR+2") + save[2])) << text.toStdString();
    EXPECT_FALSE(text.contains(QString::fromUtf8(std::strerror(ENOENT)))) << text.toStdString();
}

TEST_F(ScreenTextsTest, ADamagedRecordAtOpeningNamesTheProjectFileInOneSentence) {
    const QString project = MakeProject("damaged.kvo");
    {
        // Only the options record is damaged; the file is still saved as a project, so opening
        // gets past the file type and fails on the record. The block also releases the store
        // before the window opens the file.
        TDataModuleForm store(dir.path(), "damaged.kvo", false);
        ASSERT_TRUE(store.FindFirstTable(TDataModuleForm::KindOptions, 0));
        MyMemoryStream cut(TProjektOptions(false).SaveToRecord().left(5));  // ends inside its first chunk
        store.WriteTable(cut);
        store.Post();
        ASSERT_TRUE(store.SaveProject());
    }
    boxes.Clear();
    TMainForm& f = Start({"-N", project});
    EXPECT_FALSE(f.ProjectOpen);
    ASSERT_EQ(boxes.Messages().size(), 1u);
    const QString text = boxes.Messages()[0].text;
    EXPECT_EQ(text, LangFormat("IDS_PROJEKTDAMAGED", {QDir::toNativeSeparators(project), LangText("IDS_DATAREADERROR")}));
    // An inner sentence that kept its own full stop would leave such doubled punctuation inside
    // the outer one.
    EXPECT_FALSE(text.contains("..") || text.contains(".).")) << text.toStdString();
}

TEST_F(ScreenTextsTest, AWriteProtectedProjectOpensWithAWarningAndSaveOffersSaveAs) {
    const QString project = MakeProject("locked.kvo");
    QFile original(project);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // Content and backup time are taken before the window starts, so that any write by opening or
    // by the refused Save would show.
    const QByteArray before = original.readAll();
    original.close();
    const QDateTime backupTime = QFileInfo(project + ".bak").lastModified();
    ASSERT_TRUE(QFile::setPermissions(project, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    boxes.Clear();
    TMainForm& f = Start({"-N", project});
    ASSERT_TRUE(f.ProjectOpen);
    const QString shown = QDir::toNativeSeparators(project);
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, LangFormat("IDS_PROJEKTREADONLY", {shown}));
    // The new item gives the project an unsaved change, which is what enables Save.
    OpenProjectStore()->CreateTableItem(TDataModuleForm::KindPoint, 0, QStringLiteral("P"));
    ASSERT_TRUE(f.SaveProjekt->isEnabled());
    // Save refuses the file and asks; Yes leads to Save As.
    const QString copy = dir.filePath("copy.kvo");
    ScriptedFileChooser files;
    // The chooser's answer and the Yes are both queued before the trigger, because question and
    // Save As run within that one call.
    files.Answer(copy);
    boxes.Clear();
    boxes.Answer(MessageBoxResult::Yes);
    f.SaveProjekt->trigger();
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, LangFormat("IDS_PROJEKTREADONLYSAVE", {shown}));
    QFile after(project);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
    EXPECT_EQ(QFileInfo(project + ".bak").lastModified(), backupTime);  // the backup is not replaced either
    EXPECT_EQ(QFileInfo(OpenProjectStore()->GetFileName()).fileName(), QStringLiteral("copy.kvo"));
    EXPECT_TRUE(QFileInfo::exists(copy));
}

TEST_F(ScreenTextsTest, AProjectOpenInAnotherInstanceIsOpenedOnlyAfterAWarning) {
    const QString file = MakeProject("shared.kvo");
    // A second store on the same file in this process stands for the other instance; it holds the
    // file for as long as the object lives.
    auto other = std::make_unique<TDataModuleForm>(dir.path(), "shared.kvo", false);  // the other instance
    TMainForm& f = Start({file, "-N"});
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, LangFormat("IDS_PROJEKTINUSE", {file}));
    EXPECT_EQ(boxes.Messages()[0].flags,
              MessageBoxFlags::IconWarning | MessageBoxFlags::YesNo | MessageBoxFlags::DefButton2);
    EXPECT_FALSE(f.ProjectOpen);  // No is the default
    boxes.Answer(MessageBoxResult::Yes);
    f.OpenDialog.fileName = file;
    f.OpenProject(true);
    EXPECT_TRUE(f.ProjectOpen);
    // One question from the start and one from this attempt make two. The count must still be two
    // after the last opening, which proves that no third question was asked.
    EXPECT_EQ(boxes.Messages().size(), 2u);
    // Once the other instance has closed it, the project opens without a question.
    f.OpenProject(false);
    other.reset();
    f.OpenProject(true);
    EXPECT_TRUE(f.ProjectOpen);
    EXPECT_EQ(boxes.Messages().size(), 2u);
}

TEST_F(ScreenTextsTest, TheOverwriteQuestionNamesTheGroupPathAndTheItemInBothLanguages) {
    // The window is not used directly, but SwitchTo needs one.
    Start({"-N"});
    for (const char* language : {"Magyar", "English"}) {
        SCOPED_TRACE(language);
        SwitchTo(language);
        // A device-database item in a group, as its load asks; a macro, which has no group path.
        const std::pair<QString, QString> cases[] = {{"Ablakok\\Fa\\", "Ablak 240x150"}, {"", "M1"}};
        for (const auto& [path, name] : cases) {
            // An answer remembered from an earlier round could otherwise settle the question
            // without showing the form.
            ResetOverwriteAnswers();
            QString shown;
            WhenModal([&shown](QWidget* w) {
                auto* form = qobject_cast<TOverWriteForm*>(w);
                if (!form) return;
                shown = form->Label->text();
                form->No->click();
            });
            EXPECT_FALSE(AskOverwrite(nullptr, path, name, LangText("IDS_OVERWRITEITEM"), 0));
            // The path ends in its separator, so joining it to the name gives "Ablakok\Fa\Ablak
            // 240x150" in one piece; with an empty path just "M1" is expected.
            EXPECT_TRUE(shown.contains(path + name)) << shown.toStdString();
            EXPECT_FALSE(shown.contains("%s")) << shown.toStdString();
        }
    }
}

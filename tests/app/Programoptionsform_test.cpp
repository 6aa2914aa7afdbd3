// The program options dialog: OK checks every field before it assigns any, the logo and the font size
// rules, the language switch, and the column layout files with their checks.
#include "app/Programoptionsform.h"

#include "app/Apptest.h"
#include "app/Headerfiles.h"
#include "app/Programoptions.h"
#include "project/Projektoptions.h"
#include "project/ui/Projektoptionsform.h"
#include "foundation/Listheaderformat.h"
#include "foundation/Vqlanguages.h"
#include "platform/Exception.h"
#include "platform/Safefile.h"
#include "platform/ui/Filechooser.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QTabWidget>
#include <functional>
#include <QDomDocument>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// The tests drive the dialog without running it modally: they build a form on the fixture's
// options, fill its widgets, call the click handlers directly and then compare the options, the
// languages, the registry or a file in the temporary folder.
class ProgramOptionsFormTest : public ::testing::Test {
protected:
    // The languages are loaded before the options are built, because the options constructor
    // chooses the current language among them.
    void SetUp() override {
        ClearRegistry();
        languages.PackedOnlyForInterface = false;
        languages.LoadLanguages(doc, QStringLiteral(VISTREL_BINARY_DIR "/languages/*.xm?"));
        options = std::make_unique<TProgramOptions>();
    }
    void TearDown() override { ClearRegistry(); }
    QDomDocument doc;
    TVQLanguages languages;
    std::unique_ptr<TProgramOptions> options;
    QTemporaryDir dir;
};

TEST_F(ProgramOptionsFormTest, OkAssignsNothingWhileAFieldIsWrong) {
    struct Case {
        const char* field;
        const char* text;
    };
    // Covers text that is no number, values just outside the margin limits, a resolution below its
    // minimum, "3OO" with letters in place of zeros, and addresses with a wrong scheme or none.
    const Case cases[] = {{"RightMargin", "abc"}, {"BottomMargin", "101"}, {"TopMargin", "-1"},
                          {"FirmaLogoResolution", "10"}, {"FirmaLogoResolution", "3OO"},
                          {"ServerAddress", "ftp://example.org"}, {"ServerAddress", "example.org"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.text);
        TProgramOptionsForm form(nullptr, options.get());
        // If OK assigned field by field, this 7 would reach the options before the error was
        // found; the check for 20 below would then fail.
        form.LeftMargin->setText("7");  // valid, before the faulty field
        form.Planer->setPlainText("Tervező");
        // The field is looked up by object name, first as a line edit and otherwise as an editable
        // combo box. A name that is neither would give a null pointer here.
        if (auto* edit = form.findChild<QLineEdit*>(c.field))
            edit->setText(c.text);
        else
            form.findChild<QComboBox*>(c.field)->setEditText(c.text);
        form.OKClick();
        EXPECT_NE(form.result(), QDialog::Accepted);
        EXPECT_FALSE(form.StatusLine->text().isEmpty());
        // The message has to quote the faulty text, so the user can tell which entry is meant.
        EXPECT_TRUE(form.StatusLine->text().contains(c.text)) << form.StatusLine->text().toStdString();
        EXPECT_EQ(options->LeftMargin, 20);
        EXPECT_TRUE(options->Planer.isEmpty());
    }
    TProgramOptionsForm form(nullptr, options.get());
    // Spaces around the number and the address are dropped: " 7 " gives 7.
    form.LeftMargin->setText(" 7 ");
    form.Planer->setPlainText("Tervező\nBudapest");
    form.ServerAddress->setText(" https://example.org/db ");
    form.OKClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(options->ServerAddress, "https://example.org/db");
    // Saved and read back by a new object, to show that the address also survives the registry.
    options->Save();
    EXPECT_EQ(TProgramOptions().ServerAddress, "https://example.org/db");
    EXPECT_EQ(options->LeftMargin, 7);
    EXPECT_EQ(options->Planer, (QStringList{"Tervező", "Budapest"}));
}

TEST_F(ProgramOptionsFormTest, FontSizeScalingAndLanguageChoices) {
    // Neither 11 nor the scaling 110 is in its list, so both boxes show no selection. OK treats
    // them differently: the font size stays 11, the scaling becomes 100.
    options->FirmaHeaderFontSize = 11;  // not offered by the list
    options->DialogsScaling = 110;
    {
        TProgramOptionsForm form(nullptr, options.get());
        EXPECT_EQ(form.FirmaHeaderFontSize->currentIndex(), -1);
        EXPECT_EQ(form.Scaling->currentIndex(), -1);
        form.UseLanguage->setCurrentText("English");
        form.OKClick();
        EXPECT_EQ(form.result(), QDialog::Accepted) << form.StatusLine->text().toStdString();
    }
    EXPECT_EQ(options->FirmaHeaderFontSize, 11);
    EXPECT_EQ(options->DialogsScaling, 100);
    EXPECT_EQ(languages.GetLanguage(), QStringLiteral("English"));
    // Choosing the interface language leaves the printing language alone.
    EXPECT_EQ(languages.GetSecondLanguage(), QStringLiteral("Magyar"));
    // The dialog now speaks English, and a size chosen from the list is taken.
    TProgramOptionsForm form(nullptr, options.get());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Program settings"));
    form.FirmaHeaderFontSize->setCurrentText("14");
    form.OKClick();
    EXPECT_EQ(options->FirmaHeaderFontSize, 14);
}

TEST_F(ProgramOptionsFormTest, TheLogoChangesOnlyOnOk) {
    const QString logo = dir.filePath("logo.jpg");
    ASSERT_TRUE(WritePicture(logo, 400, 100));
    ScriptedFileChooser chooser;
    {
        TProgramOptionsForm form(nullptr, options.get());
        // One click uses up both answers: after the missing file is refused, the chooser is opened
        // again and gets the second one.
        chooser.Answer(dir.filePath("missing.jpg"));  // refused: not there
        chooser.Answer(logo);
        form.LoadFirmaLogoButtonClick();
        EXPECT_EQ(form.PendingLogoName(), logo);
        // 400 x 100 is limited by the height 49, which gives the width 196. Centred in 209, that
        // leaves (209 - 196) / 2 = 6 on the left, rounded down.
        EXPECT_EQ(form.FirmaLogoImage->geometry(), QRect(6, 0, 196, 49));
        // Cancel drops the pending name; the options must not have seen it.
        form.CancelClick();
    }
    EXPECT_TRUE(options->FirmaHeaderLogoName.isEmpty());
    TProgramOptionsForm form(nullptr, options.get());
    chooser.Answer(logo);
    form.LoadFirmaLogoButtonClick();
    form.OKClick();
    EXPECT_EQ(options->FirmaHeaderLogoName, logo);
    // Fitting keeps the proportion inside the box and centres it.
    const QRect box(0, 0, 209, 49);
    // Here the width is the limit: 209 * 100 / 1000 gives 20 after rounding down, and (49 - 20) /
    // 2 puts the top at 14.
    EXPECT_EQ(TProgramOptionsForm::FitLogoRect(box, 1000, 100), QRect(0, 14, 209, 20));
    // A picture of height 0 has no proportion to keep, so the whole box comes back.
    EXPECT_EQ(TProgramOptionsForm::FitLogoRect(box, 10, 0), box);
}

TEST_F(ProgramOptionsFormTest, LayoutFilesRoundTripAndDamagedOnesAreRefused) {
    const QString file = dir.filePath("layouts.hdr");
    SaveHeaderLayouts(file);  // no layouts: no file
    EXPECT_FALSE(QFile::exists(file));
    {
        Registry reg;
        ASSERT_TRUE(OpenProgramSubKey(reg, "Headers\\NetworkSectionsTitle2"));
        reg.WriteString("Order", "0,30,22");
        // The title holds a comma and accented letters, which must come through the file
        // unchanged.
        reg.WriteString("30", "20lls@Megjegyzés, hosszú@@1@0");
        reg.Flush();
    }
    // The file already has a section of its own. Saving adds the registry's layout to it, which
    // makes two.
    SafeWriteFile(file, "[Other]\r\nOrder=1\r\n");
    SaveHeaderLayouts(file);
    const THeaderLayoutFile saved = ParseHeaderLayoutFile(ReadWholeFile(file), file);
    ASSERT_EQ(saved.Sections.size(), 2);  // the entries already there stay
    // With the layouts gone from the registry, the values checked below can only come from the
    // file.
    DeleteHeaderLayouts();
    LoadHeaderLayouts(file);
    {
        Registry reg;
        ASSERT_TRUE(OpenProgramSubKey(reg, "Headers\\NetworkSectionsTitle2"));
        EXPECT_EQ(reg.ReadString("30"), QStringLiteral("20lls@Megjegyzés, hosszú@@1@0"));
        EXPECT_EQ(reg.ReadString("Order"), QStringLiteral("0,30,22"));
    }
    const struct {
        const char* what;
        QByteArray text;
        // Counted within text alone. The file written below starts with one comment line more, so
        // the message must name line + 1: 4 for the first case.
        int line;
    } damaged[] = {
        {"separator in the name", "[ok]\n0=20lls\n[..\\Fonts]\n0=1\n", 3},
        {"path in the name", "[a/b]\n", 1},
        {"control character", "[ok]\n0=20l\x01s\n", 2},
        {"entry before a section", "Order=0\n", 1},
        {"unknown entry name", "[ok]\nListName=Arial\n", 2},
        {"order not of IDs", "[ok]\nOrder=0,x\n", 2},
        {"ID out of range", "[ok]\n99999=20lls\n", 2},
        {"line without =", "[ok]\ngarbage\n", 2},
        {"overlong value", "[ok]\n0=" + QByteArray(2000, 'x') + "\n", 2},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.what);
        SafeWriteFile(file, "; layouts\n" + d.text);
        try {
            LoadHeaderLayouts(file);
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QString::number(d.line + 1))) << e.Message().toStdString();
        }
        Registry reg;
        // In most cases the valid start of [ok] stands before the faulty line. It must not be
        // stored either, so the whole file has to be checked before anything is written.
        EXPECT_FALSE(reg.KeyExists("\\Software\\Tarvoni\\Pelmarindax\\Headers\\ok"));
    }
}

// Files as people and older programs write them, and every title the column dialog takes, through a save and
// a load by the program itself.
TEST_F(ProgramOptionsFormTest, LayoutFilesReadAsTheyAreWrittenAndKeepTheNameColumnFirst) {
    const QString file = dir.filePath("layouts.hdr");
    const auto stored = [](const char* layout, const char* name) {
        Registry reg;
        if (!OpenProgramSubKey(reg, QStringLiteral("Headers\\") + QLatin1String(layout))) return QStringLiteral("<none>");
        return reg.ReadStringOr(QLatin1String(name), "<missing>");
    };
    // Spaces around the equals sign and the commas are allowed. Column 0 is moved to the front of
    // the order and loses its minus, so -20lls becomes 20lls, while column 22 keeps -8lls.
    SafeWriteFile(file, "[A]\r\nOrder = 22, 0 ,28\r\n22 = -8lls \r\n0=-20lls\r\n"
                        "[B]\r\n30=20lls@Megjegyz\xE9s@@1@0\r\n");  // code page 1250
    LoadHeaderLayouts(file);
    EXPECT_EQ(stored("A", "Order"), "0,22,28");
    EXPECT_EQ(stored("A", "22"), "-8lls");
    EXPECT_EQ(stored("A", "0"), "20lls");
    EXPECT_EQ(stored("B", "30"), QStringLiteral("20lls@Megjegyzés@@1@0"));

    // The registry reader keeps the first column first and shown too.
    QDomDocument titles;
    // The global points to a local document and must be reset before this function ends.
    ListHeaderXMLDocument = &titles;
    {
        // Written straight to the registry, past the file loader, so that the registry reader has
        // to do its own correcting. The block closes the key before it is read.
        Registry reg;
        ASSERT_TRUE(OpenProgramSubKey(reg, "Headers\\A"));
        reg.WriteString("Order", "22,0");
        reg.WriteString("0", "-20lls");
        reg.Flush();
    }
    TListHeaderFormat a;
    // LoadFormat creates the columns; the stored layout is then applied to them. Of the order
    // "22,0", column 0 still comes first, and its minus does not hide it.
    a.LoadFormat("SectionItemsTitle");
    a.LoadLayoutFromRegistry("Pelmarindax", "A");
    EXPECT_EQ(a.GetColumn(0)->ID, 0);
    EXPECT_TRUE(a.GetColumn(0)->Visible);
    EXPECT_EQ(a.GetColumn(1)->ID, 22);

    // User titles the column dialog accepts, saved, deleted and loaded back.
    const QString accepted[] = {"Q\tx", "Jel = érték", "[m\\u3\\p/h]", "; nem megjegyzés", "ő ű ≈ Δp", "a]b[c"};
    // These titles hold characters with a meaning in the layout file, such as the equals sign,
    // brackets, a leading semicolon and backslashes, so saving has to keep them apart from the
    // file's own syntax.
    for (const QString& t : accepted) ASSERT_TRUE(TitleAcceptable(t)) << t.toStdString();
    // A line break would split the entry in the file, and @ separates the parts of a stored column
    // value.
    for (const char* refused : {"a\nb", "a\rb", "a@b"}) EXPECT_FALSE(TitleAcceptable(refused)) << refused;
    TListHeaderFormat f;
    f.LoadFormat("SectionItemsTitle");
    // Starts at 1 and leaves the name column as it is. The second title runs through the list
    // backwards: column 1 gets entries 0 and 5, column 3 entries 2 and 3. The two titles of a
    // column differ in every case, so a mix-up would show.
    for (short p = 1; p <= short(std::size(accepted)); ++p) {
        TListHeaderFormatCol& c = *f.GetColumn(p);
        c.UserDefined = true;
        c.UserTitles[0] = accepted[p - 1];
        c.UserTitles[1] = accepted[std::size(accepted) - p];
    }
    f.SaveLayoutToRegistry("Pelmarindax", "Titles");
    // Removed first, because saving would otherwise keep the sections already in the file.
    QFile::remove(file);
    SaveHeaderLayouts(file);
    DeleteHeaderLayouts();
    LoadHeaderLayouts(file);
    TListHeaderFormat back;
    back.LoadFormat("SectionItemsTitle");
    back.LoadLayoutFromRegistry("Pelmarindax", "Titles");
    for (short p = 1; p <= short(std::size(accepted)); ++p) {
        EXPECT_TRUE(back.GetColumn(p)->UserDefined) << p;
        EXPECT_EQ(back.GetColumn(p)->UserTitles[0], f.GetColumn(p)->UserTitles[0]) << p;
        EXPECT_EQ(back.GetColumn(p)->UserTitles[1], f.GetColumn(p)->UserTitles[1]) << p;
    }
    // Done before the local document goes out of scope; later tests would otherwise find a
    // dangling pointer.
    ListHeaderXMLDocument = nullptr;

    // A file without layouts is refused with a message, and nothing changes.
    for (const QByteArray& empty : {QByteArray(), QByteArray("; nothing here\r\n\r\n")}) {
        SafeWriteFile(file, empty);
        try {
            LoadHeaderLayouts(file);
            ADD_FAILURE() << "an empty file said nothing";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), LangFormat("IDS_HEADERFILEEMPTY", {file}));
            // The comparison above would also hold if the text were missing and both sides were
            // empty.
            EXPECT_FALSE(e.Message().isEmpty());
        }
    }
}
}  // namespace

TEST_F(ProgramOptionsFormTest, EveryFileChooserHasATitleInBothLanguages) {
    for (const char* language : {"Magyar", "English"}) {
        // Set before the forms are built, so that they take their texts in this language.
        languages.SetLanguage(language);
        // Made anew for each language, so the count of requests starts at zero.
        ScriptedFileChooser files;  // no answers: every chooser is cancelled
        TProgramOptionsForm form(nullptr, options.get());
        form.LoadFirmaLogoButtonClick();
        form.ProjektOptionsButtonClick();
        form.HeadersSaveClick();
        form.HeadersLoadClick();
        TProjektOptions projectOptions(false);
        TProjektOptionsForm project(nullptr, &projectOptions);
        project.LoadButtonClick();
        project.SaveButtonClick();
        // Four choosers come from the program options and two from the project options. The set
        // below must also have 6 members, so no two of them share a title.
        ASSERT_EQ(files.Requests().size(), 6u) << language;
        QStringList titles;
        for (const auto& r : files.Requests()) titles << r.title;
        EXPECT_FALSE(titles.contains(QString())) << language << ": " << titles.join(" | ").toStdString();
        EXPECT_EQ(QSet<QString>(titles.begin(), titles.end()).size(), 6) << titles.join(" | ").toStdString();
    }
}

TEST_F(ProgramOptionsFormTest, ThePageIsKeptAfterOkCancelAndEsc) {
    struct Case {
        const char* how;
        std::function<void(TProgramOptionsForm&)> close;
    };
    const Case cases[] = {
        {"OK", [](TProgramOptionsForm& f) { f.OKClick(); }},
        {"Cancel", [](TProgramOptionsForm& f) { f.CancelClick(); }},
        {"Esc", [](TProgramOptionsForm& f) {
             // Sent as a real key event, so the dialog's own key handling closes the form and not
             // a direct call to a click handler.
             QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&f, &esc);
         }},
    };
    // Starts at 1 and moves on with each case, so neither the first page nor the page kept by the
    // case before can pass for the right one.
    int page = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        {
            TProgramOptionsForm form(nullptr, options.get());
            // Shown first, since a form that was never visible would pass the check after closing
            // in any case.
            form.show();
            form.PageControl->setCurrentIndex(page);
            c.close(form);
            EXPECT_FALSE(form.isVisible());
        }
        // The first form is destroyed by now, so the page must have been kept outside it.
        TProgramOptionsForm again(nullptr, options.get());
        EXPECT_EQ(again.PageControl->currentIndex(), page);
        ++page;
    }
}

// Widget-side shared services: fonts and dialog placement in the registry (including damaged entries),
// colour marks in item views, and help pages.
#include "foundation/Base.h"
#include "foundation/Vqlanguages.h"
#include "foundation/ui/Baseui.h"
#include "foundation/ui/Helpwindow.h"
#include "platform/Registry.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeWidgetItem>
#include <QUrl>
#include "testsupport.h"

#include <gtest/gtest.h>

namespace {
// The tests share one registry branch, so each clears the keys it depends on before it starts;
// otherwise values from an earlier test or run would decide the result.
void ClearKey(const QString& subkey) {
    Registry reg;
    OpenProgramKey(reg);
    reg.DeleteKey(subkey);
}
void Store(const QString& subkey, const QString& name, const QString& value) {
    Registry reg;
    // ASSERT_TRUE returns from this helper alone. The calling test goes on, with the failure
    // recorded.
    ASSERT_TRUE(OpenProgramSubKey(reg, subkey));
    reg.WriteString(name, value);
}
QString Stored(const QString& subkey, const QString& name) {
    Registry reg;
    OpenProgramSubKey(reg, subkey);
    // The marker lets a test tell an absent value from a stored empty string.
    return reg.ReadStringOr(name, "<missing>");
}
}  // namespace

TEST(Baseui, FontDefaultsScalingAndNameRule) {
    ClearKey("Fonts");
    // The scaling is process-wide. It applies to the font made with the second argument true and
    // not to the one made with false: at 125 the list size 10 gives 12, while the report size
    // stays 10.
    SetDialogsScaling(125);
    const ListFontAttributes list(0, true);
    EXPECT_EQ(list.Name, "Microsoft Sans Serif");
    EXPECT_EQ(list.StoredSize, 10);
    EXPECT_EQ(list.Size, 12);  // 12.5 truncated
    const ListFontAttributes report(1, false);
    EXPECT_EQ(report.Name, "Times New Roman");
    EXPECT_EQ(report.Size, 10);
    // A kind other than 0 and 1 in this test, the list and the report font, has no default: its
    // name is empty and its size 0.
    const ListFontAttributes other(5, true);
    EXPECT_EQ(other.Name, "");
    EXPECT_EQ(other.Size, 0);
    // Back to 100, so that the scaling does not leak into later tests.
    SetDialogsScaling(100);

    struct Case {
        QString stored;
        int kind;
        QString name;
    };
    // The old name is replaced just for kind 0 and in exactly this spelling: lower case, or the
    // same name for the report font, passes through unchanged.
    const Case cases[] = {
        {"MS Sans Serif", 0, "Microsoft Sans Serif"},
        {"ms sans serif", 0, "ms sans serif"},
        {"MS Sans Serif", 1, "MS Sans Serif"},
        {"", 0, ""},  // an empty stored name is a stored name
    };
    for (const auto& c : cases) {
        Store("Fonts", c.kind == 0 ? "ListName" : "ReportName", c.stored);
        EXPECT_EQ(ListFontAttributes(c.kind, false).Name, c.name) << c.stored.toStdString();
    }
    // A damaged size keeps the default.
    Store("Fonts", "ListSize", "12pt");
    // The leading 12 of "12pt" is not picked out; the whole entry is rejected.
    EXPECT_EQ(ListFontAttributes(0, false).StoredSize, 10);
    ClearKey("Fonts");
}

TEST(Baseui, WindowsFontNamesShowAndDrawAsTheSystemsFontsButStayStored) {
    ClearKey("Fonts");
    TVQLanguages languages;
    languages.SetTextForTest("IDS_FONTSIZE", "%1 pontos %2");
    for (const int kind : {0, 1}) {
        const ListFontAttributes attributes(kind, false);
        const QString stored = attributes.Name;  // "Microsoft Sans Serif" / "Times New Roman"
        // The stored name and the family used for drawing are kept apart. The label and the QFont
        // take the installed family, but Save writes the stored name back; saving the shown one
        // would replace the user's setting with whatever this machine happens to have.
        const QString shown = InstalledFontFamily(stored);
        EXPECT_TRUE(QFontDatabase::hasFamily(shown)) << shown.toStdString();
        QFont font;
        attributes.ApplyToFont(font, true);
        EXPECT_EQ(font.family(), shown);
        QLabel label;
        attributes.ShowOnControl(&label, true);
        EXPECT_EQ(label.text(), "10 pontos " + shown);
        attributes.Save(kind);
        EXPECT_EQ(Stored("Fonts", kind == 0 ? "ListName" : "ReportName"), stored);
    }
    // This check needs the Liberation Serif family on the machine that runs the test.
    EXPECT_EQ(InstalledFontFamily("Liberation Serif"), "Liberation Serif");  // an installed family as it is
    ClearKey("Fonts");
}

TEST(Baseui, FontsSaveWhatWasChosen) {
    ClearKey("Fonts");
    TVQLanguages languages;
    // This text uses %d and %s where the test above uses %1 and %2; ShowOnControl fills both
    // styles with the size and the family.
    languages.SetTextForTest("IDS_FONTSIZE", "%d pontos %s");
    ListFontAttributes list(0, false);
    QFont chosen(QStringLiteral("Liberation Sans"));
    chosen.setPointSize(14);
    // ReadFromFont changes just the object; the registry is written by Save further down.
    list.ReadFromFont(chosen);
    EXPECT_EQ(list.StoredSize, 14);
    QLabel sample;
    list.ShowOnControl(&sample, true);
    EXPECT_EQ(sample.text(), "14 pontos Liberation Sans");
    EXPECT_EQ(sample.font().pointSize(), 14);
    list.Save(0);

    // A new object takes its values from the registry, so it shows what Save really stored.
    const ListFontAttributes back(0, false);
    EXPECT_EQ(back.Name, "Liberation Sans");
    EXPECT_EQ(back.StoredSize, 14);
    QFont font;
    back.ApplyToFont(font, true);
    EXPECT_EQ(font.pointSize(), 14);
    // Saving kind 0 must leave the report font's entries alone.
    EXPECT_EQ(Stored("Fonts", "ReportName"), "<missing>");
    ClearKey("Fonts");
}

TEST(Baseui, FormPlacement) {
    ClearKey("FormPosition");
    ClearKey("FormMaximalization");
    QDialog fixed;
    // The object name is the name of the registry value under both placement keys, so each form
    // here gets its own.
    fixed.setObjectName("TFixedForm");
    // setFixedSize makes the minimum and maximum size equal. The stored position is applied to
    // such a form, the stored 640 by 480 is not.
    fixed.setFixedSize(300, 200);
    Store("FormPosition", "TFixedForm", "100,50,640,480");
    ReadFormPlacement(&fixed);
    EXPECT_EQ(fixed.pos(), QPoint(100, 50));
    EXPECT_EQ(fixed.size(), QSize(300, 200));  // a fixed border keeps its size

    QWidget sizeable;
    sizeable.setObjectName("TSizeableForm");
    Store("FormPosition", "TSizeableForm", "120,60,640,480");
    ReadFormPlacement(&sizeable);
    EXPECT_EQ(sizeable.pos(), QPoint(120, 60));
    EXPECT_EQ(sizeable.size(), QSize(640, 480));

    // Damaged entries are passed over: the dialog keeps its placement and nothing is thrown.
    for (const char* bad : {"10,abc,3,4", "x,1,2,3", "1,2,3,4,5", "1,2,-3,4", "1,2,3,"}) {
        QWidget form;
        form.setObjectName("TDamagedForm");
        // None of 7, 8, 200 and 100 occurs in the damaged entries, so a value taken over from one
        // of them would show.
        form.move(7, 8);
        form.resize(200, 100);
        Store("FormPosition", "TDamagedForm", bad);
        EXPECT_NO_THROW(ReadFormPlacement(&form)) << bad;
        // An entry is checked as a whole before it is used: "10,abc,3,4" does not move the form to
        // 10 although its first number is good.
        EXPECT_EQ(form.pos(), QPoint(7, 8)) << bad;
        EXPECT_EQ(form.size(), QSize(200, 100)) << bad;
    }
    // Only a left value: the top stays.
    QWidget partial;
    partial.setObjectName("TPartialForm");
    partial.move(7, 8);
    Store("FormPosition", "TPartialForm", "30,40");
    ReadFormPlacement(&partial);
    EXPECT_EQ(partial.pos(), QPoint(30, 8));

    // Writing and reading back.
    QWidget written;
    written.setObjectName("TWrittenForm");
    written.move(11, 22);
    written.resize(333, 244);
    WriteFormPlacement(&written);
    // The entry is left, top, width and height, in the order in which ReadFormPlacement expects
    // them. The maximised state goes to its own key and is written as "0" too, not left out.
    EXPECT_EQ(Stored("FormPosition", "TWrittenForm"), "11,22,333,244");
    EXPECT_EQ(Stored("FormMaximalization", "TWrittenForm"), "0");
    QWidget again;
    // A second widget with the same object name reads the entry the first one wrote.
    again.setObjectName("TWrittenForm");
    ReadFormPlacement(&again);
    EXPECT_EQ(again.pos(), QPoint(11, 22));
    EXPECT_EQ(again.size(), QSize(333, 244));
}

TEST(Baseui, Maximisation) {
    ClearKey("FormMaximalization");
    Store("FormMaximalization", "TBigForm", "1");
    Store("FormPosition", "TBigForm", "5,6,700,500");
    QWidget big;
    big.setObjectName("TBigForm");
    // The stored "1" takes effect just for a window with a maximise button, so the rest of this
    // part depends on this flag.
    ASSERT_TRUE(big.windowFlags() & Qt::WindowMaximizeButtonHint);
    ReadFormPlacement(&big);
    EXPECT_TRUE(big.windowState() & Qt::WindowMaximized);
    EXPECT_NE(big.size(), QSize(700, 500));  // a maximised form takes no stored size
    WriteFormPlacement(&big);
    EXPECT_EQ(Stored("FormMaximalization", "TBigForm"), "1");

    // A dialog without a maximise button is never maximised, but its state is still recorded.
    QDialog dialog;
    // The dialog shares the name TBigForm, so it finds the "1" that the widget above has just
    // written.
    dialog.setObjectName("TBigForm");
    // setWindowFlags replaces the whole set of flags, which leaves the dialog without a maximise
    // button.
    dialog.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ReadFormPlacement(&dialog);
    EXPECT_FALSE(dialog.windowState() & Qt::WindowMaximized);
    // The dialog falls back to the stored position. It must still be 5,6 after the maximised
    // window was written, so that write may not replace it with the maximised place.
    EXPECT_EQ(dialog.pos(), QPoint(5, 6));
    WriteFormPlacement(&dialog);
    EXPECT_EQ(Stored("FormMaximalization", "TBigForm"), "0");
}

TEST(Baseui, ColorMarksInItemViews) {
    QTreeWidgetItem item(QStringList{"name", "\\red12", "\\greenish", "plain"});
    // On the second pass the texts have lost their marks. The colours must still be there, and
    // "12" and "ish" must not be cut any further.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_TRUE(DrawColoredSubItem(&item, 1));
        EXPECT_TRUE(DrawColoredSubItem(&item, 2));
        EXPECT_TRUE(DrawColoredSubItem(&item, 3));
        EXPECT_EQ(item.text(1), "12");  // the mark is consumed on the first drawing, the colour stays
        EXPECT_EQ(item.foreground(1).color(), QColor(255, 0, 0));
        EXPECT_EQ(item.text(2), "ish");
        EXPECT_EQ(item.foreground(2).color(), QColor(0, 128, 0));
        EXPECT_EQ(item.data(3, ColorMarkRole).toInt(), 0);
    }
    // The call returns true for the first column and for a column that does not exist as well, so
    // the result does not tell whether anything was coloured.
    EXPECT_TRUE(DrawColoredSubItem(&item, 0));  // the first column is not a sub-item
    EXPECT_TRUE(DrawColoredSubItem(&item, 9));
    item.setData(3, ColorMarkRole, 3);  // code that fills lists may set the colour directly
    DrawColoredSubItem(&item, 3);
    EXPECT_EQ(item.foreground(3).color(), QColor(0, 0, 255));

    // initStyleOption is protected in the delegate. The using declaration makes it public here, so
    // the test can examine the option without a view or any painting.
    struct Probe : ColorMarkDelegate {
        using ColorMarkDelegate::initStyleOption;
    } delegate;
    QStandardItemModel model(1, 3);
    model.setData(model.index(0, 0), "\\blueabc");
    model.setData(model.index(0, 1), "plain");
    model.setData(model.index(0, 2), "kept");
    // This cell carries its colour in the role alone, with no mark in the text; the delegate has
    // to honour it just as it does a mark.
    model.setData(model.index(0, 2), 2, ColorMarkRole);
    QStyleOptionViewItem o0, o1, o2;
    delegate.initStyleOption(&o0, model.index(0, 0));
    delegate.initStyleOption(&o1, model.index(0, 1));
    delegate.initStyleOption(&o2, model.index(0, 2));
    EXPECT_EQ(o0.text, "abc");
    EXPECT_EQ(o0.palette.color(QPalette::Text), QColor(0, 0, 255));
    EXPECT_EQ(o1.text, "plain");
    EXPECT_NE(o1.palette.color(QPalette::Text), QColor(0, 0, 255));
    EXPECT_EQ(o2.palette.color(QPalette::Text), QColor(0, 128, 0));
}


TEST(Baseui, HelpOpensOnlyPagesOfTheHelpFolder) {
    QTemporaryDir dir;
    for (const char* page : {"index.html", "Pelmarindax.html", "12.html"}) {
        // Empty files are enough, since the lookup asks whether a page exists and not what it
        // contains.
        QFile f(dir.filePath(page));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    SetHelpFolder(dir.path());
    SetHelpFile("Pelmarindax.chm");
    // The page named after the context number comes first. Without one, as for 13, or with context
    // 0, the page with the help file's base name is used, here Pelmarindax.html for
    // Pelmarindax.chm.
    EXPECT_EQ(HelpPageFor(12), dir.filePath("12.html"));
    EXPECT_EQ(HelpPageFor(13), dir.filePath("Pelmarindax.html"));
    EXPECT_EQ(HelpPageFor(0), dir.filePath("Pelmarindax.html"));
    SetHelpFile("../../etc/passwd");  // only the base name counts
    // The base name is "passwd" and the folder has no passwd.html, so the lookup ends at
    // index.html.
    EXPECT_EQ(HelpPageFor(0), dir.filePath("index.html"));

    EXPECT_TRUE(ShowHelp(12));
    ASSERT_NE(THelpWindow::Current(), nullptr);
    EXPECT_EQ(THelpWindow::Current()->PageFile(), dir.filePath("12.html"));
    // With index.html gone no page is left for context 0. ShowHelp then returns false and the
    // window that is already open keeps its page.
    QFile::remove(dir.filePath("index.html"));
    EXPECT_FALSE(ShowHelp(0));
    EXPECT_EQ(THelpWindow::Current()->PageFile(), dir.filePath("12.html"));
    // The window, the folder and the help file are process-wide, so they are cleared for the tests
    // that follow.
    delete THelpWindow::Current();
    SetHelpFolder(QString());
    SetHelpFile(QString());
}

TEST(Baseui, HelpPagesOfTheInterfaceLanguageComeFirst) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("en"));
    for (const char* page : {"index.html", "12.html", "13.html", "en/index.html", "en/12.html"}) {
        QFile f(dir.filePath(page));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    SetHelpFolder(dir.path());
    // A numbered page is sought in the language folder, then in the main folder, and the index
    // comes after both: 13 exists just in the main folder, yet 13.html wins over en/index.html. A
    // language folder that does not exist, an absolute path or one with ".." falls back to the
    // main folder.
    const struct {
        const char* helpFile;
        int context;
        const char* page;
    } cases[] = {{"en/index.html", 12, "en/12.html"}, {"en/index.html", 13, "13.html"},
                 {"en/index.html", 0, "en/index.html"}, {"hu/index.html", 12, "12.html"},
                 {"../index.html", 12, "12.html"}, {"/etc/index.html", 0, "index.html"},
                 {"en/../../index.html", 0, "index.html"}};
    for (const auto& c : cases) {
        SetHelpFile(QLatin1String(c.helpFile));
        EXPECT_EQ(HelpPageFor(c.context), QFileInfo(dir.filePath(c.page)).absoluteFilePath())
            << c.helpFile << " " << c.context;
    }
    // The folder setting would otherwise point to a directory that QTemporaryDir removes at the
    // end of the test.
    SetHelpFolder(QString());
    SetHelpFile(QString());
}


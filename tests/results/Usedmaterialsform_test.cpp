// The used-materials choice: the tree of type, group and entry (piece lists under the caption of type 15),
// which entries OK marks with "all" and with ticked entries, the double click that ticks, and the copy of
// the chosen entries to the clipboard (RTF and spreadsheet cells in one transfer) read back.
#include "results/ui/Usedmaterialsform.h"

#include "app/Apptest.h"
#include "foundation/Clipboardtestsupport.h"
#include "foundation/Vqlanguages.h"
#include "results/Usedmaterial.h"

#include <QDomDocument>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {
// Searches all levels of the first column and returns the first exact match, or null. A text used
// by two nodes would make the result depend on their order, so the tests look up unique ones.
QTreeWidgetItem* Node(QTreeWidget* tree, const QString& text) {
    const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}
}  // namespace

TEST(UsedMaterialsExportForm, TreeByTypeAndGroupAndTheChoiceOfOk) {
    TVQLanguages languages;
    languages.SetTextForTest("IDS_DEVICEDBTYPES+15", "Darabjegyzék");
    languages.SetTextForTest("IDS_DEVICEDBTYPES+14", "Légút");
    TUsedMaterial list;
    // Two entries share a type but not a group, and the third has type 1, which is shown under the
    // caption of type 15.
    list.Add(TUsedMaterialItem(14, "Ablak", "Emelet", 2, "db"));
    list.Add(TUsedMaterialItem(1, "Csavar", "Emelet", 8, "db"));
    list.Add(TUsedMaterialItem(14, "Ajtó", "Földszint", 1, "db"));
    TUsedMaterialsExportForm form(nullptr, list);
    QTreeWidget* tree = form.ItemView;
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    // The piece-list node stands first although its entry was added second, so the tree does not
    // follow the order of adding.
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "Darabjegyzék");
    QTreeWidgetItem* path = tree->topLevelItem(1);
    ASSERT_EQ(path->childCount(), 2);  // Emelet, Földszint
    EXPECT_EQ(path->child(1)->child(0)->text(0), "Ajtó");

    // With true the ticks do not matter: all three entries are marked while none is ticked.
    form.ApplySelection(true);
    EXPECT_EQ(list.SelectedCount(), 3);
    path->child(1)->child(0)->setCheckState(0, Qt::Checked);
    // Ticking a node in code is enough to switch the choice from all entries to the ticked ones.
    EXPECT_TRUE(form.SelectedButton->isChecked());
    // The marks of the earlier call are cleared first, so the count falls from 3 to 1 instead of
    // staying at 3.
    form.ApplySelection(false);
    ASSERT_EQ(list.SelectedCount(), 1);
    EXPECT_EQ(list.NextSelected()->Name, "Ajtó");
    // Ticking a group ticks its entries.
    tree->topLevelItem(0)->setCheckState(0, Qt::Checked);
    form.ApplySelection(false);
    EXPECT_EQ(list.SelectedCount(), 2);
}

TEST(UsedMaterialsExportForm, DoubleClickTicksAnEntryButLeavesAGroupWithoutShift) {
    TVQLanguages languages;
    TUsedMaterial list;
    list.Add(TUsedMaterialItem(14, "Ablak", "Emelet", 2, "db"));
    list.Add(TUsedMaterialItem(14, "Ajtó", "Emelet", 1, "db"));
    TUsedMaterialsExportForm form(nullptr, list);
    QTreeWidget* tree = form.ItemView;
    QTreeWidgetItem* group = Node(tree, "Emelet");
    QTreeWidgetItem* door = Node(tree, "Ajtó");
    ASSERT_TRUE(group && door);

    // The signal is emitted directly, without a mouse event and with no Shift key held.
    emit tree->itemDoubleClicked(group, 0);  // a group needs Shift
    EXPECT_EQ(group->checkState(0), Qt::Unchecked);
    // The ignored double click must not switch the choice either, or OK would then export nothing.
    EXPECT_TRUE(form.AllButton->isChecked());
    emit tree->itemDoubleClicked(door, 0);
    EXPECT_EQ(door->checkState(0), Qt::Checked);
    // One of the group's two entries is ticked, so the group shows the partial state.
    EXPECT_EQ(group->checkState(0), Qt::PartiallyChecked);
    EXPECT_TRUE(form.SelectedButton->isChecked());
    // With Shift a group passes its new state to its entries; once more clears them all.
    ToggleUsedMaterialsNode(group, form.SelectedButton);
    EXPECT_EQ(Node(tree, "Ablak")->checkState(0), Qt::Checked);
    ToggleUsedMaterialsNode(group, form.SelectedButton);
    EXPECT_EQ(door->checkState(0), Qt::Unchecked);
    emit tree->itemDoubleClicked(door, 0);
    EXPECT_EQ(door->checkState(0), Qt::Checked);
    emit tree->itemDoubleClicked(door, 0);
    EXPECT_EQ(door->checkState(0), Qt::Unchecked);
}

TEST(UsedMaterialsClipboard, TheChosenEntriesAsRtfAndSpreadsheetCellsWithoutPrivateData) {
    // The shipped texts, in the report language as the clipboard takes them.
    QDomDocument document;
    TVQLanguages languages;
    // Set before LoadLanguages, as in the other tests that read the language files.
    languages.PackedOnlyForInterface = false;
    languages.LoadLanguages(document, QStringLiteral(VISTREL_BINARY_DIR "/languages/*.xm?"));
    languages.SetLanguage(QStringLiteral("English"));
    // The two languages differ on purpose: the Hungarian titles checked below show that the export
    // uses the second one, not the interface language.
    languages.SetSecondLanguage(QStringLiteral("Magyar"));
    TUsedMaterial list;
    TUsedMaterialItem frame(14, "Keret {A}\\1", "Emelet", 2.5f, "m");
    frame.EstimateCode = "K-101";
    list.Add(frame);
    // This entry has no estimate code and a large quantity, for the empty cell and the number
    // formats checked below.
    list.Add(TUsedMaterialItem(14, "Rács", "Emelet", 1234567, "db"));
    list.Add(TUsedMaterialItem(14, "Tömítés", "Pince", 4, "db"));
    TestClipboard clipboard;

    // Cancel, and OK with nothing ticked, put nothing on the clipboard.
    struct Case {
        const char* press;
        bool tick;
    };
    for (const Case c : {Case{"Cancel", false}, Case{"OK", false}}) {
        // The handler is registered before the export call, which blocks in its modal dialog until
        // the handler clicks a button.
        WhenModal([&](QWidget* w) {
            auto* form = qobject_cast<TUsedMaterialsExportForm*>(w);
            ASSERT_NE(form, nullptr);
            // Without this the choice could stand at all entries, and OK would export them
            // although nothing is ticked.
            form->SelectedButton->setChecked(true);
            form->findChild<QPushButton*>(QLatin1String(c.press))->click();
        });
        EXPECT_FALSE(ExportUsedMaterialsToClipboard(nullptr, list)) << c.press;
        EXPECT_EQ(clipboard.MimeData(), nullptr) << c.press;
    }

    WhenModal([](QWidget* w) {
        auto* form = qobject_cast<TUsedMaterialsExportForm*>(w);
        ASSERT_NE(form, nullptr);
        // Ticking the entries also selects the radio button, so it is not set here.
        Node(form->ItemView, "Keret {A}\\1")->setCheckState(0, Qt::Checked);
        Node(form->ItemView, "Rács")->setCheckState(0, Qt::Checked);
        form->findChild<QPushButton*>(QStringLiteral("OK"))->click();
    });
    ASSERT_TRUE(ExportUsedMaterialsToClipboard(nullptr, list));
    ASSERT_NE(clipboard.MimeData(), nullptr);

    const QByteArray rtf = clipboard.MimeData()->data(QStringLiteral("text/rtf"));
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    // These are right cell edges in twips, 1440 to the inch: two columns of two inches, then two
    // of one inch.
    EXPECT_TRUE(rtf.contains("\\cellx2880\\cellx5760\\cellx7200\\cellx8640"));
    // RTF writes a non-ASCII letter as its decimal code followed by a substitute: 225 is á, with
    // "?" for readers without Unicode.
    EXPECT_TRUE(rtf.contains("Felhaszn\\u225?lt anyagok"));
    EXPECT_TRUE(rtf.contains("{\\b Mennyis\\u233?g}\\cell"));
    // Braces and backslash in the name are escaped, as they are RTF syntax. The quantity is
    // aligned right, and \ql sets the unit back to left.
    EXPECT_TRUE(rtf.contains("Keret \\{A\\}\\\\1\\cell K-101\\cell \\qr 2.5\\cell \\ql m\\cell \\row"));
    EXPECT_TRUE(rtf.contains("\\qr 1.23457E6\\cell"));
    EXPECT_FALSE(rtf.contains("T\\u246?m"));  // not chosen
    EXPECT_TRUE(rtf.trimmed().endsWith('}'));

    // The empty part after the last line end is skipped, which leaves the titles and the two
    // chosen entries.
    const QStringList rows = clipboard.MimeData()->text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], QString::fromUtf8("Megnevezés\tKöltségvetés azonosító\tMennyiség\tMértékegység\t"));
    EXPECT_EQ(rows[1], QString::fromUtf8("Keret {A}\\1\tK-101\t2.5\tm\t"));
    // The missing code leaves an empty cell between two tabs, and the quantity is written in full
    // here, unlike the 1.23457E6 of the RTF.
    EXPECT_TRUE(rows[2].startsWith(QString::fromUtf8("Rács\t\t1234567\tdb")));
    const QByteArray sheet = clipboard.Format(SpreadsheetClipboardFormat());
    EXPECT_TRUE(sheet.contains("<Data ss:Type=\"Number\">2.5</Data>"));
    // No private format: only text, RTF and the spreadsheet forms travel.
    for (const QString& format : clipboard.MimeData()->formats())
        EXPECT_TRUE(format == "text/plain" || format == "text/rtf" ||
                    format == ClipboardMimeType(SpreadsheetClipboardFormat()) ||
                    format == ClipboardMimeType(CF_UNICODETEXT) || format == ClipboardMimeType(CF_TEXT))
            << format.toStdString();
}

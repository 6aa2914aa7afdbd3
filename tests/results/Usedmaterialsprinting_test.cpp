// The print dialog of the used materials and its report: the chosen entries printed to PDF with name, code,
// quantity and unit, always from page 1 whatever the item print dialog last held; the column dialog's layout
// read by the next report; the preview.
#include "results/ui/Usedmaterialsprinting.h"

#include "app/Apptest.h"
#include "foundation/Listheaderformat.h"
#include "foundation/Vqlanguages.h"
#include "foundation/ui/Changeheader.h"
#include "platform/ui/Filechooser.h"
#include "results/Usedmaterial.h"
#include "results/ui/Printing.h"
#include "results/ui/Report.h"
#include "Pdftext.h"

#include <QCheckBox>
#include <QDomDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {
using pdftext::Find;
using pdftext::Word;

// Runs each test on the shared report printer and the global report settings, switched to PDF
// output with the Hungarian texts and three entries in the list. SetUp saves what it changes and
// TearDown puts it back, so that no test depends on the one before it.
class UsedMaterialsPrintingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Settings kept in the registry by an earlier test must not reach the dialogs opened here.
        ClearRegistry();
        // The globals are copied before they are overwritten below; TearDown writes these copies
        // back.
        savedOptions = ReportOptions();
        savedBits = ReportPrintOptions;
        savedSettings = PrintSettings;
        ReportOptions() = TReportOptions();
        ReportOptions().ProgramSign = false;
        QPrinter& printer = ReportPrinter();
        // The printer is shared by all reports, so its format and file name are saved before it is
        // turned to PDF.
        savedFormat = printer.outputFormat();
        savedFile = printer.outputFileName();
        printer.setOutputFormat(QPrinter::PdfFormat);
        languages.PackedOnlyForInterface = false;
        languages.LoadLanguages(languageDocument, QStringLiteral(VISTREL_BINARY_DIR "/languages/*.xm?"));
        languages.SetLanguage(QStringLiteral("Magyar"));
        languages.SetSecondLanguage(QStringLiteral("Magyar"));
        // The document starts empty, so a test begins without a stored column layout, and a layout
        // chosen in one test is gone in the next.
        ListHeaderXMLDocument = &templates;
        TUsedMaterialItem frame(14, "Ablakkeret", "Emelet", 3, "db");
        frame.EstimateCode = "K-101";
        list.Add(frame);
        TUsedMaterialItem duct(14, "Légcsatorna", "Pince", 12, "m");
        duct.EstimateCode = "K-202";
        list.Add(duct);
        // An entry of type 1 and without a code; it stands under another type node than the other
        // two.
        list.Add(TUsedMaterialItem(1, "Rácskészlet", "Emelet", 2, "db"));
    }
    void TearDown() override {
        ReportPrinter().setOutputFormat(savedFormat);
        ReportPrinter().setOutputFileName(savedFile);
        ReportOptions() = savedOptions;
        ReportPrintOptions = savedBits;
        PrintSettings = savedSettings;
        // The global pointer is cleared here because the document it points to is a member and is
        // destroyed with the fixture.
        ListHeaderXMLDocument = nullptr;
        ClearRegistry();
    }
    // The PDF file the next print is written to: the name the user gives in the print's file dialog.
    QString Pdf(const char* name) {
        const QString file = dir.filePath(QLatin1String(name));
        // The answer must be waiting before the print starts, so the tests call Pdf before
        // OKClick.
        files.Answer(file);
        return file;
    }
    static QTreeWidgetItem* Node(QTreeWidget* tree, const QString& text) {
        const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // A missing word gives false, so the test fails instead of reading a null pointer. Heights
    // less than 3 apart count as one line, as words of a line need not have exactly the same
    // position.
    static bool SameLine(const Word* a, const Word* b) {
        return a && b && a->page == b->page && std::abs(a->y - b->y) < 3;
    }

    QDomDocument languageDocument, templates;
    TVQLanguages languages;
    TUsedMaterial list;
    QTemporaryDir dir;
    ScriptedFileChooser files;
    QString savedFile;
    QPrinter::OutputFormat savedFormat = QPrinter::NativeFormat;
    TReportOptions savedOptions;
    unsigned savedBits = 0;
    TPrintSettings savedSettings;
};
}  // namespace

TEST_F(UsedMaterialsPrintingTest, PrintsTheChosenEntriesFromPageOne) {
    // What the item print dialog was last given must not reach this report.
    PrintSettings.FirstPageNumber = 7;
    PrintSettings.PageRange = QStringLiteral("3-4");
    ReportPrintOptions = 0x04;  // page numbers
    TUsedMaterialsPrintingForm form(nullptr, list);
    EXPECT_TRUE(form.AllButton->isChecked());
    // The check boxes are filled from ReportPrintOptions: 0x04 turns on the page number and leaves
    // the date off.
    EXPECT_TRUE(form.PageNumberCheckBox->isChecked());
    EXPECT_FALSE(form.DateCheckBox->isChecked());
    EXPECT_EQ(form.Title->text(), QString::fromUtf8("Anyagkigyűjtés"));
    // Constructing the form has already set the table kind; nothing was pressed yet.
    EXPECT_EQ(PrintSettings.TableKind, 4);
    EXPECT_TRUE(form.PrinterName->text().startsWith(QLatin1String("PDF")));
    ASSERT_NE(Node(form.ItemView, QString::fromUtf8("Egyéb anyagok")), nullptr);  // a piece list: the caption of type 15

    Node(form.ItemView, "Ablakkeret")->setCheckState(0, Qt::Checked);
    Node(form.ItemView, "Légcsatorna")->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(form.SelectedButton->isChecked());
    // The braces must come out as plain text, and "{próba}" is the word by which the title line is
    // found below.
    form.Title->setText(QStringLiteral("Anyagok {próba}"));
    const QString pdf = Pdf("chosen.pdf");
    form.OKClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);

    EXPECT_EQ(pdftext::Pages(pdf), 1);
    const std::vector<Word> words = pdftext::Words(pdf);
    const Word* frame = Find(words, QStringLiteral("Ablakkeret"));
    ASSERT_NE(frame, nullptr);
    const Word* code = Find(words, QStringLiteral("K-101"));
    const Word* quantity = Find(words, QStringLiteral("3"));
    // Finding a value somewhere on the page would not show that it belongs to this entry, so code,
    // quantity and unit must each stand on the line of the name.
    EXPECT_TRUE(SameLine(frame, code));
    EXPECT_TRUE(SameLine(frame, quantity));
    EXPECT_TRUE(SameLine(frame, Find(words, QStringLiteral("db"))));
    EXPECT_TRUE(SameLine(Find(words, QString::fromUtf8("Légcsatorna")), Find(words, QStringLiteral("12"))));
    // This entry was not ticked and must be missing from the print.
    EXPECT_EQ(Find(words, QString::fromUtf8("Rácskészlet")), nullptr);
    EXPECT_NE(Find(words, QString::fromUtf8("Megnevezés")), nullptr);  // the table header
    const Word* title = Find(words, QStringLiteral("{próba}"));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(SameLine(title, Find(words, QStringLiteral("1"))));  // page number 1, not 7
    EXPECT_EQ(Find(words, QStringLiteral("7")), nullptr);
    // Printing leaves the low four option bits as they were set at the start.
    EXPECT_EQ(ReportPrintOptions & 0x0F, 0x04u);
}

TEST_F(UsedMaterialsPrintingTest, TheColumnDialogsLayoutReachesPreviewAndPrint) {
    TUsedMaterialsPrintingForm form(nullptr, list);
    // Set by the handler and checked after the click. If the column dialog never opened, the
    // checks inside the handler would not run and could not fail.
    bool shown = false;
    // Registered before the click on TableColumns, which returns only once the modal column dialog
    // is closed.
    WhenModal([&](QWidget* w) {
        auto* columns = qobject_cast<TChangeHeaderForm*>(w);
        ASSERT_NE(columns, nullptr);
        shown = true;
        ASSERT_EQ(columns->ColumnsList->count(), 3);
        columns->ColumnsList->item(1)->setCheckState(Qt::Unchecked);  // the cost-estimate code
        columns->OKClick();
    });
    form.TableColumns->click();
    ASSERT_TRUE(shown);

    int previewPages = 0;
    // PageIndex counts from zero, so one is added: 1 afterwards means that the first page was
    // shown, while 0 means that no preview opened.
    form.OnPreviewShown = [&](TPrintPreviewForm& preview) {
        previewPages = preview.PageIndex() + 1;
        EXPECT_TRUE(preview.PageNumber->text().contains(QLatin1String("1/1")));
    };
    form.Preview->click();
    EXPECT_EQ(previewPages, 1);
    EXPECT_EQ(form.result(), 0);  // the dialog stays open

    // Nothing was ticked in this test, so the choice is still all entries and the print holds
    // those of both types.
    const QString pdf = Pdf("columns.pdf");
    form.OKClick();
    const std::vector<Word> words = pdftext::Words(pdf);
    EXPECT_NE(Find(words, QString::fromUtf8("Rácskészlet")), nullptr);  // all entries
    EXPECT_NE(Find(words, QStringLiteral("Ablakkeret")), nullptr);
    // The row of "Ablakkeret" was found just above, so its code is missing because the column is
    // switched off, not because the entry was left out.
    EXPECT_EQ(Find(words, QStringLiteral("K-101")), nullptr);
}

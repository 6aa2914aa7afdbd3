// The print dialog: settings written back, items collected for result windows and catalogues, the commands
// that make no report, and the page-number dialog.
#include "platform/Exception.h"
#include "foundation/Vqlanguages.h"
#include "platform/Messagebox.h"
#include "project/Myprojektdb.h"
#include "results/ui/Printing.h"
#include "results/ui/Report.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {
// Records the references each made report received; prints nothing.
struct MadeReports {
    // One entry per report made, in order of making, so back() is what the latest OK or preview
    // click collected.
    std::vector<std::vector<Reference>> made;
    QPrinter printer{QPrinter::HighResolution};
    QTemporaryDir dir;
    // Registers a factory for category 0 with kinds 0 and 3 and for category 15 with kind 0. Kind
    // 2 gets none, which the consumers test relies on. Each factory keeps this object's address,
    // so the object has to live as long as a dialog may call it.
    MadeReports() {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("p.pdf"));
        for (const auto& [category, kind] : {std::pair{0, 0}, std::pair{0, 3}, std::pair{15, 0}})
            TPrintingForm::RegisterReport(category, kind, [this](TPrintingForm& dialog) {
                // The references are noted when the report is made, before it prints, so an entry
                // appears even when the print then fails to start.
                made.push_back(dialog.References());
                return std::make_unique<TBReport>(dialog.References(), dialog.Store(), ReportOptions().Margins(), &printer);
            });
    }
    // Puts an empty function in place of each factory, because the registrations outlive this
    // object and would go on pointing at it.
    ~MadeReports() {
        for (const auto& [category, kind] : {std::pair{0, 0}, std::pair{0, 3}, std::pair{15, 0}})
            TPrintingForm::RegisterReport(category, kind, {});
    }
};

// Looks at every depth of the tree, since items can sit below a group or a root. Gives nullptr
// when nothing matches and the first match when several do.
QTreeWidgetItem* Node(QTreeWidget* tree, const QString& text) {
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}
}  // namespace

TEST(PrintingForm, ResultWindowItemsAndSettings) {
    MadeReports reports;
    // The print options are a global shared with other tests, so the value is kept here and put
    // back in the last line.
    const unsigned savedBits = ReportPrintOptions;
    ReportPrintOptions = 0x0F;
    // The flag follows the dialog: false before one exists, true as soon as it has been
    // constructed.
    EXPECT_FALSE(PrintingOrCopying());
    TPrintingForm form(nullptr, nullptr, {"P1", "P2", "P3"}, QStringLiteral("Csomópontok"), 0);
    EXPECT_TRUE(PrintingOrCopying());
    EXPECT_EQ(form.Title->text(), QStringLiteral("Csomópontok"));
    EXPECT_TRUE(form.AllButton->isChecked());
    EXPECT_TRUE(form.GroupNameCheckBox->isHidden());

    form.DateCheckBox->setChecked(false);
    form.Title->setText(QStringLiteral("Pressures"));
    form.FirstPageNumber->setText(QStringLiteral("3"));
    form.OnlyPages->setText(QStringLiteral("3-4"));
    ASSERT_TRUE(form.OKClick());
    ASSERT_EQ(reports.made.size(), 1u);
    const std::vector<Reference>& refs = reports.made[0];
    // All items are collected in tree order, root first, so three names give four references.
    // Their keys are the zero-based positions in the name list: P1 is 0 and P3 is 2.
    ASSERT_EQ(refs.size(), 4u);  // the root stands for the whole window: key -1, the reports skip it
    EXPECT_EQ(refs[0].key, -1);
    EXPECT_EQ(refs[1].name, QStringLiteral("P1"));
    EXPECT_EQ(refs[1].key, 0);
    EXPECT_EQ(refs[3].key, 2);
    EXPECT_EQ(PrintSettings.Title, QStringLiteral("Pressures"));
    EXPECT_EQ(PrintSettings.FirstPageNumber, 3);
    EXPECT_EQ(PrintSettings.PageRange, QStringLiteral("3-4"));
    // Unchecking the date clears bit 0x08 alone: 0x0F becomes 0x07. The mask leaves any higher
    // bits out of the comparison.
    EXPECT_EQ(ReportPrintOptions & 0x0F, 0x07u);

    // Only the checked ones: nothing checked makes no report.
    form.SelectedButton->setChecked(true);
    EXPECT_FALSE(form.OKClick());
    form.ToggleCheck(Node(form.ItemView, "P2"));
    ASSERT_TRUE(form.OKClick());
    // The root is left out in this mode, so one checked item gives exactly one reference, against
    // four when everything is printed.
    ASSERT_EQ(reports.made.back().size(), 1u);
    EXPECT_EQ(reports.made.back()[0].name, QStringLiteral("P2"));

    // A first page number that is not a number stops the command before any report.
    form.FirstPageNumber->setText(QStringLiteral("x"));
    // The count is taken just before the click, so the comparison shows that the exception came
    // before a report was made.
    const size_t before = reports.made.size();
    EXPECT_THROW(form.OKClick(), Exception);
    EXPECT_EQ(reports.made.size(), before);
    ReportPrintOptions = savedBits;
}

TEST(PrintingForm, GraphViewAndConsumers) {
    MadeReports reports;
    // Kind 3 is registered although its name list is empty; an empty collection is refused for the
    // tables but not for this kind.
    TPrintingForm graph(nullptr, nullptr, {}, QStringLiteral("Graph"), 3);
    EXPECT_FALSE(graph.ProjektDataCheckBox->isEnabled());
    EXPECT_TRUE(graph.ExportButton->isHidden());
    EXPECT_TRUE(graph.OKClick());  // the graph view collects nothing and still prints
    EXPECT_TRUE(reports.made.back().empty());
    TPrintingForm consumers(nullptr, nullptr, {"C1"}, QStringLiteral("Consumers"), 2);
    // Here the item list is not empty. The click fails because no factory is registered for
    // category 0 with kind 2.
    EXPECT_FALSE(consumers.OKClick());  // no report for this table kind
}

TEST(PrintingForm, CatalogueTreeAndGroupKeys) {
    MadeReports reports;
    ScriptedMessageBoxes boxes;
    QTemporaryDir dir;
    auto store = std::make_unique<TDataModuleForm>(dir.path(), QStringLiteral("p.bpr"), true, [](TDataModuleForm&) {});
    // The second argument is the key of the group the item belongs to, 0 for none. The returned
    // key is needed below, both to place K12 in the group and to check its reference.
    const int32_t group = store->CreateTableItem(76, 0, QStringLiteral("Floor 1"));
    store->CreateTableItem(77, group, QStringLiteral("K12"));
    // An item outside the group. It stays unchecked, so it would show up as a second reference if
    // the selection were ignored.
    store->CreateTableItem(77, 0, QStringLiteral("A1"));
    // No names are passed here: the tree is filled from the store for the given category.
    TPrintingForm form(nullptr, store.get(), 15);
    ASSERT_NE(Node(form.ItemView, "K12"), nullptr);
    ASSERT_NE(Node(form.ItemView, "Floor 1"), nullptr);
    // Checking the group checks its items.
    form.ToggleCheck(Node(form.ItemView, "Floor 1"));
    EXPECT_EQ(Node(form.ItemView, "K12")->checkState(0), Qt::Checked);
    ASSERT_TRUE(form.OKClick());
    // The group node is checked too but is not collected itself; only the item under it becomes a
    // reference.
    ASSERT_EQ(reports.made.back().size(), 1u);
    EXPECT_EQ(reports.made.back()[0].name, QStringLiteral("K12"));
    // For catalogue items the key is that of the group, not of the item and not a row position as
    // in the result windows.
    EXPECT_EQ(reports.made.back()[0].key, group);
    EXPECT_EQ(reports.made.back()[0].type, 77);
    EXPECT_EQ(PrintSettings.Category, 15);
}

TEST(PrintingForm, PreviewOnlyWhenThereArePages) {
    MadeReports reports;
    TPrintingForm form(nullptr, nullptr, {"P1"}, QStringLiteral("Points"), 0);
    int shown = 0;
    // The callback receives the preview form, so its page label can be checked and the number of
    // previews counted.
    form.OnPreviewShown = [&](TPrintPreviewForm& preview) {
        ++shown;
        EXPECT_EQ(preview.PageNumber->text(), QStringLiteral("  1/1"));
    };
    EXPECT_TRUE(form.PreviewClick());
    EXPECT_EQ(shown, 1);
    form.OnlyPages->setText(QStringLiteral("5"));
    // The click returns true in both cases, so the return value cannot tell whether a preview
    // appeared; the counter does. The report has page 1 alone, which the range 5 leaves out.
    EXPECT_TRUE(form.PreviewClick());
    EXPECT_EQ(shown, 1);  // no page in the range: no preview window
}

TEST(PrintingForm, APrintThatCannotStartSaysSoNamingItsFile) {
    // The English texts are loaded first because the message is compared word for word below.
    TVQLanguages languages;
    QDomDocument document;
    languages.PackedOnlyForInterface = false;
    languages.LoadLanguages(document, SourceDir() + QStringLiteral("/languages/English.xml"));
    languages.SetLanguage(QStringLiteral("English"));
    MadeReports reports;
    // The folder does not exist, so the PDF file cannot be created and the print job cannot begin.
    const QString missing = reports.dir.filePath("no such folder/p.pdf");
    reports.printer.setOutputFileName(missing);
    ScriptedMessageBoxes boxes;
    TPrintingForm form(nullptr, nullptr, {"P1"}, QStringLiteral("Points"), 0);
    EXPECT_FALSE(form.OKClick());  // the dialog stays open
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text,
              QStringLiteral("The print cannot be started on %1.").arg(QDir::toNativeSeparators(missing)));
    // The mask keeps the bits that hold the icon, so the other message box flags do not matter.
    EXPECT_EQ(boxes.Messages()[0].flags & 0x70, MessageBoxFlags::IconError);

    // The preview's print of the page on show says the same.
    bool printed = true;
    // The flag starts as true, so finding it false afterwards proves both that the callback ran
    // and that the page print reported failure.
    form.OnPreviewShown = [&](TPrintPreviewForm& preview) { printed = preview.PrintPage(&reports.printer); };
    // Laying out the preview starts no job on the printer, so it succeeds even with the unusable
    // file name.
    EXPECT_TRUE(form.PreviewClick());
    EXPECT_FALSE(printed);
    ASSERT_EQ(boxes.Messages().size(), 2u);
    EXPECT_EQ(boxes.Messages()[1].text, boxes.Messages()[0].text);

    // A printer that starts prints, and nothing is said.
    reports.printer.setOutputFileName(reports.dir.filePath("p.pdf"));
    // The same dialog is used again: a failed start leaves it able to print once the file name is
    // usable.
    EXPECT_TRUE(form.OKClick());
    EXPECT_TRUE(QFileInfo::exists(reports.dir.filePath("p.pdf")));
    EXPECT_EQ(boxes.Messages().size(), 2u);
}

TEST(GotoPageForm, AcceptsOnlyPagesInRange) {
    TGotoPageForm form(nullptr, 5, 2);
    EXPECT_EQ(form.PageNumber->value(), 2);
    // What the field shows counts: a page above the count, below 1 or no number at all keeps the dialog open.
    QLineEdit* field = form.PageNumber->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    for (const char* wrong : {"6", "0", "-1"}) {
        field->setText(QLatin1String(wrong));
        EXPECT_FALSE(form.OKClick()) << wrong;
        // A refused page leaves the dialog result at 0 and Page() at the starting page, so a
        // caller never sees the wrong number.
        EXPECT_EQ(form.result(), 0) << wrong;
        EXPECT_EQ(form.Page(), 2) << wrong;
    }
    field->setText(QStringLiteral("x"));
    // Text that is no number is reported by an exception, unlike a number out of range, which
    // gives false. The page stays unchanged either way.
    EXPECT_THROW(form.OKClick(), Exception);
    EXPECT_EQ(form.Page(), 2);
    // Enter in the field confirms the page.
    form.show();
    form.PageNumber->setFocus();
    field->setText(QStringLiteral("4"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers the key at once, without an event loop, so the result can be read on the
    // next line.
    QApplication::sendEvent(form.PageNumber, &enter);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.Page(), 4);
    TGotoPageForm cancelled(nullptr, 5, 3);
    cancelled.reject();
    // After a cancel Page() still gives the page the dialog was opened with.
    EXPECT_EQ(cancelled.Page(), 3);
}

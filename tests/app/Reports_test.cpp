// Reports of the calculated sample, as the user makes them: the sample opened with the starter device
// database, calculated from the main window, and then printed to PDF through the main window's print
// command (the result tables) and the print dialog of the catalogues (the section and point reports, in
// list and in detail form); the PDFs are read back with pdfinfo and pdftotext. Also the RTF export of the
// section report, a report whose item list names an item that is gone, and the used-materials print and
// copy commands.
#include "app/Main.h"

#include "app/Apptest.h"
#include "calc/Sampleproject.h"
#include "calc/ui/Formattable.h"
#include "devicedb/Mydevicedb.h"
#include "foundation/Listheaderformat.h"
#include "foundation/Rtftext.h"
#include "foundation/ui/Changeheader.h"
#include "foundation/Vqlanguages.h"
#include "platform/Exception.h"
#include "platform/Messagebox.h"
#include "platform/ui/Filechooser.h"
#include "project/Myprojektdb.h"
#include "results/Pdftext.h"
#include "results/ui/Networktables.h"
#include "results/ui/Printing.h"
#include "results/ui/Report.h"
#include "results/ui/Sectionreport.h"
#include "results/ui/Usedmaterialsform.h"
#include "results/ui/Usedmaterialsprinting.h"
#include "windows/Networkmodify.h"

#include <QDate>
#include <QDir>
#include <QLocale>
#include <QDomDocument>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMimeData>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {
using pdftext::PagesOf;
using pdftext::Word;

const QString kSub = QStringLiteral("/Tarvoni/Pelmarindax/");

class SampleReportsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearRegistry();
        languages = std::make_unique<TVQLanguages>();
        languages->PackedOnlyForInterface = false;
        languages->LoadLanguages(languageDocument, QStringLiteral(VISTREL_BINARY_DIR "/languages/*.xm?"));
        languages->SetLanguage(QStringLiteral("Magyar"));
        TMainForm::OnlineCheck = nullptr;
        systemFolder = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation).last() + kSub;
        QDir().mkpath(systemFolder);
        QFile::remove(systemFolder + kDeviceDatabaseFileName);
        ASSERT_TRUE(QFile::copy(QStringLiteral(VISTREL_BINARY_DIR "/share/Tarvoni/Pelmarindax/") + kDeviceDatabaseFileName,
                                systemFolder + kDeviceDatabaseFileName));
        const QString project = dir.filePath(Sample::FileName);
        ASSERT_TRUE(QFile::copy(QStringLiteral(VISTREL_SOURCE_DIR "/examples/") + Sample::FileName, project));
        QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner);
        savedOptions = ReportOptions();
        savedSettings = PrintSettings;
        form = std::make_unique<TMainForm>(TMainFormStart{{"-N", project}, nullptr});
        ASSERT_TRUE(form->ProjectOpen);
        ReportPrintOptions = 0x0E;  // file name, page numbers, date; no project data block
        QPrinter& printer = ReportPrinter();
        savedFormat = printer.outputFormat();
        savedFile = printer.outputFileName();
        printer.setOutputFormat(QPrinter::PdfFormat);
    }
    void TearDown() override {
        if (qEnvironmentVariableIsSet("VISTREL_KEEP_PDF"))
            for (const QString& f : QDir(dir.path()).entryList({QStringLiteral("*.pdf")}))
                QFile::copy(dir.filePath(f), qEnvironmentVariable("VISTREL_KEEP_PDF") + QLatin1Char('/') + f);
        form.reset();
        languages.reset();
        ReportPrinter().setOutputFormat(savedFormat);
        ReportPrinter().setOutputFileName(savedFile);
        ReportOptions() = savedOptions;
        PrintSettings = savedSettings;
        QDir(systemFolder).removeRecursively();
        ClearRegistry();
    }
    // The PDF file the next print is written to: the name the user gives in the print's file dialog.
    QString Pdf(const char* name) {
        const QString file = dir.filePath(QLatin1String(name));
        files.Answer(file);
        return file;
    }
    void Calculate() {
        WhenModal([](QWidget* w) {
            auto* dialog = qobject_cast<TNetworkModifyForm*>(w);
            ASSERT_NE(dialog, nullptr);
            dialog->OK->click();
        });
        form->CalculateAction->trigger();
        ASSERT_TRUE(form->NetworkMode);
    }
    template <typename W>
    W* Window() const {
        for (QMdiSubWindow* s : form->MdiArea->subWindowList())
            if (auto* w = qobject_cast<W*>(s->widget())) {
                form->MdiArea->setActiveSubWindow(s);
                return w;
            }
        return nullptr;
    }
    // The main window's print command on the active window, printing from its dialog with act's choices.
    void PrintActiveWindow(const std::function<void(TPrintingForm&)>& act = {}) {
        bool shown = false;
        WhenModal([&](QWidget* w) {
            auto* dialog = qobject_cast<TPrintingForm*>(w);
            ASSERT_NE(dialog, nullptr);
            shown = true;
            if (act) act(*dialog);
            if (dialog->OKClick()) dialog->accept();
            else dialog->reject();
        });
        ASSERT_TRUE(form->Printing->isEnabled());
        form->Printing->trigger();
        EXPECT_TRUE(shown);
    }
    // The print dialog of a catalogue category, in list or detail form.
    void PrintCatalogue(int category, bool detail) {
        TPrintingForm dialog(form.get(), OpenProjectStore(), category);
        (detail ? dialog.DetailRadio : dialog.ListRadio)->setChecked(true);
        ASSERT_TRUE(dialog.OKClick());
    }
    // Whether two words stand on one line of one page.
    static bool SameLine(const Word* a, const Word* b) {
        return a && b && a->page == b->page && std::abs(a->y - b->y) < 3;
    }
    // The word text on the line of anchor; null when there is none.
    static const Word* OnLine(const std::vector<Word>& words, const Word* anchor, const QString& text) {
        for (const Word& w : words)
            if (w.text == text && SameLine(&w, anchor)) return &w;
        return nullptr;
    }

    // Every visible column of the printed table's layout has its title (the first word of its first title
    // line) on the title line of the first page, wholly inside the right margin.
    static void ExpectColumnTitlesInside(const QString& pdf, const char* format, const char* layout) {
        TListHeaderFormat columns;
        columns.LoadFormat(QLatin1String(format));
        columns.LoadLayoutFromRegistry(QStringLiteral("Pelmarindax"), QLatin1String(layout));
        const std::vector<Word> words = pdftext::Words(pdf);
        const double rightEdge = 595.27 - ReportOptions().RightMargin * 72 / 25.4;
        const Word* line = nullptr;
        int checked = 0;
        for (short pos = 0; pos < columns.ColumnCount; ++pos) {
            const TListHeaderFormatCol* column = columns.GetColumn(pos);
            if (!column || !column->Visible) continue;
            const QString title = column->TitleText(0).section(QStringLiteral("\\;"), 0, 0).trimmed().section(QLatin1Char(' '), 0, 0);
            if (!line) {
                line = pdftext::Find(words, title);
                ASSERT_NE(line, nullptr) << title.toStdString();
            }
            const Word* word = OnLine(words, line, title);
            ASSERT_NE(word, nullptr) << format << ": " << title.toStdString();
            EXPECT_LE(word->right, rightEdge) << format << ": " << title.toStdString();
            ++checked;
        }
        EXPECT_GT(checked, 1);
        for (const Word& w : words)
            if (w.page == 1 && SameLine(&w, line)) {
                EXPECT_LE(w.right, rightEdge) << w.text.toStdString();
            }
    }

    QDomDocument languageDocument;
    std::unique_ptr<TVQLanguages> languages;
    std::unique_ptr<TMainForm> form;
    ScriptedMessageBoxes boxes;
    ScriptedFileChooser files;
    QTemporaryDir dir;
    QString systemFolder, savedFile;
    QPrinter::OutputFormat savedFormat = QPrinter::NativeFormat;
    TReportOptions savedOptions;
    TPrintSettings savedSettings;
};
}  // namespace

TEST_F(SampleReportsTest, ResultTablesPrintFromTheMainWindowWithTheShownValues) {
    Calculate();
    // The section table: every row on the one page, each with the value the window shows.
    auto* sections = Window<TNetworkSectionsTableViewForm>();
    ASSERT_NE(sections, nullptr);
    const QString sectionsPdf = Pdf("sections.pdf");
    PrintActiveWindow();
    EXPECT_EQ(pdftext::Pages(sectionsPdf), 1);
    std::vector<Word> words = pdftext::Words(sectionsPdf);
    const TFormatTable& view = *sections->ItemsView;
    ASSERT_EQ(view.RowCount(), int(Sample::Sections().size()));
    // The shaft's row: the values the window shows on the same line as its name.
    const Word* shaft = pdftext::Find(words, Sample::Shaft);
    ASSERT_NE(shaft, nullptr);
    // Its volume flow (ID 29) and mass flow (ID 2) as the window shows them.
    std::vector<int> shown;
    for (short pos = 0, visible = 0; pos < view.Format().ColumnCount; ++pos) {
        const TListHeaderFormatCol* c = view.Format().GetColumn(pos);
        if (!c || !c->Visible) continue;
        if (c->ID == 29 || c->ID == 2) shown.push_back(visible);
        ++visible;
    }
    ASSERT_EQ(shown.size(), 2u);
    for (int row = 0; row < view.RowCount(); ++row) {
        if (view.CellText(row, 0) != Sample::Shaft) continue;
        for (int column : shown)
            EXPECT_NE(OnLine(words, shaft, view.CellText(row, column).trimmed()), nullptr) << view.CellText(row, column).toStdString();
    }
    EXPECT_EQ(PagesOf(words, QStringLiteral("Lépcső")), std::vector<int>{1});
    // The project file in the footer.
    EXPECT_TRUE(std::any_of(words.begin(), words.end(), [](const Word& w) { return w.text.endsWith(QLatin1String("/Minta.kvo")); }));

    // The point table: the points with their pressures.
    auto* points = Window<TNetworkPointsTableViewForm>();
    ASSERT_NE(points, nullptr);
    const QString pointsPdf = Pdf("points.pdf");
    PrintActiveWindow();
    EXPECT_EQ(pdftext::Pages(pointsPdf), 1);
    words = pdftext::Words(pointsPdf);
    const Word* study = pdftext::Find(words, QStringLiteral("Dolgozószoba"));
    ASSERT_NE(study, nullptr);
    const TFormatTable& pointView = *points->ItemsView;
    for (int row = 0; row < pointView.RowCount(); ++row) {
        if (pointView.CellText(row, 0) != QStringLiteral("Dolgozószoba")) continue;
        EXPECT_NE(OnLine(words, study, pointView.CellText(row, 1).trimmed()), nullptr) << pointView.CellText(row, 1).toStdString();
    }

    // Only the checked rows: the chosen one alone is printed.
    const QString onePdf = Pdf("one.pdf");
    PrintActiveWindow([](TPrintingForm& d) {
        d.ToggleCheck(d.ItemView->findItems(QStringLiteral("Konyha"), Qt::MatchExactly | Qt::MatchRecursive).value(0));
    });
    words = pdftext::Words(onePdf);
    EXPECT_NE(pdftext::Find(words, QStringLiteral("Konyha")), nullptr);
    EXPECT_EQ(pdftext::Find(words, QStringLiteral("Dolgozószoba")), nullptr);
    for (const auto& m : boxes.Messages()) ADD_FAILURE() << m.text.toStdString();
}

TEST_F(SampleReportsTest, SectionReportInDetailGivesEverySectionAPageAndTablesOfItsPieces) {
    Calculate();
    ReportOptions().ForceNewPage = true;
    const QString pdf = Pdf("detail.pdf");
    PrintCatalogue(10, true);
    EXPECT_EQ(pdftext::Pages(pdf), int(Sample::Sections().size()));
    const std::vector<Word> words = pdftext::Words(pdf);
    // The two sections with duct pieces have their table heading, the others none.
    const std::vector<int> tables = PagesOf(words, QStringLiteral("Csőszakaszok:"));
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(PagesOf(words, QStringLiteral("Falazott")), std::vector<int>{tables[0] == PagesOf(words, QStringLiteral("Lépcsőtér")).at(0) ? tables[1] : tables[0]});
    const std::vector<int> shaft = PagesOf(words, Sample::Shaft);
    ASSERT_FALSE(shaft.empty());
    EXPECT_NE(std::find(tables.begin(), tables.end(), shaft[0]), tables.end());
    // The title, naming the operating mode the values belong to, and the page number on every page.
    EXPECT_EQ(PagesOf(words, QStringLiteral("Szakaszok,")).size(), Sample::Sections().size());
    EXPECT_EQ(PagesOf(words, Sample::Winter).size(), Sample::Sections().size());

    // In list form all sections are rows of one page, each with its group before its name.
    const QString listPdf = Pdf("list.pdf");
    PrintCatalogue(10, false);
    EXPECT_EQ(pdftext::Pages(listPdf), 1);
    const std::vector<Word> rows = pdftext::Words(listPdf);
    const Word* name = pdftext::Find(rows, Sample::Shaft);
    const Word* group = OnLine(rows, name, Sample::Roof);
    EXPECT_TRUE(group && name && group->x < name->x);
    for (const auto& m : boxes.Messages()) ADD_FAILURE() << m.text.toStdString();
}

TEST_F(SampleReportsTest, TheMainWindowPrintsTheActiveCatalogueThroughThePrintDialogOfItsCategory) {
    for (int wanted : {10, 15}) {
        form->ShowCatalogueWindow(wanted);
        for (QMdiSubWindow* w : form->MdiArea->subWindowList())
            if (w->widget()->property("Category").toInt() == wanted) form->MdiArea->setActiveSubWindow(w);
        const QString pdf = Pdf(wanted == 10 ? "sections-catalogue.pdf" : "points-catalogue.pdf");
        int category = -1;
        PrintActiveWindow([&](TPrintingForm& d) { category = d.Category(); });
        EXPECT_EQ(category, wanted);
        const std::vector<Word> words = pdftext::Words(pdf);
        EXPECT_NE(pdftext::Find(words, wanted == 10 ? QStringLiteral("Lépcső") : QStringLiteral("Gyerekszoba")), nullptr);
    }
    // A window that is no catalogue and cannot print itself offers no printing.
    auto* other = new QWidget();
    other->setProperty("Category", 3);
    form->MdiArea->setActiveSubWindow(form->AddChildWindow(other));
    EXPECT_FALSE(form->Printing->isEnabled());
}

TEST_F(SampleReportsTest, PointReportInListAndDetailForm) {
    const QString listPdf = Pdf("points-list.pdf");
    PrintCatalogue(15, false);
    EXPECT_EQ(pdftext::Pages(listPdf), 1);
    std::vector<Word> words = pdftext::Words(listPdf);
    const Word* bath = pdftext::Find(words, QStringLiteral("Fürdőszoba"));
    ASSERT_NE(bath, nullptr);
    EXPECT_NE(OnLine(words, bath, Sample::FirstFloor), nullptr);

    ReportOptions().ForceNewPage = true;
    const QString detailPdf = Pdf("points-detail.pdf");
    PrintCatalogue(15, true);
    EXPECT_EQ(pdftext::Pages(detailPdf), int(Sample::Points().size()));
    words = pdftext::Words(detailPdf);
    EXPECT_EQ(PagesOf(words, QStringLiteral("x:")).size(), Sample::Points().size());
}

TEST_F(SampleReportsTest, SectionReportExportsEscapedRtfAndPassesOverAGoneItem) {
    Calculate();
    TPrintingForm dialog(form.get(), OpenProjectStore(), 10);
    dialog.DetailRadio->setChecked(true);
    const QString file = dir.filePath(QStringLiteral("report.rtf"));
    ASSERT_TRUE(dialog.ExportToFile(file));
    std::vector<Reference> refs = dialog.References();
    ASSERT_EQ(refs.size(), Sample::Sections().size());
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray rtf = in.readAll();
    EXPECT_TRUE(rtf.startsWith("{\\rtf"));
    EXPECT_TRUE(rtf.endsWith('}'));
    int depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == '\\') ++i;
        else if (rtf[i] == '{') ++depth;
        else if (rtf[i] == '}') --depth;
        ASSERT_GE(depth, 0) << i;
    }
    EXPECT_EQ(depth, 0);
    for (const Sample::SectionData& s : Sample::Sections())
        EXPECT_TRUE(rtf.contains(RtfEscapedText(s.name))) << s.name.toStdString();
    EXPECT_TRUE(rtf.contains(RtfEscapedText(QStringLiteral("Falazott kürtő"))));
    EXPECT_FALSE(rtf.contains("#ID_"));  // every text key expanded in the report language

    // An item deleted since the dialog listed it: the items after it are still in the report.
    Reference gone = refs[2];
    gone.name = QStringLiteral("{nincs} ilyen\\");
    refs.insert(refs.begin() + 1, gone);
    TSectionReport report(refs, OpenProjectStore(), ReportOptions().Margins());
    const QByteArray again = report.ExportRtf(&dialog);
    for (const Reference& r : refs)
        if (r.name != gone.name) {
            EXPECT_TRUE(again.contains(RtfEscapedText(r.name))) << r.name.toStdString();
        }
    EXPECT_FALSE(again.contains("nincs"));
}

TEST_F(SampleReportsTest, TheColumnsButtonEditsTheLayoutTheListReportReads) {
    TPrintingForm dialog(form.get(), OpenProjectStore(), 10);
    dialog.ListRadio->setChecked(true);
    ASSERT_TRUE(dialog.ColumnsButton->isEnabled());
    int hidden = -1;
    bool shown = false;
    WhenModal([&](QWidget* w) {
        auto* columns = qobject_cast<TChangeHeaderForm*>(w);
        ASSERT_NE(columns, nullptr);
        shown = true;
        ASSERT_GT(columns->ColumnsList->count(), 1);
        hidden = columns->ColumnsList->count() - 1;
        columns->ColumnsList->item(hidden)->setCheckState(Qt::Unchecked);
        columns->OKClick();
    });
    dialog.ColumnsButton->click();
    ASSERT_TRUE(shown);

    TListHeaderFormat stored;
    ASSERT_TRUE(stored.LoadFormat(QStringLiteral("SectionItemsTitle")));
    stored.LoadLayoutFromRegistry(QStringLiteral("Pelmarindax"), QStringLiteral("SectionTableReport"));
    ASSERT_NE(stored.GetColumn(short(hidden)), nullptr);
    EXPECT_FALSE(stored.GetColumn(short(hidden))->Visible);
}

TEST_F(SampleReportsTest, UsedMaterialsPrintAndCopyFromTheMainWindow) {
    // The sample's sections contribute no materials: the report is its title and table header, on page 1.
    PrintSettings.FirstPageNumber = 5;
    bool shown = false;
    WhenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<TUsedMaterialsPrintingForm*>(w);
        ASSERT_NE(dialog, nullptr);
        shown = true;
        EXPECT_EQ(dialog->ItemView->topLevelItemCount(), 0);
        dialog->OKClick();
    });
    const QString pdf = Pdf("used.pdf");
    form->UsedMaterialsPrintAction->trigger();
    ASSERT_TRUE(shown);
    EXPECT_EQ(pdftext::Pages(pdf), 1);
    const std::vector<Word> words = pdftext::Words(pdf);
    const Word* title = pdftext::Find(words, QString::fromUtf8("Anyagkigyűjtés"));
    ASSERT_NE(title, nullptr);
    EXPECT_NE(OnLine(words, title, QStringLiteral("1")), nullptr);
    EXPECT_NE(pdftext::Find(words, QString::fromUtf8("Megnevezés")), nullptr);
    EXPECT_NE(pdftext::Find(words, QString::fromUtf8("Mennyiség")), nullptr);

    // Copying an empty choice leaves the clipboard alone.
    struct Clipboard : ClipboardAccess {
        Clipboard() : previous(CurrentClipboardAccess()) { SetClipboardAccess(this); }
        ~Clipboard() override { SetClipboardAccess(previous); }
        void SetMimeData(QMimeData* d) override { data.reset(d); }
        const QMimeData* MimeData() const override { return data.get(); }
        ClipboardAccess* previous;
        std::unique_ptr<QMimeData> data;
    } clipboard;
    shown = false;
    WhenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<TUsedMaterialsExportForm*>(w);
        ASSERT_NE(dialog, nullptr);
        shown = true;
        dialog->findChild<QPushButton*>(QStringLiteral("OK"))->click();
    });
    form->UsedMaterialsExportAction->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(clipboard.MimeData(), nullptr);
}

TEST_F(SampleReportsTest, PrintedTablesKeepEveryColumnOfTheirDefaultLayoutOnThePage) {
    Calculate();
    ASSERT_NE(Window<TNetworkSectionsTableViewForm>(), nullptr);
    const QString sections = Pdf("section-table.pdf");
    PrintActiveWindow();
    ExpectColumnTitlesInside(sections, "NetworkSectionsTitle", "NetworkSectionsTableReport");
    ASSERT_NE(Window<TNetworkPointsTableViewForm>(), nullptr);
    const QString points = Pdf("point-table.pdf");
    PrintActiveWindow();
    ExpectColumnTitlesInside(points, "NetworkPointsTitle", "NetworkPointsTableReport");
    const QString list = Pdf("section-list.pdf");
    PrintCatalogue(10, false);
    ExpectColumnTitlesInside(list, "SectionItemsTitle", "SectionTableReport");
    // The result tables name the operating mode their values belong to; the footer's date is written as
    // the report's language writes dates, as the product line beside it.
    const QStringList date = QLocale(QStringLiteral("hu")).toString(QDate::currentDate(), QLocale::ShortFormat).split(QLatin1Char(' '));
    for (const QString& pdf : {sections, points}) {
        const std::vector<Word> words = pdftext::Words(pdf);
        EXPECT_EQ(PagesOf(words, Sample::Winter), std::vector<int>{1}) << pdf.toStdString();
        const Word* first = pdftext::Find(words, date.first());
        ASSERT_NE(first, nullptr) << date.join(' ').toStdString();
        for (const QString& part : date) EXPECT_NE(OnLine(words, first, part), nullptr) << part.toStdString();
    }
}

TEST_F(SampleReportsTest, APrintAsksForItsPdfFileInTheProjectFolderAndTellsWhereItWent) {
    Calculate();
    ASSERT_NE(Window<TNetworkSectionsTableViewForm>(), nullptr);
    QString title;
    files.Cancel();  // the user thinks again: nothing is printed, the dialog stays open
    PrintActiveWindow([&](TPrintingForm& d) { title = d.Title->text(); });
    ASSERT_EQ(files.Requests().size(), 1u);
    EXPECT_EQ(files.Requests()[0].fileName, dir.filePath(QStringLiteral("Minta - ") + title + QStringLiteral(".pdf")));
    EXPECT_EQ(files.Requests()[0].mode, FileDialogRequest::Mode::Save);
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.pdf")}).isEmpty());
    EXPECT_TRUE(form->statusBar()->currentMessage().isEmpty());

    // A file that exists is replaced only after the question.
    const QString pdf = dir.filePath(QStringLiteral("old.pdf"));
    {
        QFile old(pdf);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    files.Answer(pdf);
    boxes.Answer(MessageBoxResult::Yes);
    PrintActiveWindow();
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_TRUE(boxes.Messages()[0].text.contains(QStringLiteral("Felülírja?")));
    EXPECT_EQ(pdftext::Pages(pdf), 1);
    EXPECT_EQ(form->statusBar()->currentMessage(),
              QStringLiteral("A nyomtatás a következő fájlba került: %1.").arg(QDir::toNativeSeparators(pdf)));
}

TEST_F(SampleReportsTest, ThePrintDialogSpeaksTheInterfaceLanguageAndTheReportTheReportLanguage) {
    languages->SetSecondLanguage(QStringLiteral("English"));
    TPrintingForm dialog(form.get(), OpenProjectStore(), 10);
    EXPECT_EQ(dialog.Title->text(), QStringLiteral("Szakaszok"));
    EXPECT_EQ(dialog.ListRadio->text(), QStringLiteral("Lista"));
    EXPECT_EQ(dialog.ColumnsButton->text(), QStringLiteral("Oszlopok..."));
    EXPECT_EQ(dialog.ItemView->topLevelItem(0)->text(0), QStringLiteral("Szakaszok"));
    EXPECT_EQ(dialog.OK->text(), QStringLiteral("Nyomtat"));
    dialog.ListRadio->setChecked(true);
    const QString file = dir.filePath(QStringLiteral("english.rtf"));
    ASSERT_TRUE(dialog.ExportToFile(file));
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray rtf = in.readAll();
    EXPECT_TRUE(rtf.contains("Section name"));
    EXPECT_FALSE(rtf.contains(RtfEscapedText(QStringLiteral("Szakasz jele"))));
    // A wrong first page is named in the interface language, apart from its text.
    dialog.FirstPageNumber->setText(QStringLiteral("1Big"));
    try {
        dialog.OKClick();
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Hibás érték: 1Big"));
    }
}

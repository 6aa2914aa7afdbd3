// The report engine: a small report printed to PDF and checked with pdfinfo and pdftotext, the page range,
// preview pages that agree with print, progress for parts that never fit, missing items, the RTF export.
#include "foundation/Mymemorystream.h"
#include "platform/Exception.h"
#include "platform/Messagebox.h"
#include "project/Myprojektdb.h"
#include "results/Rtfprint.h"
#include "results/ui/Printing.h"
#include "results/ui/Report.h"
#include "testsupport.h"
#include "Pdftext.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include "platform/Safefile.h"
#include <gtest/gtest.h>

#include <map>

namespace {
// A report of numbered rows in two columns; no project store.
class RowsReport : public TBReport {
public:
    // Two columns are set up by hand because there is no store to take them from. The IDs count
    // from 1 while Order holds zero-based positions, so column 1 is entered as 0 and column 2 as
    // 1.
    RowsReport(int rows, QPagedPaintDevice* device) : TBReport({}, nullptr, ReportOptions().Margins(), device), rows_(rows) {
        for (short id : {1, 2}) {
            TListHeaderFormatCol column;
            column.ID = id;
            column.Width = 20;
            column.SetTitleText(0, id == 1 ? QStringLiteral("Name") : QStringLiteral("Value"));
            ColumnFormat.Columns.append(column);
            ColumnFormat.Order.append(short(id - 1));
        }
        ColumnFormat.ColumnCount = 2;
    }
    // Advances first and tests afterwards, so the index has to stand before the first row at the
    // start. With 3 rows the calls give indexes 0, 1 and 2, printed as Row1 to Row3, and the next
    // call ends the report.
    bool NextItem() override {
        RowPending = ++CurrentIndex < rows_ ? 1 : 0;
        return RowPending != 0;
    }
    // The second text carries braces and a backslash, which are control characters in RTF, so an
    // export that fails to escape them is noticed. Row3 has index 2 and gets {v}\2.
    void CellText(int column, QString& text) override {
        text = column == 1 ? QStringLiteral("Row%1").arg(CurrentIndex + 1) : QStringLiteral("{v}\\%1").arg(CurrentIndex);
    }
    // Replaces the title part by the RTF text when one is set; the other parts, and the title
    // without such a text, go to the base class.
    int PrintPart(ReportPart part, QRect& rect) override {
        if (part == PartTitle && !titleRtf.isEmpty()) return PrintRtf(rect, ItemRtfFor(), false);
        return TBReport::PrintPart(part, rect);
    }
    // Fills the stream once and rewinds it for reading. While it holds bytes, later calls neither
    // rewrite nor rewind it, so a title that goes on over several calls continues where reading
    // stopped instead of starting again.
    TPrintfStringStream& ItemRtfFor() {
        if (ItemRtf->Size() == 0) {
            ItemRtf->WriteBytes(titleRtf);
            ItemRtf->Seek(0);
        }
        return *ItemRtf;
    }
    // Has to be set before printing or previewing starts; empty means the normal title.
    QByteArray titleRtf;

private:
    int rows_;
};

using pdftext::Find;
using pdftext::Word;
std::vector<Word> PdfWords(const QString& pdf) { return pdftext::Words(pdf); }
int PdfPages(const QString& pdf) { return pdftext::Pages(pdf); }

// The report options, print bits and print settings are globals read by the reports. Each test
// starts from defaults and gives the former values back, so tests do not depend on their order.
class ReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedOptions = ReportOptions();
        savedBits = ReportPrintOptions;
        savedSettings = PrintSettings;
        // The defaults matter for the expected positions below, which count on margins of 20 mm.
        ReportOptions() = TReportOptions();
        ReportPrintOptions = 0x0F & ~1u;  // no project data: there is no project
        PrintSettings = TPrintSettings();
        // The accented letter tests the encoding and the braces test the escaping. In the PDF the
        // title falls into two words, which the tests look for separately.
        PrintSettings.Title = QStringLiteral("Szakaszok {ő}");
        // Supplies the product line as RTF, with the caller's leading control words placed before
        // the text so that they take effect on it.
        SetProductLineProvider([](const QByteArray& leading) {
            return QByteArray("\\sb180\\f4\\fs16 ") + leading + "Vistrel 1.0\\tab example.org\\par";
        });
    }
    // Runs after a failed ASSERT as well, so the globals are restored even when a test stops
    // early.
    void TearDown() override {
        ReportOptions() = savedOptions;
        ReportPrintOptions = savedBits;
        PrintSettings = savedSettings;
        SetProductLineProvider({});
    }
    QString PdfPath(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // The paper size is fixed at A4, so page counts and positions do not follow the default of the
    // machine.
    static std::unique_ptr<QPrinter> PdfPrinter(const QString& file) {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setOutputFileName(file);
        return printer;
    }

    // Each test gets its own fixture object and with it an empty folder, deleted at the end
    // together with the files in it.
    QTemporaryDir dir;
    TReportOptions savedOptions;
    unsigned savedBits = 0;
    TPrintSettings savedSettings;
};
}  // namespace

TEST(PageRange, Items) {
    struct Case {
        const char* range;
        std::vector<int> admitted, refused;
    };
    // An empty range admits every page. Items are split at semicolons and commas, and blanks
    // around a number do not matter. An item that cannot be read is dropped without spoiling the
    // rest: "x;2" still admits 2. A reversed item such as 4-2 admits nothing.
    const Case cases[] = {
        {"", {1, 2, 99}, {}},
        {"2-3;5", {2, 3, 5}, {1, 4, 6}},
        {"7,3-4", {3, 4, 7}, {5, 6}},
        {"x;2", {2}, {1, 3}},
        {"4-2, 9", {9}, {2, 3, 4}},
    };
    for (const Case& c : cases) {
        for (int n : c.admitted) EXPECT_TRUE(PageNumberInRange(QString::fromLatin1(c.range), n)) << c.range << " " << n;
        for (int n : c.refused) EXPECT_FALSE(PageNumberInRange(QString::fromLatin1(c.range), n)) << c.range << " " << n;
    }
}

TEST_F(ReportTest, PrintsToPdfWithHeadersFootersAndRowsOnTheirPages) {
    const QString pdf = PdfPath("rows.pdf");
    auto printer = PdfPrinter(pdf);
    RowsReport report(150, printer.get());
    report.Print(nullptr);
    // At least three pages are needed so that the checks cover a page between the first and the
    // last.
    ASSERT_GE(report.PrintedPages(), 3);
    EXPECT_EQ(PdfPages(pdf), report.PrintedPages());
    const std::vector<Word> words = PdfWords(pdf);
    const Word* first = Find(words, QStringLiteral("Row1"));
    const Word* last = Find(words, QStringLiteral("Row150"));
    ASSERT_TRUE(first && last);
    EXPECT_EQ(first->page, 1);
    EXPECT_EQ(last->page, report.PrintedPages());
    // Counted by page. A page without an entry reads as 0, so a missing header or footer fails the
    // check just as a doubled one does.
    std::map<int, int> titles, products, numbers;
    for (const Word& w : words) {
        if (w.text == QStringLiteral("{ő}")) ++titles[w.page];
        if (w.text == QStringLiteral("Vistrel")) ++products[w.page];
        // Positions are in points with y growing downwards, and an A4 page is about 595 wide, so
        // the limits pick the top right corner. A bare number elsewhere on the page is not
        // counted.
        if (w.text == QString::number(w.page) && w.x > 400 && w.y < 100) ++numbers[w.page];
    }
    for (int page = 1; page <= report.PrintedPages(); ++page) {
        EXPECT_EQ(titles[page], 1) << page;
        EXPECT_EQ(products[page], 1) << page;
        EXPECT_EQ(numbers[page], 1) << page;  // the page number at the right of the header line
    }
    // Rows follow each other down the page and start again at the top of the next.
    const Word* row2 = Find(words, QStringLiteral("Row2"));
    ASSERT_TRUE(row2);
    EXPECT_GT(row2->y, first->y);
    // 20 mm is 56.7 points; one point is allowed for rounding.
    EXPECT_GT(first->x, 20 / 25.4 * 72 - 1);  // inside the left margin of 20 mm
}

TEST_F(ReportTest, ALogoThatCannotBeReadIsNamedOnceAndTheReportPrintsWithoutIt) {
    TReportOptions& options = ReportOptions();
    options.FirmaHeaderPageMode = 2;
    options.FirmaHeaderLogoMode = 1;
    options.FirmaHeaderLogoName = dir.filePath("broken-logo.png");
    options.FirmaHeaderText = {QStringLiteral("Tarvoni")};
    // The file exists and can be opened, but its content is no image, so it is the decoding that
    // fails.
    SafeWriteFile(options.FirmaHeaderLogoName, "not a picture");
    ScriptedMessageBoxes boxes;
    for (const char* pdfName : {"a.pdf", "b.pdf"}) {
        auto printer = PdfPrinter(PdfPath(pdfName));
        RowsReport report(5, printer.get());
        report.Print(nullptr);
        // The report must still contain text: a bad logo costs the picture, not the print.
        EXPECT_FALSE(PdfWords(PdfPath(pdfName)).empty());
    }
    // What has been reported is remembered beyond a single report, because each pass of the loop
    // makes a new one.
    ASSERT_EQ(boxes.Messages().size(), 1u);  // the second report of the same logo says nothing more
    EXPECT_TRUE(boxes.Messages()[0].text.contains(options.FirmaHeaderLogoName)) << boxes.Messages()[0].text.toStdString();
}

TEST_F(ReportTest, CompanyHeaderWithLogoOnTheFirstPage) {
    QImage logo(300, 150, QImage::Format_RGB32);  // one inch wide at 300 dpi
    logo.fill(Qt::darkBlue);
    ASSERT_TRUE(logo.save(dir.filePath("logo.png")));
    TReportOptions& options = ReportOptions();
    options.FirmaHeaderPageMode = 1;
    options.FirmaHeaderLogoMode = 1;
    options.FirmaHeaderLogoName = dir.filePath("logo.png");
    // The first line is the word looked for in the PDF to find the company header.
    options.FirmaHeaderText = {QStringLiteral("Tarvoni"), QStringLiteral("Budapest")};
    const QString pdf = PdfPath("firm.pdf");
    auto printer = PdfPrinter(pdf);
    RowsReport report(150, printer.get());
    report.Print(nullptr);
    const std::vector<Word> words = PdfWords(pdf);
    int firms = 0;
    for (const Word& w : words)
        if (w.text == QStringLiteral("Tarvoni")) {
            ++firms;
            EXPECT_EQ(w.page, 1);
            // 20 mm margin, 25.4 mm logo and 10 mm gap make 55.4 mm, or 157 points, less one for
            // rounding.
            EXPECT_GT(w.x, (20 + 25.4 + 10) / 25.4 * 72 - 1);  // beside the logo: its width and 10 mm
        }
    // The report has several pages, so a single hit means that the header was not repeated on the
    // later ones.
    EXPECT_EQ(firms, 1);
    // The title line starts at least 5 mm below the logo (one inch high from the top margin).
    const Word* title = nullptr;
    for (const Word& w : words)
        if (w.page == 1 && w.text == QStringLiteral("Szakaszok")) title = &w;
    ASSERT_TRUE(title);
    // 150 pixels at 300 dpi are 12.7 mm, so the limit is 37.7 mm from the top edge, or 106.9
    // points, less one for rounding.
    EXPECT_GT(title->y, (20 + 12.7 + 5) / 25.4 * 72 - 1);
    // The same report numbered from 2 has no company header at all.
    PrintSettings.FirstPageNumber = 2;
    const QString second = PdfPath("firm2.pdf");
    auto printer2 = PdfPrinter(second);
    RowsReport again(10, printer2.get());
    again.Print(nullptr);
    EXPECT_EQ(Find(PdfWords(second), QStringLiteral("Tarvoni")), nullptr);
}

TEST_F(ReportTest, PageRangeAndFirstNumber) {
    {
        PrintSettings.PageRange = QStringLiteral("2-3;5");
        const QString pdf = PdfPath("range.pdf");
        auto printer = PdfPrinter(pdf);
        RowsReport report(300, printer.get());
        report.Print(nullptr);
        // Pages 2, 3 and 5 are admitted, so the count is of the pages printed and not of those
        // laid out.
        EXPECT_EQ(report.PrintedPages(), 3);
        EXPECT_EQ(PdfPages(pdf), 3);
        const std::vector<Word> words = PdfWords(pdf);
        EXPECT_EQ(Find(words, QStringLiteral("Row1")), nullptr);  // page 1 was laid out but not printed
    }
    {
        // The range 2-3;5 from the block above is still in force. It is compared with the printed
        // numbers, which now run from 10 upwards, so no page matches.
        PrintSettings.FirstPageNumber = 10;
        const QString pdf = PdfPath("none.pdf");
        auto printer = PdfPrinter(pdf);
        RowsReport report(100, printer.get());
        report.Print(nullptr);
        EXPECT_EQ(report.PrintedPages(), 0);  // no print job begun
        // The printer is started only for a page that is admitted. With none, not even an empty
        // file is left behind.
        EXPECT_FALSE(QFile::exists(pdf));
    }
}

TEST_F(ReportTest, PreviewPagesAgreeWithPrintAndPrintWithoutOffset) {
    const QString pdf = PdfPath("print.pdf");
    auto printer = PdfPrinter(pdf);
    RowsReport printed(150, printer.get());
    printed.Print(nullptr);

    // Uses the same printer as the full print, so both layouts work with the same page size and
    // resolution.
    RowsReport previewed(150, printer.get());
    previewed.Preview(nullptr);
    ASSERT_EQ(previewed.PageCount(), printed.PrintedPages());
    EXPECT_EQ(previewed.PhysicalPageSize(), printed.PhysicalPageSize());
    // 210 mm at 96 dpi come to about 794 pixels.
    EXPECT_GT(previewed.MetafilePageSize().width(), 700);  // A4 at screen resolution

    // The last preview page printed on its own lands where the full print put it.
    TPrintPreviewForm form(nullptr, &previewed);
    // Page indexes count from 0, so the last one is the page count less one.
    form.ShowPage(previewed.PageCount() - 1);
    EXPECT_EQ(form.PageIndex(), previewed.PageCount() - 1);
    const QString single = PdfPath("single.pdf");
    // A second printer with the same page size; the full print's file stays untouched for the
    // comparison.
    auto one = PdfPrinter(single);
    form.PrintPage(one.get());
    EXPECT_EQ(PdfPages(single), 1);
    const std::vector<Word> all = PdfWords(pdf), page = PdfWords(single);
    const Word* a = Find(all, QStringLiteral("Row150"));
    const Word* b = Find(page, QStringLiteral("Row150"));
    ASSERT_TRUE(a && b);
    // Half a point, about 0.2 mm, allows for rounding. A page shifted by its margin would be off
    // by more than 50 points.
    EXPECT_NEAR(a->x, b->x, 0.5);
    EXPECT_NEAR(a->y, b->y, 0.5);

    // Zoom is remembered for the next preview; navigation stays in range.
    form.SetZoomIndex(5);
    TPrintPreviewForm next(nullptr, &previewed);
    EXPECT_EQ(next.Zoom(), 200);
    // An index below the first page is taken as the first, and the button leading further back is
    // disabled there.
    next.ShowPage(-1);
    EXPECT_EQ(next.PageIndex(), 0);
    EXPECT_FALSE(next.Previous->isEnabled());
    // The zoom outlives the form, so index 3 is set here for the previews that follow.
    next.SetZoomIndex(3);

    PrintSettings.PageRange = QStringLiteral("40-50");
    RowsReport none(150, printer.get());
    none.Preview(nullptr);
    // The preview obeys the range as well: pages outside it are not kept, and 150 rows come
    // nowhere near page 40.
    EXPECT_EQ(none.PageCount(), 0);
}

TEST_F(ReportTest, PartsThatNeverFitStillEnd) {
    auto printer = PdfPrinter(PdfPath("big.pdf"));
    {
        // One paragraph far taller than a page: drawn cut on one page, the report goes on.
        RowsReport report(3, printer.get());
        // Replacing five letters at a time turns the 40000 into 8000 words, set by \fs40 at a
        // nominal 20 points. The short paragraph behind them shows whether the output gets past
        // the cut one.
        report.titleRtf = "\\fs40 " + QByteArray(40000, 'x').replace(QByteArray("xxxxx"), QByteArray("word ")) + "\\par end\\par ";
        report.Preview(nullptr);
        EXPECT_GE(report.PageCount(), 1);
        // The upper limit guards against a part being tried again on page after page without
        // progress.
        EXPECT_LT(report.PageCount(), 20);
    }
    {
        // Margins that leave less than one row: every row is drawn cut, one a page.
        ReportOptions().TopMargin = 140;
        ReportOptions().BottomMargin = 150;
        RowsReport report(5, printer.get());
        report.Preview(nullptr);
        EXPECT_GE(report.PageCount(), 1);
        // One page for each of the 5 rows and at most two more.
        EXPECT_LE(report.PageCount(), 7);
    }
}

TEST_F(ReportTest, MissingItemsAreSkipped) {
    ScriptedMessageBoxes boxes;
    auto store = std::make_unique<TDataModuleForm>(dir.path(), QStringLiteral("p.bpr"), true, [](TDataModuleForm&) {});
    // Only A and C are created. B is asked for below but is not in the store.
    store->CreateTableItem(77, 0, QStringLiteral("A"));
    store->CreateTableItem(77, 0, QStringLiteral("C"));
    // Leaves the walk through the references to the base class and merely records the names that
    // reach a cell. With a single column each printed item is noted once.
    class NamesReport : public TBReport {
    public:
        NamesReport(std::vector<Reference> refs, TDataModuleForm* store, QPagedPaintDevice* device)
            : TBReport(std::move(refs), store, ReportOptions().Margins(), device) {
            TListHeaderFormatCol column;
            column.ID = 1;
            column.Width = 10;
            ColumnFormat.Columns.append(column);
            ColumnFormat.Order.append(0);
            ColumnFormat.ColumnCount = 1;
        }
        QStringList printed;
        void CellText(int, QString& text) override {
            text = PrintName;
            printed << PrintName;
        }
    };
    // The same item type as in the store, with key 0 because the items belong to no group. The
    // missing one stands in the middle, so skipping it must not end the report.
    const std::vector<Reference> refs = {{77, QStringLiteral("A"), 0, -1}, {77, QStringLiteral("B"), 0, -1},
                                         {77, QStringLiteral("C"), 0, -1}};
    auto printer = PdfPrinter(PdfPath("n.pdf"));
    NamesReport preview(refs, store.get(), printer.get());
    preview.Preview(nullptr);
    EXPECT_EQ(preview.printed, QStringList({"A", "C"}));
    // A new report is made for the export, so its list of names starts empty and its walk starts
    // at the first reference.
    NamesReport exported(refs, store.get(), printer.get());
    exported.ExportRtf(nullptr);
    EXPECT_EQ(exported.printed, QStringList({"A", "C"}));
}

TEST_F(ReportTest, RtfExportReadsBack) {
    auto printer = PdfPrinter(PdfPath("x.pdf"));
    // Reads the RTF back and puts a bar after each text token. A search for |Row3| therefore finds
    // a cell that holds exactly this text, not one that merely contains it.
    auto texts = [](const QByteArray& rtf) {
        RTFPrint reader;
        MemoryStream s(rtf);
        QString all;
        while (reader.NextRtfToken(s))
            if (reader.Kind == RTFPrint::Text) all += reader.TokenText + QLatin1Char('|');
        return all;
    };
    RowsReport report(3, printer.get());
    const QByteArray rtf = report.ExportRtf(nullptr);
    EXPECT_TRUE(rtf.endsWith('}'));
    // Escaped braces are text and are taken off both counts. In the cells the backslash is
    // followed by a digit, so an escaped backslash there is not mistaken for the start of an
    // escaped brace.
    EXPECT_EQ(rtf.count('{') - rtf.count("\\{"), rtf.count('}') - rtf.count("\\}"));  // balanced groups
    const QString text = texts(rtf);
    EXPECT_TRUE(text.contains(QStringLiteral("Szakaszok {ő}"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("|Row3|"))) << text.toStdString();
    // The cell comes back with its braces and backslash as they were before escaping.
    EXPECT_TRUE(text.contains(QStringLiteral("|{v}\\2|"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Vistrel 1.0")));

    // Turning the sign off removes the product line alone; the footer group must still be written.
    ReportOptions().ProgramSign = false;
    RowsReport unsigned_(1, printer.get());
    const QByteArray quiet = unsigned_.ExportRtf(nullptr);
    EXPECT_FALSE(quiet.contains("Vistrel")) << quiet.constData();
    EXPECT_TRUE(quiet.contains("{\\footer"));  // the file name and date stay

    const QString file = dir.filePath("r.rtf");
    RowsReport toFile(2, printer.get());
    toFile.ExportToFile(nullptr, file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is read back in the same way as the bytes returned by ExportRtf.
    EXPECT_TRUE(texts(f.readAll()).contains(QStringLiteral("|Row2|")));
    RowsReport bad(1, printer.get());
    // A file that cannot be created is reported by an exception; the missing folder is not made.
    EXPECT_THROW(bad.ExportToFile(nullptr, dir.filePath("no/such/folder/r.rtf")), Exception);
}

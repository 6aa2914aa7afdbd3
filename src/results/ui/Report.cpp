// The report engine: page geometry, the page loop, the company header, running header and footer, the page
// range and the RTF export.
#include "results/ui/Report.h"

#include "foundation/Base.h"
#include "foundation/Clipboardstream.h"
#include "foundation/Rtftext.h"
#include "foundation/Vqlanguages.h"
#include "foundation/ui/Baseui.h"
#include "foundation/ui/Columnpainter.h"
#include "platform/Exception.h"
#include "platform/Messagebox.h"
#include "platform/Systemtext.h"
#include "project/Dbitem.h"
#include "project/Grouppathdictionary.h"
#include "project/Myprojektdb.h"
#include "project/Operatingmode.h"
#include "project/Projektoptions.h"
#include "project/Projektdata.h"
#include "results/ui/Printing.h"

#include <QDate>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>
#include <QScreen>
#include <climits>

// A bit mask tested with 1, 2, 4 and 8 (bits 0 to 3). The footer code tests 0x0A, which is 2 | 8,
// because the file name and the date share one line.
unsigned ReportPrintOptions = 0;
TPrintSettings PrintSettings;

// The constructor of TBReport copies these options, so a change made here while a report exists
// reaches the next report, not that one.
TReportOptions& ReportOptions() {
    static TReportOptions options;
    return options;
}

namespace {
ProductLineProvider& Provider() {
    static ProductLineProvider provider;
    return provider;
}

// The hourglass for the length of a run.
struct BusyCursor {
    // Override cursors stack, so nested runs are fine as long as each set is matched by one
    // restore; the destructor does this also when a run is left by an exception.
    BusyCursor() {
        if (qGuiApp) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyCursor() {
        if (qGuiApp) QGuiApplication::restoreOverrideCursor();
    }
};

int ScreenDpi() {
    const QScreen* screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    const int dpi = screen ? int(screen->logicalDotsPerInch()) : 96;
    return dpi > 0 ? dpi : 96;
}

// Text that is empty or not wholly a number gives false, so an open range such as "3-" is not
// understood as "from 3 on".
bool WholeNumber(const QString& text, int& value) {
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

QString ProjectFileName(TDataModuleForm* context) {
    TDataModuleForm* store = context ? context : OpenProjectStore();
    return store ? store->GetFileName() : QString();
}

// Today's date in the short form of the language the report is written in, as the product line beside it.
QByteArray TodayText() {
    const TLanguage* language = TVQLanguages::Instance ? TVQLanguages::Instance->ActiveLanguage() : nullptr;
    const QLocale locale = language ? language->QtLocale() : QLocale();
    return RtfEscapedText(locale.toString(QDate::currentDate(), QLocale::ShortFormat));
}
}  // namespace

void SetProductLineProvider(ProductLineProvider provider) { Provider() = std::move(provider); }

// Tries the items in turn and admits the number on the first match. With "2-3;5" the numbers 2, 3
// and 5 pass and 4 does not. An item that cannot be read, or a reversed one such as "5-3", admits
// nothing, so a text made up only of such items admits no page at all.
bool PageNumberInRange(const QString& range, int number) {
    if (range.trimmed().isEmpty()) return true;
    QString rest = range;
    while (!rest.isEmpty()) {
        const QString item = CutAtDelimiter(rest, QStringLiteral(";,"));
        const qsizetype dash = item.indexOf(QLatin1Char('-'));
        int a = 0, b = 0;
        if (dash >= 0) {
            if (WholeNumber(item.left(dash), a) && WholeNumber(item.mid(dash + 1), b) && a <= number && number <= b)
                return true;
        } else if (WholeNumber(item, a) && a == number) {
            return true;
        }
    }
    return false;
}

// ---- construction and geometry ------------------------------------------------------------------------------

TBReport::TBReport(std::vector<Reference> items, TDataModuleForm* context, const QRect& margins,
                   QPagedPaintDevice* printer)
    : Items(std::move(items)), Context(context), ItemRtf(std::make_unique<TPrintfStringStream>()),
      Options(ReportOptions()), printer_(printer ? printer : &ReportPrinter()) {
    const ListFontAttributes font(1, true);
    reportFontName_ = font.Name;
    reportFontSize_ = font.Size > 0 ? font.Size : 10;

    // Coordinates from the corner of the sheet: no printer offset anywhere.
    if (auto* p = dynamic_cast<QPrinter*>(printer_))
        p->setFullPage(true);
    else
        printer_->setPageMargins(QMarginsF(0, 0, 0, 0));
    dpi_ = printer_->logicalDpiY() > 0 ? printer_->logicalDpiY() : 1200;
    // Read only after full page or zero margins are set above, so that width and height cover the
    // whole sheet. At least 1, because the geometry below and RightTab divide by these values.
    physicalSize_ = QSize(std::max(printer_->width(), 1), std::max(printer_->height(), 1));
    const QRectF mm = printer_->pageLayout().fullRect(QPageLayout::Millimeter);
    pageWidthMm_ = std::max(int(mm.width()), 1);
    pageHeightMm_ = std::max(int(mm.height()), 1);
    const int w = physicalSize_.width(), h = physicalSize_.height();
    // The margins rectangle carries four distances in mm, not a position. On a sheet 210 mm and
    // 4960 pixels wide, a left margin of 20 gives 20 * 4960 / 210 = 472 and a right margin of 15
    // gives 4960 - 354 - 1 = 4605. The 1 is taken off because the corners of a QRect are
    // inclusive.
    printableRect_ = QRect(QPoint(margins.left() * w / pageWidthMm_, margins.top() * h / pageHeightMm_),
                           QPoint(w - margins.right() * w / pageWidthMm_ - 1, h - margins.bottom() * h / pageHeightMm_ - 1));
    const int screen = ScreenDpi();
    // Millimetres to screen pixels through 25.4 mm per inch: at 96 dpi a sheet of 210 by 297 mm
    // becomes 793 by 1122.
    metafilePageSize_ = QSize(int(screen * pageWidthMm_ / 25.4), int(screen * pageHeightMm_ / 25.4));
    // Has to be set before RightTab is called two lines below, which takes the tab position from
    // the width of PrintRect.
    PrintRect = printableRect_;
    productLine_ = ProductLine(QByteArray());
    productLineTabbed_ = ProductLine(RightTab());

    if ((Options.FirmaHeaderPageMode == 1 || Options.FirmaHeaderPageMode == 2) && Options.FirmaHeaderLogoMode != 0 &&
        !Options.FirmaHeaderLogoName.isEmpty()) {
        const QString folder = QFileInfo(ProjectFileName(context)).path();
        const QString logoFile =
            PictureFileBesideProject(Options.FirmaHeaderLogoName, ProjectFileName(context).isEmpty() ? QString() : folder);
        // The report goes on without the logo; the refusal is said once for a file, not for every report.
        static QString lastRefusedLogo;
        // Only the last refused file is remembered. A successful load clears it, so if the same
        // logo fails again later the user is told again.
        if (logo_.LoadMultiPicture(logoFile, false)) {
            lastRefusedLogo.clear();
        } else if (logoFile != lastRefusedLogo) {
            lastRefusedLogo = logoFile;
            // text keys: IDS_LOGOREFUSED
            ShowMessageBox(PlatformText(QStringLiteral("IDS_LOGOREFUSED"),
                                        QStringLiteral("The company logo is left out of the report: %s"), {logo_.Failure()}),
                           MessageBoxFlags::IconWarning);
        }
    }
}

// Ends painters that a run left active, for instance when an exception passed through it. The
// printer is only borrowed, so it has to outlive the report.
TBReport::~TBReport() {
    if (metafileCanvas_ && metafileCanvas_->isActive()) metafileCanvas_->end();
    if (printerCanvas_ && printerCanvas_->isActive()) printerCanvas_->end();
}

// Works out the mode once and stores it, so it has to be called before the run or export whose
// title should show it. Without a store or project options the name is emptied and the title stays
// as the dialog gave it.
void TBReport::NameAppliedOperatingMode() {
    TDataModuleForm* store = Context ? Context : OpenProjectStore();
    operatingMode_ = store && CurrentProjektOptions ? AppliedOperatingMode(*CurrentProjektOptions, *store) : QString();
}

QString TBReport::PrintedTitle() const {
    if (operatingMode_.isEmpty()) return PrintSettings.Title;
    if (PrintSettings.Title.isEmpty()) return operatingMode_;
    return LangFormat(QStringLiteral("IDS_REPORTMODETITLE"), {PrintSettings.Title, operatingMode_});
}

// The picture stays the property of the report and is valid only as long as the report exists. An
// index outside the pages gives null.
const QPicture* TBReport::Page(int index) const {
    return index >= 0 && index < PageCount() ? previewPages_[size_t(index)].get() : nullptr;
}

// The size is set in pixels worked out from the printer's resolution, not in points. A point size
// would be scaled by the resolution of whatever device is painted on, and a recorded picture would
// then differ from the printed page.
QFont TBReport::ReportFont() const {
    QFont f(reportFontName_);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setPixelSize(FontPixelSize(reportFontSize_, dpi_));
    return f;
}

void TBReport::SetCanvasFont() {
    if (page_.Canvas) page_.Canvas->setFont(ReportFont());
}

void TBReport::SetTableFont(const TListHeaderFormat& format) {
    if (!page_.Canvas) return;
    QFont font = ReportFont();
    int characters = 0;
    for (const TListHeaderFormatCol& column : format.Columns)
        if (column.Visible) characters += std::max<int>(column.Width, 0);
    const int available = printableRect_.width();
    const auto tableWidth = [characters](const QFont& f) { return characters * QFontMetrics(f).averageCharWidth(); };
    if (characters > 0 && tableWidth(font) > available) {
        // First the proportional size, then down step by step, as rounding of the character width may leave
        // the table a little too wide.
        int size = std::max(1, int(int64_t(font.pixelSize()) * available / std::max(tableWidth(font), 1)));
        // A font of 139 pixels whose table is 5000 wide where 4133 are available starts at 139 *
        // 4133 / 5000 = 114. The loop after it stops at one pixel even if the table is still too
        // wide.
        font.setPixelSize(size);
        while (size > 1 && tableWidth(font) > available) font.setPixelSize(--size);
    }
    page_.Canvas->setFont(font);
}

int TBReport::MmToPixels(int mm) const { return int(mm * dpi_ / 25.4); }

// Gives a right-aligned tab stop in twips, 1440 to the inch, hence 14400 / 254 per mm. A width of
// 175 mm gives 9921 - 180 = 9741, so the stop lies an eighth of an inch inside the right edge. The
// closing blank ends the control word; without it, following text could be read as part of it.
QByteArray TBReport::RightTab() const {
    const int widthMm = int(int64_t(PrintRect.width()) * pageWidthMm_ / std::max(physicalSize_.width(), 1));
    return "\\tqr\\tx" + QByteArray::number(widthMm * 14400 / 254 - 180) + ' ';
}

QByteArray TBReport::ProductLine(const QByteArray& leading) const {
    return Provider() ? Provider()(leading) : QByteArray();
}

// ---- the page loop ------------------------------------------------------------------------------------------

namespace {
// Raised inside the page loop when the printer refuses to begin the job; Print turns it into its result.
struct PrintNotStarted {};
}  // namespace

bool TBReport::Print(TPrintingForm* dialog) {
    Dialog = dialog;
    preview_ = false;
    const SecondLanguageGuard reportLanguage;
    try {
        Run();
    } catch (const PrintNotStarted&) {
        if (metafileCanvas_ && metafileCanvas_->isActive()) metafileCanvas_->end();
        metafileCanvas_.reset();
        metafile_.reset();
        // The canvas pointer only borrows from the painters, so it is cleared together with them;
        // the drawing methods take null as "no page open".
        page_.Canvas = nullptr;
        return false;
    }
    // The printer's painter stays open over all printed pages and is ended once here, which
    // completes the job. If the page range admits no page, no job was begun: printerCanvas_ is
    // null, PrintedPages() is 0 and the result is still true.
    if (printingStarted_ && printerCanvas_) printerCanvas_->end();
    return true;
}

void TBReport::Preview(TPrintingForm* dialog) {
    Dialog = dialog;
    preview_ = true;
    const SecondLanguageGuard reportLanguage;
    Run();
}

// Drives the parts by their results: 0 means drawn, 1 means a new page is needed, 2 means this
// phase is finished. A title that returns 2 therefore skips the rows altogether. Phase is set
// before NewPage is called because NewPage decides by it whether the page gets a table header.
void TBReport::Run() {
    const BusyCursor busy;
    Phase = PartTitle;
    NewPage();
    RowPending = 1;
    int r = RunPart(PartTitle);
    while (r == 1) {
        NewPage();
        r = RunPart(PartTitle);
    }
    RowPending = 0;
    Phase = PartRow;
    while (r != 2) {
        // After a result of 1 the row is still pending, so NextItem is not called and the same row
        // is tried again on the new page. A PartRow that draws its item completely has to clear
        // RowPending, or the item is printed again.
        if (r == 1) NewPage();
        // A part that returns 0 with the row still pending is asked again (a block printed in stages).
        if (RowPending || NextItem())
            r = RunPart(PartRow);
        else
            break;
    }
    Phase = PartClosing;
    for (;;) {
        r = RunPart(PartClosing);
        if (r == 2) break;
        if (r == 1) NewPage();
    }
    // EndPage takes the page it closes to be CurrentPage - 1, because NewPage counts up before
    // closing the previous page. The last page has no successor, so the count is raised here by
    // hand.
    ++CurrentPage;
    EndPage();
}

// One part; a part that does not fit on a page holding nothing else is drawn clipped, and one that still
// draws nothing is given up, so that no part asks for new pages forever.
int TBReport::RunPart(ReportPart part) {
    const int top = PrintRect.top();
    const bool fresh = freshPage_;
    int r = PrintPart(part, PrintRect);
    // An unmoved top edge means that nothing was drawn. On a fresh page another new page would
    // offer no more room, so the part is asked again with forceFit_ set instead of returning 1.
    if (r == 1 && fresh && PrintRect.top() == top) {
        forceFit_ = true;
        r = PrintPart(part, PrintRect);
        forceFit_ = false;
        if (r == 1 && PrintRect.top() == top) {
            // Giving up has to leave the phase able to move on: clearing RowPending lets Run fetch
            // the next item, and closing must report 2 because its loop ends on nothing else.
            RowPending = 0;
            r = part == PartClosing ? 2 : 0;
        }
    }
    if (PrintRect.top() != top) freshPage_ = false;
    return r;
}

// Turns the running count into the printed number: with FirstPageNumber 5, page 1 is tested as 5.
// The range text thus refers to the numbers on the paper.
bool TBReport::PageInRange(int page) const {
    return PageNumberInRange(PrintSettings.PageRange, PrintSettings.FirstPageNumber + page - 1);
}

void TBReport::NewPage() {
    ++CurrentPage;
    if (CurrentPage > 1) EndPage();
    // A page outside the range is still laid out, on a picture that EndPage throws away, because
    // its rows must be used up for the following pages to begin at the right item.
    if (preview_ || !PageInRange(CurrentPage)) {
        metafile_ = std::make_unique<QPicture>();
        metafileCanvas_ = std::make_unique<QPainter>(metafile_.get());
        page_.Canvas = metafileCanvas_.get();
        page_.Kind = TBPage::MetafilePage;
    } else {
        // Beginning the painter already opens the first sheet, so newPage is called only between
        // printed pages. With the range "3", pages 1 and 2 use no paper.
        if (printingStarted_) {
            printer_->newPage();
        } else {
            printerCanvas_ = std::make_unique<QPainter>();
            if (!printerCanvas_->begin(printer_)) {
                printerCanvas_.reset();
                throw PrintNotStarted();
            }
            printingStarted_ = true;
        }
        ++printedPages_;
        page_.Canvas = printerCanvas_.get();
        page_.Kind = TBPage::PrinterPage;
    }
    // The printer is the measuring device for pictures as well, which gives previewed, printed and
    // discarded pages the same line and page breaks.
    page_.Metrics = printer_;
    page_.Dpi = dpi_;
    if (page_.Canvas) page_.Canvas->setRenderHint(QPainter::TextAntialiasing);
    PrintRect = printableRect_;
    PrintPart(PartPageHeader, PrintRect);
    if (CurrentPage == 1) PrintPart(PartProjectData, PrintRect);
    if (Phase != PartClosing) PrintPart(PartTableHeader, PrintRect);
    // Measured once a canvas exists, as MeasureRtf returns 0 without one. Cutting the height off
    // the bottom keeps the rows clear of the footer; EndPage finds the reserved strip directly
    // below PrintRect.
    footerHeight_ = MeasureFooter();
    PrintRect.setBottom(PrintRect.bottom() - footerHeight_);
    freshPage_ = true;
}

void TBReport::EndPage() {
    QRect strip(PrintRect.left(), PrintRect.bottom() + 1, PrintRect.width(), footerHeight_);
    PrintPart(PartPageFooter, strip);
    if (metafileCanvas_) {
        // The painter is ended before its picture is stored or deleted: the recording is complete
        // only then, and a painter must not outlive the device it paints on.
        metafileCanvas_->end();
        metafileCanvas_.reset();
    }
    if (metafile_) {
        if (preview_ && PageInRange(CurrentPage - 1)) previewPages_.push_back(std::move(metafile_));
        metafile_.reset();
    }
    page_.Canvas = nullptr;
}

// ---- RTF on the page ----------------------------------------------------------------------------------------

int TBReport::PrintRtf(QRect& rect, const QByteArray& rtf, bool split) {
    TPrintfStringStream stream(rtf);
    stream.Seek(0);
    return PrintRtfBlock(rect, stream, split);
}

int TBReport::PrintRtf(QRect& rect, TPrintfStringStream& stream, bool split) { return PrintRtfBlock(rect, stream, split); }

// Draws the stream piece by piece, measuring each piece first on copies of the renderer and the
// rectangle and then rewinding, so that measuring leaves no trace. On a result of 1 the stream
// stands at the first piece not drawn, and a caller that keeps the stream can go on from there on
// the next page.
int TBReport::PrintRtfBlock(QRect& rect, TPrintfStringStream& stream, bool split) {
    if (!page_.Canvas) return 0;
    SetCanvasFont();
    RTFPrint renderer;
    renderer.ReportFontName = reportFontName_;
    renderer.ReportFontSize = reportFontSize_;
    bool forcedOne = false;
    while (stream.Remaining() > 1) {
        const qint64 start = stream.Position();
        RTFPrint measure = renderer;
        measure.Measuring = true;
        QRect probe = rect;
        measure.PrintRtf(page_, probe, stream, split);
        const int height = probe.top() - rect.top();
        stream.Seek(start);
        // The bottom of a QRect is the last line inside it. A block 100 high in a rectangle from
        // 100 to 199 moves the top to 200, which is 199 + 1 and still fits.
        const bool fits = probe.top() <= rect.bottom() + 1;
        // Only one piece per call may be forced; the next one that does not fit returns 1 and goes
        // to a new page, where it may have room.
        if (fits || (split && forceFit_ && !forcedOne)) {
            // A paragraph that cannot fit even on an empty page is drawn cut at the rectangle's bottom.
            const bool clip = !fits;
            if (clip) {
                page_.Canvas->save();
                page_.Canvas->setClipRect(rect, Qt::IntersectClip);
                forcedOne = true;
            }
            renderer.PrintRtf(page_, rect, stream, split);
            if (clip) page_.Canvas->restore();
            // If the renderer took nothing from the stream, another round would do the same, so
            // the loop is left.
            if (stream.Position() == start) break;
            continue;
        }
        if (split) return 1;
        // An unsplit block up to half a sheet high is moved whole to the next page. A taller one
        // would leave too large a gap, so it starts here and is split. On a sheet 7016 high the
        // limit is 3508: a block of 3000 moves, one of 4000 is split.
        const int half = physicalSize_.height() / 2;
        if (height <= half && !forceFit_) return 1;
        split = true;
    }
    return 0;
}

// Restores the stream's position, so the same stream can be drawn straight afterwards. The report
// font is left set on the canvas; table code has to set its own font again.
int TBReport::MeasureRtf(const QRect& rect, TPrintfStringStream& stream) {
    if (!page_.Canvas) return 0;
    SetCanvasFont();
    RTFPrint measure;
    measure.ReportFontName = reportFontName_;
    measure.ReportFontSize = reportFontSize_;
    measure.Measuring = true;
    QRect probe = rect;
    const qint64 start = stream.Position();
    measure.PrintRtf(page_, probe, stream, false);
    stream.Seek(start);
    return probe.top() - rect.top();
}

// Measures an empty line in place of the file name and date. The conditions and the paragraph
// format have to match those of PartPageFooter, as the footer gets only the height found here.
int TBReport::MeasureFooter() {
    int height = 0;
    if (ReportPrintOptions & 0x0A) {
        TPrintfStringStream s("\\sb360\\f4\\fs20\\par ");
        s.Seek(0);
        height += MeasureRtf(PrintRect, s);
    }
    if (Options.ProgramSign) {
        TPrintfStringStream s(productLine_);
        s.Seek(0);
        height += MeasureRtf(PrintRect, s);
    }
    return height;
}

// ---- table cells ------------------------------------------------------------------------------------------

void TBReport::DrawTableHeader(QRect& rect) {
    if (!page_.Canvas || ColumnFormat.ColumnCount <= 0) return;
    SetTableFont(ColumnFormat);
    DrawTitle(*page_.Canvas, ColumnFormat, rect);
}

void TBReport::DrawCell(const TListHeaderFormatCol& column, const QString& text, const QRect& rect, int indent) {
    if (!page_.Canvas) return;
    // A text wider than its column is cut a blank's width before the column's edge, so that it neither runs
    // into the next cell nor touches its text.
    const int gap = QFontMetrics(page_.Canvas->font()).horizontalAdvance(QLatin1Char(' '));
    // With a blank of 30 pixels, a cell 200 wide is cut at 170. A cell of 60 or less keeps its
    // full width, since the gap would take up too much of it.
    const QRect inner = rect.width() > 2 * gap ? rect.adjusted(0, 0, -gap, 0) : rect;
    page_.Canvas->save();
    // Intersecting keeps the clip that a forced row has already set; replacing it would let the
    // text run below the rectangle.
    page_.Canvas->setClipRect(inner, Qt::IntersectClip);
    DrawCellText(*page_.Canvas, column, StringWithoutColor(text), inner, indent);
    page_.Canvas->restore();
}

const TListHeaderFormatCol* TBReport::ColumnById(int id) const {
    for (const TListHeaderFormatCol& column : ColumnFormat.Columns)
        if (column.ID == id) return &column;
    return nullptr;
}

// Leaves the table font on the canvas as a side effect. The leading :: selects the free function;
// without it the call would not reach that function but look to this method.
int TBReport::TitleHeight(const TListHeaderFormat& format, int lines) {
    if (!page_.Canvas) return 0;
    SetTableFont(format);
    return ::TitleHeight(*page_.Canvas, format, lines);
}

// ---- the base parts -----------------------------------------------------------------------------------------

void TBReport::CompanyHeader(QRect& rect) {
    // Mode 1 goes by the printed number, not by the first sheet: a report that starts at number 5
    // has no company header in that mode.
    const int number = PrintSettings.FirstPageNumber + CurrentPage - 1;
    const int mode = Options.FirmaHeaderPageMode;
    if (!(mode == 2 || (mode == 1 && number == 1))) return;
    int indent = 0;
    int below = INT_MIN;
    if (Options.FirmaHeaderLogoMode != 0 && logo_.Width() > 0 && logo_.Height() > 0 && page_.Canvas) {
        const int resolution = Options.FirmaHeaderLogoResolution > 0 ? Options.FirmaHeaderLogoResolution : 300;
        // Scales from the logo's resolution to the printer's: 600 pixels at 300 dpi on a 1200 dpi
        // printer become 2400, two inches on both. The 64-bit product avoids an overflow with
        // large pictures.
        const int w = int(int64_t(logo_.Width()) * dpi_ / resolution), h = int(int64_t(logo_.Height()) * dpi_ / resolution);
        if (w > 0 && h > 0) {
            const QRect box(Options.FirmaHeaderLogoMode == 1 ? rect.left() : rect.right() + 1 - w, rect.top(), w, h);
            // Only a logo on the left pushes the text aside, by its width and 10 mm. For a width
            // of 2400 at 1200 dpi that is 2872 pixels, written below as a tab stop at 2872 * 1440
            // / 1200 = 3446 twips.
            if (Options.FirmaHeaderLogoMode == 1) indent = w + MmToPixels(10);
            logo_.DrawMultiPicture(*page_.Canvas, box);
            below = box.bottom() + 1 + MmToPixels(5);
        }
    }
    if (!Options.FirmaHeaderText.isEmpty()) {
        QByteArray rtf = "\\pard\\plain\\f3\\fs" + QByteArray::number(2 * Options.FirmaHeaderFontSize) + ' ';
        for (const QString& line : Options.FirmaHeaderText) {
            if (indent > 0) rtf += "\\tx" + QByteArray::number(int64_t(indent) * 1440 / dpi_) + "\\tab ";
            // The lines are the user's own RTF: control words in them take effect.
            rtf += RtfUnicodeText(line) + "\\par\r\n";
        }
        rtf += "\\par\r\n";
        PrintRtf(rect, rtf, false);
    }
    // Logo and text stand side by side, so the page continues below whichever reaches further
    // down. Without a logo, below is INT_MIN and nothing moves.
    if (rect.top() < below) rect.setTop(below);
}

int TBReport::PrintPart(ReportPart part, QRect& rect) {
    switch (part) {
        case PartProjectData: {
            if (!(ReportPrintOptions & 1) || !CurrentProjektData) return 2;
            QByteArray rtf;
            CurrentProjektData->WriteRtf(rtf);
            return PrintRtf(rect, rtf + "\\par ", false);
        }
        case PartPageHeader: {
            if (!(PrintSettings.TableKind == 3 && PrintSettings.Category == 0)) CompanyHeader(rect);
            const QString title = PrintedTitle();
            if (title.isEmpty() && !(ReportPrintOptions & 4)) return 0;
            QByteArray rtf = "\\sa360\\f4\\fs20 " + RightTab() + RtfEscapedText(title);
            if (ReportPrintOptions & 4)
                rtf += "\\tab " + QByteArray::number(PrintSettings.FirstPageNumber + CurrentPage - 1);
            return PrintRtf(rect, rtf + "\\par ", false);
        }
        case PartTableHeader:
            if (PrintSettings.DetailMode == 0 || PrintSettings.Category == 0) DrawTableHeader(rect);
            return 0;
        case PartPageFooter: {
            int r = 0;
            if (ReportPrintOptions & 0x0A) {
                QByteArray rtf = "\\sb360\\f4\\fs20 " + RightTab();
                if (ReportPrintOptions & 2) rtf += RtfEscapedText(ProjectFileName(Context));
                if (ReportPrintOptions & 8) rtf += "\\tab " + TodayText();
                r = PrintRtf(rect, rtf + "\\par ", false);
            }
            if (Options.ProgramSign) r = PrintRtf(rect, productLineTabbed_, false);
            return r;
        }
        case PartRow: {
            if (!page_.Canvas) return 0;
            SetTableFont(ColumnFormat);
            // The fallback uses the report font in full size, even if SetTableFont has chosen a
            // smaller one for the columns.
            const int rowHeight = ColumnFormat.LineHeight > 0 ? ColumnFormat.LineHeight
                                                              : QFontMetrics(ReportFont(), printer_).height();
            // Returns before anything is drawn and with RowPending untouched, so the whole row is
            // repeated on the next page.
            if (rect.height() < rowHeight && !forceFit_) return 1;
            page_.Canvas->save();
            if (forceFit_) page_.Canvas->setClipRect(rect, Qt::IntersectClip);
            int x = 0;
            for (short pos = 0; pos < ColumnFormat.ColumnCount; ++pos) {
                const TListHeaderFormatCol* column = ColumnFormat.GetColumn(pos);
                if (!column || !column->Visible) continue;
                QRect cell = rect;
                ColumnFormat.CellRect(column, cell, x);
                QString text;
                CellText(column->ID, text);
                DrawCell(*column, text, cell, 0);
            }
            page_.Canvas->restore();
            rect.setTop(rect.top() + rowHeight);
            RowPending = 0;
            return 0;
        }
        case PartClosing: return 2;
        case PartTitle: return 0;
    }
    return 2;
}

// Moves CurrentIndex to the next item that can be printed and prepares its name and data. Items
// that are missing or fail to load are skipped without a message; without a Context that applies
// to the whole list.
bool TBReport::NextItem() {
    TGroupPathDictionary* paths = Dialog ? Dialog->GroupPaths() : nullptr;
    while (++CurrentIndex < int(Items.size())) {
        const Reference& ref = Items[size_t(CurrentIndex)];
        // An item that is no longer in the store is passed over; the items after it are still printed.
        if (!Context || !Context->FindTable(int16_t(ref.type), ref.key, ref.name)) continue;
        PrintName = ref.name;
        if (PrintSettings.WithGroupNames && Dialog && paths) {
            const QString path = paths->PathOf(ref.key, QLatin1Char('\\'));
            if (!path.isEmpty()) PrintName = path + QStringLiteral(" - ") + ref.name;
        }
        if (DBItem* item = CurrentItem(true)) {
            const int32_t id = Context->CurrentId();
            // The item is loaded under its stored name. The printed name, which may have a group
            // path in front as in "A\B - C", is put on only after loading.
            item->SetNameAndId(ref.name, id);
            if (!item->LoadFromProject(*Context)) continue;
            item->SetNameAndId(PrintName, id);
            if (paths) {
                const TPathDictionaryItem* group = paths->Find(ref.key);
                item->SetPathMacros(group ? group->FullPath() : QString(), group ? group->path : QString());
            }
        }
        RowPending = 1;
        return true;
    }
    RowPending = 1;
    return false;
}

// Subclasses that print data return their object here, and NextItem then loads it. With null,
// NextItem only sets PrintName.
DBItem* TBReport::CurrentItem(bool) { return nullptr; }
void TBReport::CellText(int, QString&) {}

// ---- RTF export -----------------------------------------------------------------------------------------------

int TBReport::ExportPart(ReportPart part, TClipboardStream* stream) {
    TPrintfStringStream& rtf = stream->Rtf;
    // The document header and the running header and footer are written once, ahead of whichever
    // part is exported first. An overriding method that writes before calling this one would put
    // its text in front of the RTF header.
    if (stream->RtfHeaderPending) {
        stream->WriteRtfHeader(QStringLiteral("GeneralRTFHeader"));
        stream->RtfHeaderPending = false;
        const QString title = PrintedTitle();
        if (!title.isEmpty() || (ReportPrintOptions & 4)) {
            rtf.WriteBytes("{\\header \\pard\\plain \\ql \\li0\\ri0\\tqr\\tx9072\\aspalpha\\aspnum\\faauto\\adjustright"
                           "\\rin0\\lin0\\itap0 \\fs24\\lang1038 " + RtfEscapedText(title));
            // The export has no pages of its own, so the number is a PAGE field that the word
            // processor works out; the 1 is merely the text shown until the field is updated.
            if (ReportPrintOptions & 4)
                rtf.WriteBytes("\\tab {\\field{\\*\\fldinst {\\cs17  PAGE }}{\\fldrslt {\\cs17\\lang1024\\noproof 1}}}");
            rtf.WriteBytes("\\par }");
        }
        if ((ReportPrintOptions & 0x0A) || Options.ProgramSign) {
            rtf.WriteBytes("{\\footer \\pard\\plain \\ql \\li0\\ri0\\widctlpar\\tqr\\tx9072\\aspalpha\\aspnum\\faauto"
                           "\\adjustright\\rin0\\lin0\\itap0 \\fs24\\lang1038 ");
            if (ReportPrintOptions & 2) rtf.WriteBytes(RtfEscapedText(ProjectFileName(Context)));
            if (ReportPrintOptions & 8) rtf.WriteBytes("\\tab " + TodayText());
            rtf.WriteBytes("\\par ");
            if (Options.ProgramSign) rtf.WriteBytes(productLine_);
            rtf.WriteBytes("}");
        }
    }
    switch (part) {
        case PartProjectData: {
            if (!(ReportPrintOptions & 1) || !CurrentProjektData) return 2;
            QByteArray block;
            CurrentProjektData->WriteRtf(block);
            rtf.WriteBytes(block + "\\par ");
            return 0;
        }
        // Nothing to write per page: both were already placed in the document's header and footer
        // groups above.
        case PartPageHeader:
        case PartPageFooter: return 2;
        case PartTableHeader:
            if (PrintSettings.DetailMode == 0 || PrintSettings.Category == 0)
                rtf.WriteBytes(ColumnFormat.RtfTitle("\\f4\\fs20\\lang1038 ", 1));
            return 0;
        case PartRow: {
            for (short pos = 0; pos < ColumnFormat.ColumnCount; ++pos) {
                const TListHeaderFormatCol* column = ColumnFormat.GetColumn(pos);
                if (!column || !column->Visible) continue;
                WriteRtfAlignment(rtf, column->DataAlignment);
                QString text;
                CellText(column->ID, text);
                stream->WriteRtfCell(StringWithoutColor(text));
            }
            stream->WriteRtfRowEnd();
            RowPending = 0;
            return 0;
        }
        // \pard ends the paragraph settings of the table rows, so that what follows is no longer
        // part of the table.
        case PartClosing: rtf.WriteBytes("\\pard\\plain\\par "); return 2;
        case PartTitle: return 0;
    }
    return 2;
}

// Runs the parts without page handling: a result of 1 has no special meaning here, and a row is
// asked again as long as RowPending is set. Closing is repeated until it returns 2, so an
// overriding ExportPart must return that at some point.
void TBReport::RunExport(TClipboardStream& stream) {
    RowPending = 1;
    Phase = PartTitle;
    ExportPart(PartProjectData, &stream);
    ExportPart(PartTitle, &stream);
    int r = ExportPart(PartTableHeader, &stream);
    RowPending = 0;
    Phase = PartRow;
    while (r != 2) {
        if (!RowPending && !NextItem()) break;
        r = ExportPart(PartRow, &stream);
    }
    Phase = PartClosing;
    while (ExportPart(PartClosing, &stream) != 2) {
    }
}

QByteArray TBReport::ExportRtf(TPrintingForm* dialog) {
    Dialog = dialog;
    const SecondLanguageGuard reportLanguage;
    const BusyCursor busy;
    TClipboardStream stream(true);
    RunExport(stream);
    // The brace closes the document group that has been open since the RTF header.
    return stream.Rtf.Data() + '}';
}

void TBReport::ExportToClipboard(TPrintingForm* dialog) {
    Dialog = dialog;
    const BusyCursor busy;
    TClipboardStream stream(true);
    RunExport(stream);
    stream.PutToClipboard(0);
}

void TBReport::ExportToFile(TPrintingForm* dialog, const QString& fileName) {
    // The text is complete before the file is touched. QSaveFile writes to a temporary file and
    // replaces the target only on commit, so after a failure an existing file keeps its old
    // content.
    const QByteArray rtf = ExportRtf(dialog);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(rtf) != rtf.size() || !file.commit())
        throw Exception(LangText(QStringLiteral("IDS_REPORTFILEERROR")) + fileName);
}

// TBReport: the paginated report every printed list derives from. The engine owns the page model, asks its
// subclass for the parts of the report in a fixed order (title, rows, closing; on every page the page header,
// on the first the project data, the table header and, at its end, the footer), starts a new page when a part
// does not fit, draws the company header with its logo, the running header and footer and the product line,
// keeps to the printed page range, and exports the same parts as RTF to the clipboard or a file.
//
// Every page - printed, previewed, or laid out and thrown away because it lies outside the page range - is laid
// out in the printer's geometry: the coordinates are the printer's device pixels from the corner of the sheet,
// and text is measured against the printer. Preview pages are pictures recorded in those coordinates, so that
// the preview shows what the printer gets and printing a preview page needs no offset.
//
// Progress: a part that does not fit on a page that holds nothing else yet is drawn once more clipped to the
// rectangle (a text block paragraph by paragraph, a row cut at the bottom); a part that cannot be drawn even so
// is passed over. A report therefore always ends.
#pragma once
#include "foundation/Clipboardstream.h"
#include "foundation/Listheaderformat.h"
#include "project/Reference.h"
#include "results/Multipicture.h"
#include "results/Rtfprint.h"

#include <QByteArray>
#include <QPicture>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class DBItem;
class QPagedPaintDevice;
class QPainter;
class TDataModuleForm;
class TGroupPathDictionary;
class TPrintingForm;

// Report header choices of the print dialog: bit 0 project data, 1 project file name, 2 page numbers, 3 date.
extern unsigned ReportPrintOptions;

// The print settings shared for the run (written by the print dialogs, read by the reports).
struct TPrintSettings {
    QString Title;
    QString PageRange;
    int16_t FirstPageNumber = 1;
    bool WithGroupNames = true;
    int16_t DetailMode = 0;  // 0 list, 1 detail
    int Category = 0;        // 0 result window, 10 sections, 15 points
    int TableKind = 0;       // 0 points, 1 sections, 2 consumers, 3 graph view, 4 used materials
    const void* Network = nullptr;  // the calculated network of a result window's dialog (for closing texts)
};
extern TPrintSettings PrintSettings;

// The report options of the program options (the shell publishes them after every load and save).
struct TReportOptions {
    int LeftMargin = 20, TopMargin = 20, RightMargin = 15, BottomMargin = 20;  // mm
    bool ForceNewPage = false;
    bool ProgramSign = true;
    int16_t FirmaHeaderPageMode = 0;  // 0 none, 1 page numbered 1, 2 every page
    QStringList FirmaHeaderText;
    int16_t FirmaHeaderFontSize = 12;  // points
    int16_t FirmaHeaderLogoMode = 0;   // 0 none, 1 left, other right
    QString FirmaHeaderLogoName;
    int16_t FirmaHeaderLogoResolution = 300;  // dots per inch of the logo
    QRect Margins() const { return QRect(QPoint(LeftMargin, TopMargin), QPoint(RightMargin, BottomMargin)); }
};
TReportOptions& ReportOptions();

// The product line of the about box as an RTF paragraph, with leading RTF text before it (the shell installs
// it; without one the footer has no product line).
using ProductLineProvider = std::function<QByteArray(const QByteArray& leading)>;
void SetProductLineProvider(ProductLineProvider provider);

// Whether a printed page number is admitted by a page-range text ("2-3;5", "7,3-4"; empty admits all).
bool PageNumberInRange(const QString& range, int number);

enum ReportPart { PartProjectData = 0, PartPageHeader = 1, PartTableHeader = 2, PartPageFooter = 3, PartRow = 4,
                  PartClosing = 5, PartTitle = 6 };

class TBReport {
public:
    // margins: left, top, right, bottom in mm as the rectangle's left, top, right, bottom. printer: the page
    // device (the program's printer when null).
    TBReport(std::vector<Reference> items, TDataModuleForm* context, const QRect& margins,
             QPagedPaintDevice* printer = nullptr);
    virtual ~TBReport();
    TBReport(const TBReport&) = delete;
    TBReport& operator=(const TBReport&) = delete;

    // False when the print job could not be begun on the printer (nothing was printed then).
    bool Print(TPrintingForm* dialog);
    void Preview(TPrintingForm* dialog);
    void ExportToClipboard(TPrintingForm* dialog);
    // Raises Exception when the file cannot be written.
    void ExportToFile(TPrintingForm* dialog, const QString& fileName);
    // The RTF text of the export (what ExportToFile writes).
    QByteArray ExportRtf(TPrintingForm* dialog);

    int PageCount() const { return int(previewPages_.size()); }
    const QPicture* Page(int index) const;
    // Size of a page: on the screen (pixels at screen resolution) and on the printer (device pixels).
    QSize MetafilePageSize() const { return metafilePageSize_; }
    QSize PhysicalPageSize() const { return physicalSize_; }
    int PrinterResolution() const { return dpi_; }
    // The page device the report lays out for and prints on.
    QPagedPaintDevice* Printer() const { return printer_; }
    // Pages begun on the printer by the last Print (0: no print job was begun).
    int PrintedPages() const { return printedPages_; }

    // ---- the subclass's operations ----
    virtual bool NextItem();
    virtual int PrintPart(ReportPart part, QRect& rect);
    virtual int ExportPart(ReportPart part, TClipboardStream* stream);
    virtual DBItem* CurrentItem(bool create);
    virtual void CellText(int column, QString& text);

protected:
    // ---- services for subclasses ----
    // Draws the RTF text from the stream's position; 0 drawn to its end, 1 the rest needs a new page.
    int PrintRtf(QRect& rect, TPrintfStringStream& stream, bool split);
    int PrintRtf(QRect& rect, const QByteArray& rtf, bool split);
    int MeasureRtf(const QRect& rect, TPrintfStringStream& stream);
    void DrawTableHeader(QRect& rect);
    void DrawCell(const TListHeaderFormatCol& column, const QString& text, const QRect& rect, int indent);
    int TitleHeight(const TListHeaderFormat& format, int lines);
    int MmToPixels(int mm) const;
    QByteArray RightTab() const;
    void SetCanvasFont();
    // Puts the font of a table in format onto the canvas: the report font, made smaller when the visible
    // columns would be wider than the printable width (the columns are measured in the font's average
    // character width, so they shrink with it and the table keeps all its columns on the page).
    void SetTableFont(const TListHeaderFormat& format);
    int PageResolution() const { return dpi_; }
    QPainter* Canvas() const { return page_.Canvas; }
    // Height of the printable area of a page between the margins and above the footer.
    int PageBodyHeight() const { return printableRect_.height() - footerHeight_; }
    // The column of the report's column format with that ID; null when it has none.
    const TListHeaderFormatCol* ColumnById(int id) const;
    // The report names the operating mode the project stands in (AppliedOperatingMode) in its title: for
    // reports of calculated values.
    void NameAppliedOperatingMode();
    // The title as printed: the dialog's title, with the named operating mode after it.
    QString PrintedTitle() const;
    // True while a part that did not fit on an otherwise empty page is drawn clipped.
    bool ForcedFit() const { return forceFit_; }

    std::vector<Reference> Items;
    TDataModuleForm* Context = nullptr;
    int CurrentIndex = -1;
    int RowPending = 0;
    TPrintingForm* Dialog = nullptr;
    QString PrintName;  // the current item's name as printed
    TListHeaderFormat ColumnFormat;
    std::unique_ptr<TPrintfStringStream> ItemRtf;
    int Phase = PartTitle;
    int CurrentPage = 0;
    QRect PrintRect;
    TReportOptions Options;

private:
    void Run();
    void RunExport(TClipboardStream& stream);
    int RunPart(ReportPart part);
    void NewPage();
    void EndPage();
    bool PageInRange(int page) const;
    int MeasureFooter();
    void CompanyHeader(QRect& rect);
    int PrintRtfBlock(QRect& rect, TPrintfStringStream& stream, bool split);
    QByteArray ProductLine(const QByteArray& leading) const;
    QFont ReportFont() const;

    QPagedPaintDevice* printer_ = nullptr;
    QString operatingMode_;  // named in the title; empty: none
    QByteArray productLine_, productLineTabbed_;  // the product line alone and after a right tab
    QString reportFontName_;
    int reportFontSize_ = 10;
    int pageWidthMm_ = 210, pageHeightMm_ = 297;
    QSize metafilePageSize_;
    QSize physicalSize_;
    QRect printableRect_;  // device pixels from the sheet's corner
    int dpi_ = 1200;
    TMultiPicture logo_;
    TBPage page_;
    bool preview_ = false;
    std::vector<std::unique_ptr<QPicture>> previewPages_;
    std::unique_ptr<QPicture> metafile_;
    std::unique_ptr<QPainter> metafileCanvas_;
    std::unique_ptr<QPainter> printerCanvas_;
    int footerHeight_ = 0;
    bool printingStarted_ = false;
    int printedPages_ = 0;
    bool freshPage_ = false;  // nothing but the page's own header drawn yet
    bool forceFit_ = false;
};

// The section report (see Sectionreport.h).
#include "results/ui/Sectionreport.h"

#include "devicedb/Sectionsubtype.h"
#include "foundation/Base.h"
#include "foundation/Clipboardstream.h"
#include "foundation/Rtftext.h"
#include "foundation/ui/Columnpainter.h"
#include "platform/Guard.h"
#include "project/Hydraulictext.h"
#include "project/Section.h"

#include <QPainter>

namespace {
constexpr int kSubElementHeading = 3022;
const QByteArray kCellParagraph = QByteArrayLiteral("\\f4\\fs20\\lang1038 ");

}  // namespace

TSectionReport::TSectionReport(std::vector<Reference> items, TDataModuleForm* store, const QRect& margins,
                               QPagedPaintDevice* printer)
    : TBReport(std::move(items), store, margins, printer) {
    ColumnFormat.LoadFormat(QStringLiteral("SectionItemsTitle"));
    ColumnFormat.LoadLayoutFromRegistry(QStringLiteral("Pelmarindax"), QStringLiteral("SectionTableReport"));
    subFormat_.LoadFormat(QStringLiteral("SectionsListTitle"));
    subFormat_.LoadLayoutFromRegistry(QStringLiteral("Pelmarindax"), QStringLiteral("SectionsListReport"));
    NameAppliedOperatingMode();
}

TSectionReport::~TSectionReport() = default;

DBItem* TSectionReport::CurrentItem(bool create) {
    if (create) section_ = std::make_unique<TNormalSection>();
    return section_.get();
}

void TSectionReport::CellText(int column, QString& text) {
    if (!section_) return;
    // A section that was never calculated has no flow and no loss to print.
    if (IsResultColumn(column) && !HasStoredResult(section_->Hydraulic)) {
        text.clear();
        return;
    }
    section_->GetColumnText(ColumnById(column), text);
}

size_t TSectionReport::SubElementCount() const { return section_ ? section_->Hydraulic.SubElements.size() : 0; }

void TSectionReport::BeginItem() {
    // The loss is computed again at the stored flow so that it is current; when that fails (no air data,
    // say) the section is printed with the values it has. A section without a stored flow is not computed:
    // the calculation step would put its starting flow in, which no calculation gave it.
    if (section_ && HasStoredResult(section_->Hydraulic)) {
        try {
            section_->CalcPressureLoss();
        } catch (...) {
        }
    }
    RowPending = 2;
    stage_ = Heading;
    subRow_ = 0;
    ++itemsBegun_;
}

void TSectionReport::EnterStage(int stage) {
    stage_ = stage;
    ItemRtf->Clear();
    if (stage_ == Description) {
        try {
            WriteRtfDetails(section_->Hydraulic, *ItemRtf, nullptr, true, HasStoredResult(section_->Hydraulic));
        } catch (...) {
            // The block says why the element's values are missing and the report goes on.
            ItemRtf->Clear();
            ItemRtf->WriteBytes("\\pard\\plain \\s32\\f4\\fs20\\lang1038 " + RtfEscapedText(DescribeCurrentException()) +
                                "\\par ");
        }
    }
    if (stage_ == TableHeading) {
        if (SubElementCount() == 0) {
            stage_ = Done;
        } else if (subRow_ == 0) {
            WriteResourceFormat(*ItemRtf, kSubElementHeading, QByteArray());
        }
    }
    if (stage_ == Rows && size_t(subRow_) >= SubElementCount()) stage_ = Done;
    if (stage_ == Done) RowPending = 0;
    ItemRtf->Seek(0);
}

int TSectionReport::PrintPart(ReportPart part, QRect& rect) {
    if (part != PartRow || !section_) return TBReport::PrintPart(part, rect);
    if (PrintSettings.DetailMode == 0) {
        if (RowPending == 1) BeginItem();
        return TBReport::PrintPart(part, rect);
    }
    return PrintDetail(rect);
}

int TSectionReport::HeadingBlockHeight(const QRect& rect) {
    const int heading = MeasureRtf(rect, *ItemRtf);
    TPrintfStringStream details;
    try {
        WriteRtfDetails(section_->Hydraulic, details, nullptr, true, HasStoredResult(section_->Hydraulic));
    } catch (...) {
        return heading;
    }
    details.Seek(0);
    QRect below = rect;
    below.setTop(rect.top() + heading);
    int block = MeasureRtf(below, details);
    // A block taller than half a page is printed paragraph by paragraph: its first lines keep the heading
    // company.
    if (block > PageBodyHeight() / 2 && Canvas()) block = 3 * QFontMetrics(Canvas()->font()).height();
    return heading + block;
}

int TSectionReport::PrintDetail(QRect& rect) {
    if (RowPending == 1) {
        BeginItem();
        ItemRtf->Clear();
        section_->WriteRtfTitle(*ItemRtf);
        ItemRtf->Seek(0);
        // Every section after the first starts a page of its own; the next call goes on with the heading.
        if (itemsBegun_ > 1 && Options.ForceNewPage && !ForcedFit()) return 1;
    }
    switch (stage_) {
        case Heading:
            // The heading goes with its block: when the two do not fit below each other here, both start
            // on the next page.
            if (!ForcedFit() && ItemRtf->Position() == 0 && rect.height() < HeadingBlockHeight(rect)) return 1;
            [[fallthrough]];
        case Description:
            if (ItemRtf->Remaining() > 1) {
                const int r = PrintRtf(rect, *ItemRtf, false);
                if (r != 0) return r;
            }
            EnterStage(stage_ + 1);
            return 0;
        case TableHeading: {
            if (subRow_ == 0 && !ForcedFit()) {
                // The table starts on a new page when it would fit there whole; a table longer than a page
                // starts here when its heading, titles and first row fit.
                int needed = TitleHeight(subFormat_, int(SubElementCount()) + 2);
                if (needed > PageBodyHeight() * 3 / 4) needed = TitleHeight(subFormat_, 3);
                if (rect.height() < needed) return 1;
            }
            if (ItemRtf->Remaining() > 1) {
                const int r = PrintRtf(rect, *ItemRtf, false);
                if (r != 0) return r;
            }
            if (Canvas()) {
                SetTableFont(subFormat_);
                DrawTitle(*Canvas(), subFormat_, rect);
            }
            EnterStage(Rows);
            return 0;
        }
        case Rows: {
            const int rowHeight = subFormat_.LineHeight > 0 ? subFormat_.LineHeight : 1;
            if (rect.height() < rowHeight && !ForcedFit()) {
                // The table goes on on the next page under its column titles again.
                stage_ = TableHeading;
                ItemRtf->Clear();
                return 1;
            }
            const SectionSubType& piece = section_->Hydraulic.SubElements[size_t(subRow_)];
            if (Canvas()) {
                SetTableFont(subFormat_);
                QRect row(rect.left(), rect.top(), rect.width(), rowHeight);
                int x = 0;
                for (short pos = 0; pos < subFormat_.ColumnCount; ++pos) {
                    const TListHeaderFormatCol* column = subFormat_.GetColumn(pos);
                    if (!column || !column->Visible) continue;
                    QRect cell = row;
                    subFormat_.CellRect(column, cell, x);
                    QString text;
                    piece.CellText(*column, text);
                    DrawCell(*column, text, cell, 0);
                }
            }
            rect.setTop(rect.top() + rowHeight);
            ++subRow_;
            EnterStage(Rows);
            return 0;
        }
        default: RowPending = 0; return 0;
    }
}

int TSectionReport::ExportPart(ReportPart part, TClipboardStream* stream) {
    if (part != PartRow || !section_) return TBReport::ExportPart(part, stream);
    if (PrintSettings.DetailMode == 0) {
        if (RowPending == 1) BeginItem();
        return TBReport::ExportPart(part, stream);
    }
    return ExportDetail(*stream);
}

int TSectionReport::ExportDetail(TClipboardStream& stream) {
    if (RowPending == 1) BeginItem();
    TPrintfStringStream& rtf = stream.Rtf;
    switch (stage_) {
        case Heading:
            section_->WriteRtfTitle(rtf);
            EnterStage(Description);
            break;
        case Description:
            rtf.WriteBytes(ItemRtf->Data().mid(int(ItemRtf->Position())));
            EnterStage(TableHeading);
            break;
        case TableHeading:
            rtf.WriteBytes(ItemRtf->Data().mid(int(ItemRtf->Position())));
            rtf.WriteBytes(subFormat_.RtfTitle(kCellParagraph, 1));
            EnterStage(Rows);
            break;
        case Rows: {
            const SectionSubType& piece = section_->Hydraulic.SubElements[size_t(subRow_)];
            for (short pos = 0; pos < subFormat_.ColumnCount; ++pos) {
                const TListHeaderFormatCol* column = subFormat_.GetColumn(pos);
                if (!column || !column->Visible) continue;
                WriteRtfAlignment(rtf, column->DataAlignment);
                QString text;
                piece.CellText(*column, text);
                stream.WriteRtfCell(StringWithoutColor(text));
            }
            stream.WriteRtfRowEnd();
            ++subRow_;
            if (size_t(subRow_) >= SubElementCount()) rtf.WriteBytes("\\pard\\plain\\par ");
            EnterStage(Rows);
            break;
        }
        default: RowPending = 0; break;
    }
    return 0;
}

// TSectionReport: the printed (and RTF-exported) report of the section items chosen in the sections
// catalogue's print dialog. In list mode one table row per section with the columns of the section list
// ("SectionItemsTitle", layout "SectionTableReport"); in detail mode one block per section: its heading, the
// description of its element and, when the element has duct pieces, a table of them ("SectionsListTitle",
// layout "SectionsListReport") whose column titles are repeated on every page the table continues on.
//
// Each section's pressure loss is computed again at its stored flow before it is printed, so that the values
// are current; a section whose loss cannot be computed is printed with the values it has, and a section that
// holds no calculated flow is printed without flow and loss. The title names the operating mode the project
// stands in.
#pragma once
#include "results/ui/Report.h"

#include <memory>

class TNormalSection;

class TSectionReport : public TBReport {
public:
    TSectionReport(std::vector<Reference> items, TDataModuleForm* store, const QRect& margins,
                   QPagedPaintDevice* printer = nullptr);
    ~TSectionReport() override;

    int PrintPart(ReportPart part, QRect& rect) override;
    int ExportPart(ReportPart part, TClipboardStream* stream) override;
    DBItem* CurrentItem(bool create) override;
    void CellText(int column, QString& text) override;

    const TListHeaderFormat& SubElementFormat() const { return subFormat_; }

private:
    // Height of the heading in the item stream with the element's description below it.
    int HeadingBlockHeight(const QRect& rect);
    enum Stage { Heading = 0, Description = 1, TableHeading = 2, Rows = 3, Done = 4 };
    // The item was just fetched: its loss computed, the block's stages from the start.
    void BeginItem();
    // Moves to stage (skipping what is empty) and fills the item RTF stream for it.
    void EnterStage(int stage);
    int PrintDetail(QRect& rect);
    int ExportDetail(TClipboardStream& stream);
    size_t SubElementCount() const;

    std::unique_ptr<TNormalSection> section_;
    TListHeaderFormat subFormat_;
    int stage_ = Heading;
    int16_t subRow_ = 0;
    int itemsBegun_ = 0;  // items of this run whose block was begun (the first one does not force a page)
};

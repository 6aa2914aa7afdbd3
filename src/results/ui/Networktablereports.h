// The printed point and section tables of a calculated network. The print dialog of a result window lists
// the window's rows; each chosen row becomes a reference whose key is its position in that list (the root,
// which stands for the whole window, has key -1 and is passed over). The point report takes the rows from
// the network's tree ("NetworkPointsTitle", layout "NetworkPointsTableReport"), the section report from the
// window's rows in their shown order ("NetworkSectionsTitle", layout "NetworkSectionsTableReport").
#pragma once
#include "results/ui/Report.h"

class TGrafEdge;
class TGrafNode;
class THydraulic;
class TNetworkPointsTableViewForm;
class TNetworkSectionsTableViewForm;

class TNetworkPointsTableReport : public TBReport {
public:
    TNetworkPointsTableReport(std::vector<Reference> items, TNetworkPointsTableViewForm* window, const QRect& margins,
                              QPagedPaintDevice* printer = nullptr);
    bool NextItem() override;
    int PrintPart(ReportPart part, QRect& rect) override;
    int ExportPart(ReportPart part, TClipboardStream* stream) override;
    void CellText(int column, QString& text) override;

private:
    TNetworkPointsTableViewForm* window_;
    const TGrafNode* node_ = nullptr;
};

class TNetworkSectionsTableReport : public TBReport {
public:
    TNetworkSectionsTableReport(std::vector<Reference> items, TNetworkSectionsTableViewForm* window,
                                const QRect& margins, QPagedPaintDevice* printer = nullptr);
    bool NextItem() override;
    int PrintPart(ReportPart part, QRect& rect) override;
    void CellText(int column, QString& text) override;

private:
    TNetworkSectionsTableViewForm* window_;
    const TGrafEdge* edge_ = nullptr;
};

// Registers the makers of the item and result reports with the print dialog (once at start-up).
void InstallReports();

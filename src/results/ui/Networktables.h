// The result tables of a calculated network: the point table (one row per point of the spanning tree with
// its pressure) and the section table (one row per tree section, then one per loop section, with the values
// of its element). Both follow their column formats ("NetworkPointsTitle", "NetworkSectionsTitle") with the
// user's layouts, are refilled from the network on every refresh (rows sorted by their first column), copy
// themselves to the clipboard (Export), and say in their caption when the calculation did not converge.
// A double-click (Enter, space) on a section row edits the section inside the network, which is then
// recalculated (when recalculation is on) and stored.
//
// TNewNetworkTableForm is the small chooser of a further table in network mode.
#pragma once
#include <QDialog>
#include <QWidget>
#include <cstdint>

class QMenu;
class QRadioButton;
class TFormatTable;
class TGrafEdge;
class TNetwork;
class TNetworkTree;

class TNetworkTableViewBase : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 241;  // the page F1 opens while a result table is active
    TNetworkTableViewBase(QWidget* owner, uint32_t treeNumber, TNetwork* network, const char* objectName,
                          const QString& formatName, const QString& layoutName, const QString& captionKey);
    ~TNetworkTableViewBase() override;

    // Refills the rows from the network and restores the selected row.
    void RefreshTable();
    Q_INVOKABLE void RefreshChildWindow() { RefreshTable(); }
    // Copies the whole table, as shown, to the clipboard (RTF, text, spreadsheet XML and an HTML table).
    void ExportClick();
    // Opens the print dialog for the table's rows (the main window's print command while the table is active).
    virtual void PrintTable() = 0;
    Q_INVOKABLE void PrintWindow() { PrintTable(); }

    TFormatTable* ItemsView = nullptr;
    QMenu* EditMenu = nullptr;
    TNetwork* Network() const { return network_; }
    uint32_t TreeNumber() const { return treeNumber_; }
    const TNetworkTree* Tree() const;

protected:
    virtual void Fill() = 0;
    // The print dialog of a result window for the item names, modal; kind 0 points, 1 sections.
    void ShowPrintDialog(const QStringList& names, int tableKind);
    void UpdateCaption();

    TNetwork* network_;
    uint32_t treeNumber_;
    QString captionKey_;
};

class TNetworkPointsTableViewForm : public TNetworkTableViewBase {
    Q_OBJECT
public:
    TNetworkPointsTableViewForm(QWidget* owner, uint32_t treeNumber, TNetwork* network);
    void PrintTable() override;

protected:
    void Fill() override;
};

class TNetworkSectionsTableViewForm : public TNetworkTableViewBase {
    Q_OBJECT
public:
    TNetworkSectionsTableViewForm(QWidget* owner, uint32_t treeNumber, TNetwork* network);
    void PrintTable() override;
    // Edits the section of the selected row (nothing without a selection).
    void ItemsViewDblClick();
    // The edge a row's data stands for: below the point count the point's edge to its parent, else a loop
    // edge; null for a value out of range.
    const TGrafEdge* EdgeOfRow(int data) const;

protected:
    void Fill() override;
};

class TNewNetworkTableForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 240;
    explicit TNewNetworkTableForm(QWidget* owner);
    QRadioButton *ForwardPointsTable = nullptr, *ForwardSectionsTable = nullptr, *BackwardPointsTable = nullptr,
                 *BackwardSectionsTable = nullptr, *ConsumersTable = nullptr;
};

// The result tables of a calculated network (see Networktables.h).
#include "results/ui/Networktables.h"

#include "calc/Network.h"
#include "calc/Networkhost.h"
#include "calc/Networktree.h"
#include "calc/ui/Formattable.h"
#include "foundation/ui/Listheader.h"
#include "foundation/Clipboardstream.h"
#include "foundation/Vqlanguages.h"
#include "foundation/ui/Baseui.h"
#include "foundation/ui/Formtranslation.h"
#include "foundation/ui/Listheader.h"
#include "platform/Guard.h"
#include "project/Dbitem.h"
#include "project/Hydraulic.h"
#include "project/Hydraulictext.h"
#include "results/ui/Printing.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Shows the points and sections of a calculated network tree as tables that are rebuilt from the
// network on every refresh. The base class owns the table widget, the caption and the refresh
// sequence, and calls the derived Fill for the rows. Each row carries a number, not a pointer: the
// node index in the point table, and in the section table a number that EdgeOfRow turns into an
// edge. The derived constructors make the first refresh, since the base constructor cannot reach
// their Fill.
constexpr int kEditMenuGroup = 1;  // between the main window's File (0) and Lists (2) menus
}

namespace {
// The result tables alive, in the order they were made: a second table of one kind is told apart by its
// number in the caption.
QList<const TNetworkTableViewBase*>& LiveTables() {
    // A local static is built on first use, so the list is ready for the first table whatever the
    // order of static initialisation.
    static QList<const TNetworkTableViewBase*> tables;
    return tables;
}
}  // namespace

TNetworkTableViewBase::TNetworkTableViewBase(QWidget* owner, uint32_t treeNumber, TNetwork* network,
                                             const char* objectName, const QString& formatName,
                                             const QString& layoutName, const QString& captionKey)
    : QWidget(owner), network_(network), treeNumber_(treeNumber), captionKey_(captionKey) {
    setObjectName(QLatin1String(objectName));
    // Closing destroys the table and the destructor takes it off LiveTables; a pointer kept
    // elsewhere is dead from then on.
    setAttribute(Qt::WA_DeleteOnClose);
    setProperty("HelpContext", kHelpContext);
    LiveTables().append(this);
    resize(640, 360);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ItemsView = new TFormatTable(this);
    ItemsView->setObjectName(QStringLiteral("ItemsView"));
    layout->addWidget(ItemsView);
    EditMenu = new QMenu(QStringLiteral("Szerkesztés"), this);
    EditMenu->setObjectName(QStringLiteral("EditMenu"));
    EditMenu->menuAction()->setObjectName(QStringLiteral("EditMenu"));
    EditMenu->setProperty("GroupIndex", kEditMenuGroup);
    QAction* exportAction = EditMenu->addAction(QStringLiteral("Export"));
    exportAction->setObjectName(QStringLiteral("Export"));
    connect(exportAction, &QAction::triggered, this, [this] { Guarded([this] { ExportClick(); }); });
    TranslateForm(this);
    ListFontAttributes font(0, true);
    QFont listFont = ItemsView->font();
    font.ApplyToFont(listFont, false);
    ItemsView->setFont(listFont);
    ItemsView->SetFormat(formatName, layoutName);
    // Set last, so nothing done in SetFormat can lead to RefreshTable while this constructor runs.
    // Fill is pure virtual at that moment, and calling it would end the program.
    ItemsView->ColumnsChanged = [this] { RefreshTable(); };
}

// Null when there is no network, when the number lies outside the Trees array, or when that place
// holds no tree. Callers have to test the result before they read nodes.
const TNetworkTree* TNetworkTableViewBase::Tree() const {
    if (!network_ || treeNumber_ >= uint32_t(TNetworkGraf::TreeCount)) return nullptr;
    return network_->Graf.Trees[treeNumber_].get();
}

TNetworkTableViewBase::~TNetworkTableViewBase() { LiveTables().removeAll(this); }

// The number counts the earlier live tables with the same key and tree: the first shows none, the
// second gets (2). Closing a table does not rename the others, so a third one keeps (3) until its
// own next refresh makes it (2).
void TNetworkTableViewBase::UpdateCaption() {
    QString caption = LangText(captionKey_, int(treeNumber_));
    int ordinal = 1;
    for (const TNetworkTableViewBase* t : LiveTables()) {
        if (t == this) break;
        if (t->captionKey_ == captionKey_ && t->treeNumber_ == treeNumber_) ++ordinal;
    }
    if (ordinal > 1) caption += QStringLiteral(" (%1)").arg(ordinal);
    // Values of a calculation that did not converge are the last finite ones: the caption says so.
    if (network_ && network_->IsCalculated() && !network_->Converged())
        caption += QStringLiteral(" - ") + LangText(QStringLiteral("IDS_NOTCONVERGED"));
    setWindowTitle(caption);
}

// The rows are cleared and rebuilt with painting off, then sorted, and only then is the old
// selection looked up, because sorting moves rows. The selection is kept as row data, not as a
// position: the row with data 7 is found again wherever it now stands. The caption comes last and
// so reflects the present state of the calculation.
void TNetworkTableViewBase::RefreshTable() {
    const QVariant selected = ItemsView->CurrentData();
    // After a change of the interface language the column titles are made again in the new one.
    ItemsView->Header()->FollowLanguage();
    ItemsView->setUpdatesEnabled(false);
    ItemsView->Clear();
    Fill();
    ItemsView->SortByCaption();
    ItemsView->setUpdatesEnabled(true);
    if (selected.isValid()) ItemsView->SelectData(selected);
    UpdateCaption();
}

void TNetworkTableViewBase::ExportClick() {
    // The table as it is shown: its columns, titles, units and digits, and its rows in their order.
    ItemsView->Header()->ExportTableAction();
}

void TNetworkTableViewBase::ShowPrintDialog(const QStringList& names, int tableKind) {
    // The full caption goes along, with its number and the note on convergence; the dialog uses it
    // as the text of its root and as the proposed title.
    TPrintingForm dialog(this, network_, names, windowTitle(), tableKind);
    ReadFormPlacement(&dialog);
    dialog.exec();
    WriteFormPlacement(&dialog);
}

// ---- points ----

TNetworkPointsTableViewForm::TNetworkPointsTableViewForm(QWidget* owner, uint32_t treeNumber, TNetwork* network)
    // text keys: IDS_BV_NETWORKPOINTSPART+0
    : TNetworkTableViewBase(owner, treeNumber, network, "NetworkPointsTableViewForm",
                            QStringLiteral("NetworkPointsTitle"), QStringLiteral("NetworkPointsTitle1"),
                            QStringLiteral("IDS_BV_NETWORKPOINTSPART+")) {
    RefreshTable();
}

// A hidden column is skipped without leaving a blank, so SubItems holds one text for each visible
// column besides the caption. The column with ID 0 becomes the caption wherever it stands in the
// layout.
void TNetworkPointsTableViewForm::Fill() {
    const TNetworkTree* tree = Tree();
    if (!tree) return;
    const TListHeaderFormat& format = ItemsView->Format();
    for (int i = 0; i < tree->NodeCount(); ++i) {
        const TGrafNode& node = tree->GetNode(i);
        TListRow row;
        for (short pos = 0; pos < format.ColumnCount; ++pos) {
            const TListHeaderFormatCol* column = format.GetColumn(pos);
            if (!column || !column->Visible) continue;
            QString text;
            node.CellText(*column, text);
            if (column->ID == 0)
                row.Caption = text;
            else
                row.SubItems << text;
        }
        // The node index stays with the row through sorting and so still leads to its point.
        ItemsView->AddRow(row, i);
    }
}

void TNetworkPointsTableViewForm::PrintTable() {
    const TNetworkTree* tree = Tree();
    if (!tree) return;
    QStringList names;
    // Tree order is used here, not the sorted order on screen: the dialog makes the position of a
    // name its key, and the report reads that key as a node index. Sorting these names would print
    // other points than the ones chosen.
    for (int i = 0; i < tree->NodeCount(); ++i) names << tree->GetNode(i).NameKey();
    ShowPrintDialog(names, 0);
}

// ---- sections ----

TNetworkSectionsTableViewForm::TNetworkSectionsTableViewForm(QWidget* owner, uint32_t treeNumber, TNetwork* network)
    // text keys: IDS_BV_NETWORKSECTIONSPART+0
    : TNetworkTableViewBase(owner, treeNumber, network, "NetworkSectionsTableViewForm",
                            QStringLiteral("NetworkSectionsTitle"), QStringLiteral("NetworkSectionsTitle2"),
                            QStringLiteral("IDS_BV_NETWORKSECTIONSPART+")) {
    connect(ItemsView, &TFormatTable::RowActivated, this, [this] { Guarded([this] { ItemsViewDblClick(); }); });
    RefreshTable();
}

// Numbers run through the nodes first and the chords after them. With 5 nodes and 2 chords, 1 to 4
// give the edges of those nodes, 5 and 6 give chords 0 and 1, and 7 gives null. Number 0 is the
// root, which has no parent and so no edge.
const TGrafEdge* TNetworkSectionsTableViewForm::EdgeOfRow(int data) const {
    const TNetworkTree* tree = Tree();
    if (!tree || data < 0) return nullptr;
    if (data < tree->NodeCount()) return data == 0 ? nullptr : &tree->GetNode(data).Edge;
    const size_t chord = size_t(data - tree->NodeCount());
    return chord < tree->Chords.size() ? &tree->Chords[chord].Edge : nullptr;
}

void TNetworkSectionsTableViewForm::Fill() {
    const TNetworkTree* tree = Tree();
    if (!tree) return;
    const TListHeaderFormat& format = ItemsView->Format();
    const int rows = tree->NodeCount() + int(tree->Chords.size());
    // Starts at 1 because number 0 is the root and stands for no section.
    for (int data = 1; data < rows; ++data) {
        const TGrafEdge* edge = EdgeOfRow(data);
        if (!edge) continue;
        // May be null; the row is still added, but only its name and description are filled.
        const THydraulic* h = edge->GetHydraulic();
        TListRow row;
        for (short pos = 0; pos < format.ColumnCount; ++pos) {
            const TListHeaderFormatCol* column = format.GetColumn(pos);
            if (!column || !column->Visible) continue;
            QString text;
            if (pos == 0)
                text = edge->SectionName();
            else if (column->ID == 30)
                text = edge->Description();
            else if (h)
                GetColumnText(*h, column, text);
            if (pos == 0)
                row.Caption = text;
            else
                row.SubItems << text;
        }
        ItemsView->AddRow(row, data);
    }
}

void TNetworkSectionsTableViewForm::PrintTable() {
    QStringList names;
    // Shown order is right here, since the section report looks each position up in ItemsView
    // again.
    for (int row = 0; row < ItemsView->RowCount(); ++row) names << ItemsView->CellText(row, 0);
    ShowPrintDialog(names, 1);
}

void TNetworkSectionsTableViewForm::ItemsViewDblClick() {
    const QVariant data = ItemsView->CurrentData();
    if (!data.isValid() || !network_) return;
    const TGrafEdge* edge = EdgeOfRow(data.toInt());
    // A false result from the editor ends the command before anything is stored.
    if (!edge || !edge->EditSection(this)) return;
    // There may be no host; the edit is then stored with recalculation off.
    const TNetworkModeHost* host = NetworkModeHost();
    StoreSectionEdit(*network_, *edge, host && host->IsRecalcEnabled());
}

// ---- table chooser ----

TNewNetworkTableForm::TNewNetworkTableForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("NewNetworkTableForm"));
    setWindowTitle(QStringLiteral("Új táblázat"));
    auto* layout = new QVBoxLayout(this);
    // The buttons share one parent, so Qt treats them as one exclusive group. The pointer is taken
    // by reference so that the lambda sets the member itself.
    auto radio = [this, layout](QRadioButton*& button, const char* name, const QString& text) {
        button = new QRadioButton(text, this);
        button->setObjectName(QLatin1String(name));
        layout->addWidget(button);
    };
    radio(ForwardPointsTable, "ForwardPointsTable", QString());
    radio(ForwardSectionsTable, "ForwardSectionsTable", QString());
    radio(BackwardPointsTable, "BackwardPointsTable", QString());
    radio(BackwardSectionsTable, "BackwardSectionsTable", QString());
    radio(ConsumersTable, "ConsumersTable", QString());
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Mégse"), this);
    cancel->setObjectName(QStringLiteral("Button2"));
    auto* help = new QPushButton(QStringLiteral("Súgó"), this);
    help->setObjectName(QStringLiteral("Button3"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { Guarded([] { ShowHelp(kHelpContext); }); });
    TranslateForm(this);
    // These texts are set after TranslateForm, so they are the final ones; the buttons were made
    // with empty texts.
    ForwardPointsTable->setText(LangText(QStringLiteral("IDS_BV_NETWORKPOINTSPART+0")));
    ForwardSectionsTable->setText(LangText(QStringLiteral("IDS_BV_NETWORKSECTIONSPART+0")));
    // Hidden widgets take no room in the layout, and the members stay valid pointers for callers
    // that read them.
    BackwardPointsTable->hide();
    BackwardSectionsTable->hide();
    ConsumersTable->hide();
    // One choice is on from the start and an exclusive group cannot be emptied by clicking, so OK
    // finds a selection.
    ForwardPointsTable->setChecked(true);
}

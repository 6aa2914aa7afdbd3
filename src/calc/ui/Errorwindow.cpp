// The error window (see Errorwindow.h).
#include "calc/ui/Errorwindow.h"

#include "calc/Network.h"
#include "calc/Networkhost.h"
#include "calc/ui/Formattable.h"
#include "foundation/ui/Listheader.h"
#include "foundation/Vqlanguages.h"
#include "foundation/ui/Baseui.h"
#include "foundation/ui/Formtranslation.h"
#include "platform/Guard.h"
#include "project/Dbitem.h"
#include "project/Myprojektdb.h"
#include "project/Projecthost.h"
#include "project/Section.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <algorithm>
#include <QSplitter>
#include <QTreeWidget>

namespace {
// Shows the collected messages by category, with a tree of counted categories beside a table of
// the selected category's messages. FillTree builds tree_ and, in the same order, the shown items
// in nodes_, and UpdateLabels then writes the counted texts. A selection runs through
// CategoryChanged, which keeps the category's text and code for RefillTable. The message index
// stored as row data leads from the table back to the message in ItemModify. RefreshItems rebuilds
// both sides and puts the selection back by its position in nodes_.
constexpr int kCodeRole = Qt::UserRole + 1;
}

TErrorMDIForm::TErrorMDIForm(QWidget* owner, TDataModuleForm* store) : QWidget(owner), store_(store) {
    setObjectName(QStringLiteral("ErrorMDIForm"));
    setProperty("HelpContext", 13);  // the page F1 opens while the window is active
    setAttribute(Qt::WA_DeleteOnClose);
    resize(565, 335);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    layout->addWidget(splitter);
    TreeView = new QTreeWidget(splitter);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    TreeView->setMinimumWidth(50);
    TreeView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ItemsView = new TFormatTable(splitter);
    ItemsView->setObjectName(QStringLiteral("ItemsView"));
    splitter->addWidget(TreeView);
    splitter->addWidget(ItemsView);
    splitter->setSizes({201, 364});
    splitter->setStretchFactor(1, 1);
    TranslateForm(this);
    // text keys: IDS_PRINTCATEGORY+7
    setWindowTitle(LangText(QStringLiteral("IDS_PRINTCATEGORY+7")));
    ListFontAttributes font(0, true);
    QFont listFont = ItemsView->font();
    font.ApplyToFont(listFont, false);
    TreeView->setFont(listFont);
    ItemsView->setFont(listFont);
    ItemsView->SetFormat(QStringLiteral("ErrorTitle"), QStringLiteral("ErrorList"));
    // The rows hold one text per shown column, so a changed column set needs them built again from
    // the messages.
    ItemsView->ColumnsChanged = [this] { RefillTable(); };
    FillTree();
    UpdateLabels();
    // The tree is as wide as its longest category label (at least its designed 201 pixels), so that no
    // label is cut; the window grows by what the tree needs beyond that.
    int widest = 0;
    for (QTreeWidgetItemIterator it(TreeView); *it; ++it) {
        // The depth starts at 1 because the tree indents its top-level items as well; a label two
        // levels down is measured with three indentations.
        int depth = 1;
        for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent()) ++depth;
        widest = std::max(widest, QFontMetrics((*it)->font(0)).horizontalAdvance((*it)->text(0)) +
                                      depth * TreeView->indentation());
    }
    // With a frame of 1, a widest label of 250 gives 250 + 2 + 48 = 300 and a window 664 wide; a
    // label of 120 stays at the minimum of 201.
    const int treeWidth = std::max(201, widest + 2 * TreeView->frameWidth() + 48);
    splitter->setSizes({treeWidth, 364});
    resize(treeWidth + 364, 335);
    // Connected after the tree is filled and labelled, so those steps do not run CategoryChanged;
    // the selection made below does, and so sets the caption and fills the table.
    connect(TreeView, &QTreeWidget::currentItemChanged, this, [this] { Guarded([this] { CategoryChanged(); }); });
    connect(ItemsView, &TFormatTable::RowActivated, this, [this] { Guarded([this] { ItemModify(); }); });
    // The window opens on the first category (in the tree's order) that holds messages.
    for (QTreeWidgetItemIterator it(TreeView); *it; ++it) {
        // The iterator follows the sorted display while nodes_ keeps the order of tree_, so the
        // position is found by the item's pointer and not by counting.
        const auto at = std::find(nodes_.begin(), nodes_.end(), *it);
        if (at == nodes_.end()) continue;
        const TErrorCategoryNode& node = tree_.Nodes[size_t(at - nodes_.begin())];
        // A node of code 0 is passed over even when it has a total, because RefillTable shows no
        // messages for that code.
        if (node.Code != 0 && node.Total > 0) {
            TreeView->setCurrentItem(*it);
            break;
        }
    }
}

// Rebuilds the category items from scratch. A parent must come before its children in tree_.Nodes,
// because a child takes its parent item from nodes_, which holds just the items created so far.
void TErrorMDIForm::FillTree() {
    tree_.Clear();
    FillCategoryTree(tree_);
    // Clearing the tree deletes its items, so the pointers in nodes_ are dropped with them; an
    // item pointer kept from before this call must not be used afterwards.
    TreeView->clear();
    nodes_.clear();
    for (const TErrorCategoryNode& node : tree_.Nodes) {
        QTreeWidgetItem* item = node.Parent < 0 ? new QTreeWidgetItem(TreeView) : new QTreeWidgetItem(nodes_[size_t(node.Parent)]);
        item->setText(0, node.Text);
        item->setData(0, kCodeRole, node.Code);
        nodes_.push_back(item);
    }
    TreeView->expandAll();
}

void TErrorMDIForm::UpdateLabels() {
    UpdateCategoryCounts(tree_, TGlobalMessages::Instance(), store_ != nullptr);
    // With sorting on, a changed text could move its item at once; it stays off until the labels
    // are written, and the tree is then sorted in one go.
    TreeView->setSortingEnabled(false);
    for (size_t i = 0; i < tree_.Nodes.size(); ++i) {
        QTreeWidgetItem* item = nodes_[i];
        item->setText(0, tree_.Nodes[i].Text);
        QFont font = item->font(0);
        // The test reads the finished label: one ending in "[0]" is normal, while "[3]" and also
        // "[10]" are bold.
        font.setBold(!tree_.Nodes[i].Text.endsWith(QStringLiteral("[0]")));
        item->setFont(0, font);
    }
    TreeView->setSortingEnabled(true);
    TreeView->sortItems(0, Qt::AscendingOrder);
}

// Joins the labels from the top category down to the selected one, so a child "B [3]" below "A
// [5]" gives "A [5] - B [3]".
void TErrorMDIForm::UpdateCaption() {
    QStringList parts;
    for (QTreeWidgetItem* item = TreeView->currentItem(); item; item = item->parent()) parts.prepend(item->text(0));
    setWindowTitle(parts.isEmpty() ? LangText(QStringLiteral("IDS_PRINTCATEGORY+7")) : parts.join(QStringLiteral(" - ")));
}

void TErrorMDIForm::CategoryChanged() {
    UpdateCaption();
    QTreeWidgetItem* item = TreeView->currentItem();
    if (!item) {
        categoryText_.clear();
        categoryCode_ = 0;
        ItemsView->Clear();
        return;
    }
    categoryText_ = item->text(0);
    categoryCode_ = item->data(0, kCodeRole).toInt();
    RefillTable();
}

// Fills the table from categoryText_ and categoryCode_, not from the tree's selection, so both
// must be set before the call. An empty text or code 0 leaves the table empty.
void TErrorMDIForm::RefillTable() {
    ItemsView->setUpdatesEnabled(false);
    ItemsView->Clear();
    if (!categoryText_.isEmpty() && categoryCode_ != 0) {
        // The table's own format is passed along so that the row texts match its shown columns;
        // the index becomes the row's data, which ItemModify reads back.
        for (const auto& [row, index] : TGlobalMessages::Instance().FillList(categoryCode_, &ItemsView->Format()))
            ItemsView->AddRow(row, index);
        ItemsView->SortByCaption();
    }
    ItemsView->setUpdatesEnabled(true);
}

void TErrorMDIForm::RefreshItems() {
    // The category names are language texts: rebuilt, so that a change of the interface language shows.
    const auto at = std::find(nodes_.begin(), nodes_.end(), TreeView->currentItem());
    // The selection is kept as a position because FillTree deletes the items; nodes_.size() stands
    // for no selection.
    const size_t selected = at == nodes_.end() ? nodes_.size() : size_t(at - nodes_.begin());
    // The signals stay blocked through the rebuild, so CategoryChanged does not run for the
    // cleared or restored selection; the caption, the category text and the table are brought up
    // to date by hand below.
    const QSignalBlocker blocker(TreeView);
    ItemsView->Header()->FollowLanguage();
    FillTree();
    UpdateLabels();
    if (selected < nodes_.size()) TreeView->setCurrentItem(nodes_[selected]);
    UpdateCaption();
    if (QTreeWidgetItem* item = TreeView->currentItem()) categoryText_ = item->text(0);
    RefillTable();
}

// Takes the first node with the code. A change of the current item shows its messages through
// CategoryChanged.
bool TErrorMDIForm::SelectCode(int code) {
    for (size_t i = 0; i < tree_.Nodes.size(); ++i) {
        if (tree_.Nodes[i].Code != code) continue;
        TreeView->setCurrentItem(nodes_[i]);
        return true;
    }
    return false;
}

void TErrorMDIForm::ResetChildWindow() { close(); }

void TErrorMDIForm::ItemModify() {
    const QVariant data = ItemsView->CurrentData();
    if (!data.isValid()) return;
    const int index = data.toInt();
    TGlobalMessages& messages = TGlobalMessages::Instance();
    bool changed = false;
    // A held network decides the way of editing; the project store is used just when there is
    // none.
    if (TNetwork* network = HeldNetwork()) {
        // In network mode the section is edited inside the held network, also for the check's messages,
        // which name a loaded section by its name and group; the edit is stored with it.
        const TGrafEdge* edge = messages.EdgeOf(index);
        if (edge && messages.EditThroughGraph(this, index)) {
            StoreSectionEdit(*network, *edge, NetworkModeHost()->IsRecalcEnabled());
            return;  // the child windows were refreshed
        }
    } else {
        int16_t type = 0;
        // The dialog works on a section object owned here, so a cancelled dialog drops it without
        // touching the store.
        std::unique_ptr<TNormalSection> section = messages.LoadItem(index, type);
        TDataModuleForm* store = OpenProjectStore();
        if (section && store && section->Modify(this)) {
            TStoreStep step(*store, LangText(QStringLiteral("IDS_SSMODIFY")) + section->GetName());
            // The entry may have gone while the dialog was open.
            if (store->FindTable(TNormalSection::ItemKind, section->GetGroupKey(), section->GetName())) {
                section->SaveToProject(*store);
                changed = true;
            }
        }
    }
    // Reached with changed set just after a save to the store. The host refreshes its windows
    // where there is one; without a host this window refreshes itself.
    if (changed) {
        if (TProjectHost* host = ProjectHost())
            host->RefreshChildWindows();
        else
            RefreshItems();
    }
}

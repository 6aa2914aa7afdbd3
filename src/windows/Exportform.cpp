// The item selection dialog: check tree, iteration over the chosen items, and the import mode's editing.
#include "windows/Exportform.h"

#include "foundation/Clipboardstream.h"
#include "foundation/Vqlanguages.h"
#include "foundation/ui/Baseui.h"
#include "foundation/ui/Formtranslation.h"
#include "platform/Guard.h"
#include "platform/Messagebox.h"
#include "project/Myprojektdb.h"
#include "project/ui/Hierarchy.h"
#include "project/ui/Qtgrouptree.h"
#include "windows/Inplaceedit.h"
#include "windows/Modalrun.h"
#include "windows/Newgroup.h"

#include <QApplication>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

using namespace GroupNodes;

namespace {
// Build stores the export value in the HelpContext property and the import constructor overwrites
// it, so a delete dialog opens the export help.
constexpr int kExportHelp = 112, kImportHelp = 113;

void Warn(const char* key) { ShowMessageBox(LangText(QLatin1String(key)), MessageBoxFlags::IconWarning); }

// The tree of the dialog: in import mode nodes are dragged onto groups; the dialog decides.
class TCheckTree : public QTreeWidget {
public:
    TCheckTree(QWidget* parent, TExportForm* form) : QTreeWidget(parent), form_(form) {}

protected:
    // The base call runs the whole drag and returns after the drop, so dragged_ is set for just
    // that time. It stays null for a drag that began elsewhere.
    void startDrag(Qt::DropActions actions) override {
        dragged_ = currentItem();
        QTreeWidget::startDrag(actions);
        dragged_ = nullptr;
    }
    void dragMoveEvent(QDragMoveEvent* event) override {
        QTreeWidgetItem* target = itemAt(event->position().toPoint());
        if (event->source() == this && dragged_ && form_->CanDrop(target, dragged_))
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void dropEvent(QDropEvent* event) override {
        QTreeWidgetItem* target = itemAt(event->position().toPoint());
        QTreeWidgetItem* node = dragged_;
        // If the drag ended as a move, the base startDrag would remove the source rows afterwards
        // and with them the node that DropNode has just placed.
        event->setDropAction(Qt::IgnoreAction);  // the dialog moves the node itself
        event->accept();
        if (event->source() == this && node) Guarded([&] { form_->DropNode(target, node); });
    }

private:
    TExportForm* form_;
    QTreeWidgetItem* dragged_ = nullptr;
};

void SortTree(QTreeWidget* tree) { tree->sortItems(0, Qt::AscendingOrder); }
}  // namespace

TExportForm::TExportForm(QWidget* owner, int16_t mode, const QString& title, int16_t itemKind, int16_t groupKind,
                         TDataModuleForm* store)
    : QDialog(owner), store_(store), groupKind_(groupKind), itemKind_(itemKind), mode_(mode) {
    // Delete mode passes its complete caption. Otherwise the empty string keeps the title Build
    // has set, and the category title is appended to it at the end.
    Build(mode == DeleteMode ? LangText(QStringLiteral("IDS_DELETETITLE")) + title : QString());
    // No store is handed over here, unlike in the import constructor: the items already belong to
    // the project, so ticking them needs no name check against it.
    hierarchy_ = std::make_unique<THierarchy>(ItemView, nullptr, groupKind, itemKind);
    if (store_) {
        TQtGroupTree tree(ItemView, true);
        const int root = store_->BuildGroupTree(groupKind, title, tree, true);
        store_->AddItemsToGroupTree(itemKind, tree, root);
    }
    SortTree(ItemView);
    if (QTreeWidgetItem* root = ItemView->topLevelItem(0)) root->setExpanded(true);
    if (mode != DeleteMode) setWindowTitle(windowTitle() + title);
}

TExportForm::TExportForm(QWidget* owner, const QList<TClipboardRecord>& records, const QString& title,
                         int16_t itemKind, int16_t groupKind, TDataModuleForm* store)
    : QDialog(owner), store_(store), groupKind_(groupKind), itemKind_(itemKind), mode_(ImportMode) {
    Build(LangText(QStringLiteral("IDS_IMPORTTITLE")) + title);
    setProperty("HelpContext", kImportHelp);
    hierarchy_ = std::make_unique<THierarchy>(ItemView, store, groupKind, itemKind);
    TQtGroupTree tree(ItemView, true);
    QTreeWidgetItem* root = TQtGroupTree::Item(tree.AddChild(nullptr, title, 1));
    // Each record's path is walked down from the root, reusing a group of the same name and adding
    // it where there is none. With "A\nB" and then "A\nC", the second record finds A and adds just
    // C beside B. Empty path components are skipped.
    for (const TClipboardRecord& r : records) {
        QTreeWidgetItem* at = root;
        QString path = r.GroupPath;
        while (!path.isEmpty()) {
            const QString part = SplitFirstPathComponent(path, QLatin1Char('\n'));
            if (part.isEmpty()) continue;
            QTreeWidgetItem* found = nullptr;
            for (int i = 0; i < at->childCount() && !found; ++i)
                if (IsGroupNode(at->child(i)) && at->child(i)->text(0) == part) found = at->child(i);
            at = found ? found : TQtGroupTree::Item(tree.AddChild(at, part, 1));
        }
        // The position is stored negated, while the groups built here carry 1. A record at 120
        // gets -120, and NextImportItem turns it back into 120.
        tree.AddChild(at, r.Name, -r.DataPosition);
    }
    // Qt items are editable by flag, one by one, so a node added later has to set the flag itself,
    // as CreateGroupUnder does.
    for (QTreeWidgetItemIterator it(ItemView); *it; ++it) (*it)->setFlags((*it)->flags() | Qt::ItemIsEditable);
    SortTree(ItemView);
    root->setExpanded(true);
    // This hides the panel with both radio buttons. Import takes ticked items only, and OKClick
    // ignores AllButton in this mode.
    AllButton->parentWidget()->hide();
    ItemView->setEditTriggers(QAbstractItemView::EditKeyPressed);
    // The delegate hands the typed text to NodeEdited instead of writing it to the node, so a
    // refused name leaves the old one in place.
    ItemView->setItemDelegate(new TNameEditDelegate(ItemView, [this](const QModelIndex& index, const QString& oldText,
                                                                      const QString& newText) {
        NodeEdited(ItemView->itemFromIndex(index), oldText, newText);
    }));
    ItemView->setDragDropMode(QAbstractItemView::InternalMove);
    ItemView->setDragEnabled(true);
    ItemView->setAcceptDrops(true);
    ItemView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ItemView, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { ShowPopup(p); });
}

// Defined here because the header only forward-declares THierarchy, and the unique_ptr needs the
// complete type to delete it.
TExportForm::~TExportForm() = default;

// Shared by both constructors. It creates the widgets they go on to use, so it must run before
// hierarchy_ is created and the tree is filled.
void TExportForm::Build(const QString& caption) {
    setObjectName(QStringLiteral("ExportForm"));
    setWindowTitle(QStringLiteral("Export - "));
    setProperty("HelpContext", kExportHelp);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("TopPanel"));
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    AllButton = new QRadioButton(QStringLiteral("Minden tétel"), top);
    AllButton->setObjectName(QStringLiteral("AllButton"));
    SelectedButton = new QRadioButton(QStringLiteral("Csak a kijelöltek"), top);
    SelectedButton->setObjectName(QStringLiteral("SelectedButton"));
    AllButton->setChecked(true);
    topLayout->addWidget(AllButton);
    topLayout->addWidget(SelectedButton);
    topLayout->addStretch();
    layout->addWidget(top);
    ItemView = new TCheckTree(this, this);
    ItemView->setObjectName(QStringLiteral("ItemView"));
    ItemView->setHeaderHidden(true);
    ItemView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ItemView->setExpandsOnDoubleClick(false);
    // Mouse events of an item view arrive at its viewport, so the filter has to sit there and not
    // on the tree itself.
    ItemView->viewport()->installEventFilter(this);
    layout->addWidget(ItemView, 1);
    HintLabel = new QLabel(QStringLiteral("Csoport kijelölése: Shift + dupla kattintás"), this);
    HintLabel->setObjectName(QStringLiteral("HintLabel"));
    HintLabel->setWordWrap(true);
    layout->addWidget(HintLabel);
    layout->addLayout(OkCancelHelpRow(this, OK, Cancel, Help));
    connect(OK, &QPushButton::clicked, this, [this] { Guarded([this] { OKClick(); }); });
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Help, &QPushButton::clicked, this, [this] { Guarded([this] { HelpClick(); }); });
    connect(ItemView, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* node) {
        Guarded([&] { ItemViewDoubleClick(node, shiftHeld_); });
    });
    // While Shift is held a double click on a group ticks it instead of folding it.
    connect(ItemView, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* node) {
        if (shiftHeld_) node->setExpanded(true);
    });
    connect(ItemView, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) {
        if (shiftHeld_ && node != ItemView->topLevelItem(0)) node->setExpanded(false);
    });
    resize(420, 480);
    TranslateForm(this);
    // Set after TranslateForm, so that translating the form cannot replace a caption built by the
    // caller.
    if (!caption.isEmpty()) setWindowTitle(caption);
}

// Remembers Shift from the mouse event itself, because the itemDoubleClicked signal carries no
// modifiers. The event is passed on, so normal selection still works.
bool TExportForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ItemView->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick))
        shiftHeld_ = static_cast<QMouseEvent*>(event)->modifiers().testFlag(Qt::ShiftModifier);
    return QDialog::eventFilter(watched, event);
}

// Groups never qualify themselves; a ticked group counts through its items. Until OKClick has set
// all_, it is false and just ticked items qualify.
bool TExportForm::Qualifies(const QTreeWidgetItem* node) const {
    return node && !IsGroupNode(node) && (all_ || State(node) == Checked);
}

// cursor_ starts at -1 and is advanced before each look, so a call resumes behind the last node
// returned. After the end it keeps returning null until OKClick resets it.
QTreeWidgetItem* TExportForm::NextQualifying() {
    while (++cursor_ < order_.size())
        if (Qualifies(order_[cursor_])) return order_[cursor_];
    return nullptr;
}

// Returns false and leaves the outputs untouched when no chosen item is left. The path uses line
// breaks between groups, the same separator the import constructor splits on.
bool TExportForm::NextExportItem(QString& groupPath, int32_t& parentKey, QString& name) {
    QTreeWidgetItem* node = NextQualifying();
    if (!node) return false;
    groupPath = THierarchy::GroupPath(node, QLatin1Char('\n'));
    parentKey = node->parent() ? Data(node->parent()) : 0;
    name = node->text(0);
    return true;
}

// Path and name come from the tree as the user left it, so renames and drags take effect, while
// the data position still leads to the original record.
bool TExportForm::NextImportItem(QString& groupPath, QString& name, int32_t& dataPosition) {
    QTreeWidgetItem* node = NextQualifying();
    if (!node) return false;
    groupPath = THierarchy::GroupPath(node, QLatin1Char('\n'));
    name = node->text(0);
    dataPosition = -Data(node);
    return true;
}

bool TExportForm::HasSelection() const {
    for (QTreeWidgetItemIterator it(ItemView); *it; ++it)
        if (Qualifies(*it)) return true;
    return false;
}

void TExportForm::OKClick() {
    cursor_ = -1;
    // Must be set before HasSelection runs, since Qualifies reads it.
    all_ = mode_ != ImportMode && AllButton->isChecked();
    order_.clear();
    // The list holds plain node pointers, so no node may be deleted while the caller is still
    // fetching items.
    for (QTreeWidgetItemIterator it(ItemView); *it; ++it) order_.append(*it);
    // Import without a ticked item keeps the dialog open. Export and delete are accepted even
    // then, and the first NextExportItem call returns false.
    if (mode_ == ImportMode && !HasSelection()) {
        Warn("IDS_NOSELECTION");
        return;
    }
    accept();
}

void TExportForm::ItemViewDoubleClick(QTreeWidgetItem* node, bool shift) {
    if (!node) return;
    if (IsGroupNode(node) && !shift) return;
    // With "all items" still on, the tick would have no effect on what OKClick selects.
    SelectedButton->setChecked(true);
    if (hierarchy_->ToggleCheck(node)) Warn("IDS_CONFLICTEXISTEDNAMES");
}

// An item may go into any group. A group may not go into itself or its own subtree, which would
// cut it off from the tree; this also keeps the root in place, as all other nodes lie below it.
bool TExportForm::CanDrop(const QTreeWidgetItem* target, const QTreeWidgetItem* node) const {
    if (mode_ != ImportMode || !target || !node || !IsGroupNode(target)) return false;
    if (!IsGroupNode(node)) return true;
    return !IsSelfOrDescendant(target, node);
}

void TExportForm::DropNode(QTreeWidgetItem* target, QTreeWidgetItem* node) {
    // Checked again at the drop itself, not only while dragging.
    if (!CanDrop(target, node) || node->parent() == target) return;
    for (int i = 0; i < target->childCount(); ++i) {
        const QTreeWidgetItem* c = target->child(i);
        // Names clash only within one kind: a group and an item may both be called "Door" under
        // the same parent. The comparison is case-sensitive.
        if (IsGroupNode(c) == IsGroupNode(node) && c->text(0) == node->text(0)) {
            Warn("IDS_CONFLICTEXISTEDNAMES");
            return;
        }
    }
    if (hierarchy_->Move(target, node)) Warn("IDS_CONFLICTEXISTEDNAMES");
    SortTree(ItemView);
}

void TExportForm::NodeEdited(QTreeWidgetItem* node, const QString& oldText, QString newText) {
    // Compared before and after trimming, so adding just trailing spaces to a name changes
    // nothing. "Wall  " becomes "Wall", while leading spaces are kept.
    if (!node || newText == oldText) return;
    while (newText.endsWith(QLatin1Char(' '))) newText.chop(1);
    if (newText.isEmpty() || newText == oldText) return;
    if (!node->parent()) {
        Warn("IDS_ROOTNAMECANNOTCHANGE");
        return;
    }
    // Only group names are barred from holding a backslash; item names may contain one.
    if (IsGroupNode(node) && newText.contains(QLatin1Char('\\'))) {
        Warn("IDS_GROUPNAMESEPARATOR");
        return;
    }
    QTreeWidgetItem* parent = node->parent();
    for (int i = 0; i < parent->childCount(); ++i) {
        const QTreeWidgetItem* c = parent->child(i);
        if (c != node && IsGroupNode(c) == IsGroupNode(node) && c->text(0) == newText) {
            Warn("IDS_ITEMNAMEEXIST");
            return;
        }
    }
    node->setText(0, newText);
    // The new name changes the path of the node and everything below it, so ticks are checked
    // again, and only after the text is set.
    if (hierarchy_->Recheck(node)) Warn("IDS_CONFLICTEXISTEDNAMES");
    SortTree(ItemView);
}

// The menu disables this command for items, but the method is public and checks for itself.
void TExportForm::CreateGroupUnder(QTreeWidgetItem* node) {
    if (!IsGroupNode(node)) return;
    TNewGroupForm form(this, node, ItemView);
    if (RunModal(form) != QDialog::Accepted) return;
    auto* child = new QTreeWidgetItem(node);
    child->setText(0, form.EnteredName());
    // The same value the import constructor gives its groups, so later code treats both alike.
    SetData(child, 1);
    ShowCheck(child);
    child->setFlags(child->flags() | Qt::ItemIsEditable);
    THierarchy::UpdateParentStates(node);
    node->setExpanded(true);
    ItemView->setCurrentItem(child);
    SortTree(ItemView);
}

// The point is in viewport coordinates, which both itemAt and the mapping to the screen rely on. A
// dismissed menu returns null and matches neither action. Renaming the root can be started here,
// but NodeEdited refuses it.
void TExportForm::ShowPopup(const QPoint& at) {
    QTreeWidgetItem* node = ItemView->itemAt(at);
    if (!node) return;
    QMenu menu(this);
    QAction* create = menu.addAction(LangText(QStringLiteral("IDS_CREATEGROUP")));
    create->setEnabled(IsGroupNode(node));
    QAction* rename = menu.addAction(LangText(QStringLiteral("IDS_RENAMENODE")));
    QAction* chosen = menu.exec(ItemView->viewport()->mapToGlobal(at));
    if (chosen == create) Guarded([&] { CreateGroupUnder(node); });
    else if (chosen == rename) ItemView->editItem(node);
}

void TExportForm::HelpClick() { ShowHelp(property("HelpContext").toInt()); }

// The catalogue window: group tree, item list, commands, store steps, transfers, drag and drop, search.
#include "windows/ChildWin.h"

#include "calc/Globalerror.h"
#include "foundation/Clipboardstream.h"
#include "foundation/Listheaderformat.h"
#include "foundation/Stringtable.h"
#include "foundation/Vqlanguages.h"
#include "foundation/ui/Baseui.h"
#include "foundation/ui/Formtranslation.h"
#include "foundation/ui/Listheader.h"
#include "foundation/ui/Listrowmodel.h"
#include "foundation/ui/Listviewwithheader.h"
#include "platform/Exception.h"
#include "platform/Guard.h"
#include "platform/Messagebox.h"
#include "project/Dbitem.h"
#include "project/Grouppathdictionary.h"
#include "project/Myprojektdb.h"
#include "project/ui/Hierarchy.h"
#include "project/ui/Qtgrouptree.h"
#include "windows/Exportform.h"
#include "windows/Inplaceedit.h"
#include "windows/Modalrun.h"
#include "windows/Newgroup.h"
#include "windows/Searchreplace.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDrag>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

using namespace GroupNodes;

namespace {
// Runs the catalogue windows, each showing the group tree of one category beside the items of the
// chosen group. Choosing a node goes through OnChange, which sets groupName_ and groupKey_, to
// LoadGroupItems, which loads the group's items from the store and turns them into rows. Commands
// start in actions that call PrepareMenu before and after the handler; handlers change the store
// first and then patch the row or load the group again. The store works on a current record, so
// FindTable has to succeed right before CurrentName, CurrentId, LoadFromProject or SaveToProject.
// Mouse drags begin in eventFilter and come back through TCatalogueTree to AcceptsDrop and DropOn.
// The static list here lets other code find the open windows.
QList<TChildWinForm*>& Windows() {
    static QList<TChildWinForm*> windows;
    return windows;
}

// Menu group indexes: the window's menus sit between the main window's lists menu (2) and the rest (7).
constexpr int kEditGroupIndex = 3, kGroupGroupIndex = 4, kItemGroupIndex = 5;

// What differs between the two kinds of window; the constructor reads it once, and the rest of the
// class works with the kinds and formats taken from it.
struct CategorySetup {
    int16_t groupKind, itemKind;
    int singleFormatString, multiFormatString;
    const char* columnTemplate;
    const char* layoutName;
    int helpContext;
};

// A category other than Point gets the section setup, so a new category needs its own branch here.
CategorySetup SetupOf(int16_t category) {
    if (category == ItemCategory::Point)
        return {TDataModuleForm::KindPointGroup, TDataModuleForm::KindPoint, 511, 512, "PointItemsTitle", "PointList", 15};
    return {TDataModuleForm::KindSectionGroup, TDataModuleForm::KindSection, 501, 502, "SectionItemsTitle", "SectionList",
            10};
}

void Warn(const QString& key) { ShowMessageBox(LangText(key), MessageBoxFlags::IconWarning); }

// Leading blanks stay. A text of blanks alone comes back empty, which the rename methods take as
// nothing to do.
QString WithoutTrailingSpaces(QString text) {
    while (text.endsWith(QLatin1Char(' '))) text.chop(1);
    return text;
}

void ItemsChanged(int16_t category) { TGlobalMessages::Instance().ItemsChanged(category); }

// The parsed drag text of the window's own drags.
struct DragData {
    // The address of the window that began the drag. It is compared with this and never followed,
    // so a value from elsewhere does no harm beyond a refused drop.
    quintptr window = 0;
    int16_t kind = 0;
    // Key of the group that holds the dragged entry; 0 stands for the root.
    int32_t owner = 0;
    QString name;
};

// Reads "window kind owner name". The name is taken from the fourth field to the end, since it may
// hold blanks itself: "5000 4 7 Main pipe 2" gives owner 7 and the name "Main pipe 2". On false,
// out may already be partly filled and must not be used.
bool ParseDrag(const QMimeData* data, DragData& out) {
    if (!data || !data->hasFormat(TChildWinForm::DragMimeType)) return false;
    const QString text = QString::fromUtf8(data->data(TChildWinForm::DragMimeType));
    const QStringList parts = text.split(QLatin1Char(' '));
    if (parts.size() < 4) return false;
    bool ok1 = false, ok2 = false, ok3 = false;
    out.window = parts[0].toULongLong(&ok1);
    out.kind = int16_t(parts[1].toInt(&ok2));
    out.owner = parts[2].toInt(&ok3);
    out.name = text.section(QLatin1Char(' '), 3);
    return ok1 && ok2 && ok3;
}
}  // namespace

QList<TChildWinForm*> CatalogueWindows() { return Windows(); }

// Relies on the window being the direct child of its QMdiSubWindow; a window placed in another
// parent is passed over. Null when the current sub-window is no catalogue window.
TChildWinForm* ActiveCatalogueWindow() {
    for (TChildWinForm* w : Windows()) {
        auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        // The current sub-window stays current while another top-level window (the search dialog) is active.
        if (frame && frame->mdiArea() && frame->mdiArea()->currentSubWindow() == frame) return w;
    }
    return nullptr;
}

// Stops at the first window of the category and does nothing when none is open.
void RefreshCatalogueWindow(int category) {
    for (TChildWinForm* w : Windows())
        if (w->Category() == category) {
            w->RefreshChildWindow();
            return;
        }
}

void RebuildCatalogueWindow(int category) {
    for (TChildWinForm* w : Windows())
        if (w->Category() == category) {
            w->RebuildTree();
            return;
        }
}

// ---------------------------------------------------------------------------------------------------------
// The tree's drops

void TCatalogueTree::dragEnterEvent(QDragEnterEvent* event) {
    // Entering is judged by the data format alone; whether the node under the mouse can take the
    // drop is decided anew on each move.
    if (event->mimeData()->hasFormat(TChildWinForm::DragMimeType) || event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TCatalogueTree::dragMoveEvent(QDragMoveEvent* event) {
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    if (window_->AcceptsDrop(target, event->mimeData())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TCatalogueTree::dropEvent(QDropEvent* event) {
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    const QMimeData* data = event->mimeData();
    // The window moves entries and nodes itself; the view must not.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    Guarded([&] { window_->DropOn(target, data); });
}

// ---------------------------------------------------------------------------------------------------------
// Construction

TChildWinForm::TChildWinForm(QWidget* owner, TDataModuleForm* store, int16_t category)
    : QWidget(owner), store_(store), category_(category) {
    // The order of the steps below matters: actions before menus, header names before the stored
    // layout, and the first RebuildTree at the end, since it fills the list through the header's
    // format and updates the actions.
    setObjectName(QStringLiteral("ChildWinForm"));
    // Closing deletes the window, so pointers to it are good only as long as it is in the
    // Windows() list.
    setAttribute(Qt::WA_DeleteOnClose);
    const CategorySetup setup = SetupOf(category);
    groupKind_ = setup.groupKind;
    itemKind_ = setup.itemKind;
    // Two clipboard formats keep a single copied item (cut, copy, paste) apart from a set of
    // records with their group paths (export, import).
    singleFormat_ = RegisterClipboardFormat(LoadResourceString(setup.singleFormatString));
    multiFormat_ = RegisterClipboardFormat(LoadResourceString(setup.multiFormatString));
    setProperty("HelpContext", setup.helpContext);
    setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    layout->addWidget(splitter);
    TreeView = new TCatalogueTree(splitter, this);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    TreeView->setMinimumWidth(50);
    TreeView->setSortingEnabled(false);
    TreeView->setAcceptDrops(true);
    // The view only receives drops; drags out of the tree are started by eventFilter with the
    // window's own data.
    TreeView->setDragDropMode(QAbstractItemView::DropOnly);
    TreeView->setEditTriggers(QAbstractItemView::EditKeyPressed);  // F2 renames the chosen group
    TreeView->setContextMenuPolicy(Qt::CustomContextMenu);
    // A finished edit goes to TreeViewEdited, which sets the node's text only after the store has
    // accepted the new name.
    TreeView->setItemDelegate(new TNameEditDelegate(TreeView, [this](const QModelIndex& index, const QString& oldText,
                                                                      const QString& newText) {
        TreeViewEdited(TreeView->itemFromIndex(index), oldText, newText);
    }));
    // Mouse events of a scrolling view arrive at its viewport, key events at the view itself. That
    // is why the list below gets the filter twice and the tree once.
    TreeView->viewport()->installEventFilter(this);
    auto* panel = new QWidget(splitter);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* right = new QVBoxLayout(panel);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    ListHeader1 = new TListHeader(panel);
    ListHeader1->setObjectName(QStringLiteral("ListHeader1"));
    ItemsView = new TListViewWithHeader(panel);
    ItemsView->setObjectName(QStringLiteral("ItemsView"));
    ItemsView->setSelectionMode(QAbstractItemView::SingleSelection);
    ItemsView->setContextMenuPolicy(Qt::CustomContextMenu);
    ItemsView->viewport()->installEventFilter(this);
    ItemsView->installEventFilter(this);
    right->addWidget(ListHeader1);
    right->addWidget(ItemsView, 1);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 620});

    CreateActions();
    CreateMenus();
    TranslateForm(this);
    setWindowTitle(CategoryTitle());

    // Both names have to be set before the layout is dropped or loaded further down, because
    // RegistryName() says which layout is meant.
    ListHeader1->SetRegistryName(QLatin1String(setup.layoutName));
    ListHeader1->SetFormatName(QLatin1String(setup.columnTemplate));
    ItemsView->SetHeader(ListHeader1);
    {
        const ListFontAttributes font(0, true);
        for (QWidget* w : {static_cast<QWidget*>(TreeView), static_cast<QWidget*>(ItemsView),
                           static_cast<QWidget*>(ListHeader1)}) {
            QFont f = w->font();
            font.ApplyToFont(f, false);
            w->setFont(f);
        }
    }
    // Earlier builds listed sections under the duct-piece template with this layout name; such a layout
    // would put the section values under foreign titles, so it goes and the template's own layout shows.
    if (category == ItemCategory::Section)
        ListHeader1->Format()->DropLayoutOfOtherColumns(QStringLiteral("Pelmarindax"), ListHeader1->RegistryName());
    ListHeader1->LoadFromRegistry(QStringLiteral("Pelmarindax"));

    connect(ListHeader1, &TListHeader::clicked, this, [this] { Guarded([this] { ChangeColumnExecute(); }); });
    // While rebuilding_ is set the tree moves its current item on its own; loading a group for
    // each such step would be wasted and could use half-built nodes.
    connect(TreeView, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
        if (!rebuilding_) Guarded([&] { OnChange(node); });
    });
    connect(ItemsView, &QAbstractItemView::doubleClicked, this, [this] { Guarded([this] { ItemModify(); }); });
    // The connection belongs to the present selection model. Giving the view another model would
    // create a new selection model and silently end these updates.
    connect(ItemsView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { PrepareMenu(); });
    connect(TreeView, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // A right click on a node makes it current first, so that the commands of the popup act on
        // the node clicked; a click on empty space keeps the current one.
        if (QTreeWidgetItem* node = TreeView->itemAt(p)) TreeView->setCurrentItem(node);
        PrepareMenu();
        GroupMenu->exec(TreeView->viewport()->mapToGlobal(p));
    });
    connect(ItemsView, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        PrepareMenu();
        ItemMenu->exec(ItemsView->viewport()->mapToGlobal(p));
    });

    Windows().append(this);
    RebuildTree();
    // While this is false, the next left press cannot begin a drag; that press sets it to true
    // again. The rename methods clear it.
    dragArmed_ = true;
}

// Covers a window destroyed without being closed, for instance together with its parent. After
// closeEvent the entry is gone already and nothing happens.
TChildWinForm::~TChildWinForm() { Windows().removeAll(this); }

void TChildWinForm::closeEvent(QCloseEvent* event) {
    // Deletion after a close is deferred to the event loop, so the window leaves the list now and
    // is not found and refreshed in between.
    Windows().removeAll(this);
    event->accept();
}

// text keys: IDS_PRINTCATEGORY+10,15
QString TChildWinForm::CategoryTitle() const { return LangText(QStringLiteral("IDS_PRINTCATEGORY+"), category_); }

// Builds an action whose handler runs between two PrepareMenu calls, the second one bringing the
// actions in line with what the command changed. The handler is called even if the first call has
// just disabled the action, so handlers must check selection and store themselves.
QAction* TChildWinForm::MakeAction(const char* name, const QString& caption, void (TChildWinForm::*handler)(),
                                   const QKeySequence& shortcut) {
    auto* a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty()) {
        a->setShortcut(shortcut);
        // Limits the key to the time when the focus is in this window; with the default context
        // two open catalogue windows would both claim Ctrl+C and the key would be ambiguous.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    connect(a, &QAction::triggered, this, [this, handler] {
        Guarded([&] {
            PrepareMenu();
            (this->*handler)();
            PrepareMenu();
        });
    });
    // A shortcut works only for an action that has been added to a widget, even if the action also
    // sits in a menu.
    addAction(a);
    return a;
}

// Has to run before CreateMenus and the first PrepareMenu, which both use these pointers. The
// texts of undo and redo are replaced by PrepareMenu each time.
void TChildWinForm::CreateActions() {
    CreateGroup = MakeAction("CreateGroup", QStringLiteral("Új csoport..."), &TChildWinForm::CreateGroupExecute);
    RenameGroup = MakeAction("RenameGroup", QStringLiteral("Csoport átnevezése"), &TChildWinForm::RenameGroupExecute);
    DeleteGroup = MakeAction("DeleteGroup", QStringLiteral("Csoport törlése"), &TChildWinForm::DeleteGroupExecute);
    CreateItem = MakeAction("CreateItem", QStringLiteral("Új tétel..."), &TChildWinForm::CreateItemExecute);
    CopyItem = MakeAction("CopyItem", QStringLiteral("Tétel másolása..."), &TChildWinForm::CopyItemExecute);
    ModifyItem = MakeAction("ModifyItem", QStringLiteral("Tétel módosítása..."), &TChildWinForm::ItemModify);
    RenameItem = MakeAction("RenameItem", QStringLiteral("Tétel átnevezése"), &TChildWinForm::RenameItemExecute);
    DeleteItem = MakeAction("DeleteItem", QStringLiteral("Tétel törlése"), &TChildWinForm::DeleteItemExecute,
                            QKeySequence(Qt::CTRL | Qt::Key_Delete));
    EditCopy = MakeAction("EditCopy", QStringLiteral("Másolás"), &TChildWinForm::EditCopyExecute,
                          QKeySequence(Qt::CTRL | Qt::Key_C));
    EditCut = MakeAction("EditCut", QStringLiteral("Kivágás"), &TChildWinForm::EditCutExecute,
                         QKeySequence(Qt::CTRL | Qt::Key_X));
    EditPaste = MakeAction("EditPaste", QStringLiteral("Beillesztés"), &TChildWinForm::EditPasteExecute,
                           QKeySequence(Qt::CTRL | Qt::Key_V));
    Export = MakeAction("Export", QStringLiteral("Export..."), &TChildWinForm::ExportExecute);
    Import = MakeAction("Import", QStringLiteral("Import..."), &TChildWinForm::ImportExecute);
    ChangeColumn = MakeAction("ChangeColumn", QStringLiteral("Oszlopok..."), &TChildWinForm::ChangeColumnExecute);
    SearchAction = MakeAction("SearchAction", QStringLiteral("Keresés és csere..."), &TChildWinForm::Keress1Click,
                              QKeySequence(Qt::Key_F3));
    UndoAction = MakeAction("UndoAction", QStringLiteral("Visszavonás"), &TChildWinForm::UndoActionExecute,
                            QKeySequence(Qt::CTRL | Qt::Key_Z));
    RedoAction = MakeAction("RedoAction", QStringLiteral("Újra"), &TChildWinForm::RedoActionExecute,
                            QKeySequence(Qt::CTRL | Qt::Key_Y));
    ComplexDeleteAction = MakeAction("ComplexDeleteAction", QStringLiteral("Több tétel törlése..."),
                                     &TChildWinForm::ComplexDeleteActionExecute);
}

// The three titled menus carry a GroupIndex and refresh the actions when they open. The two popups
// have neither; the context menu handlers call PrepareMenu before showing them.
void TChildWinForm::CreateMenus() {
    auto menu = [this](const char* name, const QString& title, int group) {
        auto* m = new QMenu(title, this);
        m->setObjectName(QLatin1String(name));
        m->setProperty("GroupIndex", group);
        connect(m, &QMenu::aboutToShow, this, [this] { PrepareMenu(); });
        return m;
    };
    EditGroup = menu("EditGroup", QStringLiteral("&Szerkesztés"), kEditGroupIndex);
    EditGroup->addActions({UndoAction, RedoAction});
    EditGroup->addSeparator();
    EditGroup->addActions({EditCut, EditCopy, EditPaste});
    EditGroup->addSeparator();
    EditGroup->addActions({Export, Import});
    EditGroup->addSeparator();
    EditGroup->addActions({SearchAction, ChangeColumn});
    GroupGroup = menu("GroupGroup", QStringLiteral("&Csoport"), kGroupGroupIndex);
    GroupGroup->addActions({CreateGroup, RenameGroup, DeleteGroup});
    ItemGroup = menu("ItemGroup", QStringLiteral("&Tétel"), kItemGroupIndex);
    ItemGroup->addActions({CreateItem, CopyItem, ModifyItem, RenameItem, DeleteItem});
    ItemGroup->addSeparator();
    ItemGroup->addAction(ComplexDeleteAction);
    // The popups are no menus of the main window (no group index).
    GroupMenu = new QMenu(this);
    GroupMenu->setObjectName(QStringLiteral("GroupMenu"));
    GroupMenu->addActions({CreateGroup, RenameGroup, DeleteGroup});
    GroupMenu->addSeparator();
    GroupMenu->addActions({CreateItem, EditPaste});
    ItemMenu = new QMenu(this);
    ItemMenu->setObjectName(QStringLiteral("ItemMenu"));
    ItemMenu->addActions({ModifyItem, CreateItem, CopyItem, RenameItem, DeleteItem});
    ItemMenu->addSeparator();
    ItemMenu->addActions({EditCut, EditCopy, EditPaste});
}

// Sets the enabled state of the actions from the tree node, the selected row, the clipboard and
// the store's undo steps. It changes no data, so it can be called after each change of one of
// these.
void TChildWinForm::PrepareMenu() {
    const bool node = SelectedNode() != nullptr;
    const bool row = SelectedRow() >= 0;
    for (QAction* a : {CreateGroup, RenameGroup, DeleteGroup, CreateItem}) a->setEnabled(node);
    for (QAction* a : {CopyItem, ModifyItem, RenameItem, DeleteItem, EditCopy, EditCut}) a->setEnabled(row);
    const ClipboardAccess* clip = CurrentClipboardAccess();
    const QMimeData* data = clip ? clip->MimeData() : nullptr;
    // Pasting needs a group to paste into as well as fitting data. Import below needs no group,
    // because its records bring their own group paths.
    EditPaste->setEnabled(groupKey_ != -1 && data && singleFormat_ &&
                          data->hasFormat(ClipboardMimeType(singleFormat_)));
    Import->setEnabled(data && multiFormat_ && data->hasFormat(ClipboardMimeType(multiFormat_)));
    // "Undo: <step>"; without a step the text alone, without its colon.
    const auto caption = [](const QString& key, bool enabled, const QString& step) {
        QString text = LangText(key);
        if (enabled) return text + step;
        while (text.endsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char(':'))) text.chop(1);
        return text;
    };
    QString step;
    const bool undo = store_ && store_->GetUndoCaption(step);
    UndoAction->setEnabled(undo);
    UndoAction->setText(caption(QStringLiteral("IDS_UNDOCAPTION"), undo, step));
    // Emptied so that the name of the undo step cannot show up in the redo text.
    step.clear();
    const bool redo = store_ && store_->GetRedoCaption(step);
    RedoAction->setEnabled(redo);
    RedoAction->setText(caption(QStringLiteral("IDS_REDOCAPTION"), redo, step));
}

// ---------------------------------------------------------------------------------------------------------
// Tree and list

QTreeWidgetItem* TChildWinForm::SelectedNode() const { return TreeView->currentItem(); }

// The first selected row, or -1 without a selection; callers test for a negative value.
int TChildWinForm::SelectedRow() const {
    const QList<int> rows = ItemsView->SelectedRows();
    return rows.isEmpty() ? -1 : rows.first();
}

// A row outside the list clears the selection, so the result of a search that found nothing can be
// passed straight in.
void TChildWinForm::SelectRow(int row) {
    if (row < 0 || row >= RowCount()) {
        ItemsView->clearSelection();
        return;
    }
    const QModelIndex index = ItemsView->RowModel()->index(row, 0);
    ItemsView->setCurrentIndex(index);
    ItemsView->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ItemsView->scrollTo(index);
}

int TChildWinForm::RowCount() const { return ItemsView->RowModel()->rowCount(); }

// The row's caption without its colour marks. The result serves as the item's name in store
// lookups, so the caption column must hold the plain stored name apart from those marks. Empty for
// a row outside the list.
QString TChildWinForm::RowCaption(int row) const {
    const auto& rows = ItemsView->RowModel()->Rows();
    return row >= 0 && row < rows.size() ? TListHeader::ColoredStringWithoutColor(rows[row].Caption) : QString();
}

// Works because the row keys are item ids, both for rows set by LoadGroupItems and for those added
// by AppendItemRow.
int TChildWinForm::FindRowById(int32_t id) const { return ItemsView->RowModel()->FindKey(QVariant(id)); }

QTreeWidgetItem* TChildWinForm::NodeById(int32_t id) const {
    for (QTreeWidgetItemIterator it(TreeView); *it; ++it)
        if (Data(*it) == id) return *it;
    return nullptr;
}

// Builds the tree anew from the store and shows the root group. The chosen group is forgotten at
// the start, so a caller that wants it back has to save groupKey_ first, as ResetChildWindow and
// ImportExecute do.
void TChildWinForm::RebuildTree() {
    groupName_.clear();
    groupKey_ = -1;
    rebuilding_ = true;
    if (store_) {
        TQtGroupTree tree(TreeView);
        store_->BuildGroupTree(groupKind_, CategoryTitle(), tree, true);
    } else {
        TreeView->clear();
    }
    // The root is made editable along with the others; TreeViewEdited is the place that refuses
    // its renaming.
    for (QTreeWidgetItemIterator it(TreeView); *it; ++it) (*it)->setFlags((*it)->flags() | Qt::ItemIsEditable);
    TreeView->sortItems(0, Qt::AscendingOrder);
    rebuilding_ = false;
    QTreeWidgetItem* root = TreeView->topLevelItem(0);
    TreeView->setCurrentItem(root);
    // Called directly because setCurrentItem sends no signal when the root is current already or
    // the tree is empty, and the list would then keep its old rows.
    OnChange(root);
}

void TChildWinForm::UpdateCaption(QTreeWidgetItem* node) {
    if (!node) {
        setWindowTitle(CategoryTitle());
        return;
    }
    QStringList texts;
    // Walks up to the root and puts each name in front, so a node "Hall" in the group "North"
    // gives "<category> - North - Hall".
    for (QTreeWidgetItem* n = node; n; n = n->parent()) texts.prepend(n->text(0));
    setWindowTitle(texts.join(QStringLiteral(" - ")));
}

// The one place where a chosen node becomes the shown group. Null empties the list but leaves
// groupName_ and groupKey_ as they are.
void TChildWinForm::OnChange(QTreeWidgetItem* node) {
    UpdateCaption(node);
    if (!node) {
        ItemsView->RowModel()->Clear();
        PrepareMenu();
        return;
    }
    groupName_ = node->text(0);
    groupKey_ = Data(node);
    LoadGroupItems(groupName_, groupKey_);
    PrepareMenu();
}

// Fills the list with the items of one group, loading each of them fully since its cells depend on
// the column format. The old rows and the selection are lost; callers that want to keep the
// selection remember the row's key.
void TChildWinForm::LoadGroupItems(const QString& groupName, int32_t groupKey) {
    ItemsView->setUpdatesEnabled(false);
    ItemsView->RowModel()->Clear();
    ListHeader1->SetScrollPos(0);
    if (groupName.isEmpty() || !store_) {
        ItemsView->setUpdatesEnabled(true);
        return;
    }
    TGlobalMessages::Instance().CheckProject(true);
    // The path dictionary is built once for the whole list, and the group's entry is looked up
    // once too, as the items shown share one group.
    const TGroupPathDictionary paths(groupKind_, store_);
    const TPathDictionaryItem* path = paths.Find(groupKey);
    std::vector<Reference> entries;
    // The store lists the root's items under 0, while -1 is this window's value for no group key.
    store_->ListGroupItems(itemKind_, groupKey == -1 ? 0 : groupKey, entries);
    QList<TListRow> rows;
    QList<QVariant> keys;
    rows.reserve(qsizetype(entries.size()));
    keys.reserve(qsizetype(entries.size()));
    std::unique_ptr<DBItem> item;
    for (const Reference& e : entries) {
        item.reset(CreateDBItem(category_));
        item->SetGroup(groupName, groupKey);
        // Moves the store's current record to this entry, which the next two lines read. An entry
        // no longer found is left out of both lists, so rows and keys keep matching by index.
        if (!store_->FindTable(itemKind_, e.key, e.name)) continue;
        item->SetNameAndId(store_->CurrentName(), store_->CurrentId());
        item->LoadFromProject(*store_);
        if (path)
            item->SetPathMacros(path->FullPath(), path->path);
        else
            item->SetPathMacros(QString(), QString());
        TListRow row;
        item->FillListItem(row, ListHeader1->Format());
        rows.append(row);
        // Has to be the same id that GetId() gives for appended rows, or the selection would not
        // be found again after a refresh.
        keys.append(QVariant(e.key2));
    }
    ItemsView->RowModel()->SetRows(std::move(rows), std::move(keys));
    ItemsView->setUpdatesEnabled(true);
}

// Loads the item of the given row, selected or not; eventFilter uses it for the row being dragged.
// The record is found by group key and caption. Null when the row is outside the list or the store
// no longer has the name.
std::unique_ptr<DBItem> TChildWinForm::LoadSelectedItem(int row) {
    if (row < 0 || row >= RowCount() || !store_) return nullptr;
    std::unique_ptr<DBItem> item(CreateDBItem(category_));
    item->SetGroup(groupName_, groupKey_);
    if (!store_->FindTable(itemKind_, groupKey_, RowCaption(row))) return nullptr;
    item->SetNameAndId(store_->CurrentName(), store_->CurrentId());
    item->LoadFromProject(*store_);
    const auto macros = store_->GetGroupPathMacros(groupKind_, groupKey_);
    item->SetPathMacros(macros.first, macros.second);
    return item;
}

// Like LoadSelectedItem, but for an item of a group that need not be shown. The path dictionary
// comes from the caller, so an export of many items builds it once.
std::unique_ptr<DBItem> TChildWinForm::LoadItemByName(int32_t groupKey, const QString& name,
                                                      const TGroupPathDictionary& paths) {
    if (!store_ || !store_->FindTable(itemKind_, groupKey, name)) return nullptr;
    std::unique_ptr<DBItem> item(CreateDBItem(category_));
    item->SetNameAndId(store_->CurrentName(), store_->CurrentId());
    item->LoadFromProject(*store_);
    if (const TPathDictionaryItem* path = paths.Find(groupKey))
        item->SetPathMacros(path->FullPath(), path->path);
    else
        item->SetPathMacros(QString(), QString());
    return item;
}

// Adds the row at the end whatever its name; the next load puts it in the store's order. The row
// is also selected, and creating and copying depend on that when they call ItemModify right
// afterwards.
int TChildWinForm::AppendItemRow(DBItem& item) {
    TListRow row;
    item.FillListItem(row, ListHeader1->Format());
    const int r = ItemsView->RowModel()->AppendRow(row, QVariant(item.GetId()));
    SelectRow(r);
    return r;
}

void TChildWinForm::FillRow(int row, DBItem& item) {
    TListRow texts;
    item.FillListItem(texts, ListHeader1->Format());
    ItemsView->RowModel()->SetRow(row, texts, QVariant(item.GetId()));
}

void TChildWinForm::RemoveRow(int row) {
    if (row >= 0 && row < RowCount()) ItemsView->RowModel()->RemoveRows(row, 1);
}

void TChildWinForm::Notify() { ItemsChanged(category_); }

// Loads the shown group again without touching the tree's structure. The selected item is
// remembered by its id, because its row number can differ after the load.
void TChildWinForm::RefreshChildWindow() {
    const int row = SelectedRow();
    const QVariant id = row >= 0 ? ItemsView->RowModel()->Key(row) : QVariant();
    // After a change of the interface language: the column titles, the root's name (the category title)
    // and the caption built from it follow.
    ListHeader1->FollowLanguage();
    if (QTreeWidgetItem* root = TreeView->topLevelItem(0)) {
        // Keeps the new root text from being reported as a change of the item.
        const QSignalBlocker blocker(TreeView);
        root->setText(0, CategoryTitle());
        // groupName_ is a copy of the node's text, so it has to follow when the root is the group
        // shown.
        if (groupKey_ == Data(root)) groupName_ = root->text(0);
    }
    UpdateCaption(TreeView->currentItem());
    LoadGroupItems(groupName_, groupKey_);
    if (id.isValid()) SelectRow(FindRowById(id.toInt()));
    PrepareMenu();
}

void TChildWinForm::ResetChildWindow() {
    // The store has moved to another step: the tree is rebuilt, and the group and the item shown before
    // are found again by their ids when the step still has them.
    const int32_t key = groupKey_;
    const int row = SelectedRow();
    const QVariant id = row >= 0 ? ItemsView->RowModel()->Key(row) : QVariant();
    RebuildTree();
    // With no positive key the root stays chosen, as RebuildTree left it; the same holds when the
    // group does not exist in this step.
    if (QTreeWidgetItem* node = key > 0 ? NodeById(key) : nullptr) {
        for (QTreeWidgetItem* p = node->parent(); p; p = p->parent()) p->setExpanded(true);
        TreeView->setCurrentItem(node);
    }
    // Must come after the node is made current, since that loads the rows among which the id is
    // searched.
    if (id.isValid()) SelectRow(FindRowById(id.toInt()));
    PrepareMenu();
}

// ---------------------------------------------------------------------------------------------------------
// Items

void TChildWinForm::ItemModify() {
    // Works on the selected row, which is why creating and copying select their new row before
    // they call it.
    const int row = SelectedRow();
    std::unique_ptr<DBItem> item = LoadSelectedItem(row);
    if (!item) return;
    TStoreStep step(*store_, LangText(QStringLiteral("IDS_SSMODIFY")) + RowCaption(row));
    // The record is looked up again after the editor closes, because other lookups may have moved
    // the store's current record meanwhile. The row is filled anew only after a successful save; a
    // cancelled editor changes neither store nor list.
    if (item->Modify(this) && store_->FindTable(itemKind_, groupKey_, item->GetName()) && item->SaveToProject(*store_))
        FillRow(row, *item);
}

// The form supplies the name and the id, and this method creates no record itself; it looks up the
// entered name and loads what is there. The editor then opens on the new row, and cancelling it
// does not take the new item away.
void TChildWinForm::CreateItemExecute() {
    if (groupName_.isEmpty() || !store_) return;
    TNewGroupForm form(this, false, QString(), false, groupKey_, itemKind_, store_);
    if (RunModal(form) != QDialog::Accepted || form.EnteredName().isEmpty()) return;
    std::unique_ptr<DBItem> item(CreateDBItem(category_));
    item->SetGroup(groupName_, groupKey_);
    item->SetNameAndId(form.EnteredName(), form.NewId());
    if (store_->FindTable(itemKind_, groupKey_, form.EnteredName())) item->LoadFromProject(*store_);
    AppendItemRow(*item);
    ItemModify();
}

void TChildWinForm::CopyItemExecute() {
    const int row = SelectedRow();
    std::unique_ptr<DBItem> item = LoadSelectedItem(row);
    if (!item) return;
    TNewGroupForm form(this, false, RowCaption(row), false, groupKey_, itemKind_, store_);
    if (RunModal(form) != QDialog::Accepted || form.EnteredName().isEmpty()) return;
    // Giving the loaded source the new name and id turns it into the copy. Saving it to the record
    // found under the new name carries its other values over.
    item->SetNameAndId(form.EnteredName(), form.NewId());
    if (store_->FindTable(itemKind_, groupKey_, form.EnteredName())) item->SaveToProject(*store_);
    AppendItemRow(*item);
    ItemModify();
}

void TChildWinForm::RenameItemExecute() {
    const int row = SelectedRow();
    if (row < 0) return;
    const QRect rect = ItemsView->visualRect(ItemsView->RowModel()->index(row, 0));
    const QString old = RowCaption(row);
    const QVariant id = ItemsView->RowModel()->Key(row);
    // The callback holds the item's id and not its row, since the list may have been loaded anew
    // while the edit field was open. If the item is gone by then, the edit is dropped.
    EditInPlace(ItemsView, rect, old, [this, id](const QString& text) {
        const int r = FindRowById(id.toInt());
        if (r >= 0) ItemCaptionEdited(r, text);
    });
}

// Checks and stores a new item name. Names must be unique within the group, because lookups go by
// group key and name.
void TChildWinForm::ItemCaptionEdited(int row, QString text) {
    const QString old = RowCaption(row);
    if (row < 0 || text == old) return;
    // The click that ends the edit or follows it should not be taken as the start of a drag.
    dragArmed_ = false;
    text = WithoutTrailingSpaces(text);
    // Blanks only, or the own name followed by blanks: nothing to rename.
    if (text.isEmpty() || text == old) return;
    if (store_->FindTable(itemKind_, groupKey_, text)) {
        Warn(QStringLiteral("IDS_ITEMNAMEEXIST"));
        return;
    }
    if (!store_->RenameTableItem(itemKind_, groupKey_, old, text)) return;
    Notify();
    // The group is shown again, so that the renamed row takes its place in the order of the names (its
    // cells with the new name's macros); the row stays selected.
    RefreshChildWindow();
}

// Returns true when the key is used up. The keypad flag is tolerated because the keypad's Enter
// carries it; with another modifier the key goes on, so Ctrl+Delete is left to its shortcut.
bool TChildWinForm::ListKeyPress(QKeyEvent* event) {
    // Enter opens the selected item in its editor, F2 renames it in place, Del deletes it after the
    // question: the commands of the menu, as far as they are enabled for the selection.
    if (event->modifiers() & ~Qt::KeypadModifier) return false;
    QAction* command = nullptr;
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: command = ModifyItem; break;
        case Qt::Key_F2: command = RenameItem; break;
        case Qt::Key_Delete: command = DeleteItem; break;
        default: return false;
    }
    PrepareMenu();
    // When the command is disabled the key is still reported as used, so the list does not react
    // to it in its own way.
    if (command->isEnabled()) command->trigger();
    return true;
}

// The second button, No, is the default, so a hasty Enter deletes nothing. The row goes only after
// the store reports the deletion.
void TChildWinForm::DeleteItemExecute() {
    const int row = SelectedRow();
    if (row < 0 || !store_) return;
    const QString caption = RowCaption(row);
    if (ShowMessageBox(FillText(LangText(QStringLiteral("IDS_WANTITEMDELETE")), {caption}), MessageBoxFlags::YesNo | MessageBoxFlags::IconQuestion | MessageBoxFlags::DefButton2) !=
        MessageBoxResult::Yes)
        return;
    if (store_->DeleteTableItem(itemKind_, groupKey_, caption)) {
        RemoveRow(row);
        Notify();
    }
}

void TChildWinForm::ComplexDeleteActionExecute() {
    if (!store_) return;
    TExportForm form(this, TExportForm::DeleteMode, CategoryTitle(), itemKind_, groupKind_, store_);
    if (RunModal(form) != QDialog::Accepted) return;
    // The choice is copied out of the form first, as the number of items is needed for the
    // question before the first one is deleted.
    std::vector<std::pair<int32_t, QString>> chosen;
    QString path, name;
    int32_t parent = 0;
    while (form.NextExportItem(path, parent, name)) chosen.emplace_back(parent, name);
    if (chosen.empty()) return;
    // One question for the whole choice, naming how many items of this category go (the dialog opens with
    // every item chosen).
    // text keys: IDS_WANTCOMPLEXDELETE+10,15
    if (ShowMessageBox(FillText(LangText(QStringLiteral("IDS_WANTCOMPLEXDELETE+"), category_),
                                {QString::number(chosen.size())}),
                       MessageBoxFlags::YesNo | MessageBoxFlags::IconQuestion | MessageBoxFlags::DefButton2) !=
        MessageBoxResult::Yes)
        return;
    // Opened only after the answer Yes, so a refused deletion leaves no step behind. It spans the
    // whole loop, which makes the deletions one step.
    TStoreStep step(*store_, LangText(QStringLiteral("IDS_SSCOMPLEXDELETE")));
    for (const auto& [owner, item] : chosen) store_->DeleteTableItem(itemKind_, owner, item);
    // Ended before the list is loaded again and the others are notified, so that they see the
    // finished state.
    step.End();
    RefreshCatalogueWindow(category_);
    Notify();
}

// ---------------------------------------------------------------------------------------------------------
// Groups

void TChildWinForm::CreateGroupExecute() {
    // The new group goes under the chosen node, whose key is passed to the form as the parent. The
    // tree gets just the one new node instead of being rebuilt, and making it current loads its
    // list through OnChange.
    QTreeWidgetItem* node = SelectedNode();
    if (!node || !store_) return;
    TNewGroupForm form(this, false, QString(), true, Data(node), groupKind_, store_);
    if (RunModal(form) != QDialog::Accepted || form.EnteredName().isEmpty()) return;
    auto* child = new QTreeWidgetItem(node);
    child->setText(0, form.EnteredName());
    SetData(child, form.NewId());
    child->setFlags(child->flags() | Qt::ItemIsEditable);
    node->setExpanded(true);
    TreeView->sortItems(0, Qt::AscendingOrder);
    TreeView->setCurrentItem(child);
}

// Only opens the edit field; the new name arrives later in TreeViewEdited.
void TChildWinForm::RenameGroupExecute() {
    if (QTreeWidgetItem* node = SelectedNode()) TreeView->editItem(node);
}

// Checks a new group name and stores it. Until the store has renamed the group the node keeps its
// old text, so each early return leaves tree and store in agreement.
void TChildWinForm::TreeViewEdited(QTreeWidgetItem* node, const QString& oldText, QString text) {
    if (!node || text == oldText) return;
    dragArmed_ = false;
    text = WithoutTrailingSpaces(text);
    if (text.isEmpty() || text == oldText) return;
    if (!node->parent()) {
        Warn(QStringLiteral("IDS_ROOTNAMECANNOTCHANGE"));
        return;
    }
    if (text.contains(QLatin1Char('\\'))) {
        Warn(QStringLiteral("IDS_GROUPNAMESEPARATOR"));
        return;
    }
    const int32_t parentKey = Data(node->parent());
    // Looks only among the groups of the same parent; groups of one name may exist under different
    // parents.
    if (store_->FindTable(groupKind_, parentKey, text)) {
        Warn(QStringLiteral("IDS_GROUPNAMEEXIST"));
        return;
    }
    if (!store_->RenameTableItem(groupKind_, parentKey, oldText, text)) return;
    node->setText(0, text);
    Notify();
    TreeView->sortItems(0, Qt::AscendingOrder);
    // The window title and groupName_ describe the shown group, so they follow when that is the
    // one renamed.
    if (node == SelectedNode()) {
        groupName_ = text;
        UpdateCaption(node);
    }
}

// Deletes a branch from the leaves up. Each successful call removes its node from the parent, so
// child 0 is the next child until none is left. A node goes only after the store has deleted its
// group; at the first failure the recursion stops, and the groups not yet deleted are still in the
// tree.
bool TChildWinForm::DeleteGroupTree(QTreeWidgetItem* node) {
    Notify();
    while (node->childCount() > 0)
        if (!DeleteGroupTree(node->child(0))) return false;
    QTreeWidgetItem* parent = node->parent();
    if (!store_->DeleteGroup(groupKind_, itemKind_, Data(node), parent ? Data(parent) : 0, node->text(0)))
        return false;
    delete node;
    return true;
}

void TChildWinForm::DeleteGroupExecute() {
    QTreeWidgetItem* node = SelectedNode();
    if (!node || !store_) return;
    if (!node->parent()) {
        Warn(QStringLiteral("IDS_ROOTCANNOTDELETE"));
        return;
    }
    // The question names the chosen group, but its subgroups are deleted with it.
    if (ShowMessageBox(FillText(LangText(QStringLiteral("IDS_WANTGROUPDELETE")), {node->text(0)}),
                       MessageBoxFlags::YesNo | MessageBoxFlags::IconQuestion | MessageBoxFlags::DefButton2) !=
        MessageBoxResult::Yes)
        return;
    DeleteGroupTree(node);
    // Loads the list for whichever node is current now, also when the deletion stopped half way.
    OnChange(SelectedNode());
}

// ---------------------------------------------------------------------------------------------------------
// Undo, redo, columns, search

void TChildWinForm::UndoActionExecute() {
    if (store_) store_->UndoStep();  // the store resets and refreshes the windows and the options itself
}

void TChildWinForm::RedoActionExecute() {
    if (store_) store_->RedoStep();
}

void TChildWinForm::ChangeColumnExecute() {
    // True means the columns were changed. The rows have to be filled again then, because
    // FillListItem wrote their cells for the former format.
    if (ListHeader1->ChangeColumnsPropertis()) {
        ItemsView->ApplyHeaderColumns();
        LoadGroupItems(groupName_, groupKey_);
    }
}

// One search form serves the whole program. Its callback captures no window but asks for the
// active catalogue window at each click, and its owner is the top-level window around this one, so
// it goes on working after the window that opened it is closed.
void TChildWinForm::Keress1Click() {
    TSearchAndReplaceForm* form = TSearchAndReplaceForm::Instance();
    if (!form) {
        QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
        form = new TSearchAndReplaceForm(owner, [](int code) {
            if (code == TSearchAndReplaceForm::Close) {
                if (TSearchAndReplaceForm* f = TSearchAndReplaceForm::Instance()) f->hide();
                return;
            }
            // Only the active MDI child is searched, and only when it is a catalogue window.
            if (TChildWinForm* target = ActiveCatalogueWindow()) target->SearchAndReplace(code);
        });
    }
    form->show();
    form->raise();
}

// Searches the shown rows from start on and returns true when the run must stop: at a hit, after a
// single replacement or at a name conflict. False means the group is finished. Replacing
// everywhere goes on from hit to hit and counts the successes in renamed.
bool TChildWinForm::ScanGroup(int code, int start, bool fromStart, int& renamed) {
    TSearchAndReplaceForm* form = TSearchAndReplaceForm::Instance();
    const bool plain = (code & 7) == TSearchAndReplaceForm::Search;
    for (int row = std::max(start, 0); row < RowCount(); ++row) {
        const QString caption = RowCaption(row);
        QString newName;
        // The selected row is usually the last hit, so searching on has to begin after it; only a
        // search from the beginning looks at it as well.
        if (plain && row == start && !fromStart) continue;
        if (!form->Match(caption, QString(), plain ? nullptr : &newName)) continue;
        SelectRow(row);
        if (plain) return true;
        // Single replacement takes two clicks: a hit further down is just selected for the user to
        // see, and the next call, starting at that row, renames it. With hits in rows 2 and 5 and
        // row 2 selected, the first call renames row 2 and a later one stops at row 5.
        if ((code & TSearchAndReplaceForm::Replace) && row != start) return true;
        if (newName != caption) {
            if (store_->FindTable(itemKind_, groupKey_, newName)) {
                Warn(QStringLiteral("IDS_ITEMNAMEEXIST"));
                return true;
            }
            const bool ok = store_->RenameTableItem(itemKind_, groupKey_, caption, newName);
            if (code & TSearchAndReplaceForm::Replace) {
                if (ok) {
                    TListRow texts = ItemsView->RowModel()->Rows()[row];
                    // Only the caption is replaced, in a copy of the row, so the row keeps its
                    // place and its other cells and the search can go on from there.
                    texts.Caption = newName;
                    ItemsView->RowModel()->SetRow(row, texts);
                }
                return true;
            }
            // The row keeps its old caption for now. Loading the group here would reorder the rows
            // under the running loop, so the caller does it after the scan.
            if (ok) ++renamed;
        } else if (code & TSearchAndReplaceForm::Replace) {
            return true;
        }
    }
    return false;
}

// Runs one click of the search form, going from group to group until ScanGroup asks to stop or the
// tree ends. The step around the loop puts the renames of a run in different groups together.
void TChildWinForm::SearchAndReplace(int code) {
    if (!store_ || !TSearchAndReplaceForm::Instance()) return;
    TStoreStep step(*store_, LangText(QStringLiteral("IDS_SSSEARCHANDREPLACE")));
    // Without a selected row there is no place to continue from.
    if (SelectedRow() < 0) code |= TSearchAndReplaceForm::FromBeginning;
    const bool onlyGroup = code & TSearchAndReplaceForm::OnlyGroup;
    bool fromStart = code & TSearchAndReplaceForm::FromBeginning;
    if (fromStart && !onlyGroup) {
        TreeView->setCurrentItem(TreeView->topLevelItem(0));
        // Called directly for the case that the root was current already and no signal came.
        OnChange(TreeView->topLevelItem(0));
    }
    if (fromStart && RowCount() > 0) SelectRow(0);
    bool ended = false;
    for (;;) {
        int renamed = 0;
        const int start = SelectedRow();
        ended = ScanGroup(code, start, fromStart, renamed);
        // Shows the new names, also when a name conflict ended the scan after some renames.
        if (renamed > 0) LoadGroupItems(groupName_, groupKey_);
        if (ended || onlyGroup) break;
        QTreeWidgetItem* node = SelectedNode();
        QTreeWidgetItem* next = node ? TreeView->itemBelow(node) : nullptr;
        if (!next) {
            // The depth-first successor also when the branch is folded.
            QTreeWidgetItemIterator it(node);
            if (*it) ++it;
            next = *it;
        }
        if (!next) break;
        TreeView->setCurrentItem(next);
        OnChange(next);
        // In an empty group -1 clears the selection, and the scan of no rows leads straight on to
        // the next group.
        SelectRow(RowCount() > 0 ? 0 : -1);
        // A further group is searched from its first row.
        fromStart = true;
    }
    // Through the last row without a further stop.
    if (!ended) Warn(QStringLiteral("IDS_ENDSEARCHANDREPLACE"));
    step.End();
    PrepareMenu();
}

// ---------------------------------------------------------------------------------------------------------
// Clipboard

void TChildWinForm::EditCopyExecute() {
    // The clipboard is replaced only when the item has written its data; otherwise its former
    // content stays.
    std::unique_ptr<DBItem> item = LoadSelectedItem(SelectedRow());
    if (!item) return;
    TClipboardStream clipboard(false);
    if (item->CopyToClipboard(clipboard, this)) clipboard.PutToClipboard(singleFormat_);
}

void TChildWinForm::EditCutExecute() {
    const int row = SelectedRow();
    std::unique_ptr<DBItem> item = LoadSelectedItem(row);
    if (!item) return;
    {
        // The copy must be on the clipboard before the record is deleted, and if copying fails the
        // method ends with the item still in place.
        TClipboardStream clipboard(false);
        if (!item->CopyToClipboard(clipboard, this)) return;
        clipboard.PutToClipboard(singleFormat_);
    }  // cut: the entry goes without a question
    store_->DeleteTableItem(itemKind_, groupKey_, item->GetName());
    RemoveRow(row);
    Notify();
}

void TChildWinForm::EditPasteExecute() {
    if (!store_ || groupKey_ == -1) return;
    std::unique_ptr<DBItem> item(CreateDBItem(category_));
    // Two flags keep apart that the clipboard had no such data, where nothing is said, and that
    // the data could not be used, where the user is warned.
    bool offered = false, read = false;
    {
        // While a clipboard stream lives, texts come from the report language: it is gone before anything
        // is asked or said.
        TClipboardStream clipboard(false);
        offered = clipboard.GetFromClipboard(singleFormat_);
        read = offered && item->PasteFromClipboard(clipboard) && !item->GetName().isEmpty() &&
               TDataModuleForm::NameFits(item->GetName());
    }
    if (offered) {
        TStoreStep step(*store_, LangText(QStringLiteral("IDS_SSPASTE")));
        if (!read) {
            // Data of another program or a damaged record: nothing is stored, and the user is told.
            step.End();
            Warn(QStringLiteral("IDS_PASTEERROR"));
        } else {
            // Stays -1 as long as there is no record to save into: when the user declines another
            // name, leaves the form, or creation fails. Nothing is pasted then.
            int32_t id = -1;
            QString name = item->GetName();
            if (store_->FindTable(itemKind_, groupKey_, name)) {
                if (ShowMessageBox(FillText(LangText(QStringLiteral("IDS_PASTEITEMNAMEEXIST")), {name}),
                                   MessageBoxFlags::YesNo | MessageBoxFlags::IconQuestion) == MessageBoxResult::Yes) {
                    TNewGroupForm form(this, false, name, false, groupKey_, itemKind_, store_);
                    if (RunModal(form) == QDialog::Accepted && !form.EnteredName().isEmpty()) {
                        name = form.EnteredName();
                        id = form.NewId();
                    }
                }
            } else {
                id = store_->CreateTableItem(itemKind_, groupKey_, name);
            }
            if (id != -1 && store_->FindTable(itemKind_, groupKey_, name)) {
                // The pasted item still has the name of its source, so the target's name, id and
                // group must be set before it is saved.
                item->SetNameAndId(name, id);
                item->SetGroup(groupName_, groupKey_);
                item->SaveToProject(*store_);
                AppendItemRow(*item);
            }
        }
    }
    Notify();
    // Loading the group again moves the row appended above to its place in the store's order; it
    // stays selected through its id.
    RefreshCatalogueWindow(category_);
}

// Writes the chosen items one after another, each as a header with group path and name followed by
// its body, and closes the list with an end marker.
void TChildWinForm::ExportExecute() {
    if (!store_) return;
    TExportForm form(this, TExportForm::ExportMode, CategoryTitle(), itemKind_, groupKind_, store_);
    if (RunModal(form) != QDialog::Accepted) return;
    const TGroupPathDictionary paths(groupKind_, store_);
    TClipboardStream clipboard(true);
    QString path, name;
    int32_t parent = 0;
    while (form.NextExportItem(path, parent, name)) {
        std::unique_ptr<DBItem> item = LoadItemByName(parent, name, paths);
        // Skipped before the header is written, so that no header stands without a body.
        if (!item) continue;
        clipboard.WriteRecordHeader(path, name);
        clipboard.BeginRecord();
        item->CopyToClipboard(clipboard, this);
        clipboard.EndRecord();
    }
    clipboard.WriteEndMarker();
    clipboard.PutToClipboard(multiFormat_);
}

void TChildWinForm::ImportExecute() {
    if (!store_) return;
    // Data and headers are declared outside the block because they are needed after the clipboard
    // stream is gone.
    QByteArray data;
    QList<TClipboardRecord> records;
    bool damaged = false;
    {
        TClipboardStream clipboard(true);
        if (!clipboard.GetFromClipboard(multiFormat_)) return;
        data = clipboard.PrivateData.Data();
        try {
            records = clipboard.ReadRecordHeaders();  // offsets checked against the data
        } catch (const Exception&) {
            damaged = true;
        }
    }
    if (damaged) {
        // Said in the interface language, once the stream (and its report language) is gone.
        Warn(QStringLiteral("IDS_CLIPBOARDDATAERROR"));
        return;
    }
    TExportForm form(this, records, CategoryTitle(), itemKind_, groupKind_, store_);
    if (RunModal(form) == QDialog::Accepted) {
        QStringList failed, skipped;
        {
            TStoreStep step(*store_, LangText(QStringLiteral("IDS_SSIMPORT")));
            QString path, name;
            int32_t position = 0;
            while (form.NextImportItem(path, name, position)) {
                // Only the bytes of this record: a damaged body cannot read into the next one.
                int32_t end = position;
                for (const TClipboardRecord& r : records)
                    if (r.DataPosition == position) end = r.End;
                std::unique_ptr<DBItem> item(CreateDBItem(category_));
                bool read = false;
                {
                    TClipboardStream record(true);
                    record.PrivateData.Write(data.mid(position, end - position));
                    // Writing leaves the position at the end, so reading has to be set back to the
                    // first byte.
                    record.PrivateData.Seek(0);
                    read = item->PasteFromClipboard(record);
                }
                // The name comes from the record's header, not from the item read. A record that
                // fails is noted and the others go on.
                if (!read || !TDataModuleForm::NameFits(name)) {
                    failed << name;
                    continue;
                }
                // Done only after the body has been read, so a damaged record creates no groups.
                // The path separates its groups by line feeds: "North\nHall" stands for the group
                // Hall in North.
                const int32_t group = store_->CreateGroupPath(groupKind_, path, QLatin1Char('\n'));
                // Two records of one path and name: the second would replace the first.
                if (store_->FindTable(itemKind_, group, name)) {
                    skipped << name;
                    continue;
                }
                const int32_t id = store_->CreateTableItem(itemKind_, group, name);
                item->SetNameAndId(name, id);
                if (store_->FindTable(itemKind_, group, name)) item->SaveToProject(*store_);
            }
        }
        // The import may have added groups, so the tree is rebuilt, and the group shown before is
        // found again by its key. The step has ended with the block above, before this and the
        // messages.
        const int32_t key = groupKey_;
        RebuildTree();
        if (QTreeWidgetItem* node = key > 0 ? NodeById(key) : nullptr) TreeView->setCurrentItem(node);
        if (!failed.isEmpty())
            ShowMessageBox(FillText(LangText(QStringLiteral("IDS_IMPORTFAILED")), {failed.join(QStringLiteral(", "))}),
                           MessageBoxFlags::IconWarning);
        if (!skipped.isEmpty())
            ShowMessageBox(FillText(LangText(QStringLiteral("IDS_IMPORTSKIPPED")), {skipped.join(QStringLiteral(", "))}),
                           MessageBoxFlags::IconWarning);
    }
    Notify();
    RefreshCatalogueWindow(category_);
}

// ---------------------------------------------------------------------------------------------------------
// Drag and drop

QMimeData* TChildWinForm::RowDragData(int row) {
    // Writes the text that ParseDrag reads, so the two must keep the same order of fields. The
    // name comes last because it may hold blanks, and because inserting it last keeps a "%1"
    // inside a name from being replaced.
    if (row < 0 || row >= RowCount()) return nullptr;
    auto* data = new QMimeData();
    data->setData(DragMimeType, QStringLiteral("%1 %2 %3 %4")
                                    .arg(quintptr(this))
                                    .arg(itemKind_)
                                    .arg(groupKey_ == -1 ? 0 : groupKey_)
                                    .arg(RowCaption(row))
                                    .toUtf8());
    return data;
}

QMimeData* TChildWinForm::NodeDragData(QTreeWidgetItem* node) {
    // The root has no parent and cannot be dragged. For other nodes the parent's key is sent as
    // the owner, and DropOn finds the node again by owner and name.
    if (!node || !node->parent()) return nullptr;
    auto* data = new QMimeData();
    data->setData(DragMimeType,
                  QStringLiteral("%1 %2 %3 %4").arg(quintptr(this)).arg(groupKind_).arg(Data(node->parent())).arg(node->text(0)).toUtf8());
    return data;
}

// Decides whether target can take the data, without changing anything. The window's own format is
// tested first, as a dragged row may carry plain text besides it; such data from another window is
// refused.
bool TChildWinForm::AcceptsDrop(QTreeWidgetItem* target, const QMimeData* data) const {
    if (!target || !data) return false;
    DragData d;
    if (ParseDrag(data, d)) {
        if (d.window != quintptr(this)) return false;
        if (d.kind == itemKind_) return true;
        if (d.kind != groupKind_) return false;
        // The dragged group: the node under its owner of that name.
        QTreeWidgetItem* owner = d.owner == 0 ? TreeView->topLevelItem(0) : NodeById(d.owner);
        QTreeWidgetItem* node = nullptr;
        for (int i = 0; owner && i < owner->childCount() && !node; ++i)
            if (owner->child(i)->text(0) == d.name) node = owner->child(i);
        // A group moved into itself or below itself would be cut off from the tree.
        return node && !IsSelfOrDescendant(target, node);
    }
    // Plain text counts only while a row pressed in this window is remembered, because the text
    // does not tell which row to move.
    return data->hasText() && data->text().startsWith(DropTextPrefix) && dragRow_ >= 0;
}

// Carries out a drop: data in the window's own format is looked up by name, while plain text moves
// the remembered row.
void TChildWinForm::DropOn(QTreeWidgetItem* target, const QMimeData* data) {
    // Checked again here: what was accepted while dragging may have changed.
    if (!AcceptsDrop(target, data)) return;
    DragData d;
    if (!ParseDrag(data, d)) {
        if (dragRow_ >= 0) MoveRowTo(dragRow_, target);
        return;
    }
    if (d.kind == itemKind_) {
        // The row is searched by name because the list may have been loaded again since the drag
        // began. The shown group must also still be the owner, or an item of the same name in
        // another group would be moved.
        const int row = [&] {
            for (int r = 0; r < RowCount(); ++r)
                if (RowCaption(r) == d.name) return r;
            return -1;
        }();
        if (row >= 0 && d.owner == (groupKey_ == -1 ? 0 : groupKey_)) MoveRowTo(row, target);
        return;
    }
    QTreeWidgetItem* owner = d.owner == 0 ? TreeView->topLevelItem(0) : NodeById(d.owner);
    for (int i = 0; owner && i < owner->childCount(); ++i)
        if (owner->child(i)->text(0) == d.name) {
            MoveNodeTo(owner->child(i), target);
            // Leaves at once, since the move has changed the children this loop counts.
            return;
        }
}

// Moves an item of the shown group to the target's group. Its row then leaves this list, and
// dragRow_ is reset because it would now point to another item.
bool TChildWinForm::MoveRowTo(int row, QTreeWidgetItem* target) {
    const QString name = RowCaption(row);
    if (store_->MoveTableItem(itemKind_, groupKey_, name, Data(target))) {
        RemoveRow(row);
        dragRow_ = -1;
        Notify();
        return true;
    }
    Warn(QStringLiteral("IDS_CONFLICTEXISTEDNAMES"));
    return false;
}

// Moves a group with its branch, in the store first and in the tree only on success, so a name
// conflict leaves both as they were.
void TChildWinForm::MoveNodeTo(QTreeWidgetItem* node, QTreeWidgetItem* target) {
    if (IsSelfOrDescendant(target, node)) return;
    QTreeWidgetItem* parent = node->parent();
    if (store_->MoveTableItem(groupKind_, parent ? Data(parent) : 0, node->text(0), Data(target))) {
        const bool wasCurrent = IsSelfOrDescendant(SelectedNode(), node);
        // Read before the move, because taking a node out of the tree makes Qt choose another
        // current item.
        QTreeWidgetItem* current = SelectedNode();
        // Keeps those passing changes of the current item from loading groups.
        rebuilding_ = true;
        THierarchy::MoveNode(target, node);
        TreeView->sortItems(0, Qt::AscendingOrder);
        target->setExpanded(true);
        rebuilding_ = false;
        // Makes the former node current again when it was inside the moved branch; OnChange then
        // also builds the title from its new path.
        if (wasCurrent) TreeView->setCurrentItem(current);
        Notify();
    } else {
        Warn(QStringLiteral("IDS_CONFLICTEXISTEDNAMES"));
    }
}

// The QDrag takes over the data. exec returns only when the drag is over, so a drop in this window
// has already changed tree and list by the time the caller goes on.
void TChildWinForm::StartDrag(QMimeData* data) {
    if (!data) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction);
    ItemsView->viewport()->update();
}

// Watches the keys of the list and the mouse in both views. False lets the view handle the event
// as usual; true keeps it from the view, which happens for handled keys and for the move that
// starts a drag.
bool TChildWinForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ItemsView && event->type() == QEvent::KeyPress) return ListKeyPress(static_cast<QKeyEvent*>(event));
    const bool list = watched == ItemsView->viewport(), tree = watched == TreeView->viewport();
    if (!list && !tree) return QWidget::eventFilter(watched, event);
    // Only mouse events are looked at; any other event is no QMouseEvent and must not be taken for one.
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (event->type() == QEvent::MouseButtonPress) {
        // A press forgets the former candidate before anything else, so a press with another
        // button or on empty space cannot drag what was pressed earlier.
        if (list) dragRow_ = -1;
        if (tree) dragNode_ = nullptr;
        if (mouse->button() != Qt::LeftButton) return false;
        // The first left press after a rename only arms dragging again; it sets no candidate.
        if (!dragArmed_) {
            dragArmed_ = true;
            return false;
        }
        pressPos_ = mouse->position().toPoint();
        if (list) {
            const QModelIndex index = ItemsView->indexAt(pressPos_);
            dragRow_ = index.isValid() ? index.row() : -1;
        } else {
            dragNode_ = TreeView->itemAt(pressPos_);
        }
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        // A double click opens the editor, and small movements during it must not start a drag.
        if (list) dragRow_ = -1;
        if (tree) dragNode_ = nullptr;
    } else if (event->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton)) {
        // The distance is the sum of both directions: with a limit of 10, a move by 6 and 3 pixels
        // is 9 and starts nothing yet.
        if ((mouse->position().toPoint() - pressPos_).manhattanLength() < QApplication::startDragDistance()) return false;
        if (list && dragRow_ >= 0) {
            // Loaded just for its drop text. If loading fails or the text is empty, the drag still
            // starts with the window's own format.
            std::unique_ptr<DBItem> item = LoadSelectedItem(dragRow_);
            const QString text = item ? item->GetDropText() : QString();
            QMimeData* data = RowDragData(dragRow_);
            if (data && !text.isEmpty()) data->setText(text);
            // dragRow_ stays set during the drag, because AcceptsDrop and DropOn look at it for
            // text drops.
            StartDrag(data);
            return true;
        }
        if (tree && dragNode_) {
            QTreeWidgetItem* node = dragNode_;
            // Cleared before the drag, since the drop may move nodes and the pointer should not be
            // used a second time.
            dragNode_ = nullptr;
            StartDrag(NodeDragData(node));
            TreeView->sortItems(0, Qt::AscendingOrder);
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonRelease && tree && mouse->button() == Qt::RightButton) {
        if (QTreeWidgetItem* node = TreeView->itemAt(mouse->position().toPoint())) TreeView->setCurrentItem(node);
    }
    return false;
}

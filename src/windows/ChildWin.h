// TChildWinForm: the catalogue window of one item category of the open project, sections (10) or points
// (15). A group tree on the left (the root stands for the whole category), on the right the items of the
// chosen group in a table with a painted header. Items and groups are created, edited, renamed, moved,
// deleted, copied, cut, pasted, exported, imported and renamed by pattern here; every change goes through
// the project store, and a change of many records runs in one named store step (one undo entry).
//
// Across undo and redo and refreshes the window keeps its place by store ids: the group it shows and the
// selected item are found again by id, never by row or node position.
//
// Drag and drop: a list row or a group node is dragged onto a group node of the tree. Inside the program
// the drag carries the MIME type "application/x-vistrel-catalogue" with the text
//   "<window address> <kind> <owner key> <name>"
// and a text drop that begins with "Source=Vistrel_00" moves the row picked up last. Every drop is checked
// again when it happens, and a group never moves into its own subtree.
#pragma once
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTreeWidget>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

class DBItem;
class QAction;
class QMenu;
class QMimeData;
class QSplitter;
class TDataModuleForm;
class TGroupPathDictionary;
class THierarchy;
class TListHeader;
class TListViewWithHeader;
class QKeyEvent;
class TSearchAndReplaceForm;
class TChildWinForm;

// The group tree: drags and drops go to its window.
class TCatalogueTree : public QTreeWidget {
    Q_OBJECT
public:
    TCatalogueTree(QWidget* parent, TChildWinForm* window) : QTreeWidget(parent), window_(window) {}

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    TChildWinForm* window_;
};

class TChildWinForm : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Category READ Category)
public:
    static inline const QString DragMimeType = QStringLiteral("application/x-vistrel-catalogue");
    static inline const QString DropTextPrefix = QStringLiteral("Source=Vistrel_00");

    TChildWinForm(QWidget* owner, TDataModuleForm* store, int16_t category);
    ~TChildWinForm() override;

    int Category() const { return category_; }
    // Room for the tree and the first columns of the list when the window opens.
    QSize sizeHint() const override { return {840, 480}; }
    int16_t GroupKind() const { return groupKind_; }
    int16_t ItemKind() const { return itemKind_; }
    int32_t CurrentGroupKey() const { return groupKey_; }
    QString CurrentGroupName() const { return groupName_; }
    uint32_t SingleFormat() const { return singleFormat_; }
    uint32_t MultiFormat() const { return multiFormat_; }

    // Conventions of the main window.
    Q_INVOKABLE void RefreshChildWindow();
    Q_INVOKABLE void ResetChildWindow();

    // Working operations.
    void LoadGroupItems(const QString& groupName, int32_t groupKey);
    std::unique_ptr<DBItem> LoadSelectedItem(int row);
    std::unique_ptr<DBItem> LoadItemByName(int32_t groupKey, const QString& name, const TGroupPathDictionary& paths);
    void UpdateCaption(QTreeWidgetItem* node);
    bool DeleteGroupTree(QTreeWidgetItem* node);
    void ItemModify();
    // Rebuilds the group tree from the root (current group forgotten).
    void RebuildTree();

    // Action handlers.
    void CreateGroupExecute();
    void RenameGroupExecute();
    void DeleteGroupExecute();
    void CreateItemExecute();
    void CopyItemExecute();
    void RenameItemExecute();
    void DeleteItemExecute();
    void EditCopyExecute();
    void EditCutExecute();
    void EditPasteExecute();
    void ExportExecute();
    void ImportExecute();
    void ChangeColumnExecute();
    void Keress1Click();
    void UndoActionExecute();
    void RedoActionExecute();
    void ComplexDeleteActionExecute();
    void PrepareMenu();
    // In-place renames finished with text.
    void TreeViewEdited(QTreeWidgetItem* node, const QString& oldText, QString text);
    void ItemCaptionEdited(int row, QString text);
    void OnChange(QTreeWidgetItem* node);
    // The engine of search and replace (codes of TSearchAndReplaceForm).
    void SearchAndReplace(int code);

    // Drag and drop.
    QMimeData* RowDragData(int row);
    QMimeData* NodeDragData(QTreeWidgetItem* node);
    bool AcceptsDrop(QTreeWidgetItem* target, const QMimeData* data) const;
    void DropOn(QTreeWidgetItem* target, const QMimeData* data);
    void SetDragRow(int row) { dragRow_ = row; }

    // The selected row (-1 for none), the rows' store ids, a row by id.
    int SelectedRow() const;
    void SelectRow(int row);
    int RowCount() const;
    QString RowCaption(int row) const;
    int FindRowById(int32_t id) const;
    QTreeWidgetItem* NodeById(int32_t id) const;
    QTreeWidgetItem* SelectedNode() const;

    TCatalogueTree* TreeView = nullptr;
    TListHeader* ListHeader1 = nullptr;
    TListViewWithHeader* ItemsView = nullptr;
    QMenu *EditGroup = nullptr, *GroupGroup = nullptr, *ItemGroup = nullptr, *GroupMenu = nullptr,
          *ItemMenu = nullptr;
    QAction *CreateGroup, *RenameGroup, *DeleteGroup, *CreateItem, *CopyItem, *ModifyItem, *RenameItem,
        *DeleteItem, *EditCopy, *EditCut, *EditPaste, *Export, *Import, *ChangeColumn, *SearchAction, *UndoAction,
        *RedoAction, *ComplexDeleteAction;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Enter, F2 and Del in the list; true when the key was one of them.
    bool ListKeyPress(QKeyEvent* event);
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    QAction* MakeAction(const char* name, const QString& caption, void (TChildWinForm::*handler)(),
                        const QKeySequence& shortcut = {});
    QString CategoryTitle() const;
    int AppendItemRow(DBItem& item);
    void FillRow(int row, DBItem& item);
    void RemoveRow(int row);
    bool MoveRowTo(int row, QTreeWidgetItem* target);
    void MoveNodeTo(QTreeWidgetItem* node, QTreeWidgetItem* target);
    void StartDrag(QMimeData* data);
    void Notify();
    bool ScanGroup(int code, int start, bool fromStart, int& renamed);

    TDataModuleForm* store_;
    int16_t category_;
    int16_t groupKind_;
    int16_t itemKind_;
    QString groupName_;
    int32_t groupKey_ = -1;
    uint32_t singleFormat_ = 0;
    uint32_t multiFormat_ = 0;
    int dragRow_ = -1;
    QTreeWidgetItem* dragNode_ = nullptr;
    bool dragArmed_ = true;
    QPoint pressPos_;
    bool rebuilding_ = false;
};

// The first open catalogue window of the category reloads its current group / rebuilds its tree.
void RefreshCatalogueWindow(int category);
void RebuildCatalogueWindow(int category);
// The open catalogue windows, in creation order.
QList<TChildWinForm*> CatalogueWindows();
// The catalogue window that is the current child of its MDI area; null when the current child is none.
TChildWinForm* ActiveCatalogueWindow();

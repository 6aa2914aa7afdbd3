// TExportForm: the dialog in which many items of one category are chosen at once: for export to the
// clipboard (mode 0), for import from a multi-item clipboard stream (mode 1) and for deletion (mode 2). It
// shows a tree of groups and items with three-state check marks (THierarchy). A double click ticks an item;
// a group is ticked (with its whole subtree) by a double click with Shift held, which does not fold it.
//
// In import mode the tree is built from the record headers of the stream (item nodes carry the negated
// data position of their record), every tick is checked against the project (no item of that name may
// exist at that path), and the user may rename nodes, add groups and drag nodes to other groups before
// the import.
#pragma once
#include <QDialog>
#include <QList>
#include <cstdint>
#include <memory>

class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
struct TClipboardRecord;
class TDataModuleForm;
class THierarchy;

class TExportForm : public QDialog {
    Q_OBJECT
public:
    enum Mode : int16_t { ExportMode = 0, ImportMode = 1, DeleteMode = 2 };
    // Export (mode 0) or delete (mode 2) dialog over the store's groups and items.
    TExportForm(QWidget* owner, int16_t mode, const QString& title, int16_t itemKind, int16_t groupKind,
                TDataModuleForm* store);
    // Import dialog over the record headers of a multi-item stream (TClipboardStream::ReadRecordHeaders, read
    // by the caller, so that no clipboard stream and its report language live while the dialog is shown).
    TExportForm(QWidget* owner, const QList<TClipboardRecord>& records, const QString& title, int16_t itemKind,
                int16_t groupKind, TDataModuleForm* store);
    ~TExportForm() override;

    // After OK: the next chosen item (every item with "all items" on), in depth-first order.
    bool NextExportItem(QString& groupPath, int32_t& parentKey, QString& name);
    bool NextImportItem(QString& groupPath, QString& name, int32_t& dataPosition);
    bool HasSelection() const;

    // The dialog's handlers (also run by tests).
    void OKClick();
    // A double click on node; shift: Shift was held at the mouse press.
    void ItemViewDoubleClick(QTreeWidgetItem* node, bool shift);
    // Import mode: a node dropped on target; a node renamed in place; a new group under a node.
    void DropNode(QTreeWidgetItem* target, QTreeWidgetItem* node);
    bool CanDrop(const QTreeWidgetItem* target, const QTreeWidgetItem* node) const;
    void NodeEdited(QTreeWidgetItem* node, const QString& oldText, QString newText);
    void CreateGroupUnder(QTreeWidgetItem* node);
    void HelpClick();

    int16_t Mode() const { return mode_; }
    THierarchy& Hierarchy() { return *hierarchy_; }

    QRadioButton* AllButton = nullptr;
    QRadioButton* SelectedButton = nullptr;
    QTreeWidget* ItemView = nullptr;
    QLabel* HintLabel = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Cancel = nullptr;
    QPushButton* Help = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build(const QString& caption);
    bool Qualifies(const QTreeWidgetItem* node) const;
    QTreeWidgetItem* NextQualifying();
    void ShowPopup(const QPoint& at);

    TDataModuleForm* store_ = nullptr;
    int16_t groupKind_ = 0;
    int16_t itemKind_ = 0;
    bool shiftHeld_ = false;
    int cursor_ = -1;
    bool all_ = false;
    int16_t mode_ = ExportMode;
    QList<QTreeWidgetItem*> order_;  // the nodes in depth-first order, taken at OK
    std::unique_ptr<THierarchy> hierarchy_;
};

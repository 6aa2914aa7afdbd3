// TErrorMDIForm: the window of the error list. On the left the message categories as a tree with their
// counts ("Hálózat [3]"; a category with messages in bold), on the right the messages of the selected
// category in a table (name, group, comment). A double-click (Enter, space) on a message opens its section:
// in network mode inside the held network, which is then recalculated (when recalculation is on) and
// stored; otherwise the section as the project store holds it, saved back on OK.
#pragma once
#include "calc/Globalerror.h"

#include <QWidget>

class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class TDataModuleForm;
class TFormatTable;

class TErrorMDIForm : public QWidget {
    Q_OBJECT
public:
    TErrorMDIForm(QWidget* owner, TDataModuleForm* store);

    // Recounts the categories, updates the caption and refills the table.
    void RefreshItems();
    // Opens the section of the selected message (nothing without a selection).
    void ItemModify();
    // Selects the category node of a code; false when the code has none.
    bool SelectCode(int code);

    Q_INVOKABLE void RefreshChildWindow() { RefreshItems(); }
    // After undo and redo the messages may name items that changed: the window closes.
    Q_INVOKABLE void ResetChildWindow();

    QTreeWidget* TreeView = nullptr;
    TFormatTable* ItemsView = nullptr;

private:
    void FillTree();
    void UpdateLabels();
    void CategoryChanged();
    void UpdateCaption();
    void RefillTable();

    TDataModuleForm* store_;
    TErrorCategoryTree tree_;
    std::vector<QTreeWidgetItem*> nodes_;  // tree_.Nodes[i] is shown by nodes_[i]
    QString categoryText_;
    int categoryCode_ = 0;
};

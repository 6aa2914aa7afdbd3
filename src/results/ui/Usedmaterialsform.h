// The choice of used-materials entries for an export: a tree of type, group and entry with check boxes, "all"
// or "only the chosen" entries. OK marks the chosen entries of the list as selected.
#pragma once
#include <QDialog>

class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class TUsedMaterial;

class TUsedMaterialsExportForm : public QDialog {
    Q_OBJECT
public:
    TUsedMaterialsExportForm(QWidget* owner, TUsedMaterial& list);

    QTreeWidget* ItemView = nullptr;
    QRadioButton* AllButton = nullptr;
    QRadioButton* SelectedButton = nullptr;

    // Fills the tree from the list: type (the caption of type 15 for piece lists), group, entry; sorted.
    void BuildTree();
    // Every entry's selected flag: all entries with all, else those whose tree entry is ticked.
    void ApplySelection(bool all);

private:
    TUsedMaterial& list_;
};

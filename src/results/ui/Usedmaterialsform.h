// The choice of used-materials entries: a tree of type, group and entry with check boxes, shared by the
// export dialog and the print dialog, with "all" or "only the chosen" entries; and the export of the chosen
// entries to the clipboard.
//
// Checking in the tree: a double click on an entry, or on any node while Shift is held, ticks it or (when
// it was ticked) clears it, together with everything below it, and chooses "only the chosen". While Shift
// is held a double click does not open or close a group.
#pragma once
#include <QDialog>

class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class TUsedMaterial;

// Fills the tree from the list: type (the caption of type 15 for piece lists), group, entry; sorted, every
// node unticked.
void BuildUsedMaterialsTree(QTreeWidget* view, const TUsedMaterial& list);
// Every entry's selected flag: all entries with all, else those whose tree entry is ticked.
void ApplyUsedMaterialsSelection(QTreeWidget* view, TUsedMaterial& list, bool all);
// Wires the checking of the tree (see above); ticking anything chooses selectedButton.
void ConnectUsedMaterialsTree(QTreeWidget* view, QRadioButton* selectedButton);
// Ticks or clears the node and everything below it as a double click does, and chooses selectedButton.
void ToggleUsedMaterialsNode(QTreeWidgetItem* node, QRadioButton* selectedButton);

class TUsedMaterialsExportForm : public QDialog {
    Q_OBJECT
public:
    TUsedMaterialsExportForm(QWidget* owner, TUsedMaterial& list);

    QTreeWidget* ItemView = nullptr;
    QRadioButton* AllButton = nullptr;
    QRadioButton* SelectedButton = nullptr;

    void BuildTree();
    void ApplySelection(bool all);

private:
    TUsedMaterial& list_;
};

// The export dialog for the list; after OK with at least one chosen entry, the chosen entries go to the
// clipboard as RTF and spreadsheet cells in one transfer. True when something was put on the clipboard.
bool ExportUsedMaterialsToClipboard(QWidget* owner, TUsedMaterial& list);

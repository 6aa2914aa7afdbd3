// The type picker: the items of a combo box shown as a tree built from the words of the item texts, so that a
// long list of names such as "Acél cső 20x2", "Acél cső 25x2", "Réz 15" reads as groups ("Acél cső" with
// the leaves "20x2" and "25x2") beside single leaves ("Réz 15"). Double click, Enter or Space on a leaf
// chooses it as the combo's item; Escape leaves the combo as it was.
//
// The tree is a pure function of the item texts (BuildComboTree): each text splits into at most three levels
// (first word, second word, the rest); items whose first two words agree throughout a group of shared
// first words are joined into one level; a shared leading word of the last levels is lifted one level up;
// group nodes are made only for the levels an item shares with the item after it.
#pragma once
#include <QDialog>
#include <QString>
#include <QStringList>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QTreeView;

// One entry of the picker's working list.
class TComboItem {
public:
    int Index = 0;   // position in the combo's items
    QString Text;    // the item text
    int Count = 0;   // levels used, 0..3
    QString Levels[3];

    void Set(int index, const QString& text);
    int CommonLevels(const TComboItem& other) const;
    void JoinFirstLevels();
    int CommonWordPrefix(const TComboItem& other) const;
    void MoveWordPrefixUp(int n);
    QString LevelText(int level) const { return level >= 0 && level < 3 ? Levels[level] : QString(); }
    QString TailText(int level) const;
};

// A node of the picker's tree: a group (Data 0) or a leaf whose Data is the combo item's index + 1.
struct TComboTreeNode {
    QString Text;
    int Data = 0;
    std::vector<TComboTreeNode> Children;
    bool operator==(const TComboTreeNode&) const = default;
};

// The top-level nodes of the tree for the items, in the order they are made (the view sorts them by text).
std::vector<TComboTreeNode> BuildComboTree(const QStringList& items);

class TTreeForComboForm : public QDialog {
    Q_OBJECT
public:
    // Places itself under (or, near the screen's bottom, above) the combo and builds the tree.
    TTreeForComboForm(QWidget* owner, QComboBox* combo);
    ~TTreeForComboForm() override;

    void TreeViewDblClick();
    // Enter/Space on a leaf chooses it, on a group opens or closes it; Escape cancels.
    bool TreeViewKey(int key);
    void SearchButtonClick();
    // The item text of the selected node, "" when none.
    QString SelectedText() const;

    QTreeView* TreeView = nullptr;
    QLineEdit* SearchText = nullptr;
    QPushButton* SearchButton = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddNodes(QStandardItem* parent, const std::vector<TComboTreeNode>& nodes);
    QComboBox* combo_;
    QStandardItemModel* model_ = nullptr;
};

// Shows the picker for the combo when it has items; true when an item was chosen (the combo's current index
// is then set, and its change signal has fired).
bool PickFromTree(QWidget* owner, QComboBox* combo);

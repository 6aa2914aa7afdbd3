// The type picker: the word tree of a combo box's items and the small dialog that shows it.
#include "project/ui/Treeforcombo.h"

#include "foundation/ui/Baseui.h"
#include "foundation/ui/Formtranslation.h"
#include "platform/Guard.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// Turns the flat item list of a combo box into a tree of words and lets the user pick an item from
// it in a modal dialog. BuildComboTree sorts the texts, reshapes their word levels by comparing
// neighbours and returns plain nodes, which AddNodes copies into the Qt model. A leaf carries its
// combo index + 1 under DataRole and a group carries 0, which is how TreeViewDblClick finds the
// way back to the combo. PickFromTree runs the whole exchange.
constexpr int DataRole = Qt::UserRole + 1;
}

// ---- the working list ----

void TComboItem::Set(int index, const QString& text) {
    Index = index;
    Text = text;
    Count = 0;
    for (QString& l : Levels) l.clear();
    QString rest = text;
    // At most two words are cut off and the remainder stays whole: "Acél cső 20x2 mm" gives
    // "Acél", "cső" and "20x2 mm". An empty text ends with Count 0.
    for (int i = 0; i < 2; ++i) {
        const qsizetype space = rest.indexOf(QLatin1Char(' '));
        if (space < 0) break;
        Levels[Count++] = rest.left(space);
        rest = rest.mid(space + 1);
    }
    if (!rest.isEmpty()) Levels[Count++] = rest;
}

// Counts equal leading levels but stops before this entry's own last level, so the limit comes
// from this entry and not from other. Compared with itself, an entry therefore gives Count - 1,
// which pass 2 of BuildComboTree uses.
int TComboItem::CommonLevels(const TComboItem& other) const {
    int i = 0;
    while (i < Count - 1 && QString::localeAwareCompare(Levels[i], other.Levels[i]) == 0 &&
           Levels[i] == other.Levels[i])
        ++i;
    return i;
}

// "Acél", "cső", "20x2" becomes "Acél cső", "20x2" and Count drops from 3 to 2.
void TComboItem::JoinFirstLevels() {
    Levels[0] = Levels[0] + QLatin1Char(' ') + Levels[1];
    Levels[1] = Levels[2];
    Levels[2].clear();
    --Count;
}

// Returns a length in characters, made of whole shared words with their spaces. "20 x 2" against
// "20 x 3" gives 3 for "20 " plus 2 for "x ", so 5. The final word has no space after it and is
// never counted, so the last level cannot become empty when the prefix is moved.
int TComboItem::CommonWordPrefix(const TComboItem& other) const {
    if (Count < 1) return 0;
    QString a = Levels[Count - 1], b = other.LevelText(Count - 1);
    int total = 0;
    for (;;) {
        const qsizetype at = a.indexOf(QLatin1Char(' '));
        if (at < 0 || b.indexOf(QLatin1Char(' ')) != at || a.left(at + 1) != b.left(at + 1)) break;
        total += int(at + 1);
        a = a.mid(at + 1);
        b = b.mid(at + 1);
    }
    return total;
}

// Takes the length from CommonWordPrefix. The moved part ends in a space, so the level above ends
// in one too; the entries of a run get the same text there and still compare equal.
void TComboItem::MoveWordPrefixUp(int n) {
    if (Count < 2) return;
    Levels[Count - 2] = Levels[Count - 2] + QLatin1Char(' ') + Levels[Count - 1].left(n);
    Levels[Count - 1] = Levels[Count - 1].mid(n);
}

QString TComboItem::TailText(int level) const {
    if (level == 0) return Text;
    QString text = LevelText(level);
    for (int i = level + 1; i < Count; ++i) text += QLatin1Char(' ') + Levels[i];
    return text;
}

std::vector<TComboTreeNode> BuildComboTree(const QStringList& items) {
    const int n = int(items.size());
    std::vector<TComboItem> e(size_t(n) + 1);
    for (int i = 0; i < n; ++i) e[size_t(i)].Set(i, items[i]);
    // Ordinal order of the UTF-16 code units; the sentinel (empty, Count 0) closes the last group.
    std::stable_sort(e.begin(), e.begin() + n, [](const TComboItem& a, const TComboItem& b) { return a.Text < b.Text; });
    e[size_t(n)].Set(n, QString());

    // Pass 1: a group of entries that share their first word and all share their second word too becomes one
    // level.
    for (int j = 1, s = 0, m = 2; j <= n; ++j) {
        // With at most three levels, c cannot exceed 2, so m stays 2 only while every neighbouring
        // pair in the group shares both words. "Acél cső 20x2" and "Acél cső 25x2" give c = 2;
        // "Réz 15" then gives 0, which closes the group and joins its two entries.
        const int c = e[size_t(j)].CommonLevels(e[size_t(j - 1)]);
        if (c != 0) m = std::min(m, c);
        if (c == 0) {
            if (m == 2 && j - 1 - s >= 1)
                for (int k = s; k <= j - 1; ++k) e[size_t(k)].JoinFirstLevels();
            s = j;
            m = 2;
        }
    }
    // Pass 2: runs that share all but their last level lift the leading words their last levels share.
    for (int j = 1, s = 0, m = n > 0 ? e[0].CommonLevels(e[0]) : 0; j <= n; ++j) {
        const int c = e[size_t(j)].CommonLevels(e[size_t(j - 1)]);
        if (c == 0 || c != m) {
            if (m > c && j - 1 - s >= 1) {
                // Comparing the first and last entry of the run is enough: the texts are sorted,
                // so a prefix these two share is shared by those between them.
                const int t = e[size_t(s)].CommonWordPrefix(e[size_t(j - 1)]);
                if (t > 0)
                    for (int k = s; k <= j - 1; ++k) e[size_t(k)].MoveWordPrefixUp(t);
            }
            s = j;
            m = e[size_t(j)].CommonLevels(e[size_t(j)]);
        }
    }
    // Pass 3: group nodes for the levels an entry shares with the next one, then the entry's leaf.
    std::vector<TComboTreeNode> top;
    // Indexes are kept rather than pointers because push_back may move the nodes of a vector.
    int kept0 = -1, kept1 = -1;  // indexes of the last group node of level 0 (in top) and of level 1 (below it)
    int g = 0;
    const auto keptNode = [&](int level) -> TComboTreeNode* {
        if (level == 0) return kept0 >= 0 ? &top[size_t(kept0)] : nullptr;
        if (level == 1 && kept0 >= 0 && kept1 >= 0) return &top[size_t(kept0)].Children[size_t(kept1)];
        return nullptr;
    };
    for (int j = 1; j <= n; ++j) {
        const TComboItem& item = e[size_t(j - 1)];
        // The last entry has no successor and keeps the g that ties it to the entry before it.
        if (j < n) g = e[size_t(j)].CommonLevels(item);
        int p = 0;
        while (p < item.Count - 1 && keptNode(p) && keptNode(p)->Text == item.LevelText(p)) ++p;
        // Makes the groups that are still missing, but only as deep as the next entry shares them.
        // An entry that shares nothing becomes a single leaf, such as "Réz 15".
        while (p < item.Count - 1 && p < g && p < 2) {
            TComboTreeNode group{item.LevelText(p), 0, {}};
            if (p == 0) {
                top.push_back(group);
                kept0 = int(top.size()) - 1;
                // The old level 1 index belonged to the previous top group and would point into
                // the wrong children.
                kept1 = -1;
            } else {
                top[size_t(kept0)].Children.push_back(group);
                kept1 = int(top[size_t(kept0)].Children.size()) - 1;
            }
            ++p;
        }
        // For "Acél cső 20x2" at combo index 0, below the group "Acél cső", p is 1 and the leaf is
        // "20x2" with Data 1. The + 1 keeps the first item apart from a group's 0.
        TComboTreeNode leaf{item.TailText(p), item.Index + 1, {}};
        if (p == 0) top.push_back(leaf);
        else keptNode(p - 1)->Children.push_back(leaf);
    }
    return top;
}

// ---- the dialog ----

TTreeForComboForm::TTreeForComboForm(QWidget* owner, QComboBox* combo) : QDialog(owner), combo_(combo) {
    setObjectName(QStringLiteral("TreeForComboForm"));
    setWindowTitle(QStringLiteral("Típusválaszték"));
    auto* layout = new QVBoxLayout(this);
    TreeView = new QTreeView(this);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView->setIndentation(19);
    model_ = new QStandardItemModel(this);
    TreeView->setModel(model_);
    layout->addWidget(TreeView);
    auto* bottom = new QHBoxLayout();
    SearchText = new QLineEdit(this);
    SearchText->setObjectName(QStringLiteral("SearchText"));
    SearchButton = new QPushButton(QStringLiteral("Keres"), this);
    SearchButton->setObjectName(QStringLiteral("SearchButton"));
    bottom->addWidget(SearchText, 1);
    bottom->addWidget(SearchButton);
    layout->addLayout(bottom);
    resize(320, 360);
    TranslateForm(this);
    ReadFormPlacement(this);

    connect(SearchButton, &QPushButton::clicked, this, [this] { Guarded([this] { SearchButtonClick(); }); });
    connect(TreeView, &QTreeView::doubleClicked, this, [this] { Guarded([this] { TreeViewDblClick(); }); });
    TreeView->installEventFilter(this);

    // Under the combo, or above it where the form would reach below the screen.
    if (combo_) {
        const QPoint origin = combo_->mapToGlobal(QPoint(0, 0));
        const QScreen* screen = combo_->screen();
        const int screenHeight = screen ? screen->geometry().height() : 1024;
        int top = origin.y() + combo_->height();
        // With the combo at y 700 and 24 high, a form of height 360 would end at 1084; on a screen
        // 1080 high it goes to 700 - 360 = 340 instead.
        if (origin.y() + height() + combo_->height() > screenHeight) top = origin.y() - height();
        move(origin.x(), top);

        QStringList items;
        for (int i = 0; i < combo_->count(); ++i) items << combo_->itemText(i);
        AddNodes(model_->invisibleRootItem(), BuildComboTree(items));
        // Sorted before any index is looked up, so the indexes used below refer to the final
        // order.
        model_->sort(0);
        // Finds the first item with this text, so among duplicates the first one's leaf is
        // selected.
        const int current = combo_->findText(combo_->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
        const QModelIndexList found =
            current >= 0 && !combo_->currentText().isEmpty()
                ? model_->match(model_->index(0, 0), DataRole, current + 1, 1, Qt::MatchExactly | Qt::MatchRecursive)
                : QModelIndexList();
        if (!found.isEmpty()) {
            for (QModelIndex p = found.first().parent(); p.isValid(); p = p.parent()) TreeView->expand(p);
            TreeView->setCurrentIndex(found.first());
            TreeView->scrollTo(found.first());
        } else if (model_->rowCount() == 1) {
            TreeView->expand(model_->index(0, 0));
        }
    }
}

// The form lives on the stack in PickFromTree, so the placement is written after a cancel as well
// as after a choice.
TTreeForComboForm::~TTreeForComboForm() { WriteFormPlacement(this); }

void TTreeForComboForm::AddNodes(QStandardItem* parent, const std::vector<TComboTreeNode>& nodes) {
    for (const TComboTreeNode& node : nodes) {
        auto* item = new QStandardItem(node.Text);
        item->setData(node.Data, DataRole);
        parent->appendRow(item);
        AddNodes(item, node.Children);
    }
}

// Gives the node's own text, "20x2" for instance, not the full text of the combo item.
QString TTreeForComboForm::SelectedText() const {
    const QModelIndex at = TreeView->currentIndex();
    return at.isValid() ? at.data().toString() : QString();
}

void TTreeForComboForm::TreeViewDblClick() {
    const QModelIndex at = TreeView->currentIndex();
    const int data = at.isValid() ? at.data(DataRole).toInt() : 0;
    // A group has Data 0, so a double click on it chooses nothing and the dialog stays open.
    if (data <= 0 || !combo_) return;
    combo_->setCurrentIndex(data - 1);
    accept();
}

bool TTreeForComboForm::TreeViewKey(int key) {
    if (key == Qt::Key_Escape) {
        reject();
        return true;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space) return false;
    const QModelIndex at = TreeView->currentIndex();
    // The key counts as handled even with no current node, so eventFilter stops it here.
    if (!at.isValid()) return true;
    if (at.data(DataRole).toInt() > 0) TreeViewDblClick();
    else TreeView->setExpanded(at, !TreeView->isExpanded(at));
    return true;
}

bool TTreeForComboForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TreeView && event->type() == QEvent::KeyPress) {
        bool handled = false;
        Guarded([&] { handled = TreeViewKey(static_cast<QKeyEvent*>(event)->key()); });
        if (handled) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TTreeForComboForm::SearchButtonClick() {
    const QString wanted = SearchText->text().toUpper();
    if (wanted.isEmpty()) return;
    // Tree order, from after the selected node to the last one (no wrapping).
    QList<QModelIndex> order;
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int r = 0; r < model_->rowCount(parent); ++r) {
            const QModelIndex i = model_->index(r, 0, parent);
            order << i;
            walk(i);
        }
    };
    walk(QModelIndex());
    // Starting one past the current node makes repeated clicks step from hit to hit. Without a
    // current node the search starts at the first one.
    const qsizetype start = TreeView->currentIndex().isValid() ? order.indexOf(TreeView->currentIndex()) + 1 : 0;
    for (qsizetype k = start; k < order.size(); ++k) {
        // Only the node's own text is searched, so "cső 20x2" does not find the leaf "20x2" below
        // "Acél cső".
        if (!order[k].data().toString().toUpper().contains(wanted)) continue;
        for (QModelIndex p = order[k].parent(); p.isValid(); p = p.parent()) TreeView->expand(p);
        TreeView->setCurrentIndex(order[k]);
        TreeView->scrollTo(order[k]);
        return;
    }
}

bool PickFromTree(QWidget* owner, QComboBox* combo) {
    if (!combo || combo->count() == 0) return false;
    TTreeForComboForm form(owner, combo);
    // The combo's change signal fires on its own when setCurrentIndex changes the index.
    return form.exec() == QDialog::Accepted;
}

// The used-materials selection tree, the choice dialog and the clipboard export.
#include "results/ui/Usedmaterialsform.h"

#include "foundation/Clipboardstream.h"
#include "foundation/Vqlanguages.h"
#include "foundation/ui/Baseui.h"
#include "foundation/ui/Formtranslation.h"
#include "results/Usedmaterial.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {
// Lets the user choose entries of a used-materials list in a tree and puts the chosen ones on the
// clipboard. Building the tree stores each entry's index in its node; ticks stay in the tree until
// they are applied, which copies them into the entries' Selected flags, and the export reads those
// flags. The list must therefore not be reordered or shortened between building the tree and
// applying the selection. Wiring the tree ties ticks and double clicks to the "only the chosen"
// button.
constexpr int kHelpContext = 0;  // the contents: no page of its own
constexpr int kIndexRole = Qt::UserRole + 1;

// Reuses the first child with this caption or adds one, so entries with the same type and group
// captions meet under one node. An added node is auto-tristate: its check state follows its
// children and passes down to them.
QTreeWidgetItem* ChildWithText(QTreeWidgetItem* parent, const QString& text) {
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == text) return parent->child(i);
    auto* item = new QTreeWidgetItem(parent, {text});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    item->setCheckState(0, Qt::Unchecked);
    return item;
}

// Only entry nodes are given kIndexRole data. The test is for valid data, not for its value, so
// the entry at index 0 counts too.
bool IsEntry(const QTreeWidgetItem* node) { return node->data(0, kIndexRole).isValid(); }

// Remembers at each mouse press whether Shift is held; while it is, a double click leaves groups as they are.
class ShiftWatch : public QObject {
public:
    explicit ShiftWatch(QTreeWidget* view) : QObject(view), view_(view) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            const bool shift = static_cast<QMouseEvent*>(event)->modifiers() & Qt::ShiftModifier;
            // An event filter runs before the viewport's own handling, so the view already has the
            // right setting when it deals with this same double click.
            view_->setExpandsOnDoubleClick(!shift);
            // Kept on the view because itemDoubleClicked does not pass the modifiers on.
            view_->setProperty("shiftPressed", shift);
        }
        // The event goes on in every case: this object only watches, and the view must still
        // select, tick and expand.
        return false;
    }

private:
    QTreeWidget* view_;
};
}  // namespace

void BuildUsedMaterialsTree(QTreeWidget* view, const TUsedMaterial& list) {
    // Adding nodes and setting their check states would emit itemChanged, which switches the
    // dialog to "only the chosen". Blocking the view's signals keeps the radio buttons as they
    // are.
    const QSignalBlocker block(view);
    view->clear();
    auto* root = view->invisibleRootItem();
    const auto& entries = list.Entries();
    for (int i = 0; i < int(entries.size()); ++i) {
        const TUsedMaterialItem& e = entries[i];
        // A piece list shows under the caption of type 15.
        // text keys: IDS_DEVICEDBTYPES+0,10,14,15
        QTreeWidgetItem* type = ChildWithText(root, LangText(QStringLiteral("IDS_DEVICEDBTYPES+"), e.Type == 1 ? 15 : e.Type));
        // Groups are looked up below their type, so one group name under two type captions gives
        // two nodes.
        QTreeWidgetItem* group = ChildWithText(type, e.Group);
        auto* item = new QTreeWidgetItem(group, {e.Name});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        // The index, not the position in the tree, links the node to its entry, so the sorting
        // below leaves the link intact.
        item->setData(0, kIndexRole, i);
    }
    view->sortItems(0, Qt::AscendingOrder);
    view->expandAll();
}

void ApplyUsedMaterialsSelection(QTreeWidget* view, TUsedMaterial& list, bool all) {
    auto& entries = list.Entries();
    // Cleared first, so an entry that is not ticked now loses a selection left by an earlier run.
    for (TUsedMaterialItem& e : entries) e.Selected = false;
    for (QTreeWidgetItemIterator it(view); *it; ++it) {
        if (!IsEntry(*it)) continue;
        const int index = (*it)->data(0, kIndexRole).toInt();
        // Skips a node that points outside the list, such as index 5 when only 3 entries are left.
        if (index < 0 || index >= int(entries.size())) continue;
        if (all || (*it)->checkState(0) == Qt::Checked) entries[size_t(index)].Selected = true;
    }
}

// A partly ticked group is not Qt::Checked, so the first toggle ticks all of it and the next one
// clears it. A null node changes nothing, not even the radio button.
void ToggleUsedMaterialsNode(QTreeWidgetItem* node, QRadioButton* selectedButton) {
    if (!node) return;
    if (selectedButton) selectedButton->setChecked(true);
    // A group passes the new state to everything below it and the groups above follow (auto tristate).
    node->setCheckState(0, node->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void ConnectUsedMaterialsTree(QTreeWidget* view, QRadioButton* selectedButton) {
    // Mouse events of a scrolling view arrive at its viewport, so the filter is installed there.
    // The view is the watcher's parent and deletes it.
    view->viewport()->installEventFilter(new ShiftWatch(view));
    QObject::connect(view, &QTreeWidget::itemDoubleClicked, view, [view, selectedButton](QTreeWidgetItem* node, int) {
        // Either sign of Shift is enough: the state kept from the press, or the keyboard state
        // when the signal arrives.
        const bool shift = view->property("shiftPressed").toBool() ||
                           (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier);
        // A plain double click on a type or group is left to the view, which opens or closes it.
        if (IsEntry(node) || shift) ToggleUsedMaterialsNode(node, selectedButton);
    });
    // Ticking an entry means choosing: the "only the chosen" button follows.
    QObject::connect(view, &QTreeWidget::itemChanged, selectedButton, [selectedButton](QTreeWidgetItem*, int) {
        selectedButton->setChecked(true);
    });
}

TUsedMaterialsExportForm::TUsedMaterialsExportForm(QWidget* owner, TUsedMaterial& list)
    : QDialog(owner), list_(list) {
    setObjectName(QStringLiteral("UsedMaterialsExportForm"));
    setWindowTitle(QStringLiteral("Felhasznált anyagok"));
    auto* layout = new QVBoxLayout(this);
    auto* choice = new QHBoxLayout;
    AllButton = new QRadioButton(QStringLiteral("Mind"), this);
    AllButton->setObjectName(QStringLiteral("AllButton"));
    AllButton->setChecked(true);
    SelectedButton = new QRadioButton(QStringLiteral("Csak a kijelöltek"), this);
    SelectedButton->setObjectName(QStringLiteral("SelectedButton"));
    choice->addWidget(AllButton);
    choice->addWidget(SelectedButton);
    choice->addStretch();
    layout->addLayout(choice);
    ItemView = new QTreeWidget(this);
    ItemView->setObjectName(QStringLiteral("ItemView"));
    ItemView->setHeaderHidden(true);
    QFont font = ItemView->font();
    ListFontAttributes(0, true).ApplyToFont(font, false);
    ItemView->setFont(font);
    layout->addWidget(ItemView);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Mégse"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Cancel"));
    QPushButton* help = buttons->addButton(QStringLiteral("Súgó"), QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("Help"));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // The flags are written before the dialog closes, so they are ready when exec returns.
        // Cancel leaves the flags as they were.
        ApplySelection(AllButton->isChecked());
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { ShowHelp(kHelpContext); });
    ConnectUsedMaterialsTree(ItemView, SelectedButton);
    resize(420, 460);
    TranslateForm(this);
    // Comes after the wiring; since the build blocks the view's signals, "all" stays chosen when
    // the dialog opens.
    BuildTree();
}

void TUsedMaterialsExportForm::BuildTree() { BuildUsedMaterialsTree(ItemView, list_); }

void TUsedMaterialsExportForm::ApplySelection(bool all) { ApplyUsedMaterialsSelection(ItemView, list_, all); }

bool ExportUsedMaterialsToClipboard(QWidget* owner, TUsedMaterial& list) {
    TUsedMaterialsExportForm form(owner, list);
    ReadFormPlacement(&form);
    const bool ok = form.exec() == QDialog::Accepted;
    WriteFormPlacement(&form);
    // OK with nothing selected ends like Cancel: no stream is made and the clipboard keeps what it
    // had. The placement has been stored by then in both cases.
    if (!ok || list.SelectedCount() == 0) return false;
    TClipboardStream stream(true);
    list.WriteSelectedToClipboard(stream);
    stream.PutToClipboard(0);
    return true;
}

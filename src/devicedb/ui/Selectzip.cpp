// The archive entry choice (see Selectzip.h).
#include "devicedb/ui/Selectzip.h"

#include "devicedb/Ziparchive.h"
#include "devicedb/ui/Devicedbtree.h"
#include "devicedb/ui/Dialogparts.h"
#include "foundation/Vqlanguages.h"
#include "foundation/ui/Baseui.h"
#include "foundation/ui/Formtranslation.h"
#include "platform/Guard.h"
#include "platform/Messagebox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

namespace {
// Shows an archive's entries as a check tree and hands back the indices of the chosen ones. The
// constructor splits entry names into folder and file nodes; Qt::UserRole holds the archive index
// on a file and a negative mark on a folder, and the other methods tell nodes apart by it. The
// ticks live only in the nodes, as state 1 ticked, 2 partly and 3 unticked, whether a click, a
// double-click or the day limit sets them. OK accepts the dialog once there is a choice, and
// ChosenEntries reads the indices from the nodes.
constexpr int kFolderData = -1;

// A node without this data reads as 0, which is a valid archive index, so folders must be marked
// explicitly.
int Data(const QTreeWidgetItem* node) { return node->data(0, Qt::UserRole).toInt(); }
bool IsFolder(const QTreeWidgetItem* node) { return Data(node) < 0; }

void SetState(QTreeWidgetItem* node, int state) {
    node->setCheckState(0, state == 1 ? Qt::Checked : state == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

// Visits a node before its children and cannot stop early; callers that want one result must guard
// against later visits.
void ForEachNode(QTreeWidgetItem* node, const std::function<void(QTreeWidgetItem*)>& f) {
    f(node);
    for (int i = 0; i < node->childCount(); ++i) ForEachNode(node->child(i), f);
}

// A folder from its children, deepest first.
int RecomputeFolder(QTreeWidgetItem* node) {
    if (!IsFolder(node)) return NodeStateIndex(node);
    bool all = true, none = true;
    for (int i = 0; i < node->childCount(); ++i) {
        // The recursion stands outside the && so that every subfolder is recomputed even after the
        // result is settled. A partly ticked child (2) clears both flags and so makes its parent
        // partly ticked as well.
        const int s = RecomputeFolder(node->child(i));
        all = all && s == 1;
        none = none && s == 3;
    }
    const int state = all ? 1 : none ? 3 : 2;
    // This emits itemChanged, and the handler passes 1 or 3 down again; that is harmless because
    // the children already have that state, and 2 is not passed down.
    SetState(node, state);
    return state;
}
}  // namespace

// Division truncates toward zero: 90 days and 23 hours give 90, and a time 12 hours after now
// gives 0, not -1.
qint64 EntryAgeInDays(const QDateTime& modified, const QDateTime& now) {
    const qint64 secs = modified.secsTo(now);
    return secs / 86400;
}

TSelectZipForm::TSelectZipForm(QWidget* owner, const TZipArchive& archive, const QDateTime& now) : QDialog(owner) {
    setObjectName(QStringLiteral("SelectZipForm"));
    setWindowTitle(QStringLiteral("Letöltött adatbázis"));
    FilesTreeView = new QTreeWidget(this);
    FilesTreeView->setObjectName(QStringLiteral("FilesTreeView"));
    FilesTreeView->setHeaderHidden(true);
    FilesTreeView->setMinimumSize(360, 300);
    AllButton = new QRadioButton(QStringLiteral("Minden fájl"), this);
    AllButton->setObjectName(QStringLiteral("AllButton"));
    SelectedButton = new QRadioButton(QStringLiteral("Csak a kijelölt fájlok"), this);
    SelectedButton->setObjectName(QStringLiteral("SelectedButton"));
    SelectedButton->setChecked(true);
    Days = new QLineEdit(QStringLiteral("90"), this);
    Days->setObjectName(QStringLiteral("Days"));
    Days->setMaximumWidth(60);
    auto button = [this](const char* name, const QString& text) { return NewDialogButton(this, name, text); };
    SelectByDaysButton = button("SelectByDaysButton", QStringLiteral("Kijelöl"));
    OkButton = button("OkButton", QStringLiteral("OK"));
    OkButton->setDefault(true);
    CancelButton = button("CancelButton", QStringLiteral("Mégse"));
    HelpButton = button("HelpButton", QStringLiteral("Súgó"));
    auto* daysLabel = new QLabel(QStringLiteral("Legfeljebb ennyi napos fájlok:"), this);
    daysLabel->setObjectName(QStringLiteral("DaysLabel"));
    daysLabel->setWordWrap(true);

    auto* side = new QVBoxLayout;
    side->addWidget(AllButton);
    side->addWidget(SelectedButton);
    side->addSpacing(12);
    side->addWidget(daysLabel);
    auto* daysRow = new QHBoxLayout;
    daysRow->addWidget(Days);
    daysRow->addWidget(SelectByDaysButton);
    side->addLayout(daysRow);
    side->addStretch();
    side->addWidget(OkButton);
    side->addWidget(CancelButton);
    side->addWidget(HelpButton);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(FilesTreeView, 1);
    auto* sideWidget = new QWidget(this);
    sideWidget->setLayout(side);
    sideWidget->setMaximumWidth(220);
    layout->addWidget(sideWidget);
    TranslateForm(this);

    const QLocale locale;
    for (int i = 0; i < archive.Count(); ++i) {
        const TZipArchive::Entry& e = archive.EntryAt(i);
        if (e.IsFolder) continue;
        // For "a/b/c.txt" the folders are a and b and the file is c.txt. Empty components are
        // skipped below, so "/a//c.txt" puts c.txt directly under a.
        QStringList parts = e.Name.split(QLatin1Char('/'));
        const QString file = parts.takeLast();
        QTreeWidgetItem* parent = nullptr;
        for (QString part : parts) {
            part = part.trimmed();
            if (part.isEmpty()) continue;
            QTreeWidgetItem* found = nullptr;
            const int n = parent ? parent->childCount() : FilesTreeView->topLevelItemCount();
            for (int k = 0; k < n && !found; ++k) {
                QTreeWidgetItem* c = parent ? parent->child(k) : FilesTreeView->topLevelItem(k);
                // Only folders match, so a file node with the same text never becomes a parent.
                if (IsFolder(c) && c->text(0) == part) found = c;
            }
            if (!found) {
                found = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(FilesTreeView);
                found->setText(0, part);
                found->setData(0, Qt::UserRole, kFolderData);
            }
            parent = found;
        }
        auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(FilesTreeView);
        // SelectByDaysButtonClick reads the age back from this label, so the text must end with
        // the plain number in parentheses. QString::number adds no group separators, which keeps
        // it parsable.
        node->setText(0, file + QStringLiteral(" [") + locale.toString(e.Modified.date(), QLocale::ShortFormat) +
                             QStringLiteral("] (") + QString::number(EntryAgeInDays(e.Modified, now)) +
                             QStringLiteral(")"));
        // The index travels with the node, so the sorting below does not break the link to the
        // archive.
        node->setData(0, Qt::UserRole, i);
    }
    // Setting a state is what makes Qt draw a check box. It is done before FollowCheckClicks
    // connects, so filling the tree triggers no updates.
    for (int i = 0; i < FilesTreeView->topLevelItemCount(); ++i)
        ForEachNode(FilesTreeView->topLevelItem(i), [](QTreeWidgetItem* n) { SetState(n, 3); });
    // ChosenEntries walks the tree, so this order is also the order of the indices it returns.
    FilesTreeView->sortItems(0, Qt::AscendingOrder);

    shift_ = new TShiftClickWatch(FilesTreeView);
    // A tick switches the choice to the selected files, since ChosenEntries ignores ticks while
    // AllButton is on.
    FollowCheckClicks(FilesTreeView, &IsFolder, [this] { SelectedButton->setChecked(true); });
    connect(FilesTreeView, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* node) { Guarded([&] { FilesTreeViewDblClick(node); }); });
    connect(SelectByDaysButton, &QPushButton::clicked, this, [this] { Guarded([this] { SelectByDaysButtonClick(); }); });
    connect(OkButton, &QPushButton::clicked, this, [this] { Guarded([this] { OkButtonClick(); }); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpButton, &QPushButton::clicked, this, [] { Guarded([] { ShowHelp(kHelpContext); }); });
}

void TSelectZipForm::FilesTreeViewMouseDown(bool shiftHeld) { shift_->SetShiftHeld(shiftHeld); }

// A null node stands for the current item. Without Shift a folder only opens or closes; otherwise
// the tick is toggled, for a folder together with its whole subtree.
void TSelectZipForm::FilesTreeViewDblClick(QTreeWidgetItem* node) {
    if (!node) node = FilesTreeView->currentItem();
    if (!node) return;
    if (IsFolder(node) && !shift_->ShiftHeld()) {
        node->setExpanded(!node->isExpanded());
        return;
    }
    // A partly ticked folder (2) becomes fully ticked. The state is taken once, before the changes
    // below alter the node it is read from.
    const int state = NodeStateIndex(node) == 1 ? 3 : 1;
    if (IsFolder(node))
        ForEachNode(node, [state](QTreeWidgetItem* n) { SetState(n, state); });
    else
        SetState(node, state);
    UpdateParentStates(node->parent());
    SelectedButton->setChecked(true);
}

// Replaces the present ticks: entries over the limit are unticked even if they were ticked by
// hand.
void TSelectZipForm::SelectByDaysButtonClick() {
    SelectedButton->setChecked(true);
    bool ok = false;
    const qint64 limit = Days->text().trimmed().toLongLong(&ok);
    // Text that is not a whole number leaves the ticks alone, though SelectedButton is already on
    // by now.
    if (!ok) return;
    for (int i = 0; i < FilesTreeView->topLevelItemCount(); ++i) {
        ForEachNode(FilesTreeView->topLevelItem(i), [limit](QTreeWidgetItem* n) {
            if (IsFolder(n)) return;
            // The age stands between the last "(" and the last character, so a "(" in the name does no harm.
            const QString text = n->text(0);
            const qsizetype open = text.lastIndexOf(QLatin1Char('('));
            bool isNumber = false;
            // For "a(1) [d] (12)" the size is 13 and the last "(" is at 9, so two characters from
            // 10 are read: "12".
            const qint64 age = text.mid(open + 1, text.size() - open - 2).toLongLong(&isNumber);
            // The limit is inclusive: with 90, age 90 is ticked and 91 is not.
            SetState(n, isNumber && age <= limit ? 1 : 3);
        });
        // The pass above skips folders, so their states are derived once the files below them are
        // settled.
        RecomputeFolder(FilesTreeView->topLevelItem(i));
    }
}

QVector<int> TSelectZipForm::ChosenEntries() const {
    QVector<int> chosen;
    const bool all = AllButton->isChecked();
    for (int i = 0; i < FilesTreeView->topLevelItemCount(); ++i)
        ForEachNode(FilesTreeView->topLevelItem(i), [&](QTreeWidgetItem* n) {
            // Folders are left out even when ticked; they have no archive index to return.
            if (!IsFolder(n) && (all || NodeStateIndex(n) == 1)) chosen << Data(n);
        });
    return chosen;
}

// Returns null for the index of a folder entry too, because the constructor makes no node for it.
QTreeWidgetItem* TSelectZipForm::EntryNode(int index) const {
    QTreeWidgetItem* found = nullptr;
    for (int i = 0; i < FilesTreeView->topLevelItemCount() && !found; ++i)
        ForEachNode(FilesTreeView->topLevelItem(i), [&](QTreeWidgetItem* n) {
            if (!found && !IsFolder(n) && Data(n) == index) found = n;
        });
    return found;
}

void TSelectZipForm::OkButtonClick() {
    // With AllButton on, the dialog is accepted even for an archive without files, so
    // ChosenEntries can be empty then. Otherwise an empty choice shows the message and the dialog
    // stays open.
    if (AllButton->isChecked() || !ChosenEntries().isEmpty()) {
        accept();
        return;
    }
    // text keys: IDS_NOFILESELECTION
    ShowMessageBox(LangText(QStringLiteral("IDS_NOFILESELECTION")), MessageBoxFlags::IconWarning);
}

// The used-materials choice dialog.
#include "results/ui/Usedmaterialsform.h"

#include "foundation/Vqlanguages.h"
#include "foundation/ui/Baseui.h"
#include "foundation/ui/Formtranslation.h"
#include "results/Usedmaterial.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QTreeWidgetItemIterator>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int kHelpContext = 0;  // the contents: no page of its own
constexpr int kIndexRole = Qt::UserRole + 1;

QTreeWidgetItem* ChildWithText(QTreeWidgetItem* parent, const QString& text) {
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == text) return parent->child(i);
    auto* item = new QTreeWidgetItem(parent, {text});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    item->setCheckState(0, Qt::Unchecked);
    return item;
}
}  // namespace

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
    QPushButton* cancel = buttons->addButton(QStringLiteral("Elvet"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Cancel"));
    QPushButton* help = buttons->addButton(QStringLiteral("Súgó"), QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("Help"));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        ApplySelection(AllButton->isChecked());
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { ShowHelp(kHelpContext); });
    // Ticking an entry means choosing: the "only the chosen" button follows.
    connect(ItemView, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem*, int) { SelectedButton->setChecked(true); });
    resize(420, 460);
    TranslateForm(this);
    BuildTree();
}

void TUsedMaterialsExportForm::BuildTree() {
    const QSignalBlocker block(ItemView);
    ItemView->clear();
    auto* root = ItemView->invisibleRootItem();
    const auto& entries = list_.Entries();
    for (int i = 0; i < int(entries.size()); ++i) {
        const TUsedMaterialItem& e = entries[i];
        QTreeWidgetItem* type = ChildWithText(root, LangText(QStringLiteral("IDS_DEVICEDBTYPES+"), e.Type == 1 ? 15 : e.Type));
        QTreeWidgetItem* group = ChildWithText(type, e.Group);
        auto* item = new QTreeWidgetItem(group, {e.Name});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        item->setData(0, kIndexRole, i);
    }
    ItemView->sortItems(0, Qt::AscendingOrder);
    ItemView->expandAll();
}

void TUsedMaterialsExportForm::ApplySelection(bool all) {
    auto& entries = list_.Entries();
    for (TUsedMaterialItem& e : entries) e.Selected = false;
    for (QTreeWidgetItemIterator it(ItemView); *it; ++it) {
        const QVariant index = (*it)->data(0, kIndexRole);
        if (!index.isValid()) continue;
        if (all || (*it)->checkState(0) == Qt::Checked) entries[index.toInt()].Selected = true;
    }
}

// The new-group (and new-item name) dialog.
#include "windows/Newgroup.h"

#include "foundation/Vqlanguages.h"
#include "foundation/ui/Baseui.h"
#include "foundation/ui/Formtranslation.h"
#include "platform/Guard.h"
#include "platform/Messagebox.h"
#include "project/Myprojektdb.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Asks for a group or item name and, in store mode, also carries out the creation or renaming
// before the dialog closes. Both constructors share Build for the controls and differ in the
// fields they set: a tree pointer selects tree mode, otherwise the store is used. OKClick runs the
// checks in order, and a refused name leaves the dialog open. EnteredName is filled just before
// accept, so it stays empty after a cancel.
constexpr int kHelpContext = 107;
constexpr int kMaxNameLength = 64;

// Cuts spaces at the end and keeps those in front: " A  " becomes " A", and a text of spaces alone
// becomes empty.
QString WithoutTrailingSpaces(QString text) {
    while (text.endsWith(QLatin1Char(' '))) text.chop(1);
    return text;
}
}  // namespace

TNewGroupForm::TNewGroupForm(QWidget* owner, bool rename, const QString& initialName, bool groupFlag,
                             int32_t parentKey, int16_t kind, TDataModuleForm* store)
    : QDialog(owner), store_(store), kind_(kind), parentKey_(parentKey), groupFlag_(groupFlag),
      initialName_(initialName), rename_(rename) {
    Build();
    // Set after Build, which gives the window the new-group title and translates the form; set
    // earlier, it would be overwritten.
    if (!groupFlag_) setWindowTitle(LangText(QStringLiteral("IDS_NEWITEMNAME")));
    WidenForCaption(this);
    if (!initialName_.isEmpty()) Name->setText(initialName_);
    // Filling in the initial name has already run NameChange and enabled OK, so it is switched off
    // here, last. The user has to edit the text before OK can be pressed.
    OK->setEnabled(false);
}

TNewGroupForm::TNewGroupForm(QWidget* owner, QTreeWidgetItem* parentNode, QTreeWidget* tree)
    : QDialog(owner), tree_(tree), parentNode_(parentNode) {
    Build();
    WidenForCaption(this);
    OK->setEnabled(false);
}

void TNewGroupForm::Build() {
    setObjectName(QStringLiteral("NewGroupForm"));
    setWindowTitle(QStringLiteral("Új csoport létrehozása"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout();
    Label1 = new QLabel(QStringLiteral("Neve:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Name = new QLineEdit(this);
    Name->setObjectName(QStringLiteral("Name"));
    Name->setMaxLength(kMaxNameLength);
    Label1->setBuddy(Name);
    row->addWidget(Label1);
    row->addWidget(Name, 1);
    layout->addLayout(row);
    layout->addLayout(OkCancelHelpRow(this, OK, Cancel, Help));
    connect(OK, &QPushButton::clicked, this, [this] { Guarded([this] { OKClick(); }); });
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Help, &QPushButton::clicked, this, [this] { Guarded([this] { HelpClick(); }); });
    connect(Name, &QLineEdit::textChanged, this, [this] { NameChange(); });
    TranslateForm(this);
}

// Looks at the raw text, so spaces alone enable OK; OKClick then trims them to nothing and returns
// with the dialog still open.
void TNewGroupForm::NameChange() { OK->setEnabled(!Name->text().isEmpty()); }

void TNewGroupForm::OKClick() {
    const QString text = WithoutTrailingSpaces(Name->text());
    if (text.isEmpty()) return;
    // A group name holds no backslash: group paths are printed with it between the names.
    if ((groupFlag_ || tree_) && text.contains(QLatin1Char('\\'))) {
        ShowMessageBox(LangText(QStringLiteral("IDS_GROUPNAMESEPARATOR")), MessageBoxFlags::IconWarning);
        return;
    }
    // An unchanged name is accepted before the duplicate check, which would otherwise find the
    // entry being renamed and refuse it.
    if (rename_ && text == initialName_) {
        enteredName_ = text;
        accept();
        return;
    }
    if (tree_) {
        // Without a parent node there are no siblings to compare with, and the name is accepted as
        // it is.
        if (parentNode_) {
            for (int i = 0; i < parentNode_->childCount(); ++i) {
                const QTreeWidgetItem* child = parentNode_->child(i);
                // Children with negative data are not groups, so one of them may carry the same
                // text without blocking the new group.
                if (child->data(0, Qt::UserRole).toInt() >= 0 && child->text(0) == text) {
                    ShowMessageBox(LangText(QStringLiteral("IDS_GROUPNAMEEXIST")), MessageBoxFlags::IconWarning);
                    return;
                }
            }
        }
        enteredName_ = text;
        accept();
        return;
    }
    if (!store_) return;
    if (store_->FindTable(kind_, parentKey_, text)) {
        ShowMessageBox(LangText(groupFlag_ ? QStringLiteral("IDS_GROUPNAMEEXIST") : QStringLiteral("IDS_ITEMNAMEEXIST")),
                       MessageBoxFlags::IconWarning);
        return;
    }
    // A store failure (reported by the store, or raised and shown by the guard) keeps the dialog open.
    if (rename_) {
        if (!store_->RenameTableItem(kind_, parentKey_, initialName_, text)) return;
    } else {
        // An exception raised here skips the lines below, so the dialog is not accepted and no
        // entered name is set.
        newId_ = store_->CreateTableItem(kind_, parentKey_, text);
    }
    enteredName_ = text;
    accept();
}

void TNewGroupForm::HelpClick() { ShowHelp(kHelpContext); }

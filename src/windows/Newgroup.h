// The dialog for the name of a new (or renamed) group or item. In store mode it creates or renames the
// entry in the project store itself, refusing a name that the parent group already holds; in tree mode it
// only checks the name against the group nodes under a parent node of an item selection tree (nodes whose
// Qt::UserRole data is not negative are groups). Names are at most 64 characters, the length the store
// keeps, so that no name is ever cut behind the user's back.
#pragma once
#include <QDialog>
#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDataModuleForm;

class TNewGroupForm : public QDialog {
    Q_OBJECT
public:
    // Store mode.
    TNewGroupForm(QWidget* owner, bool rename, const QString& initialName, bool groupFlag, int32_t parentKey,
                  int16_t kind, TDataModuleForm* store);
    // Tree mode: a new group under parentNode of tree.
    TNewGroupForm(QWidget* owner, QTreeWidgetItem* parentNode, QTreeWidget* tree);

    void NameChange();
    void OKClick();
    void HelpClick();

    // After OK: the entered name and, for a new store entry, its id.
    QString EnteredName() const { return enteredName_; }
    int32_t NewId() const { return newId_; }

    QLabel* Label1 = nullptr;
    QLineEdit* Name = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Cancel = nullptr;
    QPushButton* Help = nullptr;

private:
    void Build();

    TDataModuleForm* store_ = nullptr;
    int16_t kind_ = 0;
    int32_t parentKey_ = 0;
    bool groupFlag_ = true;
    QString initialName_;
    bool rename_ = false;
    QTreeWidget* tree_ = nullptr;
    QTreeWidgetItem* parentNode_ = nullptr;
    int32_t newId_ = -1;
    QString enteredName_;
};

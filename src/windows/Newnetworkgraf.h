// The list of a project's graph views (TNewNetworkGrafForm): the kind-65 entries of the store's root group,
// with the commands to open one and to create, copy, rename and delete views. The buttons follow the
// selection, and a view that is open in a window can be neither renamed nor deleted.
#pragma once
#include <QDialog>
#include <QString>
#include <functional>

class QListWidget;
class QPushButton;
class TDataModuleForm;

class TNewNetworkGrafForm : public QDialog {
    Q_OBJECT
public:
    // isOpen tells whether a view of that name is shown in a window.
    TNewNetworkGrafForm(QWidget* owner, TDataModuleForm* store, std::function<bool(const QString&)> isOpen);

    void UpdateButtons();
    void OKClick();
    void HelpClick();
    void NewButtonClick();
    void CopyButtonClick();
    void RenameButtonClick();
    void DeleteButtonClick();

    // The selected view's name ("" without a selection).
    QString SelectedName() const;

    QListWidget* ViewNames = nullptr;
    QPushButton *OK = nullptr, *NewButton = nullptr, *CopyButton = nullptr, *RenameButton = nullptr,
                *DeleteButton = nullptr, *Cancel = nullptr, *Help = nullptr;

private:
    // The name dialog in creation (rename false) or renaming mode; the entered name, or "" when cancelled.
    QString AskName(bool rename, const QString& initial);
    void AddAndSelect(const QString& name);

    TDataModuleForm* store_;
    std::function<bool(const QString&)> isOpen_;
};

// The operating-mode list: the project's modes in creation order, with the commands to create, copy,
// rename, delete and apply a mode and to open its editor. Every command runs through the mode operations
// of the project options, each one named store step; the list follows each operation that succeeded.
// New names are asked for with the name dialog, which refuses the names of the modes present.
#pragma once
#include <QDialog>

class QListWidget;
class QPushButton;
class TDataModuleForm;
class TProjektOptions;

class TNewOperatingModeForm : public QDialog {
    Q_OBJECT
public:
    TNewOperatingModeForm(QWidget* owner, TProjektOptions* options, TDataModuleForm* store);

    void UpdateButtons();
    void EditMode(const QString& name);
    void ModifyButtonClick();
    void NewButtonClick();
    void CopyButtonClick();
    void RenameButtonClick();
    void DeleteButtonClick();
    void SetButtonClick();
    void HelpClick();

    QListWidget* Names = nullptr;
    QPushButton *ModifyButton = nullptr, *NewButton = nullptr, *CopyButton = nullptr, *RenameButton = nullptr,
                *DeleteButton = nullptr, *SetButton = nullptr, *Button1 = nullptr, *Button2 = nullptr;

private:
    // Asks for a mode name starting from text; false when the user cancelled.
    bool AskName(QString& text);
    QString SelectedName() const;
    void AddAndEdit(const QString& name);

    TProjektOptions* options_;
    TDataModuleForm* store_;
};

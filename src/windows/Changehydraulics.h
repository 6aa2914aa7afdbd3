// TChangeHydraulicsForm: the wizard that changes the hydraulic elements of many sections in one pass: type
// replacement by rules, applying a hydraulic macro, or setting valves open. Page one chooses the mode, the
// element kinds and the sections (all, or those ticked in the tree of section groups); in the rules mode a
// second page lists the replacement rules, which are saved to and loaded from rule files (Changerules.h).
// Each chosen section does the work itself (DBItem::ChangeTypes, ApplyMakro, OpenValves) and is stored when
// it reports a change. The caller runs the wizard inside one store step.
#pragma once
#include "project/Reference.h"
#include "windows/Changerules.h"

#include <QDialog>
#include <map>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TShiftClickWatch;
class THierarchy;
class TDataModuleForm;

class TChangeHydraulicsForm : public QDialog {
    Q_OBJECT
public:
    TChangeHydraulicsForm(QWidget* owner, TDataModuleForm& store);
    ~TChangeHydraulicsForm() override;

    // The rules of the second page, and the map from KeyText to ValueText that the sections apply (the
    // first of two rules with one key wins).
    std::vector<ChangeHydraulicsItem>& Rules() { return rules_; }
    const std::map<QString, QString>& RuleMap() const { return ruleMap_; }
    const std::vector<Reference>& ChosenSections() const { return references_; }
    int32_t KindMask() const;
    // How many sections the last apply stored.
    int StoredCount() const { return stored_; }

    void NextClick();
    void ChangeTypeButtonClick();
    void FillConversionList();
    void LoadButtonClick();
    void SaveButtonClick();
    void DeleteActionExecute();
    void EmptyActionExecute();
    // A double click in the section tree: an item is ticked or unticked; a group only when Shift was held
    // at the press (then the whole group), else it opens or closes.
    void ProjektItemTreeDblClick(QTreeWidgetItem* node, bool shift);

    QStackedWidget* Pages = nullptr;
    QRadioButton *TypeChangeButton, *ChangeByMakroButton, *OpenValvesButton, *AllButton, *OnlySelectedButton;
    QLabel *Label3, *Label13;
    QComboBox* MakroName = nullptr;
    QListWidget* ItemTypeCheckListBox = nullptr;
    QTreeWidget* ProjektItemTree = nullptr;
    QTreeWidget* ConversionList = nullptr;
    QTreeWidget* GroupTree = nullptr;
    QTreeWidget* ItemTree = nullptr;
    QPushButton *Next, *Cancel, *Help, *SaveButton, *LoadButton;

private:
    void CollectReferences();
    // Loads each chosen section, lets op change it and stores it when op says so.
    void ForEachSection(const std::function<bool(class DBItem&)>& op);

    TDataModuleForm& store_;
    std::vector<ChangeHydraulicsItem> rules_;
    std::vector<Reference> references_;
    std::map<QString, QString> ruleMap_;
    std::unique_ptr<THierarchy> hierarchy_;
    TShiftClickWatch* shift_ = nullptr;
    int stored_ = 0;
};

// TBrivolaSectionModifyForm: the section editor, the modal dialog that edits one section and its hydraulic
// element: connection points, element type, the element's data by type (window or door opening, fan,
// chimney or shaft with its duct pieces, air inlet, other), temperature symbol, starting flow, comment and
// the switch that excludes the section. Beside the data it shows the element's pressure loss over the
// volume flow as a chart, the computed flow and loss of the section, and the air-path elements of the device
// database as a tree, from which a double-click on a size copies that size's data into the fields.
//
// The dialog edits the section it is given, in place, as the user works (every field the user leaves, every
// duct-piece action); the caller keeps the section only when the dialog closed with OK. A field that is not
// a number or expression, or a value outside its range, is refused: its message stands in the status line
// and the field keeps the focus. A section whose element the device database does not hold opens as
// usual and says so in the status line; its own data stays as stored.
//
// Entry points:
//  - InstallSectionEditor() makes TNormalSection::Modify show this dialog (the main window installs it at
//    start-up), so that every caller of Modify (catalogue windows, the network graph's edges) gets it;
//  - ModifySectionOfProject(id, owner) edits the section with that store id in the open project and, on OK,
//    writes it back as one named store step; it returns whether the section was changed.
#pragma once
#include "project/Hydraulicdialog.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <cstdint>
#include <memory>

class BrivolaDBItem;
class DeviceDBHierarchy;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class SectionSubType;
class TLineChart;
class TListHeader;
class TListRowSource;
class TListViewWithHeader;
class TNormalSection;

class TBrivolaSectionModifyForm : public QDialog, public TSectionDialogControls {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 186;
    static constexpr int kChartPoints = 41;

    TBrivolaSectionModifyForm(TNormalSection* section, QWidget* owner);
    ~TBrivolaSectionModifyForm() override;

    // Handlers.
    void OKClick();
    void HelpClick();
    void ValueChanged();
    void BrivolaTypeChange();
    void DatabaseTreeDblClick(QTreeWidgetItem* node);
    void AddSectionClick();
    void MoveUpButtonClick();
    void MoveDownButtonClick();
    void DeleteButtonClick();
    void SectionsListChange();
    void SectionsListDblClick();
    // The duct-piece list's header: its column dialog; on OK the list is filled again.
    void SectionsListHeaderClick();
    // Opens the macro dialog with the element as the fields give it; a chosen macro's data fill the fields.
    void MakroButtonClick();

    // Takes every field into the section; false (the message in the status line, the field focused) on a
    // bad field, the fields before it staying taken.
    bool ReadControls();
    void DrawCharacteristic();
    void ShowTypePanels();
    void UpdateListButtons();
    void FillSectionsList(bool rebuild);

    // The element named by the section that the device database does not hold; empty when it holds it or
    // the section names none.
    QString MissingElement() const { return missingElement_; }

    // TSectionDialogControls: the controls found by their Tag property.
    bool HasControl(int tag) const override;
    QString ControlText(int tag) const override;
    void SetControlText(int tag, const QString& text) override;
    void SetControlEnabled(int tag, bool enabled) override;
    double VolumeUnitFactor() const override;

    // Controls (named as the language files address them).
    QLineEdit* NodeName1 = nullptr;
    QLineEdit* NodaName2 = nullptr;
    QLabel* CreatedNodeName1 = nullptr;
    QLabel* CreatedNodeName2 = nullptr;
    QGroupBox* BrivolaType = nullptr;
    QCheckBox* Closed = nullptr;
    QLabel* RoundResist = nullptr;
    QLabel* CalculatedVolume = nullptr;
    QLabel* VolumeUnit = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Cancel = nullptr;
    QPushButton* Help = nullptr;
    QPushButton* MakroButton = nullptr;
    QWidget* NamePanel = nullptr;
    QLineEdit* NameEdit = nullptr;
    QWidget* WindowPanel = nullptr;
    QLineEdit* a = nullptr;
    QLineEdit* Openeda = nullptr;
    QLineEdit* l = nullptr;
    QCheckBox* IsOpened = nullptr;
    QWidget* TunnelPanel = nullptr;
    QLineEdit* TunnelHeight = nullptr;
    QLineEdit* TunnelV0 = nullptr;
    QLineEdit* SectionName = nullptr;
    QRadioButton* IsCircle = nullptr;
    QRadioButton* IsSquare = nullptr;
    QLineEdit* SectionD = nullptr;
    QLineEdit* SectionA = nullptr;
    QLineEdit* SectionB = nullptr;
    QLineEdit* SectionLength = nullptr;
    QLineEdit* SectionResistValue = nullptr;
    QLineEdit* SectionRoughness = nullptr;
    QPushButton* AddSection = nullptr;
    QWidget* PolinomPanel = nullptr;
    QLineEdit* c[7] = {};
    QLineEdit* Limit = nullptr;
    QWidget* CommentPanel = nullptr;
    QComboBox* Temperature = nullptr;
    QLineEdit* InitialVolume = nullptr;
    QLineEdit* Comment = nullptr;
    QTabWidget* PageControl = nullptr;
    QWidget* DiagramTabSheet = nullptr;
    TLineChart* Chart1 = nullptr;
    QLineEdit* Vmin = nullptr;
    QLineEdit* Vmax = nullptr;
    QWidget* SectionsListTabSheet = nullptr;
    TListHeader* SectionsListHeader = nullptr;
    TListViewWithHeader* SectionsList = nullptr;
    QPushButton* MoveUpButton = nullptr;
    QPushButton* MoveDownButton = nullptr;
    QPushButton* DeleteButton = nullptr;
    QTreeWidget* DatabaseTree = nullptr;
    QStatusBar* StatusBar = nullptr;

private:
    void Build();
    void Fill();
    // The element's name, its values by type and its starting flow into their fields.
    void FillElementFields();
    void ConnectHandlers();
    QWidget* TaggedControl(int tag) const;
    void ShowStatus(const QString& text);
    int SelectedRow() const;
    void SelectRow(int row);
    // Reads the piece entry fields into piece; raises on a bad field (focused).
    void ReadPieceFields(SectionSubType& piece);
    void ShowPieceFields(const SectionSubType& piece);
    void CheckElementInDatabase();
    // Computes the section's loss at the resolved temperature and shows it, the flow and the status line.
    void ShowResults();
    void PrepareLossCalculation();

    TNormalSection* section_;
    bool built_ = false;
    double flowAtOpen_ = 0;  // the section's calculated flow (0: none)
    DeviceDBHierarchy* catalogue_ = nullptr;
    THydraulicDialogBinding binding_;
    QButtonGroup* typeButtons_ = nullptr;
    QHash<int, QWidget*> tagged_;
    std::unique_ptr<TListRowSource> pieceRows_;
    QString missingElement_;
};

// The item factory of the device tree: the air-path element of that name loaded from the device database,
// or null when the database has no such entry or it cannot be read.
std::unique_ptr<BrivolaDBItem> LoadBrivolaItemForTree(const QString& name, const QString& groupPath);
// Exchanges the contents of two duct-piece records.
void SwapSubTypes(SectionSubType& first, SectionSubType& second);

// Makes TNormalSection::Modify show the section editor modally (placement restored and stored).
void InstallSectionEditor();
// Shows the editor for a copy of section, placed as last time; on OK the copy is taken over and true is
// returned, on Cancel the section stays as it was.
bool ShowSectionEditor(TNormalSection& section, QWidget* owner);
// Edits the section with store id sectionId of the open project; on OK the section is written back in one
// store step captioned IDS_SSMODIFY + its name. False when there is no such section, it cannot be read, the
// user cancelled or the write failed (reported).
bool ModifySectionOfProject(int32_t sectionId, QWidget* owner);

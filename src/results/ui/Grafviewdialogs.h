// The small dialogs of the graph view window: the item choice for a new label (TSelectGrafItemForm, with a
// name filter and a choice of text direction and flow arrow remembered for the run), the label editor
// (TModifyPictItemForm, which can also delete the label), the generation of a drawing from point coordinates
// (TGrafGenerateForm) and the rescaling of label positions (TPosCorrectionForm).
#pragma once
#include "results/Grafviewinfo.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;

// A whole number in text (blanks around it allowed); false when there is none.
bool WholeNumber(const QString& text, int& value);

class TSelectGrafItemForm : public QDialog {
    Q_OBJECT
public:
    // The choice kept for the whole run and shared by every graph view.
    struct Remembered {
        int page = 0;
        int angle = 0;
        int options = 0;
        QString filter;
    };
    static Remembered& Choice();

    explicit TSelectGrafItemForm(QWidget* owner);
    ~TSelectGrafItemForm() override;

    // Keeps the full lists and applies the filter.
    void SaveLists();
    // byButton: an empty filter shows every entry again.
    void FilterButtonClick(bool byButton);
    void ListBoxDblClick(QListWidget* box);
    // Type and ID of the chosen entry; false without one.
    bool FillLabel(TPictItem& label) const;
    // The angle typed; false when it is no whole number.
    bool ChosenAngle(int& angle) const;
    int ChosenOptions() const;

    QTabWidget* Pages = nullptr;
    QListWidget *ForwardSections = nullptr, *ForwardPoints = nullptr, *BackwardSections = nullptr,
                *BackwardPoints = nullptr, *Consumers = nullptr, *Producers = nullptr;
    QComboBox* Angle = nullptr;
    QGroupBox* Options = nullptr;
    QRadioButton* OptionButtons[3] = {};
    QLineEdit* Filter = nullptr;
    QPushButton* FilterButton = nullptr;

private:
    QStringList stored_[4];  // forward points, backward points, forward sections, backward sections
    QListWidget* chosen_ = nullptr;
};

class TModifyPictItemForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int DeleteResult = 6;
    TModifyPictItemForm(QWidget* owner, const TPictItem& label);
    // Takes the values; a field that is no whole number keeps the dialog open with its field focused.
    void OKClick();
    TPictItem Label;

    QLineEdit *X = nullptr, *Y = nullptr;
    QComboBox* Angle = nullptr;
    QGroupBox* Options = nullptr;
    QRadioButton* OptionButtons[3] = {};
    QPushButton *OK = nullptr, *Cancel = nullptr, *Help = nullptr, *DeleteButton = nullptr;
};

class TGrafGenerateForm : public QDialog {
    Q_OBJECT
public:
    explicit TGrafGenerateForm(QWidget* owner);
    QRadioButton *TreeForward = nullptr, *TreeBackward = nullptr, *ModeNames = nullptr, *ModePoints = nullptr;
    QLineEdit* Size = nullptr;
};

class TPosCorrectionForm : public QDialog {
    Q_OBJECT
public:
    explicit TPosCorrectionForm(QWidget* owner);
    QLineEdit *OldPos = nullptr, *NewPos = nullptr;
};

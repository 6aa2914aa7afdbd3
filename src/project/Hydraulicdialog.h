// The binding of a hydraulic element to the section dialog. The dialog implements TSectionDialogControls
// over its widgets, addressed by their Tag values:
//    1  edit   name of connection point 0        3  edit   name of connection point 1
//   12  label  pressure loss of the element      15  label  flow in the program's flow unit
//   22  status bar (the error text)              31  label  expanded name of point 0
//   32  label  expanded name of point 1
// and forwards a change of the edits 1 and 3 to THydraulicDialogBinding::ConnectionEdited. The binding
// belongs to the one section dialog that is open; binding another dialog replaces it.
#pragma once
#include <QString>

class THydraulic;

class TSectionDialogControls {
public:
    virtual ~TSectionDialogControls() = default;
    // Controls the dialog does not have are passed over.
    virtual bool HasControl(int tag) const = 0;
    virtual QString ControlText(int tag) const = 0;
    virtual void SetControlText(int tag, const QString& text) = 0;
    virtual void SetControlEnabled(int tag, bool enabled) = 0;
    // The factor from kg/h to the flow unit chosen in the program options.
    virtual double VolumeUnitFactor() const = 0;
};

namespace SectionDialogTag {
constexpr int Point0Edit = 1, Point1Edit = 3, PressureLoss = 12, Flow = 15, StatusBar = 22, Point0Name = 31,
              Point1Name = 32;
}

class THydraulicDialogBinding {
public:
    // Binds the element to the dialog: in network mode the two connection edits are disabled; then the
    // edits show the names and the labels the results.
    void AttachDialog(THydraulic& element, TSectionDialogControls& dialog);
    // Fills the connection edits with the stored names (unless skipEdits); DialogReady is off meanwhile.
    void ShowConnectionNames(bool skipEdits);
    // The expanded names, the flow (4 significant digits, in the program's unit), the pressure loss
    // (no decimals) and the error text.
    void ShowResultsInDialog();
    // Outside network mode each point takes its edit's text. An exception shows its message in the status
    // bar and gives false, the names staying as they were.
    bool ReadConnectionNamesFromDialog();
    // A connection edit changed: when the dialog is filled, take the names, recompute the section loss at
    // the present flow and show the results.
    void ConnectionEdited();

private:
    THydraulic* element_ = nullptr;
    TSectionDialogControls* dialog_ = nullptr;
};

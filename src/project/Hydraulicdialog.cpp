// The binding of a hydraulic element to the section dialog (see Hydraulicdialog.h).
#include "project/Hydraulicdialog.h"

#include "foundation/Vqlanguages.h"
#include "platform/Guard.h"
#include "platform/Numberformat.h"
#include "project/Hydraulic.h"
#include "project/Hydraulictext.h"
#include "project/Projecthost.h"

namespace {
// Without a project host there is no network mode, so the null test comes first and the connection
// edits stay enabled.
bool NetworkMode() { return ProjectHost() && ProjectHost()->IsNetworkMode(); }
}  // namespace

// The binding keeps the addresses of both objects and owns neither, so both must stay alive for as
// long as its methods are called.
void THydraulicDialogBinding::AttachDialog(THydraulic& element, TSectionDialogControls& dialog) {
    element_ = &element;
    dialog_ = &dialog;
    if (NetworkMode()) {
        dialog.SetControlEnabled(SectionDialogTag::Point0Edit, false);
        dialog.SetControlEnabled(SectionDialogTag::Point1Edit, false);
    }
    ShowConnectionNames(false);
    ShowResultsInDialog();
}

// Filling an edit can come back as ConnectionEdited, which returns while DialogReady is off.
// Otherwise the first edit's change would read the second edit before it is filled and store that
// text as the name of point 1.
void THydraulicDialogBinding::ShowConnectionNames(bool skipEdits) {
    if (!element_ || !dialog_) return;
    element_->DialogReady = false;
    if (!skipEdits) {
        dialog_->SetControlText(SectionDialogTag::Point0Edit, element_->Points[0].GetName());
        dialog_->SetControlText(SectionDialogTag::Point1Edit, element_->Points[1].GetName());
    }
    element_->DialogReady = true;
}

void THydraulicDialogBinding::ShowResultsInDialog() {
    if (!element_ || !dialog_) return;
    dialog_->SetControlText(SectionDialogTag::Point0Name, element_->ExpandedPointName(0));
    dialog_->SetControlText(SectionDialogTag::Point1Name, element_->ExpandedPointName(1));
    if (element_->Kind == 2) {
        dialog_->SetControlText(SectionDialogTag::Flow,
                                FormatGeneral(element_->Volume * dialog_->VolumeUnitFactor(), 4));
        dialog_->SetControlText(SectionDialogTag::PressureLoss, FormatFixed(element_->TotalPressureLoss, 15, 0));
    }
    // A calculation error takes precedence over the sealed notice; with neither, the empty text
    // wipes an earlier message.
    QString status = GetErrorText(*element_);
    if (status.isEmpty() && element_->IsSealed()) status = LangText(QStringLiteral("IDS_SEALEDOPENING"));
    dialog_->SetControlText(SectionDialogTag::StatusBar, status);
}

bool THydraulicDialogBinding::ReadConnectionNamesFromDialog() {
    if (!element_ || !dialog_) return false;
    // The stored names stand in network mode, and true lets the caller go on to recalculate with
    // them.
    if (NetworkMode()) return true;
    try {
        // Both texts are fetched before either name is set, so a failure while reading a control
        // changes neither point.
        const QString name0 = dialog_->ControlText(SectionDialogTag::Point0Edit);
        const QString name1 = dialog_->ControlText(SectionDialogTag::Point1Edit);
        element_->Points[0].SetName(name0);
        element_->Points[1].SetName(name1);
        return true;
    } catch (...) {
        dialog_->SetControlText(SectionDialogTag::StatusBar, DescribeCurrentException());
        return false;
    }
}

void THydraulicDialogBinding::ConnectionEdited() {
    if (!element_ || !dialog_ || !element_->DialogReady) return;
    if (!ReadConnectionNamesFromDialog()) return;
    try {
        element_->CalcSectionLoss(THydraulic::FlagsSection, false, QString());
    } catch (...) {
        dialog_->SetControlText(SectionDialogTag::StatusBar, DescribeCurrentException());
        // Leaving here keeps the message visible, since ShowResultsInDialog would overwrite the
        // status bar.
        return;
    }
    ShowResultsInDialog();
}

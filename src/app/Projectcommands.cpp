// The main window's commands that open the dialogs of the project model: project data, project options and
// the operating modes. Each change they make is one named store step.
#include "app/Main.h"

#include "app/Projectsession.h"
#include "project/Myprojektdb.h"
#include "project/Projektdata.h"
#include "project/Projektoptions.h"
#include "project/ui/Dialogparts.h"
#include "project/ui/Projektdataform.h"
#include "project/ui/Projektoptionsform.h"
#include "windows/Newoperatingmode.h"

void TMainForm::ProjektDataExecute() {
    TDataModuleForm* store = OpenProjectStore();
    if (!project_ || !store || !CurrentProjektData) return;
    TProjektDataForm form(this, CurrentProjektData);
    // Cancel puts the data back itself (also after an export or import in the dialog).
    if (ExecPlaced(form) == QDialog::Accepted) CurrentProjektData->SaveToProject(store, true);
    UpdateActions();
}

void TMainForm::ProjektOptionsExecute() {
    TDataModuleForm* store = OpenProjectStore();
    if (!project_ || !store || !CurrentProjektOptions) return;
    // The dialog edits the live options. Cancel drops every edit, settings files loaded included, by putting
    // back what the options held before, which is what the store holds plus the element defaults that only
    // memory keeps.
    const TProjektOptions before = *CurrentProjektOptions;
    TProjektOptionsForm form(this, CurrentProjektOptions);
    if (ExecPlaced(form) == QDialog::Accepted)
        CurrentProjektOptions->SaveToProject(store, true);
    else
        *CurrentProjektOptions = before;
    UpdateActions();
}

void TMainForm::OperationsModeActionExecute() {
    TDataModuleForm* store = OpenProjectStore();
    if (!project_ || !store || !CurrentProjektOptions) return;
    TNewOperatingModeForm form(this, CurrentProjektOptions, store);
    ExecPlaced(form);
    // Modes change the sections' states: open windows show them anew.
    RefreshChildWindows();
    UpdateActions();
}

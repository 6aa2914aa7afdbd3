// The main window's network mode: the calculate command, the recalculation switch and the commands that
// open windows on the held network (see Main.h).
//
// Network mode is on exactly while the main window holds a network (NetworkMode == (CurrentNetwork != null)
// after every command here). The windows that show the held network (result tables, error window, and any
// child marked with the property "ShowsHeldNetwork") are closed before the network is freed.
#include "app/Main.h"

#include "calc/Globalerror.h"
#include "calc/Network.h"
#include "calc/Networkgraf.h"
#include "calc/ui/Errorwindow.h"
#include "foundation/Vqlanguages.h"
#include "foundation/ui/Baseui.h"
#include "platform/Exception.h"
#include "platform/Guard.h"
#include "platform/Messagebox.h"
#include "project/Myprojektdb.h"
#include "project/Projektoptions.h"
#include "results/ui/Dpdisp.h"
#include "results/ui/Networktables.h"
#include "windows/Networkmodify.h"

#include <QApplication>
#include <QCursor>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QToolButton>

namespace {
// Shows the hourglass for the lifetime of the object.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

bool ShowsHeldNetwork(const QWidget* w) {
    return w && (qobject_cast<const TNetworkTableViewBase*>(w) || qobject_cast<const TErrorMDIForm*>(w) ||
                 w->property("ShowsHeldNetwork").toBool());
}
}  // namespace

bool TMainForm::IsRecalcEnabled() const { return !RecalcEnabled->isChecked(); }

void TMainForm::LeaveNetworkMode() {
    if (!NetworkMode && !CurrentNetwork) return;
    // Every window that reads the network goes first, so that none is left pointing into a freed one.
    for (QMdiSubWindow* w : MdiArea->subWindowList()) {
        if (!ShowsHeldNetwork(w->widget())) continue;
        MdiArea->removeSubWindow(w);
        delete w;
    }
    TNetworkGraf::ClearGrafDBItems();
    delete CurrentNetwork;
    CurrentNetwork = nullptr;
    // The messages stay, so that the error window can still lead to their sections; those found through the
    // network are found through the project store from now on.
    TGlobalMessages::Instance().ForgetNetwork();
    NetworkMode = false;
    if (CalculateAction) CalculateAction->setChecked(false);
    MergeChildMenus(MdiArea->activeSubWindow());
}

void TMainForm::CalculateActionExecute() {
    TDataModuleForm* store = OpenProjectStore();
    if (NetworkMode) {
        LeaveNetworkMode();
        CloseAllChildren();
        if (store) store->EndSessionStep();
    } else if (store && CurrentProjektOptions && CurrentProjektOptions->RecordRefused()) {
        // The calculation would run on default options instead of the project's.
        ShowMessageBox(CurrentProjektOptions->CalculationRefusal(), MessageBoxFlags::IconWarning);
    } else if (store) {
        store->BeginSessionStep(LangText(QStringLiteral("IDS_SSNETWORKCALCULATION")));
        CurrentNetwork = new TNetwork();
        CurrentNetwork->LoadFromProject(store);
        TNetworkModifyForm dialog(this, CurrentNetwork);
        ReadFormPlacement(&dialog);
        const bool ok = dialog.exec() == QDialog::Accepted;
        WriteFormPlacement(&dialog);
        if (!ok) {
            delete CurrentNetwork;
            CurrentNetwork = nullptr;
            store->EndSessionStep();
        } else {
            CurrentNetwork->SaveToProject(store);
            CloseAllChildren();
            BusyCursor busy;
            try {
                if (CurrentNetwork->Check()) {
                    NetworkMode = true;
                    if (CurrentNetwork->Calculate() && CurrentNetwork->StoreResults()) {
                        OpenResultTables();
                        RecalcEnabled->setChecked(false);
                    } else {
                        NetworkMode = false;
                    }
                }
                if (TGlobalMessages::Instance().HasErrors()) OpenErrorWindow();
            } catch (const Exception& e) {
                DiscardNetwork(e.Message());
            } catch (...) {
                DiscardNetwork(LangText(QStringLiteral("IDS_CALCULATIONERROR")));
            }
            // Without a network the step that network mode would have ended is closed here, so that undo
            // works again and later edits are not committed under the calculation's caption.
            if (!CurrentNetwork) store->EndSessionStep();
        }
    }
    NetworkMode = CurrentNetwork != nullptr;
    CalculateAction->setChecked(NetworkMode);
    UpdateActions();
}

void TMainForm::DiscardNetwork(const QString& message) {
    // A failure of the check or the calculation discards the network with its windows.
    LeaveNetworkMode();
    ShowMessageBox(message, MessageBoxFlags::IconWarning);
}

void TMainForm::OpenResultTables() {
    if (!CurrentNetwork) return;
    for (uint32_t tree = 0; tree < uint32_t(TNetworkGraf::TreeCount); ++tree) {
        AddChildWindow(new TNetworkPointsTableViewForm(nullptr, tree, CurrentNetwork));
        AddChildWindow(new TNetworkSectionsTableViewForm(nullptr, tree, CurrentNetwork));
    }
}

QWidget* TMainForm::OpenErrorWindow() {
    auto* window = new TErrorMDIForm(nullptr, OpenProjectStore());
    AddChildWindow(window);
    return window;
}

void TMainForm::RecalcEnabledExecute() {
    // Pressing the button only stops later recalculations; releasing it recalculates at once.
    if (!IsRecalcEnabled() || !NetworkMode || !CurrentNetwork) return;
    BusyCursor busy;
    if (CurrentNetwork->Calculate() && CurrentNetwork->StoreResults()) RefreshChildWindows();
}

void TMainForm::NetworkTableExecute() {
    if (!CurrentNetwork) return;
    TNewNetworkTableForm dialog(this);
    ReadFormPlacement(&dialog);
    const bool ok = dialog.exec() == QDialog::Accepted;
    WriteFormPlacement(&dialog);
    if (!ok) return;
    if (dialog.ForwardPointsTable->isChecked())
        AddChildWindow(new TNetworkPointsTableViewForm(nullptr, 0, CurrentNetwork));
    else if (dialog.ForwardSectionsTable->isChecked())
        AddChildWindow(new TNetworkSectionsTableViewForm(nullptr, 0, CurrentNetwork));
}

void TMainForm::dpActionExecute() {
    if (!CurrentNetwork) return;
    TDpDispForm dialog(this, CurrentNetwork);
    ReadFormPlacement(&dialog);
    dialog.exec();
    WriteFormPlacement(&dialog);
}

void TMainForm::ErrorActionExecute() {
    if (!project_) return;
    for (QMdiSubWindow* w : MdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (qobject_cast<TErrorMDIForm*>(w->widget())) {
            MdiArea->setActiveSubWindow(w);
            w->showNormal();
            return;
        }
    }
    OpenErrorWindow();
}

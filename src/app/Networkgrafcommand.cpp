// The main window's network-graph command: the list of the project's graph views, then a window for the
// view chosen there, on the held network.
#include "app/Main.h"

#include "foundation/ui/Baseui.h"
#include "project/Myprojektdb.h"
#include "results/ui/Networkgrafview.h"
#include "windows/Newnetworkgraf.h"

#include <QMdiArea>
#include <QMdiSubWindow>

void TMainForm::NetworkGrafExecute() {
    if (!NetworkMode || !CurrentNetwork) return;
    const auto isOpen = [this](const QString& name) {
        for (QMdiSubWindow* w : MdiArea->subWindowList())
            if (auto* view = qobject_cast<TNetworkGrafViewForm*>(w->widget()); view && view->ViewInfo().ViewName == name)
                return true;
        return false;
    };
    TNewNetworkGrafForm dialog(this, OpenProjectStore(), isOpen);
    ReadFormPlacement(&dialog);
    const bool ok = dialog.exec() == QDialog::Accepted;
    WriteFormPlacement(&dialog);
    if (!ok || dialog.SelectedName().isEmpty()) return;
    AddChildWindow(new TNetworkGrafViewForm(nullptr, dialog.SelectedName(), CurrentNetwork));
}

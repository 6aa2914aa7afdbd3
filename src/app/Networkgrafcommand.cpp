// The main window's network-graph command: the list of the project's graph views, then a window for the
// view chosen there, on the held network; a view that is open already has its window activated.
#include "app/Main.h"

#include "foundation/ui/Baseui.h"
#include "project/Myprojektdb.h"
#include "results/ui/Networkgrafview.h"
#include "windows/Newnetworkgraf.h"

#include <QMdiArea>
#include <QMdiSubWindow>

void TMainForm::NetworkGrafExecute() {
    if (!NetworkMode || !CurrentNetwork) return;
    const auto openWindow = [this](const QString& name) -> QMdiSubWindow* {
        for (QMdiSubWindow* w : MdiArea->subWindowList())
            if (auto* view = qobject_cast<TNetworkGrafViewForm*>(w->widget()); view && view->ViewInfo().ViewName == name)
                return w;
        return nullptr;
    };
    const auto isOpen = [&openWindow](const QString& name) { return openWindow(name) != nullptr; };
    TNewNetworkGrafForm dialog(this, OpenProjectStore(), isOpen);
    ReadFormPlacement(&dialog);
    const bool ok = dialog.exec() == QDialog::Accepted;
    WriteFormPlacement(&dialog);
    if (!ok || dialog.SelectedName().isEmpty()) return;
    // A view has one window: two copies of it would each store their own labels over the other's.
    if (QMdiSubWindow* open = openWindow(dialog.SelectedName())) {
        if (open->isMinimized()) open->showNormal();
        MdiArea->setActiveSubWindow(open);
        return;
    }
    AddChildWindow(new TNetworkGrafViewForm(nullptr, dialog.SelectedName(), CurrentNetwork));
}

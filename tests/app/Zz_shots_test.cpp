// Temporary: screenshots under a real X server (not committed).
#include "app/Main.h"
#include "app/Apptest.h"
#include "app/Programoptions.h"
#include "app/Programoptionsform.h"
#include "calc/ui/Errorwindow.h"
#include "foundation/Vqlanguages.h"
#include "results/ui/Networktables.h"
#include "results/ui/Dpdisp.h"
#include "windows/Networkmodify.h"
#include "platform/Messagebox.h"
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QListWidget>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QComboBox>
#include <QTabWidget>
#include <QStandardPaths>
#include <QThread>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Walks the main window through its dialogs, a calculation and the error window, and saves a
// picture of each stage. Pump runs a nested event loop for the given time, so that windows can
// paint between the steps of otherwise straight-line code. Dialogs block in exec, so each one is
// photographed and closed by a WhenModal callback that has to be registered before the dialog
// opens.
void Pump(int ms) {
    QEventLoop loop; QTimer::singleShot(ms, &loop, &QEventLoop::quit); loop.exec();
}
void Shot(const QString& name) {
    Pump(1000);
    QProcess::execute("sh", {"-c", "xwd -root | convert xwd:- /tmp/cr/shots/" + name + ".png"});
    // With a dialog open, a second picture holds just that dialog, drawn by Qt itself instead of
    // read from the screen.
    if (QWidget* w = QApplication::activeModalWidget()) w->grab().save("/tmp/cr/shots/" + name + "_w.png");
}
}

TEST(Shots, All) {
    // The variable both enables the test and supplies the prefix of the picture names; only the
    // value "English" also switches the language.
    if (qgetenv("VISTREL_SHOTS").isEmpty()) GTEST_SKIP();
    ClearRegistry();
    const QString lang = qEnvironmentVariable("VISTREL_SHOTS");
    const QString sys = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation).last() + "/Tarvoni/Pelmarindax/";
    QDir().mkpath(sys);
    QFile::copy(VISTREL_BINARY_DIR "/share/Tarvoni/Pelmarindax/Pelmarindax.wyx", sys + "Pelmarindax.wyx");
    QTemporaryDir dir;
    QFile::copy(VISTREL_SOURCE_DIR "/examples/Minta.kvo", dir.filePath("Minta.kvo"));
    // QFile::copy carries over the permissions of the source, so a read-only source tree would
    // otherwise give a project that cannot be written.
    QFile::setPermissions(dir.filePath("Minta.kvo"), QFile::ReadOwner | QFile::WriteOwner);
    TMainForm::OnlineCheck = nullptr;
    TMainForm f(TMainFormStart{{"-N", dir.filePath("Minta.kvo")}, nullptr});
    if (lang == "English") { TVQLanguages::Instance->SetLanguage("English"); f.ApplyProgramOptions(); }
    f.resize(1270, 980); f.move(0, 0);
    f.show();
    Pump(500);
    {
        TProgramOptionsForm o(&f, TheProgramOptions);
        WhenModal([&](QWidget*) {
            for (int p = 0; p < o.PageControl->count(); ++p) {
                o.PageControl->setCurrentIndex(p);
                Shot(lang + "_options" + QString::number(p));
            }
            // Ends the exec below; without it the test would wait forever.
            o.reject();
        });
        o.exec();
    }
    {
        TNetworkModifyForm d(&f, nullptr);
        d.PointName->setText("Külső"); d.PressureOrigin->setText("0");
        d.DisabledPointNames->addItem("Pince");
        WhenModal([&](QWidget*) { Shot(lang + "_settings"); d.reject(); });
        d.exec();
    }
    // Accepts the settings dialog that the next trigger opens.
    WhenModal([](QWidget* w) { qobject_cast<TNetworkModifyForm*>(w)->OK->click(); });
    f.CalculateAction->trigger();
    f.MdiArea->tileSubWindows();
    Shot(lang + "_tables");
    {
        TDpDispForm dp(&f, f.CurrentNetwork);
        dp.PointName1->setCurrentText("Külső");
        dp.PointName2->setCurrentText("Nappali");
        WhenModal([&](QWidget*) { Shot(lang + "_dp"); dp.reject(); });
        dp.exec();
    }
    // No callback is registered here, so this trigger must not open a dialog, or the test would
    // hang; the next one does and has its own callback.
    f.CalculateAction->trigger();
    WhenModal([](QWidget* w) { auto* d = qobject_cast<TNetworkModifyForm*>(w); d->DisabledPointNames->addItem("Nappali"); d->OK->click(); });
    f.CalculateAction->trigger();
    for (QMdiSubWindow* s : f.MdiArea->subWindowList()) {
        // The cast gives null for the other subwindows, which are left as they are.
        if (auto* e = qobject_cast<TErrorMDIForm*>(s->widget())) { s->resize(800, 400); e->SelectCode(5); }
    }
    Shot(lang + "_errors");
    f.CalculateAction->trigger();
    // Removes the copied database, so that a later start does not find it.
    QDir(sys).removeRecursively();
}

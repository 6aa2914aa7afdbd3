// The network settings dialog (see Networkmodify.h).
#include "windows/Networkmodify.h"

#include "calc/Network.h"
#include "foundation/Vqlanguages.h"
#include "foundation/ui/Baseui.h"
#include "foundation/ui/Controlvalue.h"
#include "foundation/ui/Formtranslation.h"
#include "platform/Exception.h"
#include "platform/Guard.h"
#include "platform/Messagebox.h"
#include "platform/Numberformat.h"
#include "project/Programsettings.h"
#include "windows/Newansistring.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {
// Edits the connection points, origin pressures and excluded point names of one network. The
// constructor copies the network into the controls, converting pressures to the display unit, and
// the list buttons then change only the controls. OK first demands a point name, then Apply reads
// the pressures and writes everything back, so Cancel leaves the network as it was. The second
// point's fields are built but hidden, and Apply skips them while they are not visible.
constexpr int kHelpContext = 190;
}

// The network is not owned and may be null: the fields then stay unfilled and Apply returns false.
TNetworkModifyForm::TNetworkModifyForm(QWidget* owner, TNetwork* network) : QDialog(owner), network_(network) {
    setObjectName(QStringLiteral("NetworkModifyForm"));
    setWindowTitle(QStringLiteral("Hálózat számítása"));
    auto* layout = new QVBoxLayout(this);
    auto* points = new QGroupBox(QStringLiteral("Csatlakozási pontok"), this);
    points->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(points);
    // Creates one row of fields and assigns them to the members passed by reference. The suffix
    // completes the object names: an empty one gives PointName, "2" gives PointName2.
    auto field = [&](QLineEdit*& name, QLineEdit*& pressure, QLabel*& unit, const char* suffix, int row) {
        name = new QLineEdit(points);
        name->setObjectName(QStringLiteral("PointName") + QLatin1String(suffix));
        pressure = new QLineEdit(points);
        pressure->setObjectName(QStringLiteral("PressureOrigin") + QLatin1String(suffix));
        pressure->setAlignment(Qt::AlignRight);
        pressure->setMaximumWidth(100);
        unit = new QLabel(points);
        unit->setObjectName(QStringLiteral("PressureUnit") + QLatin1String(suffix));
        grid->addWidget(name, row, 1);
        grid->addWidget(pressure, row, 2);
        grid->addWidget(unit, row, 3);
    };
    auto* nameLabel = new QLabel(QStringLiteral("Név:"), points);
    nameLabel->setObjectName(QStringLiteral("PointNameLabel"));
    auto* pressureLabel = new QLabel(QStringLiteral("Nyomás:"), points);
    pressureLabel->setObjectName(QStringLiteral("PressureLabel"));
    grid->addWidget(nameLabel, 0, 1);
    grid->addWidget(pressureLabel, 0, 2);
    field(PointName, PressureOrigin, PressureUnit, "", 1);
    field(PointName2, PressureOrigin2, PressureUnit2, "2", 2);
    layout->addWidget(points);

    auto* excluded = new QGroupBox(QStringLiteral("Kizárt pontok listája"), this);
    excluded->setObjectName(QStringLiteral("GroupBox2"));
    auto* eg = new QHBoxLayout(excluded);
    DisabledPointNames = new QListWidget(excluded);
    DisabledPointNames->setObjectName(QStringLiteral("DisabledPointNames"));
    eg->addWidget(DisabledPointNames, 1);
    auto* eb = new QVBoxLayout();
    AddDisabledPoint = new QPushButton(QStringLiteral("Felvesz..."), excluded);
    AddDisabledPoint->setObjectName(QStringLiteral("AddDisabledPoint"));
    DeleteDisabledPoint = new QPushButton(QStringLiteral("Töröl"), excluded);
    DeleteDisabledPoint->setObjectName(QStringLiteral("DeleteDisabledPoint"));
    eb->addWidget(AddDisabledPoint);
    eb->addWidget(DeleteDisabledPoint);
    eb->addStretch();
    eg->addLayout(eb);
    layout->addWidget(excluded);

    Unregulated = new QCheckBox(QStringLiteral("Beszabályozatlan hálózat, tömegáramok számítása"), this);
    Unregulated->setObjectName(QStringLiteral("Unregulated"));
    layout->addWidget(Unregulated);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    OK = new QPushButton(QStringLiteral("OK"), this);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setDefault(true);
    Cancel = new QPushButton(QStringLiteral("Mégse"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    Help = new QPushButton(QStringLiteral("Súgó"), this);
    Help->setObjectName(QStringLiteral("Help"));
    buttons->addWidget(OK);
    buttons->addWidget(Cancel);
    buttons->addWidget(Help);
    layout->addLayout(buttons);
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    layout->addWidget(StatusBar);

    TranslateForm(this);
    // Set after the translation, because the unit text is determined at run time.
    PressureUnit->setText(DialogPressureUnitText());
    PressureUnit2->setText(DialogPressureUnitText());
    if (network_) {
        // Pressures are multiplied by the factor for display and divided by it in Apply. With a
        // factor of 0.5, a stored 50 is shown as 25, and 25 / 0.5 gives 50 again.
        const double factor = DialogPressureUnitFactor();
        PointName->setText(network_->ConnectionPoints[0].GetName());
        PointName2->setText(network_->ConnectionPoints[1].GetName());
        DisabledPointNames->clear();
        DisabledPointNames->addItems(network_->ExcludedNames);
        PressureOrigin->setText(FormatGeneral(network_->PressureOrigin1 * factor, 6));
        PressureOrigin2->setText(FormatGeneral(network_->PressureOrigin2 * factor, 6));
    }
    // The second point still receives its values above; hiding its fields makes Apply keep the
    // network's own second name and pressure.
    for (QWidget* w : std::initializer_list<QWidget*>{PointName2, PressureUnit2, PressureOrigin2, Unregulated}) w->hide();
    UpdateDeleteButton();

    // The signals are connected after the controls are filled, so filling them runs no handler.
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(OK, &QPushButton::clicked, this, [this] { Guarded([this] { OKClick(); }); });
    connect(Help, &QPushButton::clicked, this, [this] { Guarded([this] { HelpClick(); }); });
    connect(AddDisabledPoint, &QPushButton::clicked, this, [this] { Guarded([this] { AddDisabledPointClick(); }); });
    connect(DeleteDisabledPoint, &QPushButton::clicked, this,
            [this] { Guarded([this] { DeleteDisabledPointClick(); }); });
    connect(DisabledPointNames, &QListWidget::itemSelectionChanged, this, [this] { UpdateDeleteButton(); });
}

// Deleting acts on the selected row, so the button has to follow both selection changes and
// changes to the list.
void TNetworkModifyForm::UpdateDeleteButton() {
    DeleteDisabledPoint->setEnabled(!DisabledPointNames->selectedItems().isEmpty());
}

void TNetworkModifyForm::AddDisabledPointClick() {
    QString name;
    TNewAnsiStringForm dialog(this, nullptr, &name, LangText(QStringLiteral("IDS_GIVEAPOINTTITLE")));
    ReadFormPlacement(&dialog);
    const bool ok = dialog.exec() == QDialog::Accepted;
    // Saved before the result is looked at, so the placement is kept after a cancelled input too.
    WriteFormPlacement(&dialog);
    // The name goes only into the list here; the network receives it in Apply.
    if (ok) DisabledPointNames->addItem(name);
    UpdateDeleteButton();
}

void TNetworkModifyForm::DeleteDisabledPointClick() {
    const QList<QListWidgetItem*> selected = DisabledPointNames->selectedItems();
    // Deleting a list item also takes it out of its list widget, so no separate removal is needed.
    if (!selected.isEmpty()) delete selected.first();
    UpdateDeleteButton();
}

void TNetworkModifyForm::HelpClick() { ShowHelp(kHelpContext); }

// Returns true only when the network has been updated. Reading comes first because it can fail;
// the writing part has no early exit.
bool TNetworkModifyForm::Apply() {
    StatusBar->clearMessage();
    if (!network_) return false;
    // Every field is read before the network changes, so that a refused one leaves it as it was.
    const double factor = DialogPressureUnitFactor();
    // Starting from the stored values means that a pressure whose field is not read is written
    // back unchanged.
    float pressure1 = network_->PressureOrigin1, pressure2 = network_->PressureOrigin2;
    try {
        pressure1 = float(ControlToValue(PressureOrigin, 0) / factor);
        // A hidden field is not parsed, so its text can neither block OK nor replace the stored
        // pressure.
        if (PressureOrigin2->isVisible()) pressure2 = float(ControlToValue(PressureOrigin2, 0) / factor);
    } catch (const Exception& e) {
        // The refusal is shown in the status bar, and the false result keeps the dialog open for
        // correction.
        StatusBar->showMessage(e.Message());
        return false;
    }
    network_->Options = 0;
    network_->ConnectionPoints[0].SetName(PointName->text());
    if (PointName2->isVisible()) network_->ConnectionPoints[1].SetName(PointName2->text());
    // The excluded names are rebuilt from the list in its row order, duplicates included.
    network_->ExcludedNames.clear();
    for (int i = 0; i < DisabledPointNames->count(); ++i) network_->ExcludedNames << DisabledPointNames->item(i)->text();
    network_->PressureOrigin1 = pressure1;
    network_->PressureOrigin2 = pressure2;
    return true;
}

void TNetworkModifyForm::OKClick() {
    // Blanks alone count as no name. Trimming serves only this test: Apply stores the text as
    // typed, with any outer spaces.
    if (PointName->text().trimmed().isEmpty()) {
        ShowMessageBox(LangText(QStringLiteral("IDS_NETWORKNAMEERROR")), MessageBoxFlags::IconError);
        PointName->setFocus();
        return;
    }
    // The dialog closes only after the network has taken the values.
    if (!Apply()) return;
    accept();
}

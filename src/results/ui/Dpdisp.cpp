// The pressure-difference display (see Dpdisp.h).
#include "results/ui/Dpdisp.h"

#include "calc/Network.h"
#include "foundation/ui/Formtranslation.h"
#include "platform/Guard.h"
#include "platform/Numberformat.h"
#include "project/Programsettings.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

// Builds a dialog with two point lists and shows the pressure difference between the chosen points
// of the network. The constructor creates and translates the widgets, fills both lists and
// connects them to PointName1Change(), which recalculates on a change in either list. The widgets
// belong to the dialog through Qt's parent ownership; the network is only pointed to, may be null,
// and must outlive the dialog's use of it.
TDpDispForm::TDpDispForm(QWidget* owner, TNetwork* network) : QDialog(owner), network_(network) {
    setObjectName(QStringLiteral("DpDispForm"));
    setWindowTitle(QStringLiteral("Nyomáskülönbség lekérdezése"));
    auto* grid = new QGridLayout(this);
    auto* namesLabel = new QLabel(QStringLiteral("Csomópontok neve:"), this);
    namesLabel->setObjectName(QStringLiteral("Label1"));
    PointName1 = new QComboBox(this);
    PointName1->setObjectName(QStringLiteral("PointName1"));
    PointName2 = new QComboBox(this);
    PointName2->setObjectName(QStringLiteral("PointName2"));
    auto* dpLabel = new QLabel(QStringLiteral("Nyomáskülönbség:"), this);
    dpLabel->setObjectName(QStringLiteral("Label2"));
    Pressure = new QLabel(this);
    Pressure->setObjectName(QStringLiteral("Pressure"));
    Pressure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Pressure->setMinimumWidth(80);
    PressureUnit = new QLabel(this);
    PressureUnit->setObjectName(QStringLiteral("PressureUnit"));
    OK = new QPushButton(QStringLiteral("Bezár"), this);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setDefault(true);
    grid->addWidget(namesLabel, 0, 0);
    grid->addWidget(PointName1, 0, 1);
    grid->addWidget(PointName2, 0, 2);
    grid->addWidget(dpLabel, 1, 0);
    grid->addWidget(Pressure, 1, 1);
    grid->addWidget(PressureUnit, 1, 2);
    grid->addWidget(OK, 2, 2);
    connect(OK, &QPushButton::clicked, this, &QDialog::accept);
    // Runs once the widgets exist and have their object names; a widget created further down would
    // miss this call.
    TranslateForm(this);
    QStringList names = network_ ? network_->Graf.NodeNames() : QStringList();
    names.sort(Qt::CaseInsensitive);
    for (QComboBox* box : {PointName1, PointName2}) {
        box->addItems(names);
        // Filling an empty combo box selects its first item, so the choice is cleared again. This
        // happens before the connect, so the setup does not trigger a calculation.
        box->setCurrentIndex(-1);
        connect(box, &QComboBox::currentIndexChanged, this, [this] { Guarded([this] { PointName1Change(); }); });
    }
    PressureUnit->setText(DialogPressureUnitText());
}

// Serves both lists despite its name. Until both have a choice it returns early and leaves the
// label as it was.
void TDpDispForm::PointName1Change() {
    if (!network_ || PointName1->currentIndex() < 0 || PointName2->currentIndex() < 0) return;
    const float dp = network_->PressureDifference(PointName1->currentText(), PointName2->currentText());
    // The factor is applied before rounding, so the 4 digits count in the displayed unit: with a
    // factor of 0.001, 12346 becomes 12.346 and shows as 12.35.
    Pressure->setText(LocaleDecimals(FormatGeneral(dp * DialogPressureUnitFactor(), 4)));
}

// The operating-mode editor (see Modifyoperatingmode.h).
#include "windows/Modifyoperatingmode.h"

#include "foundation/Arithmetic.h"
#include "foundation/Vqlanguages.h"
#include "foundation/ui/Formtranslation.h"
#include "platform/Exception.h"
#include "platform/Guard.h"
#include "project/Myprojektdb.h"
#include "project/Operatingmode.h"
#include "project/Projektoptions.h"
#include "project/Stringgrid.h"
#include "project/ui/Dialogparts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// text keys: IDS_TEMPERATUREOPERATINGMODECOL+0..1 IDS_SECTIONOPERATINGMODECOL+0..3
QStringList Titles(const QString& prefix, int count) {
    // The running number is appended to the key: a count of 2 reads the texts ending in "+0" and
    // "+1".
    QStringList titles;
    for (int i = 0; i < count; ++i) titles << LangText(prefix + QString::number(i));
    return titles;
}

// The view does not own its model; the form is the parent of both models and keeps them alive for
// the views.
QTableView* Grid(QWidget* parent, const char* name, QStandardItemModel* model) {
    auto* view = new QTableView(parent);
    view->setObjectName(QLatin1String(name));
    view->setModel(model);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    // A single click or a key press starts editing. Which cells accept it is decided by the item
    // flags set in ToModel.
    view->setEditTriggers(QAbstractItemView::AllEditTriggers);
    return view;
}
}  // namespace

// Each page is filled only when its source is given. Without options or store the matching grid
// stays empty, and OKButtonClick then refuses to save.
TModifyOperatingModeForm::TModifyOperatingModeForm(QWidget* owner, int16_t modeId, TProjektOptions* options,
                                                   TDataModuleForm* store)
    : QDialog(owner), modeId_(modeId), options_(options), store_(store) {
    setObjectName(QStringLiteral("ModifyOperatingModeForm"));
    setWindowTitle(QStringLiteral("Üzemállapot adatok módosítása"));
    auto* layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl);

    auto* temperaturesPage = new QWidget();
    temperaturesPage->setObjectName(QStringLiteral("TemperaturesPage"));
    auto* tl = new QVBoxLayout(temperaturesPage);
    Temperatures = new QStandardItemModel(0, 2, this);
    Temperatures->setHorizontalHeaderLabels(Titles(QStringLiteral("IDS_TEMPERATUREOPERATINGMODECOL+"), 2));
    TemperaturesGrid = Grid(temperaturesPage, "TemperaturesGrid", Temperatures);
    tl->addWidget(TemperaturesGrid);
    PageControl->addTab(temperaturesPage, QStringLiteral("Hőmérsékletek"));

    auto* sectionsPage = new QWidget();
    sectionsPage->setObjectName(QStringLiteral("SectionsPage"));
    auto* sl = new QVBoxLayout(sectionsPage);
    sl->addWidget(NamedLabel(sectionsPage, "OpenedLabel", QStringLiteral("Nyitott nyílászárók")));
    Sections = new QStandardItemModel(0, 4, this);
    Sections->setHorizontalHeaderLabels(Titles(QStringLiteral("IDS_SECTIONOPERATINGMODECOL+"), 4));
    SectionsGrid = Grid(sectionsPage, "SectionsGrid", Sections);
    sl->addWidget(SectionsGrid);
    PageControl->addTab(sectionsPage, QStringLiteral("Szakaszok"));

    auto* buttons = new QHBoxLayout();
    OKButton = NamedButton(this, "OKButton", QStringLiteral("OK"));
    OKButton->setDefault(true);
    CancelButton = NamedButton(this, "CancelButton", QStringLiteral("Mégse"));
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    StatusBar = NamedStatusBar(this);
    layout->addWidget(StatusBar);
    resize(520, 440);
    connect(OKButton, &QPushButton::clicked, this, [this] { Guarded([this] { OKButtonClick(); }); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    TranslateForm(this);
    if (options_) {
        // Starts with no rows; ModeTemperatureRows supplies them, title row included. The same
        // function takes the values back on OK, so both calls must use the same column layout.
        TStringGrid temps(2, 0);
        ModeTemperatureRows(*options_, modeId_, temps, ModeRows::Show);
        ToModel(temps, Temperatures, 2);
    }
    if (store_) {
        TStringGrid sections(4, 0);
        // The arguments 50 and 51 must be the same as in the TakeBack call of OKButtonClick.
        SectionModeRows(*store_, modeId_, sections, 50, 51, ModeRows::Show);
        ToModel(sections, Sections, 2);
    }
    // Widths are measured from the cell contents, so this has to follow the filling.
    TemperaturesGrid->resizeColumnToContents(0);
    SectionsGrid->resizeColumnsToContents();
    PageControl->setCurrentIndex(0);
}

// Grid row 0 holds the titles and is skipped: a grid of 5 rows gives 4 model rows, with grid row 1
// landing in model row 0.
void TModifyOperatingModeForm::ToModel(const TStringGrid& grid, QStandardItemModel* model, int checkColumnsFrom) const {
    // Check boxes exist only in the section table, so checkColumnsFrom has no effect for the
    // temperatures.
    const bool checks = model == Sections;
    // A grid without rows would give -1, hence the lower limit of 0.
    model->setRowCount(std::max(0, grid.RowCount() - 1));
    for (int r = 1; r < grid.RowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c) {
            auto* item = new QStandardItem();
            if (checks && c >= checkColumnsFrom) {
                item->setCheckable(true);
                // The cell can still be toggled by its check box, but no text editor opens in it.
                item->setEditable(false);
                // Empty text and "0" both mean unchecked; anything else is checked.
                item->setCheckState(grid.Cell(c, r).isEmpty() || grid.Cell(c, r) == QLatin1String("0") ? Qt::Unchecked
                                                                                                       : Qt::Checked);
            } else {
                item->setText(grid.Cell(c, r));
                // Only the value column of the temperatures is typed into.
                item->setEditable(!checks && c == 1);
            }
            // The model takes ownership of the item.
            model->setItem(r - 1, c, item);
        }
}

// The reverse of ToModel: model row 0 goes back to grid row 1, and the title row is left unfilled.
// A checked cell becomes "1" and an unchecked one empty text, which ToModel reads back as the same
// states.
void TModifyOperatingModeForm::FromModel(const QStandardItemModel* model, TStringGrid& grid, int checkColumnsFrom) const {
    const bool checks = model == Sections;
    grid.SetRowCount(model->rowCount() + 1);
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c) {
            const QStandardItem* item = model->item(r, c);
            if (!item) continue;
            if (checks && c >= checkColumnsFrom)
                grid.SetCell(c, r + 1, item->checkState() == Qt::Checked ? QStringLiteral("1") : QString());
            else
                grid.SetCell(c, r + 1, item->text());
        }
}

// Works in three stages: check the temperatures, save the options, then write the section states.
// An early exit from the first two leaves the section states unwritten.
bool TModifyOperatingModeForm::OKButtonClick() {
    StatusBar->clearMessage();
    if (!options_ || !store_) return false;
    // Every typed temperature is checked before anything is written.
    for (int r = 0; r < Temperatures->rowCount(); ++r) {
        QStandardItem* value = Temperatures->item(r, 1);
        if (!value) continue;
        try {
            const QStandardItem* name = Temperatures->item(r, 0);
            // Parsing and checking share one try block, so a refusal from either one is reported
            // in the same way.
            CheckTemperatureValue(StrToValue(value->text(), 0, false), name ? name->text() : QString());
            // Removes the mark left by an earlier refused attempt.
            value->setBackground(QBrush());
        } catch (const Exception& e) {
            value->setBackground(QColor(0xff, 0xd6, 0xd6));
            // The user may be on the sections page, where the marked cell would not be seen.
            // Checking stops at the first refused value.
            PageControl->setCurrentIndex(0);
            TemperaturesGrid->setCurrentIndex(value->index());
            TemperaturesGrid->setFocus();
            StatusBar->showMessage(e.Message());
            return false;
        }
    }
    TOperatingMode* mode = options_->FindOperatingMode(modeId_);
    if (!mode) return false;
    // A full copy, because the take-back below changes the mode in memory before it is known
    // whether the options can be saved.
    const TOperatingMode before = *mode;
    TStringGrid temps(2, 0), sections(4, 0);
    FromModel(Temperatures, temps, 2);
    FromModel(Sections, sections, 2);
    {
        // The block ends before accept(), so the step is closed while the dialog is still open; it
        // is also closed on the early return and on an exception.
        TStoreStep step(*store_, LangText(QStringLiteral("IDS_SSMODIFYOPERATINGMODE")));
        ModeTemperatureRows(*options_, modeId_, temps, ModeRows::TakeBack);
        // The options first: when they cannot be written (a record of a newer program) the sections must
        // not take the mode's new states either.
        bool saved = false;
        // An exception must not leave the edited values in memory, so the mode is restored first.
        // The rethrown exception then leaves this method, and the click handler runs it inside
        // Guarded.
        try {
            saved = options_->SaveToProject(store_, false);
        } catch (const Exception&) {
            *options_->FindOperatingMode(modeId_) = before;
            throw;
        }
        // A plain refusal needs the same restoring as an exception, but the dialog just stays
        // open.
        if (!saved) {
            *options_->FindOperatingMode(modeId_) = before;
            return false;
        }
        SectionModeRows(*store_, modeId_, sections, 50, 51, ModeRows::TakeBack);
    }
    accept();
    return true;
}

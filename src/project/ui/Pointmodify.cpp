// The point dialog (see Pointmodify.h).
#include "project/ui/Pointmodify.h"

#include "foundation/ui/Baseui.h"
#include "foundation/ui/Formtranslation.h"
#include "platform/Guard.h"
#include "project/Point.h"
#include "project/ui/Dialogparts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {
// Lets the user edit one TPointName in a modal dialog. The constructor copies the point's texts
// into the edits, and nothing flows back until OKClick calls ApplyChanges, which checks both
// coordinates and only then writes. The dialog closes as accepted just when that returns true.
// InstallPointDialog registers ShowPointDialog as the hook through which the dialog is opened.
constexpr int HelpContext = 180;

// The form lives on the stack and is gone on return, so the result must be carried by the point
// itself. An owner that is no widget casts to null, and the dialog then simply has no parent.
bool ShowPointDialog(TPointName& point, QObject* owner) {
    TPointModifyForm form(&point, qobject_cast<QWidget*>(owner));
    return ExecPlaced(form) == QDialog::Accepted;
}
}  // namespace

TPointModifyForm::TPointModifyForm(TPointName* point, QWidget* owner) : QDialog(owner), point_(point) {
    setObjectName(QStringLiteral("PointModifyForm"));
    setWindowTitle(QStringLiteral("Csomópont"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout();
    // The edits are created before their labels because NamedLabel is handed the edit it belongs
    // to.
    x = NamedEdit(this, "x");
    y = NamedEdit(this, "y");
    Comment = NamedEdit(this, "Comment");
    CreatedNodeName = NamedLabel(this, "CreatedNodeName", QString());
    CreatedNodeName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(NamedLabel(this, "xLabel", QStringLiteral("x:"), x), 0, 0);
    grid->addWidget(x, 0, 1);
    grid->addWidget(NamedLabel(this, "yLabel", QStringLiteral("y:"), y), 1, 0);
    grid->addWidget(y, 1, 1);
    grid->addWidget(NamedLabel(this, "CommentLabel", QStringLiteral("Megjegyzés:"), Comment), 2, 0);
    grid->addWidget(Comment, 2, 1);
    grid->addWidget(NamedLabel(this, "CreatedNodeNameLabel", QStringLiteral("Képzett név:")), 3, 0);
    grid->addWidget(CreatedNodeName, 3, 1);
    grid->setColumnMinimumWidth(1, 260);
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout();
    OK = NamedButton(this, "OK", QStringLiteral("OK"));
    OK->setDefault(true);
    Cancel = NamedButton(this, "Cancel", QStringLiteral("Mégse"));
    Help = NamedButton(this, "Help", QStringLiteral("Súgó"));
    buttons->addStretch();
    for (QPushButton* b : {OK, Cancel, Help}) buttons->addWidget(b);
    layout->addLayout(buttons);
    StatusBar = NamedStatusBar(this);
    layout->addWidget(StatusBar);

    connect(OK, &QPushButton::clicked, this, [this] { Guarded([this] { OKClick(); }); });
    // Nothing has been written to the point before OK, so Cancel has nothing to undo and goes
    // straight to QDialog::reject.
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Help, &QPushButton::clicked, this, [this] { Guarded([this] { HelpClick(); }); });

    // Translation runs before the point's texts are set, so it meets only the form's own captions.
    TranslateForm(this);
    // With a null point the dialog still opens, with empty fields; ApplyChanges repeats this check
    // before it writes.
    if (point_) {
        x->setText(point_->x);
        y->setText(point_->y);
        Comment->setText(point_->Comment);
        // The derived name is read once here and does not follow what is typed later.
        CreatedNodeName->setText(point_->GetDerivedName());
    }
    // A single, not resizable border.
    setFixedSize(sizeHint());
}

bool TPointModifyForm::ApplyChanges() {
    StatusBar->clearMessage();
    // The coordinates are kept as typed, but only when the numeric input reads them: a text that is no
    // number would fail later, where the graph places the point.
    float ignored = 0;
    // Stops at the first refused coordinate. Both are read before either is stored, so a valid x
    // is not written when y is refused.
    for (QLineEdit* edit : {x, y})
        if (!ReadTypedNumber(edit, 0, StatusBar, ignored)) return false;
    try {
        if (point_) {
            point_->x = x->text();
            point_->y = y->text();
            point_->Comment = Comment->text();
        }
        // Also reached without a point: valid coordinates are then enough to let OK close the
        // dialog.
        return true;
    } catch (...) {
        // A failure while storing becomes a status bar message, and the false result keeps the
        // dialog open.
        StatusBar->showMessage(DescribeCurrentException());
        return false;
    }
}

void TPointModifyForm::OKClick() {
    if (ApplyChanges()) accept();
}

void TPointModifyForm::HelpClick() { ShowHelp(HelpContext); }

void InstallPointDialog() { SetPointDialogHook(&ShowPointDialog); }

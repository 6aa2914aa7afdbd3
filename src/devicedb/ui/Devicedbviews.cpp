// The view windows of the device items (see Devicedbviews.h).
#include "devicedb/ui/Devicedbviews.h"

#include "devicedb/ui/Devicedbtree.h"
#include "devicedb/ui/Dialogparts.h"

#include "devicedb/Brivolaitem.h"
#include "devicedb/Devicedbtext.h"
#include "devicedb/Itemlistitem.h"
#include "devicedb/Mediumitem.h"
#include "foundation/Base.h"
#include "foundation/Vqlanguages.h"
#include "foundation/ui/Baseui.h"
#include "foundation/ui/Controlvalue.h"
#include "foundation/ui/Formtranslation.h"
#include "foundation/ui/Linechart.h"
#include "platform/Exception.h"
#include "platform/Guard.h"
#include "platform/Numberformat.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {
// Cancel and Help at the bottom right.
QHBoxLayout* BottomButtons(QDialog* form, QPushButton*& cancel, QPushButton*& help, int context) {
    // The buttons come back through the reference parameters, so the calling form keeps them in
    // its own members. The returned row has no parent until the caller's addLayout takes it over.
    cancel = NewDialogButton(form, "Cancel", QStringLiteral("Bezár"));
    help = NewDialogButton(form, "Help", QStringLiteral("Súgó"));
    QObject::connect(cancel, &QPushButton::clicked, form, &QDialog::reject);
    // The context number is copied into both lambdas because a click comes after this function has
    // returned.
    QObject::connect(help, &QPushButton::clicked, form, [context] { Guarded([context] { ShowHelp(context); }); });
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cancel);
    row->addWidget(help);
    return row;
}

TLineChart* NewChart(QWidget* parent) {
    auto* chart = new TLineChart(parent);
    chart->setObjectName(QStringLiteral("Chart1"));
    chart->SetSeriesColor(Qt::red);
    // Without mouse tracking Qt sends move events just while a button is held, and the read-out in
    // the status bar would not follow the pointer.
    chart->setMouseTracking(true);
    chart->setMinimumSize(420, 260);
    return chart;
}

QStatusBar* NewStatusBar(QWidget* parent) {
    auto* bar = new QStatusBar(parent);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    return bar;
}

// Both limits count as inside and may come in either order: Within(5, 10, 0) is true. The
// read-outs need this because the top of a data range may be its larger or its smaller value. A
// NaN for v gives false.
bool Within(double v, double a, double b) { return v >= std::min(a, b) && v <= std::max(a, b); }

// A number as the tables show it: the one formatter, the user's decimal separator.
QString Shown(double v, int precision) { return LocaleDecimals(FormatGeneral(v, precision)); }

// How a medium characteristic is named on screen: the known ones by the language's caption and their unit,
// any other by its stored name.
struct CurveCaption {
    // The unit stays empty for a characteristic outside the known table; the axis title and the
    // read-out then leave out the unit together with its brackets or space.
    QString caption;
    QString unit;
};
// Looks the stored name up by exact, case-sensitive comparison: "nu" leads to the key
// IDS_MEDIUMCURVE+1 with the unit m²/s, while "NU" is not found and is shown as it stands.
CurveCaption CaptionOf(const QByteArray& name) {
    struct Known {
        const char* name;
        int key;
        const char* fallback;
        const char* unit;
    };
    // The captions and units hold characters outside ASCII, so they are converted with fromUtf8
    // when a row matches.
    static const Known known[] = {{"ro", 0, "Density ρ", "kg/m³"},
                                  {"nu", 1, "Kinematic viscosity ν", "m²/s"},
                                  {"C", 2, "Specific heat capacity c", "J/(kg·K)"}};
    for (const Known& k : known)
        if (name == k.name)
            // text keys: IDS_MEDIUMCURVE+0..2
            return {DeviceDBText(QStringLiteral("IDS_MEDIUMCURVE+%1").arg(k.key), QString::fromUtf8(k.fallback)),
                    QString::fromUtf8(k.unit)};
    return {QString::fromLatin1(name), QString()};
}

// The form lives on the stack and keeps at most a reference to the item, so the item must outlive
// exec(), which returns when the window closes. An owner that is null or not a widget gives a form
// without a parent.
template <typename Form, typename Item>
void ShowModal(Item& item, QObject* owner) {
    Form form(qobject_cast<QWidget*>(owner), item);
    // Read before exec() so that the window opens at its kept place, and written after it while
    // the form object still exists.
    ReadFormPlacement(&form);
    form.exec();
    WriteFormPlacement(&form);
}

// Picks the window by the item's run-time type; an item of none of the three types opens nothing.
void ShowItemView(DeviceDBItem& item, QObject* owner) {
    if (auto* b = dynamic_cast<BrivolaDBItem*>(&item))
        ShowModal<TBrivolaDBItemViewForm>(*b, owner);
    else if (auto* m = dynamic_cast<MediumDBItem*>(&item))
        ShowModal<TMediumDBItemViewForm>(*m, owner);
    else if (auto* l = dynamic_cast<ItemListDBItem*>(&item))
        ShowModal<TItemListDBItemViewForm>(*l, owner);
}
}  // namespace

// Stores a function pointer, so calling it again changes nothing. It has to run before the first
// item is to be viewed.
void InstallDeviceItemViews() { DeviceItemView = &ShowItemView; }

// ---- air-path element ----

TBrivolaDBItemViewForm::TBrivolaDBItemViewForm(QWidget* owner, BrivolaDBItem& item) : QDialog(owner), item_(item) {
    // The order matters: widgets and their fixed texts first, then the translation, then the
    // item's own data, then the signal connections, and the first drawing last.
    setObjectName(QStringLiteral("BrivolaDBItemViewForm"));
    setWindowTitle(QStringLiteral("Légút elem"));
    Type = new QLabel(this);
    Type->setObjectName(QStringLiteral("Type"));
    Sizes = new QComboBox(this);
    Sizes->setObjectName(QStringLiteral("Sizes"));
    Sizes->setMinimumContentsLength(16);
    Data = new QLabel(this);
    Data->setObjectName(QStringLiteral("Data"));
    Data->setWordWrap(true);
    Data->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The starting range includes negative flows; with -100 and 100 the curve gets a point every 5
    // m³/h.
    Vmin = new QLineEdit(QStringLiteral("-100"), this);
    Vmin->setObjectName(QStringLiteral("Vmin"));
    Vmax = new QLineEdit(QStringLiteral("100"), this);
    Vmax->setObjectName(QStringLiteral("Vmax"));
    for (QLineEdit* e : {Vmin, Vmax}) e->setMaximumWidth(90);
    Chart1 = NewChart(this);
    StatusBar1 = NewStatusBar(this);

    auto* sizeLabel = new QLabel(QStringLiteral("Méret:"), this);
    sizeLabel->setObjectName(QStringLiteral("SizesLabel"));
    auto* rangeLabel = new QLabel(QStringLiteral("Térfogatáram [m³/h]:"), this);
    rangeLabel->setObjectName(QStringLiteral("RangeLabel"));
    auto* top = new QHBoxLayout;
    top->addWidget(Type);
    top->addSpacing(12);
    top->addWidget(sizeLabel);
    top->addWidget(Sizes, 1);
    auto* range = new QHBoxLayout;
    range->addWidget(rangeLabel);
    range->addWidget(Vmin);
    range->addWidget(new QLabel(QStringLiteral("…"), this));
    range->addWidget(Vmax);
    range->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Data);
    layout->addLayout(range);
    layout->addWidget(Chart1, 1);
    layout->addLayout(BottomButtons(this, Cancel, Help, kHelpContext));
    layout->addWidget(StatusBar1);

    Chart1->SetAxisTitle(TranslatableChart::Bottom, QStringLiteral("Térfogatáram"));
    Chart1->SetAxisTitle(TranslatableChart::Left, QStringLiteral("Fajlagos nyomásveszteség [Pa]"));
    // Runs once the widgets and axis titles exist, and before the item's name and the unit are
    // appended, so that these are not part of the texts to be translated.
    TranslateForm(this);
    setWindowTitle(windowTitle() + QStringLiteral(" – ") + DeviceItemCaption(item_.Name));
    // The bottom axis carries the unit after its translated title.
    Chart1->SetAxisTitle(TranslatableChart::Bottom, Chart1->AxisTitle(TranslatableChart::Bottom) + QStringLiteral(" [m³/h]"));
    // text keys: IDS_BRIVOLATYPES+0..4
    Type->setText(LangText(QStringLiteral("IDS_BRIVOLATYPES+"), item_.TypeIndex));
    Sizes->addItems(item_.SizeNames());
    if (Sizes->count() > 0) Sizes->setCurrentIndex(0);
    // Connected after the list is filled, so filling it draws nothing; the call at the end of the
    // constructor draws the first curve.
    connect(Sizes, &QComboBox::currentIndexChanged, this, [this] { Guarded([this] { SizesChange(); }); });
    // editingFinished comes on Enter or when the field loses the focus, so a half-typed number
    // such as "-" does not redraw the curve at each key.
    connect(Vmin, &QLineEdit::editingFinished, this, [this] { Guarded([this] { ValueChange(); }); });
    connect(Vmax, &QLineEdit::editingFinished, this, [this] { Guarded([this] { ValueChange(); }); });
    // Outside the curve's ranges ReadOut returns an empty text, which clears the message of the
    // previous position.
    connect(Chart1, &TLineChart::mouseMoved, this,
            [this](const QPoint& p) { Guarded([&] { StatusBar1->showMessage(ReadOut(p)); }); });
    SizesChange();
}

// The size is identified by its text in the list, here and in DrawCurve, so the list must show the
// names exactly as the item gives them.
void TBrivolaDBItemViewForm::SizesChange() {
    Data->setText(item_.SubItemDescription(Sizes->currentText()));
    DrawCurve();
}

void TBrivolaDBItemViewForm::ValueChange() { DrawCurve(); }

void TBrivolaDBItemViewForm::DrawCurve() {
    // Cleared before the limits are read, so equal limits leave an empty chart and not the curve
    // of the former range.
    Chart1->Clear();
    try {
        float vmin = ControlToValue(Vmin, 0);
        float vmax = ControlToValue(Vmax, 0);
        // Limits typed in reverse give the same curve; the local values are swapped and the fields
        // keep their texts.
        if (vmin > vmax) std::swap(vmin, vmax);
        // 41 points have 40 gaps between them: from -100 to 100 the step is 5, and point 20 lies
        // at 0.
        const float step = (vmax - vmin) / 40.0f;
        // Written as a negation so that a NaN step returns too, which a test for step <= 0 would
        // let through.
        if (!(step > 0)) return;
        const QString size = Sizes->currentText();
        // Counted, not stepped to the end, so that rounding of the steps never drops or adds a point.
        for (int i = 0; i <= 40; ++i) {
            const double v = double(vmin) + double(step) * i;
            Chart1->AddPoint(v, double(item_.SubItemPressureLoss(size, v, 20.0)));
        }
    } catch (const Exception&) {
        // A limit that is not a number: the field has the focus and the curve stays as drawn so far.
    }
}

// Reads out the chart position under the mouse, not the value of the curve there: any point within
// the data's ranges gives a text, even away from the line.
QString TBrivolaDBItemViewForm::ReadOut(const QPoint& position) const {
    double x, y;
    // x and y have no value until ValuesAt succeeds, so a false result must leave before they are
    // used.
    if (!Chart1->ValuesAt(position, x, y)) return {};
    const QRectF r = Chart1->DataRange();
    if (!Within(x, r.left(), r.right()) || !Within(float(y), r.top(), r.bottom())) return {};
    // text keys: IDS_VOLUME IDS_SPECIFICPRESSURELOSS
    return LangText(QStringLiteral("IDS_VOLUME")) + Shown(float(x), 3) + QStringLiteral(" m³/h") +
           LangText(QStringLiteral("IDS_SPECIFICPRESSURELOSS")) + Shown(float(y), 3) + QStringLiteral(" Pa");
}

// ---- medium ----

TMediumDBItemViewForm::TMediumDBItemViewForm(QWidget* owner, MediumDBItem& item) : QDialog(owner), item_(item) {
    setObjectName(QStringLiteral("MediumDBItemViewForm"));
    setWindowTitle(QStringLiteral("Közeg"));
    xMin = new QLineEdit(this);
    xMin->setObjectName(QStringLiteral("xMin"));
    xMax = new QLineEdit(this);
    xMax->setObjectName(QStringLiteral("xMax"));
    // The range belongs to the medium and is just shown, unlike the limits of the air-path window,
    // which the user can change.
    for (QLineEdit* e : {xMin, xMax}) {
        e->setReadOnly(true);
        e->setMaximumWidth(90);
    }
    FunctionTypes = new QComboBox(this);
    FunctionTypes->setObjectName(QStringLiteral("FunctionTypes"));
    FunctionTypes->setMinimumContentsLength(10);
    Chart1 = NewChart(this);
    StatusBar1 = NewStatusBar(this);
    auto* rangeLabel = new QLabel(QStringLiteral("Hőmérséklet tartomány [°C]:"), this);
    rangeLabel->setObjectName(QStringLiteral("RangeLabel"));
    auto* functionLabel = new QLabel(QStringLiteral("Jellemző:"), this);
    functionLabel->setObjectName(QStringLiteral("FunctionLabel"));
    auto* top = new QHBoxLayout;
    top->addWidget(rangeLabel);
    top->addWidget(xMin);
    top->addWidget(new QLabel(QStringLiteral("…"), this));
    top->addWidget(xMax);
    top->addSpacing(12);
    top->addWidget(functionLabel);
    top->addWidget(FunctionTypes, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Chart1, 1);
    layout->addLayout(BottomButtons(this, Cancel, Help, kHelpContext));
    layout->addWidget(StatusBar1);
    // Here the unit is part of the title to be translated. The left title is missing because
    // DrawCurve sets it for the chosen characteristic.
    Chart1->SetAxisTitle(TranslatableChart::Bottom, QStringLiteral("Hőmérséklet [°C]"));
    TranslateForm(this);
    setWindowTitle(windowTitle() + QStringLiteral(" – ") + DeviceItemCaption(item_.Name));

    xMin->setText(Shown(item_.TempMin, 5));
    xMax->setText(Shown(item_.TempMax, 5));
    // One entry per characteristic in the item's order: DrawCurve and ReadOut use the list index
    // as the index into Characteristics, so this list must not be sorted or filtered.
    for (const auto& f : item_.Characteristics) FunctionTypes->addItem(CaptionOf(f->Name).caption);
    // The characteristics' captions are read whole.
    for (int i = 0; i < FunctionTypes->count(); ++i)
        FunctionTypes->setMinimumContentsLength(std::max(FunctionTypes->minimumContentsLength(), int(FunctionTypes->itemText(i).size())));
    if (FunctionTypes->count() > 0) FunctionTypes->setCurrentIndex(0);
    connect(FunctionTypes, &QComboBox::currentIndexChanged, this, [this] { Guarded([this] { FunctionChange(); }); });
    connect(Chart1, &TLineChart::mouseMoved, this,
            [this](const QPoint& p) { Guarded([&] { StatusBar1->showMessage(ReadOut(p)); }); });
    DrawCurve();
}

void TMediumDBItemViewForm::FunctionChange() { DrawCurve(); }

void TMediumDBItemViewForm::DrawCurve() {
    Chart1->Clear();
    // Reset first, so that the factor of a former characteristic does not survive an early return.
    factor_ = 1;
    const int index = FunctionTypes->currentIndex();
    // The index is -1 when the medium has no characteristics.
    if (index < 0 || index >= int(item_.Characteristics.size())) return;
    const MediumFunction& f = *item_.Characteristics[size_t(index)];
    const double lo = item_.TempMin, hi = item_.TempMax;
    const double a = f.EvaluateMediumFunction(lo), b = f.EvaluateMediumFunction(hi);
    // Small values are plotted multiplied; the axis says by what ("nu × 1000": the curve shows ν·1000).
    QString scale;
    // The values at both ends of the temperature range decide, and both must be small: 0.002 and
    // 0.004 are plotted as 2 and 4, 0.000001 and 0.000002 as 1 and 2, while 0.002 and 0.02 stay
    // unscaled. A NaN at either end fails the comparison and leaves the factor at 1.
    if (std::fabs(a) < 0.01 && std::fabs(b) < 0.01) {
        if (std::fabs(a) < 0.00001 && std::fabs(b) < 0.00001) {
            factor_ = 1000000;
            scale = QStringLiteral(" × 10⁶");
        } else {
            factor_ = 1000;
            scale = QStringLiteral(" × 10³");
        }
    }
    // The title says what the axis shows: the characteristic multiplied by the factor, in its unit.
    const CurveCaption caption = CaptionOf(f.Name);
    // With the built-in captions a small viscosity gives "Kinematic viscosity ν × 10⁶ [m²/s]".
    Chart1->SetAxisTitle(TranslatableChart::Left, caption.caption + scale +
                                                      (caption.unit.isEmpty() ? QString() : QStringLiteral(" [") + caption.unit + QLatin1Char(']')));
    // 50 gaps make up to 51 points: from 0 to 100 °C there is one every 2 °C. The limits are not
    // swapped here, so a range that is empty or reversed draws nothing.
    const double step = (hi - lo) / 50;
    if (!(step > 0)) return;
    for (int i = 0; i <= 50; ++i) {
        const double t = lo + step * i;
        const double v = f.EvaluateMediumFunction(t);
        // The curve ends at the first infinite or NaN value; later temperatures are not tried,
        // even if they would give finite values.
        if (!std::isfinite(v)) break;
        Chart1->AddPoint(t, v * factor_);
    }
}

// Takes just the temperature from the mouse position and evaluates the characteristic anew, so the
// height of the pointer does not matter and the value is shown without the plot's factor.
QString TMediumDBItemViewForm::ReadOut(const QPoint& position) const {
    double x, y;
    const int index = FunctionTypes->currentIndex();
    if (index < 0 || index >= int(item_.Characteristics.size()) || !Chart1->ValuesAt(position, x, y)) return {};
    // The same rounded temperature is used for the range test, the text and the evaluation, so the
    // shown value belongs to the shown point.
    const float t = float(x);
    const QRectF r = Chart1->DataRange();
    if (!Within(t, r.left(), r.right())) return {};
    const MediumFunction& f = *item_.Characteristics[size_t(index)];
    const CurveCaption caption = CaptionOf(f.Name);
    return QStringLiteral("T: ") + Shown(t, 3) + QStringLiteral(" °C  ") + caption.caption + QStringLiteral(": ") +
           Shown(f.EvaluateMediumFunction(t), 4) + (caption.unit.isEmpty() ? QString() : QLatin1Char(' ') + caption.unit);
}

// ---- piece list ----

TItemListDBItemViewForm::TItemListDBItemViewForm(QWidget* owner, ItemListDBItem& item) : QDialog(owner) {
    // The item is not kept as a member: the rows are built once here, and a later change of its
    // entries does not reach an open window.
    setObjectName(QStringLiteral("ItemListDBItemViewForm"));
    setWindowTitle(QStringLiteral("Darabjegyzék"));
    Items = new QTreeWidget(this);
    Items->setObjectName(QStringLiteral("Items"));
    Items->setRootIsDecorated(false);
    Items->setSelectionBehavior(QAbstractItemView::SelectRows);
    // ListTexts fills a row by position, so the order of these headings has to match the order of
    // its texts.
    Items->setHeaderLabels({QStringLiteral("Név"), QStringLiteral("Típus"), QStringLiteral("Mennyiség"),
                            QStringLiteral("Mértékegység"), QStringLiteral("Költségvetési kód")});
    // Column 2 is the quantity; its heading is centred like the cells below it.
    Items->headerItem()->setTextAlignment(2, Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Items, 1);
    layout->addLayout(BottomButtons(this, Cancel, Help, kHelpContext));
    TranslateForm(this);
    setWindowTitle(windowTitle() + QStringLiteral(" – ") + DeviceItemCaption(item.Name));
    for (const ItemListSubItem& entry : item.Entries) {
        // Constructing the row with the tree as parent appends it and hands it to the tree, which
        // deletes it.
        auto* row = new QTreeWidgetItem(Items, entry.ListTexts());
        row->setTextAlignment(2, Qt::AlignCenter);
    }
    // Done after the rows are in, since the widths are measured from the contents.
    for (int c = 0; c < Items->columnCount(); ++c) Items->resizeColumnToContents(c);
    // A starting size; ShowModal reads the kept placement after the constructor has finished.
    resize(640, 360);
}

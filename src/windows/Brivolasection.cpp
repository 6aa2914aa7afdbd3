// The section editor (see the header).
#include "windows/Brivolasection.h"

#include "devicedb/Brivolaitem.h"
#include "devicedb/Devicedbhierarchy.h"
#include "devicedb/Devicedbset.h"
#include "devicedb/Devicedbtext.h"
#include "devicedb/Mydevicedb.h"
#include "devicedb/ui/Devicedbtree.h"
#include "foundation/Arithmetic.h"
#include "foundation/Listheaderformat.h"
#include "foundation/Vqlanguages.h"
#include "foundation/ui/Baseui.h"
#include "foundation/ui/Controlvalue.h"
#include "foundation/ui/Formtranslation.h"
#include "foundation/ui/Linechart.h"
#include "foundation/ui/Listheader.h"
#include "foundation/ui/Listrowmodel.h"
#include "foundation/ui/Listviewwithheader.h"
#include "platform/Exception.h"
#include "platform/Guard.h"
#include "platform/Messagebox.h"
#include "platform/Numberformat.h"
#include "project/Hydraulictext.h"
#include "project/Myprojektdb.h"
#include "project/Programsettings.h"
#include "project/Projecthost.h"
#include "project/Projektoptions.h"
#include "project/Section.h"
#include "project/ui/Dialogparts.h"
#include "windows/Makroform.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {
// Serves twice in Fill, as the registry name and as the format name of the piece list's header, so
// a changed text would look for the user's saved column layout under another name.
const QString kListTitle = QStringLiteral("SectionsListTitle");
const QString kProgramKeyName = QStringLiteral("Pelmarindax");

// Without a project host this is false. In network mode the dialog leaves the end points alone:
// ReadControls skips their names, no handler watches them, OKClick accepts them empty, and the
// exclusion box is disabled.
bool NetworkMode() { return ProjectHost() && ProjectHost()->IsNetworkMode(); }

// The texts made here are read back from the fields by ReadControls, so the digit count also
// limits the precision a value keeps through the dialog. The polynomial coefficients and the limit
// are written with 5, the other values with 4.
QString Digits(float v, int digits) { return FormatGeneral(v, digits); }

// The value of a temperature text: a symbol of the project (a standard temperature's name in any loaded
// language, a user symbol) or a number. An unknown symbol is a bad field here, so that the element never
// asks about it while the user types.
bool TemperatureValue(const QString& text, float& value) {
    // With project options loaded their lookup decides alone, numbers included; the plain parse
    // below serves a dialog opened without them. There a failed parse leaves value untouched, so
    // callers must look at the result before using it.
    if (CurrentProjektOptions) return CurrentProjektOptions->FindTemperatureSymbol(text, &value);
    try {
        value = StrToValue(text, ValueMode::Any, false);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// A length or height typed into edit; one beyond any building is refused, naming the field.
float ReadLength(QLineEdit* edit, int mode) {
    const float value = ControlToValue(edit, mode);
    // The comparison is written negated so that a NaN, which fails every comparison, is refused as
    // well. The focus moves before the check raises its error, so the user lands in the field the
    // message names.
    if (!(std::fabs(value) <= MaxBuildingLength)) {
        edit->setFocus();
        CheckBuildingLength(value, FieldCaption(edit));
    }
    return value;
}

// Brings Temperature into line with TemperatureSymbol without asking or reporting. The number is
// overwritten only when the lookup succeeds; an unknown symbol or missing project options leave
// the element's present temperature in force.
void ResolveTemperatureQuietly(THydraulic& element) {
    float value = element.Temperature;
    if (CurrentProjektOptions && CurrentProjektOptions->FindTemperatureSymbol(element.TemperatureSymbol, &value))
        element.Temperature = value;
}

// The parent owns the new edit, so the form keeps plain pointers. The name is copied into a
// QString, which lets a caller pass a buffer that dies right after the call, as the loop over the
// c fields does.
QLineEdit* NewEdit(QWidget* parent, const char* name, int minWidth = 80) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMinimumWidth(minWidth);
    return e;
}

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text, QWidget* buddy = nullptr) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    if (buddy) label->setBuddy(buddy);
    return label;
}

QPushButton* NewButton(QWidget* parent, const char* name, const QString& text) {
    return NamedButton(parent, name, text);
}

// A row of the grid: label, field, unit.
void AddFieldRow(QGridLayout* grid, int row, QLabel* label, QWidget* field, QLabel* unit = nullptr) {
    // Fields share columns 0 to 2. The panels built with this put their stretch on column 3, so
    // spare width gathers to the right and label, field and unit stay together.
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
    if (unit) grid->addWidget(unit, row, 2);
}

// Stored as a dynamic property, which the constructor collects into tagged_ once the controls
// exist. A tag set after that moment would not be found by TaggedControl.
void SetTag(QWidget* w, int tag) { w->setProperty("Tag", tag); }
}  // namespace

// The rows of the duct-piece list: the element's pieces, each filled by the piece itself.
class TSectionPieceRows : public TListRowSource {
public:
    // Refers to the element's own vector, not to a copy: the list sees added, moved and deleted
    // pieces at once. The vector must outlive this object, and after a change in the number of
    // pieces the model has to be refilled.
    explicit TSectionPieceRows(const std::vector<SectionSubType>& pieces) : pieces_(pieces) {}
    int RowCount() const override { return static_cast<int>(pieces_.size()); }
    // The row is not checked, so it must lie in 0..RowCount()-1. The format decides which columns
    // the piece writes, which is why a changed column layout needs new rows.
    void FillRow(int row, const TListHeaderFormat& format, TListRow& out) const override {
        pieces_[size_t(row)].RowTexts(&format, out.Caption, out.SubItems);
    }

private:
    const std::vector<SectionSubType>& pieces_;
};

// Callback of AddItemsToTree. It returns null for a name without a table as well as for one that
// fails to load, so one bad entry does not stop the tree from being built. The caller owns the
// item.
std::unique_ptr<BrivolaDBItem> LoadBrivolaItemForTree(const QString& name, const QString& groupPath) {
    if (!DeviceStore || !DeviceStore->FindTable(kAirPathType, name)) return nullptr;
    auto item = std::make_unique<BrivolaDBItem>(name, groupPath);
    try {
        item->LoadFromDeviceDatabase();
    } catch (const Exception&) {
        return nullptr;  // shown as a plain node without sizes
    }
    return item;
}

// Exchanges complete pieces, so everything stored in a piece travels with it when the user moves
// it up or down.
void SwapSubTypes(SectionSubType& first, SectionSubType& second) { std::swap(first, second); }

// Edits *section directly while the user types and does not own it, so a caller that wants Cancel
// to undo must pass a copy, as ShowSectionEditor does. The flow is remembered here, before
// anything is computed, because the loss computation overwrites Hydraulic.Volume.
TBrivolaSectionModifyForm::TBrivolaSectionModifyForm(TNormalSection* section, QWidget* owner)
    : QDialog(owner), section_(section), flowAtOpen_(section->Hydraulic.Volume),
      pieceRows_(std::make_unique<TSectionPieceRows>(section->Hydraulic.SubElements)) {
    // The order counts: the controls must exist before they are translated and before their tags
    // are collected, Fill needs the tags, and the handlers are connected after Fill so that
    // filling does not trigger them.
    Build();
    TranslateForm(this);
    for (QWidget* w : findChildren<QWidget*>()) {
        const QVariant tag = w->property("Tag");
        // The first control found with a tag keeps it; a later one with the same number is
        // ignored.
        if (tag.isValid() && !tagged_.contains(tag.toInt())) tagged_.insert(tag.toInt(), w);
    }
    Fill();
    ConnectHandlers();
    ShowTypePanels();
    // Until this is set ReadControls refuses to run, so half-filled fields cannot be written back
    // into the section.
    built_ = true;
}

// findChildren goes down through all levels, so nested objects such as the edit line inside the
// Temperature box are covered. The body runs before the base class deletes the child widgets,
// while the members the handlers use still exist.
TBrivolaSectionModifyForm::~TBrivolaSectionModifyForm() {
    // A field that loses the focus while the dialog goes would run the handlers on controls already gone.
    for (QObject* child : findChildren<QObject*>()) disconnect(child, nullptr, this, nullptr);
}

// Creates the controls and lays them out without reading the section; the values come later in
// Fill. The captions are written in Hungarian here, and the constructor runs TranslateForm over
// the finished form.
void TBrivolaSectionModifyForm::Build() {
    setObjectName(QStringLiteral("BrivolaSectionModifyForm"));
    setWindowTitle(QStringLiteral("Szakasz"));
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);

    // The top band: connection points, type, exclusion and results, buttons.
    auto* top = new QHBoxLayout();
    auto* points = new QGridLayout();
    NodeName1 = NewEdit(this, "NodeName1", 160);
    NodaName2 = NewEdit(this, "NodaName2", 160);
    // The binding gets the dialog in Fill, and the tag functions further down find a control by
    // this number. The end points, the names formed from them, loss, flow and status line are
    // reached that way.
    SetTag(NodeName1, SectionDialogTag::Point0Edit);
    SetTag(NodaName2, SectionDialogTag::Point1Edit);
    CreatedNodeName1 = NewLabel(this, "CreatedNodeName1", QString());
    CreatedNodeName2 = NewLabel(this, "CreatedNodeName2", QString());
    SetTag(CreatedNodeName1, SectionDialogTag::Point0Name);
    SetTag(CreatedNodeName2, SectionDialogTag::Point1Name);
    points->addWidget(NewLabel(this, "NodeName1Label", QStringLiteral("Név alap:"), NodeName1), 0, 0);
    points->addWidget(NodeName1, 0, 1);
    points->addWidget(NewLabel(this, "CreatedNodeName1Label", QStringLiteral("Képzett név:")), 1, 0);
    points->addWidget(CreatedNodeName1, 1, 1);
    points->addWidget(NewLabel(this, "NodaName2Label", QStringLiteral("Név alap:"), NodaName2), 2, 0);
    points->addWidget(NodaName2, 2, 1);
    points->addWidget(NewLabel(this, "CreatedNodeName2Label", QStringLiteral("Képzett név:")), 3, 0);
    points->addWidget(CreatedNodeName2, 3, 1);
    top->addLayout(points, 2);

    BrivolaType = new QGroupBox(QStringLiteral("Szakasz típusa"), this);
    BrivolaType->setObjectName(QStringLiteral("BrivolaType"));
    // Two columns, so that the top band stays low (the dialog has to fit a screen 768 pixels high).
    auto* types = new QGridLayout(BrivolaType);
    typeButtons_ = new QButtonGroup(this);
    // The position in this list is the button id and also the number stored in Hydraulic.Type, so
    // reordering the names would change the meaning of stored sections.
    const QString typeNames[5] = {QStringLiteral("Nyílászáró"), QStringLiteral("Ventilátor"), QStringLiteral("Kémény, kürtő"),
                                  QStringLiteral("Légbeeresztő"), QStringLiteral("Egyéb")};
    for (int i = 0; i < 5; ++i) {
        auto* b = new QRadioButton(typeNames[i], BrivolaType);
        b->setObjectName(QStringLiteral("BrivolaType%1").arg(i));
        typeButtons_->addButton(b, i);
        // Three buttons to a column: i = 2 goes to row 2 of column 0, i = 3 to row 0 of column 1
        // and i = 4 to row 1 of column 1.
        types->addWidget(b, i % 3, i / 3);
    }
    top->addWidget(BrivolaType);

    auto* results = new QGridLayout();
    Closed = new QCheckBox(QStringLiteral("A szakasz kizárva"), this);
    Closed->setObjectName(QStringLiteral("Closed"));
    results->addWidget(Closed, 0, 0, 1, 3);
    RoundResist = NewLabel(this, "RoundResist", QString());
    SetTag(RoundResist, SectionDialogTag::PressureLoss);
    RoundResist->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    results->addWidget(NewLabel(this, "RoundResistLabel", QStringLiteral("Összellenállás:")), 1, 0);
    results->addWidget(RoundResist, 1, 1);
    results->addWidget(NewLabel(this, "RoundResistUnit", QStringLiteral("Pa")), 1, 2);
    CalculatedVolume = NewLabel(this, "CalculatedVolume", QString());
    SetTag(CalculatedVolume, SectionDialogTag::Flow);
    CalculatedVolume->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    VolumeUnit = NewLabel(this, "VolumeUnit", QStringLiteral("kg/s"));
    results->addWidget(NewLabel(this, "CalculatedVolumeLabel", QStringLiteral("Tömegáram:")), 2, 0);
    results->addWidget(CalculatedVolume, 2, 1);
    results->addWidget(VolumeUnit, 2, 2);
    results->setColumnMinimumWidth(1, 70);
    // Rows of plain labels are only as tall as the font, which cuts the accents of capitals ("Ö"): give
    // them the height of an edit line.
    for (int row = 1; row <= 2; ++row) results->setRowMinimumHeight(row, NodeName1->sizeHint().height());
    // The empty row 3 takes the spare height, which keeps the exclusion box and the results
    // together at the top.
    results->setRowStretch(3, 1);
    top->addLayout(results, 1);

    auto* buttons = new QVBoxLayout();
    OK = NewButton(this, "OK", QStringLiteral("OK"));
    // Enter pressed in a field of the dialog therefore triggers OK, which reads and checks the
    // fields again before it closes.
    OK->setDefault(true);
    Cancel = NewButton(this, "Cancel", QStringLiteral("Mégse"));
    Help = NewButton(this, "Help", QStringLiteral("Súgó"));
    buttons->addWidget(OK);
    buttons->addWidget(Cancel);
    buttons->addWidget(Help);
    MakroButton = NewButton(this, "MakroButton", QStringLiteral("Makró..."));
    buttons->addSpacing(8);
    buttons->addWidget(MakroButton);
    buttons->addStretch();
    top->addLayout(buttons);
    layout->addLayout(top);

    // Below: the element panels over the chart and piece list, the device tree on the right.
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter"));
    auto* left = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);

    NamePanel = new QWidget(left);
    NamePanel->setObjectName(QStringLiteral("NamePanel"));
    auto* nameRow = new QHBoxLayout(NamePanel);
    nameRow->setContentsMargins(0, 0, 0, 0);
    NameEdit = NewEdit(NamePanel, "NameEdit", 240);
    nameRow->addWidget(NewLabel(NamePanel, "NameLabel", QStringLiteral("Megnevezés:"), NameEdit));
    nameRow->addWidget(NameEdit, 1);
    leftLayout->addWidget(NamePanel);

    WindowPanel = new QWidget(left);
    WindowPanel->setObjectName(QStringLiteral("WindowPanel"));
    auto* window = new QGridLayout(WindowPanel);
    window->setContentsMargins(0, 0, 0, 0);
    a = NewEdit(WindowPanel, "a");
    a->setMaximumWidth(140);
    Openeda = NewEdit(WindowPanel, "Openeda");
    Openeda->setMaximumWidth(140);
    l = NewEdit(WindowPanel, "l");
    l->setMaximumWidth(140);
    IsOpened = new QCheckBox(QStringLiteral("Nyitva"), WindowPanel);
    IsOpened->setObjectName(QStringLiteral("IsOpened"));
    AddFieldRow(window, 0, NewLabel(WindowPanel, "aLabel", QStringLiteral("Légáteresztési tényező (zárva):"), a), a,
                NewLabel(WindowPanel, "aUnit", QStringLiteral("m3/(h·m·Pa^⅔)")));
    AddFieldRow(window, 1, NewLabel(WindowPanel, "OpenedaLabel", QStringLiteral("Légáteresztési tényező (nyitva):"), Openeda),
                Openeda, NewLabel(WindowPanel, "OpenedaUnit", QStringLiteral("m3/(h·m·Pa^⅔)")));
    AddFieldRow(window, 2, NewLabel(WindowPanel, "lLabel", QStringLiteral("Résméret:"), l), l,
                NewLabel(WindowPanel, "lUnit", QStringLiteral("m")));
    window->addWidget(IsOpened, 3, 1);
    window->setColumnStretch(3, 1);
    leftLayout->addWidget(WindowPanel);

    TunnelPanel = new QWidget(left);
    TunnelPanel->setObjectName(QStringLiteral("TunnelPanel"));
    auto* tunnel = new QGridLayout(TunnelPanel);
    tunnel->setContentsMargins(0, 0, 0, 0);
    TunnelHeight = NewEdit(TunnelPanel, "TunnelHeight");
    TunnelV0 = NewEdit(TunnelPanel, "TunnelV0");
    AddFieldRow(tunnel, 0, NewLabel(TunnelPanel, "TunnelHeightLabel", QStringLiteral("Magasság:"), TunnelHeight), TunnelHeight,
                NewLabel(TunnelPanel, "TunnelHeightUnit", QStringLiteral("m")));
    AddFieldRow(tunnel, 1, NewLabel(TunnelPanel, "TunnelV0Label", QStringLiteral("Pluszban szállított légmennyiség:"), TunnelV0),
                TunnelV0, NewLabel(TunnelPanel, "TunnelV0Unit", QStringLiteral("m3/h")));
    // An entry form for one duct piece. Its fields are not tied to the element: they become a
    // piece when AddSection is pressed, and a double click in the list or the tree fills them for
    // reuse.
    auto* pieceBox = new QGroupBox(QStringLiteral("Szakasz"), TunnelPanel);
    pieceBox->setObjectName(QStringLiteral("SectionGroup"));
    auto* piece = new QGridLayout(pieceBox);
    SectionName = NewEdit(pieceBox, "SectionName", 200);
    IsCircle = new QRadioButton(QStringLiteral("Kör"), pieceBox);
    IsCircle->setObjectName(QStringLiteral("IsCircle"));
    IsSquare = new QRadioButton(QStringLiteral("Négyszög"), pieceBox);
    IsSquare->setObjectName(QStringLiteral("IsSquare"));
    // Radio buttons with the same parent exclude each other, so with one checked from the start
    // ReadPieceFields always finds a cross-section chosen.
    IsCircle->setChecked(true);
    SectionD = NewEdit(pieceBox, "SectionD", 60);
    SectionA = NewEdit(pieceBox, "SectionA", 60);
    SectionB = NewEdit(pieceBox, "SectionB", 60);
    SectionLength = NewEdit(pieceBox, "SectionLength", 60);
    SectionResistValue = NewEdit(pieceBox, "SectionResistValue", 60);
    SectionRoughness = NewEdit(pieceBox, "SectionRoughness", 60);
    AddSection = NewButton(pieceBox, "AddSection", QStringLiteral("Felvesz"));
    for (QLineEdit* e : {SectionD, SectionA, SectionB, SectionLength, SectionResistValue, SectionRoughness})
        e->setMaximumWidth(120);
    // Four rows: name; the two cross-sections side by side; length and resistance; roughness and the button.
    piece->setColumnStretch(8, 1);
    piece->addWidget(NewLabel(pieceBox, "SectionNameLabel", QStringLiteral("Megnevezés:"), SectionName), 0, 0);
    piece->addWidget(SectionName, 0, 1, 1, 8);
    piece->addWidget(IsCircle, 1, 0);
    piece->addWidget(SectionD, 1, 1);
    piece->addWidget(NewLabel(pieceBox, "SectionDUnit", QStringLiteral("m")), 1, 2);
    piece->addWidget(IsSquare, 1, 3);
    piece->addWidget(SectionA, 1, 4);
    piece->addWidget(NewLabel(pieceBox, "SectionTimes", QStringLiteral("x")), 1, 5);
    piece->addWidget(SectionB, 1, 6);
    piece->addWidget(NewLabel(pieceBox, "SectionABUnit", QStringLiteral("m")), 1, 7);
    piece->addWidget(NewLabel(pieceBox, "SectionLengthLabel", QStringLiteral("Hossz:"), SectionLength), 2, 0);
    piece->addWidget(SectionLength, 2, 1);
    piece->addWidget(NewLabel(pieceBox, "SectionLengthUnit", QStringLiteral("m")), 2, 2);
    piece->addWidget(NewLabel(pieceBox, "SectionResistLabel", QStringLiteral("Ellenállás tényező:"), SectionResistValue), 2, 3);
    piece->addWidget(SectionResistValue, 2, 4);
    piece->addWidget(NewLabel(pieceBox, "SectionRoughnessLabel", QStringLiteral("Érdesség:"), SectionRoughness), 3, 0);
    piece->addWidget(SectionRoughness, 3, 1);
    piece->addWidget(NewLabel(pieceBox, "SectionRoughnessUnit", QStringLiteral("mm")), 3, 2);
    piece->addWidget(AddSection, 3, 3, 1, 2);
    tunnel->addWidget(pieceBox, 2, 0, 1, 4);
    tunnel->setColumnStretch(3, 1);
    leftLayout->addWidget(TunnelPanel);

    PolinomPanel = new QWidget(left);
    PolinomPanel->setObjectName(QStringLiteral("PolinomPanel"));
    auto* polinom = new QGridLayout(PolinomPanel);
    polinom->setContentsMargins(0, 0, 0, 0);
    // Four rows to a pair of columns: c3 goes to row 3, columns 0 and 1; c5 to row 1, columns 2
    // and 3. With seven fields the place at row 3, column 2 stays free, and the limit is put
    // there.
    for (int i = 0; i < 7; ++i) {
        const QByteArray name = "c" + QByteArray::number(i);
        c[i] = NewEdit(PolinomPanel, name.constData(), 90);
        const QByteArray labelName = name + "Label";
        auto* label = NewLabel(PolinomPanel, labelName.constData(), QStringLiteral("c%1:").arg(i), c[i]);
        polinom->addWidget(label, i % 4, (i / 4) * 2);
        polinom->addWidget(c[i], i % 4, (i / 4) * 2 + 1);
    }
    Limit = NewEdit(PolinomPanel, "Limit", 90);
    polinom->addWidget(NewLabel(PolinomPanel, "LimitLabel", QStringLiteral("Határérték:"), Limit), 3, 2);
    polinom->addWidget(Limit, 3, 3);
    polinom->addWidget(NewLabel(PolinomPanel, "LimitUnit", QStringLiteral("m3/h")), 3, 4);
    polinom->setColumnStretch(5, 1);
    leftLayout->addWidget(PolinomPanel);

    CommentPanel = new QWidget(left);
    CommentPanel->setObjectName(QStringLiteral("CommentPanel"));
    auto* comment = new QGridLayout(CommentPanel);
    comment->setContentsMargins(0, 0, 0, 0);
    Temperature = new QComboBox(CommentPanel);
    Temperature->setObjectName(QStringLiteral("Temperature"));
    Temperature->setEditable(true);
    // Text typed by the user is used as it stands but is not added to the list of symbols.
    Temperature->setInsertPolicy(QComboBox::NoInsert);
    Temperature->setMinimumWidth(160);
    InitialVolume = NewEdit(CommentPanel, "InitialVolume");
    Comment = NewEdit(CommentPanel, "Comment", 240);
    AddFieldRow(comment, 0, NewLabel(CommentPanel, "TemperatureLabel", QStringLiteral("Hőmérséklet:"), Temperature),
                Temperature, NewLabel(CommentPanel, "TemperatureUnit", QStringLiteral("°C")));
    // The element takes the starting flow as a volume flow (it multiplies it by the air density), and the
    // device data give it in m³/h, so it is labelled as one.
    AddFieldRow(comment, 1, NewLabel(CommentPanel, "InitialVolumeLabel", QStringLiteral("Kiindulási légmennyiség:"), InitialVolume),
                InitialVolume, NewLabel(CommentPanel, "InitialVolumeUnit", QStringLiteral("m3/h")));
    comment->addWidget(NewLabel(CommentPanel, "CommentLabel", QStringLiteral("Megjegyzés:"), Comment), 2, 0);
    comment->addWidget(Comment, 2, 1, 1, 3);
    comment->setColumnStretch(3, 1);
    leftLayout->addWidget(CommentPanel);

    PageControl = new QTabWidget(left);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    DiagramTabSheet = new QWidget(PageControl);
    DiagramTabSheet->setObjectName(QStringLiteral("DiagramTabSheet"));
    auto* diagram = new QVBoxLayout(DiagramTabSheet);
    Chart1 = new TLineChart(DiagramTabSheet);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->SetAxisTitle(TranslatableChart::Bottom, QStringLiteral("Légmennyiség [m3/h]"));
    Chart1->SetAxisTitle(TranslatableChart::Left, QStringLiteral("Nyomásesés [Pa]"));
    Chart1->setMinimumHeight(160);
    diagram->addWidget(Chart1, 1);
    auto* range = new QHBoxLayout();
    Vmin = NewEdit(DiagramTabSheet, "Vmin", 70);
    Vmax = NewEdit(DiagramTabSheet, "Vmax", 70);
    Vmin->setMaximumWidth(120);
    Vmax->setMaximumWidth(120);
    // The chart's flow range starts at these values each time the dialog opens. It is read by
    // DrawCharacteristic alone and is not stored in the section.
    Vmin->setText(QStringLiteral("-100"));
    Vmax->setText(QStringLiteral("100"));
    range->addWidget(NewLabel(DiagramTabSheet, "RangeLabel", QStringLiteral("Tartomány:"), Vmin));
    range->addWidget(Vmin);
    range->addWidget(NewLabel(DiagramTabSheet, "RangeDash", QStringLiteral("–")));
    range->addWidget(Vmax);
    range->addWidget(NewLabel(DiagramTabSheet, "RangeUnit", QStringLiteral("m3/h")));
    range->addStretch();
    diagram->addLayout(range);
    PageControl->addTab(DiagramTabSheet, QStringLiteral("Diagram"));

    SectionsListTabSheet = new QWidget(PageControl);
    SectionsListTabSheet->setObjectName(QStringLiteral("SectionsListTabSheet"));
    auto* list = new QVBoxLayout(SectionsListTabSheet);
    auto* table = new QVBoxLayout();
    table->setSpacing(0);
    SectionsListHeader = new TListHeader(SectionsListTabSheet);
    SectionsListHeader->setObjectName(QStringLiteral("SectionsListHeader"));
    SectionsList = new TListViewWithHeader(SectionsListTabSheet);
    SectionsList->setObjectName(QStringLiteral("SectionsList"));
    SectionsList->setSelectionMode(QAbstractItemView::SingleSelection);
    // The rows are not edited in place. A double click copies the piece into the entry fields
    // instead.
    SectionsList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->addWidget(SectionsListHeader);
    table->addWidget(SectionsList, 1);
    list->addLayout(table, 1);
    auto* listButtons = new QHBoxLayout();
    MoveUpButton = NewButton(SectionsListTabSheet, "MoveUpButton", QStringLiteral("Felfelé"));
    MoveDownButton = NewButton(SectionsListTabSheet, "MoveDownButton", QStringLiteral("Lefelé"));
    DeleteButton = NewButton(SectionsListTabSheet, "DeleteButton", QStringLiteral("Töröl"));
    listButtons->addWidget(MoveUpButton);
    listButtons->addWidget(MoveDownButton);
    listButtons->addWidget(DeleteButton);
    listButtons->addStretch();
    list->addLayout(listButtons);
    // ShowTypePanels hides this page for types other than the chimney. It looks the page up by its
    // widget, so its position among the tabs may change.
    PageControl->addTab(SectionsListTabSheet, QStringLiteral("Szakaszok listája"));
    leftLayout->addWidget(PageControl, 1);

    DatabaseTree = new QTreeWidget(splitter);
    DatabaseTree->setObjectName(QStringLiteral("DatabaseTree"));
    DatabaseTree->setHeaderHidden(true);
    DatabaseTree->setMinimumWidth(200);
    splitter->addWidget(left);
    splitter->addWidget(DatabaseTree);
    // The factors go by position, so they rely on the left part being added before the tree: extra
    // width is shared 3 to 1 in favour of the panels.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    // The dialog shows a size grip of its own, so the one of the status bar is turned off.
    StatusBar->setSizeGripEnabled(false);
    SetTag(StatusBar, SectionDialogTag::StatusBar);
    layout->addWidget(StatusBar);
}

// Runs once, from the constructor, after the tags are collected. The binding must be attached
// before DrawCharacteristic, which shows its results through it, and the catalogue check must come
// before it too, because its note is added to the status line there.
void TBrivolaSectionModifyForm::Fill() {
    TNormalSection& s = *section_;
    THydraulic& h = s.Hydraulic;
    setWindowTitle(s.GetGroupPath() + QStringLiteral(" - ") + s.GetName());

    // The pieces list: the list font, the template and the user's column layout.
    const ListFontAttributes font(0, true);
    for (QWidget* w : {static_cast<QWidget*>(SectionsList), static_cast<QWidget*>(SectionsListHeader)}) {
        QFont listFont = w->font();
        font.ApplyToFont(listFont, false);
        w->setFont(listFont);
    }
    // The names go in before LoadFromRegistry, which is given only the program's key and has to
    // know from the header which list's layout it is to load. The rows come last, when the columns
    // are settled.
    SectionsListHeader->SetRegistryName(kListTitle);
    SectionsListHeader->SetFormatName(kListTitle);
    SectionsList->SetHeader(SectionsListHeader);
    SectionsListHeader->LoadFromRegistry(kProgramKeyName);
    // The model gets a plain pointer; the form keeps the ownership in pieceRows_.
    SectionsList->RowModel()->SetSource(pieceRows_.get());

    // text keys: IDS_VOLUMEUNITS+0..2
    const QString unit = LangText(QStringLiteral("IDS_VOLUMEUNITS+%1").arg(ProjectProgramSettings().VolumeUnit));
    if (!unit.isEmpty()) VolumeUnit->setText(unit);
    // Without a device set the pointer is null, the tree stays empty, and the section can still be
    // edited by hand.
    catalogue_ = DeviceSet ? DeviceSet->GetHierarchy(kAirPathType) : nullptr;

    // A type without a button gives null here and leaves no button checked; ReadControls then
    // takes type 0.
    if (QAbstractButton* b = typeButtons_->button(h.Type)) b->setChecked(true);
    if (catalogue_) {
        // The groups come first because the items are hung under the nodes this call creates. Each
        // item is loaded through LoadBrivolaItemForTree to find its sizes.
        QTreeWidgetItem* root = AddGroupsToTree(DatabaseTree, *catalogue_, false);
        AddItemsToTree(DatabaseTree, root, *catalogue_, false, &LoadBrivolaItemForTree);
        SortTreeKeepingSizes(DatabaseTree);
        root->setExpanded(true);
    }
    Comment->setText(s.Comment);
    binding_.AttachDialog(h, *this);
    Closed->setChecked(h.Closed != 0);
    FillElementFields();
    QStringList symbols;
    if (CurrentProjektOptions) CurrentProjektOptions->FillTemperatureSymbolCombo(symbols);
    Temperature->addItems(symbols);
    // Set after the items are added, because filling an empty combo box makes its first entry
    // current. The box is editable, so a symbol missing from the list is shown all the same.
    Temperature->setCurrentText(h.TemperatureSymbol);
    FillSectionsList(true);
    CheckElementInDatabase();
    DrawCharacteristic();  // also the computed loss and flow
    UpdateListButtons();
    // ReadControls still reads the disabled box, which gives back the state it was filled with.
    if (NetworkMode()) Closed->setEnabled(false);
}

// Also used after the macro dialog, which may have replaced the element's data. The type button,
// the temperature and the piece list are not touched here; the callers set them themselves.
void TBrivolaSectionModifyForm::FillElementFields() {
    const THydraulic& h = section_->Hydraulic;
    NameEdit->setText(h.Name);
    // Every type's fields, not only the current type's: the element keeps the values of the other types, and
    // a switch of the type reads them back from these fields.
    a->setText(Digits(h.a12, 4));
    Openeda->setText(Digits(h.Openeda12, 4));
    l->setText(Digits(h.l, 4));
    IsOpened->setChecked(h.IsOpened != 0);
    TunnelHeight->setText(Digits(h.h, 4));
    TunnelV0->setText(Digits(h.V0, 4));
    for (int i = 0; i < 7; ++i) c[i]->setText(Digits(h.c[i], 5));
    Limit->setText(Digits(h.Limit, 5));
    InitialVolume->setText(Digits(h.InitialVolumeFlow, 4));
}

// An empty name or a missing device store counts as nothing missing. Only the outcome of the
// search is used, not the item and size it delivers; ShowResults turns missingElement_ into the
// note for the user.
void TBrivolaSectionModifyForm::CheckElementInDatabase() {
    missingElement_.clear();
    const QString name = section_->Hydraulic.Name;
    if (name.isEmpty() || !DeviceStore) return;
    QString item, size;
    if (!FindAirPathSize(name, item, size)) missingElement_ = name;
}

// Called before each loss computation, by ShowResults and by OKClick, so that the loss shown and
// the loss stored start from the same state.
void TBrivolaSectionModifyForm::PrepareLossCalculation() {
    THydraulic& h = section_->Hydraulic;
    // The temperature the calculation takes: the symbol resolved by the project's options.
    ResolveTemperatureQuietly(h);
    // The loss at the section's calculated flow; without one, at the starting flow of the data as they are
    // now (the loss computation leaves the starting flow in the element).
    h.Volume = flowAtOpen_;
}

// Computes the loss and builds the status line in steps: the binding writes first and may empty
// the line, a failure of the computation then replaces it, and the note on a missing element is
// appended last. In another order the later message would be lost.
void TBrivolaSectionModifyForm::ShowResults() {
    TNormalSection& s = *section_;
    PrepareLossCalculation();
    QString problem;
    // A failure here becomes a status text, so the user can go on typing through values that do
    // not compute yet. OKClick makes the same call without this catch.
    try {
        s.CalcPressureLoss();
    } catch (...) {
        problem = DescribeCurrentException();
    }
    binding_.ShowResultsInDialog();  // also the element's calculation error, or an empty status line
    if (!problem.isEmpty()) ShowStatus(problem);
    // Passing false refreshes the texts and keeps the selected piece selected, since this runs
    // after every accepted change of a value.
    if (s.Hydraulic.Type == THydraulic::Chimney) FillSectionsList(false);  // with the losses just computed
    if (!missingElement_.isEmpty()) {
        const QString note = DeviceDBMessage(QStringLiteral("IDS_ELEMENTNOTINDATABASE"),
                                             QStringLiteral("The device database holds no element \"%s\"; the section keeps its own data."),
                                             {missingElement_});
        // Showing a message replaces the one before it, so the present text is fetched and the
        // note is put behind it.
        const QString shown = StatusBar->currentMessage();
        ShowStatus(shown.isEmpty() ? note : shown + QStringLiteral("  ") + note);
    }
}

// The fields report editingFinished, clicked and similar signals that only the user's action
// sends. Code may therefore set texts and check boxes or buttons without starting a recalculation,
// and has to call DrawCharacteristic itself when it wants one.
void TBrivolaSectionModifyForm::ConnectHandlers() {
    // Wraps a member function in Guarded, because an exception must not travel out of a slot into
    // Qt's event loop.
    auto guarded = [this](void (TBrivolaSectionModifyForm::*handler)()) {
        return [this, handler] { Guarded([this, handler] { (this->*handler)(); }); };
    };
    connect(OK, &QPushButton::clicked, this, guarded(&TBrivolaSectionModifyForm::OKClick));
    // Nothing is restored here. What has been typed is already in the section the form was given,
    // and the caller drops that copy.
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Help, &QPushButton::clicked, this, guarded(&TBrivolaSectionModifyForm::HelpClick));
    connect(MakroButton, &QPushButton::clicked, this, guarded(&TBrivolaSectionModifyForm::MakroButtonClick));
    // The name, the comment, the starting flow and the exclusion box have no handler of their own.
    // Their values are taken by the next ReadControls, at the latest the one in OKClick.
    for (QLineEdit* e : {a, l, Openeda, TunnelHeight, TunnelV0, Vmin, Vmax})
        connect(e, &QLineEdit::editingFinished, this, guarded(&TBrivolaSectionModifyForm::ValueChanged));
    for (QLineEdit* e : c) connect(e, &QLineEdit::editingFinished, this, guarded(&TBrivolaSectionModifyForm::ValueChanged));
    connect(IsOpened, &QCheckBox::clicked, this, guarded(&TBrivolaSectionModifyForm::ValueChanged));
    // The temperature is taken when a symbol is chosen or the typed text is finished, not while typing.
    connect(Temperature, &QComboBox::activated, this, guarded(&TBrivolaSectionModifyForm::ValueChanged));
    connect(Temperature->lineEdit(), &QLineEdit::editingFinished, this, guarded(&TBrivolaSectionModifyForm::ValueChanged));
    connect(typeButtons_, &QButtonGroup::idClicked, this, guarded(&TBrivolaSectionModifyForm::BrivolaTypeChange));
    // The signal also carries the column, which the lambda leaves out: a double click in any
    // column means the node.
    connect(DatabaseTree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* node) { Guarded([this, node] { DatabaseTreeDblClick(node); }); });
    connect(AddSection, &QPushButton::clicked, this, guarded(&TBrivolaSectionModifyForm::AddSectionClick));
    connect(MoveUpButton, &QPushButton::clicked, this, guarded(&TBrivolaSectionModifyForm::MoveUpButtonClick));
    connect(MoveDownButton, &QPushButton::clicked, this, guarded(&TBrivolaSectionModifyForm::MoveDownButtonClick));
    connect(DeleteButton, &QPushButton::clicked, this, guarded(&TBrivolaSectionModifyForm::DeleteButtonClick));
    // Tied to the selection model the list has now, so it must follow Fill, and a list given
    // another model would need this connection again.
    connect(SectionsList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            guarded(&TBrivolaSectionModifyForm::SectionsListChange));
    connect(SectionsList, &QAbstractItemView::doubleClicked, this, guarded(&TBrivolaSectionModifyForm::SectionsListDblClick));
    connect(SectionsListHeader, &TListHeader::clicked, this, guarded(&TBrivolaSectionModifyForm::SectionsListHeaderClick));
    if (!NetworkMode()) {
        auto edited = [this] { Guarded([this] { binding_.ConnectionEdited(); }); };
        connect(NodeName1, &QLineEdit::textChanged, this, edited);
        connect(NodaName2, &QLineEdit::textChanged, this, edited);
    }
}

// ---- controls by tag ----

QWidget* TBrivolaSectionModifyForm::TaggedControl(int tag) const { return tagged_.value(tag, nullptr); }

// Lets a caller ask first, since a tag without a control is a normal case and TaggedControl
// answers it with null.
bool TBrivolaSectionModifyForm::HasControl(int tag) const { return TaggedControl(tag) != nullptr; }

QString TBrivolaSectionModifyForm::ControlText(int tag) const {
    QWidget* w = TaggedControl(tag);
    // A status bar keeps its text as a message, so it is read separately. The :: below is needed
    // because this member function hides the free function of the same name.
    if (auto* bar = qobject_cast<QStatusBar*>(w)) return bar->currentMessage();
    return ::ControlText(w);
}

// Knows edits, labels and the status bar, the kinds of control Build gives a tag. For another kind
// or an unknown tag the casts give null and nothing happens.
void TBrivolaSectionModifyForm::SetControlText(int tag, const QString& text) {
    QWidget* w = TaggedControl(tag);
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(text);
    else if (auto* bar = qobject_cast<QStatusBar*>(w))
        bar->showMessage(text);
}

void TBrivolaSectionModifyForm::SetControlEnabled(int tag, bool enabled) {
    if (QWidget* w = TaggedControl(tag)) w->setEnabled(enabled);
}

double TBrivolaSectionModifyForm::VolumeUnitFactor() const {
    return ProjectProgramSettings().VolumeUnitFactor;
}

// Without a time limit the message stays until another one replaces it, so a refusal remains
// readable while the user corrects the field.
void TBrivolaSectionModifyForm::ShowStatus(const QString& text) { StatusBar->showMessage(text); }

// ---- reading and drawing ----

bool TBrivolaSectionModifyForm::ReadControls() {
    // Writes the fields into the section and returns false at the first one refused, with the
    // reason in the status line when it was one of the fields below. Values read before it are
    // already stored then, so callers must neither compute nor close after false.
    if (!built_) return false;
    if (!NetworkMode() && !binding_.ReadConnectionNamesFromDialog()) return false;
    TNormalSection& s = *section_;
    THydraulic& h = s.Hydraulic;
    try {
        s.Comment = Comment->text();
        h.Closed = Closed->isChecked() ? 1 : 0;
        // checkedId is -1 when no button is checked; the maximum turns that into type 0.
        h.Type = static_cast<int16_t>(std::max(0, typeButtons_->checkedId()));
        h.Name = NameEdit->text();
        // Only the fields of the chosen type are read. A bad text in a hidden panel therefore
        // cannot block the dialog, and the element keeps its values for the other types.
        switch (h.Type) {
            case THydraulic::Opening:
                // A negative gap coefficient or length has no loss (its power is not defined).
                h.a12 = ControlToValue(a, ValueMode::NonNegative);
                h.Openeda12 = ControlToValue(Openeda, ValueMode::NonNegative);
                h.l = ReadLength(l, ValueMode::NonNegative);
                h.IsOpened = IsOpened->isChecked() ? 1 : 0;
                break;
            case THydraulic::Chimney:
                h.h = ReadLength(TunnelHeight, ValueMode::Any);
                h.V0 = ControlToValue(TunnelV0, ValueMode::Any);
                break;
            // The remaining types share the polynomial panel, in step with ShowTypePanels, which
            // shows it for whatever is neither opening nor chimney.
            default:
                for (int i = 0; i < 7; ++i) h.c[i] = ControlToValue(c[i], ValueMode::Any);
                h.Limit = ControlToValue(Limit, ValueMode::Any);
                break;
        }
        h.InitialVolumeFlow = ControlToValue(InitialVolume, ValueMode::Any);
        const QString symbol = Temperature->currentText();
        float t = 0;
        // Checked before anything is stored, so an unknown symbol never reaches the element. The
        // number t serves the checks only; the element's own temperature is taken from the symbol
        // below.
        if (!TemperatureValue(symbol, t)) {
            Temperature->setFocus();
            throw Exception(LangText(QStringLiteral("IDS_TEMPERATURESYMBOLERROR")) + symbol);
        }
        // The focus is set first because CheckTemperatureValue raises the refusal with the field's
        // caption in it.
        if (t < AbsoluteZero) {
            Temperature->setFocus();
            CheckTemperatureValue(t, FieldCaption(Temperature));
        }
        h.TemperatureSymbol = symbol;
        // Must follow the assignment of the symbol, since it looks up the one stored in the
        // element.
        ResolveTemperatureQuietly(h);
    } catch (const Exception& e) {
        // Catches the program's own exceptions, which carry a text for the user; anything else
        // goes on to the guard around the handler.
        ShowStatus(e.Message());
        return false;
    }
    return true;
}

void TBrivolaSectionModifyForm::DrawCharacteristic() {
    // The computed loss and flow follow the chart: the same element at the same temperature.
    ShowResults();
    // Cleared before the range is read, so after a refused range, an empty one or a sealed opening
    // the chart stays empty and does not show the curve of earlier data.
    Chart1->Clear();
    try {
        float vmin = ControlToValue(Vmin, ValueMode::Any);
        float vmax = ControlToValue(Vmax, ValueMode::Any);
        // The limits may be typed in either order: 100 and -100 draw the same curve as -100 and
        // 100. The fields keep what the user wrote.
        if (vmin > vmax) std::swap(vmin, vmax);
        const double span = static_cast<double>(vmax) - vmin;
        // Equal limits, and also a NaN, end here: there is no width to spread the points over.
        if (!(span > 0)) return;
        // The sweep runs on a copy, so going through the flows does not disturb the result just
        // computed in the section.
        THydraulic copy(section_->Hydraulic);
        if (copy.IsSealed()) {
            // No air passes at any pressure: there is no characteristic to draw.
            ShowStatus(LangText(QStringLiteral("IDS_SEALEDOPENING")));
            return;
        }
        ResolveTemperatureQuietly(copy);
        // Each flow is computed from its index, so every one of the points is distinct and the last is vmax.
        for (int i = 0; i < kChartPoints; ++i) {
            // With 5 points from -100 to 100 the flows are -100, -50, 0, 50 and 100. Taking vmax
            // itself for the last point avoids rounding, and with a single point the division by
            // zero is never reached.
            const double v = i == kChartPoints - 1 ? double(vmax) : vmin + span * i / (kChartPoints - 1);
            Chart1->AddPoint(v, copy.PressureLossAt(v));
        }
    } catch (const Exception& e) {
        ShowStatus(e.Message());  // the points drawn so far stay
    }
}

// When a field is refused, the chart and the results of the last accepted state stay on view
// beside the message.
void TBrivolaSectionModifyForm::ValueChanged() {
    if (ReadControls()) DrawCharacteristic();
}

// Stores the type by way of ReadControls, which reads the fields of the new type although their
// panel is not visible yet. The panels change last because ShowTypePanels goes by the element, not
// by the buttons.
void TBrivolaSectionModifyForm::BrivolaTypeChange() {
    if (!ReadControls()) return;
    DrawCharacteristic();
    ShowTypePanels();
}

// A chimney has no name field of its own because its pieces carry the names. Of the window, tunnel
// and polynomial panels exactly one is visible for any type, since the last condition takes
// whatever the other two leave.
void TBrivolaSectionModifyForm::ShowTypePanels() {
    const int16_t type = section_->Hydraulic.Type;
    NamePanel->setVisible(type != THydraulic::Chimney);
    WindowPanel->setVisible(type == THydraulic::Opening);
    TunnelPanel->setVisible(type == THydraulic::Chimney);
    PolinomPanel->setVisible(type != THydraulic::Opening && type != THydraulic::Chimney);
    const int page = PageControl->indexOf(SectionsListTabSheet);
    PageControl->setTabVisible(page, type == THydraulic::Chimney);
}

// ---- the device tree ----

void TBrivolaSectionModifyForm::DatabaseTreeDblClick(QTreeWidgetItem* node) {
    // Goes on for a size node only: its parent is the device and its own text the size. Groups,
    // devices and the root are ignored, so a double click that merely opens a branch changes
    // nothing.
    if (!node || !node->parent() || DeviceNodeData(node) != -1) return;
    const BrivolaDBItem* item = BrivolaCache().GetItem(DeviceNodeName(node->parent()));
    if (!item) return;
    const int t = item->TypeIndex;
    const QString size = node->text(0);
    // The catalogue's type number is used as the button id, held within 0..4. setChecked does not
    // send idClicked, so BrivolaTypeChange does not run here; ReadControls below stores the type
    // after the fields are filled.
    if (QAbstractButton* b = typeButtons_->button(std::clamp(t, 0, 4))) b->setChecked(true);
    (t == BrivolaDBItem::Tunnel ? SectionName : NameEdit)->setText(item->SubItemFullName(size));
    if (t == BrivolaDBItem::Window) {
        if (const WindowDBItem* w = item->FindWindow(size)) {
            a->setText(Digits(w->a12, 4));
            Openeda->setText(Digits(w->Openeda12, 4));
            l->setText(Digits(w->Length, 4));
            InitialVolume->setText(Digits(w->InitialVolume, 4));
        }
    } else if (t == BrivolaDBItem::Tunnel) {
        // The piece only goes into the entry fields. It joins the duct when the user presses
        // AddSection, after adjusting the length for instance.
        if (const SectionSubType* piece = item->FindSection(size)) ShowPieceFields(*piece);
    } else if (t == BrivolaDBItem::Fan || t == BrivolaDBItem::AirIntake) {
        // The cast gives both branches one pointer type, so fans and air intakes can be handled by
        // the same lines. A size that is not found leaves the fields as they were.
        const PolynomialSubType* p = t == BrivolaDBItem::Fan ? static_cast<const PolynomialSubType*>(item->FindFan(size))
                                                             : item->FindAirInflow(size);
        if (p) {
            InitialVolume->setText(Digits(p->InitialVolume, 4));
            for (int i = 0; i < 7; ++i) c[i]->setText(Digits(p->Polinom[i], 5));
            Limit->setText(Digits(p->Limit, 5));
        }
    }
    if (ReadControls()) {
        // The name now comes from the catalogue, so the note about a missing element must go
        // before the results are shown again. For a tunnel the name went to the piece, and the
        // element's own name, with its note, is unchanged.
        if (t != BrivolaDBItem::Tunnel) missingElement_.clear();
        DrawCharacteristic();
        ShowTypePanels();
    }
}

// ---- duct pieces ----

void TBrivolaSectionModifyForm::ShowPieceFields(const SectionSubType& piece) {
    // A piece without a full name keeps the text already in the field; for a piece from the tree
    // the caller has just put the name there.
    SectionName->setText(piece.FullName.isEmpty() ? SectionName->text() : piece.FullName);
    // The fields of the other cross-section keep their texts. ReadPieceFields ignores them as long
    // as that shape is not chosen.
    if (piece.CrossType == SectionSubType::Circle) {
        IsCircle->setChecked(true);
        SectionD->setText(Digits(piece.d, 4));
    } else {
        IsSquare->setChecked(true);
        SectionA->setText(Digits(piece.A, 4));
        SectionB->setText(Digits(piece.B, 4));
    }
    SectionLength->setText(Digits(piece.Length, 4));
    SectionRoughness->setText(Digits(piece.Roughness, 4));
    SectionResistValue->setText(Digits(piece.ResistValue, 4));
}

// Throws at the first refused field and may leave the piece half filled, so it is to be called
// with a piece the caller can throw away.
void TBrivolaSectionModifyForm::ReadPieceFields(SectionSubType& piece) {
    piece.FullName = SectionName->text();
    piece.CrossType = IsCircle->isChecked() ? SectionSubType::Circle : SectionSubType::Square;
    // Only the dimensions of the chosen shape are read and must be positive: a circle needs d, a
    // rectangle both A and B.
    if (piece.CrossType == SectionSubType::Circle) {
        piece.d = ReadLength(SectionD, ValueMode::Positive);
    } else {
        piece.A = ReadLength(SectionA, ValueMode::Positive);
        piece.B = ReadLength(SectionB, ValueMode::Positive);
    }
    // Length and resistance may be zero or negative, while the roughness must be positive.
    piece.Length = ReadLength(SectionLength, ValueMode::Any);
    piece.Roughness = ControlToValue(SectionRoughness, ValueMode::Positive);
    piece.ResistValue = ControlToValue(SectionResistValue, ValueMode::Any);
}

void TBrivolaSectionModifyForm::AddSectionClick() {
    // Filled completely before it is added, so a refused field leaves the duct as it was.
    SectionSubType piece;
    try {
        ReadPieceFields(piece);
    } catch (const Exception& e) {
        ShowStatus(e.Message());
        return;
    }
    section_->Hydraulic.SubElements.push_back(piece);
    // Comes before the rows are rebuilt, so that the new piece appears in the list with its loss
    // already computed.
    DrawCharacteristic();
    FillSectionsList(true);
    PageControl->setCurrentWidget(SectionsListTabSheet);
    UpdateListButtons();
}

// Gives -1 when nothing is selected; the callers test for it before they index the pieces.
int TBrivolaSectionModifyForm::SelectedRow() const {
    const QList<int> rows = SectionsList->SelectedRows();
    return rows.isEmpty() ? -1 : rows.first();
}

// A row outside the list clears the selection. DeleteButtonClick relies on this when it removes
// the last remaining piece and passes -1.
void TBrivolaSectionModifyForm::SelectRow(int row) {
    SectionsList->clearSelection();
    if (row < 0 || row >= SectionsList->RowModel()->rowCount()) return;
    const QModelIndex index = SectionsList->RowModel()->index(row, 0);
    SectionsList->setCurrentIndex(index);
    SectionsList->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TBrivolaSectionModifyForm::MoveUpButtonClick() {
    auto& pieces = section_->Hydraulic.SubElements;
    const int i = SelectedRow();
    // Row 0 has nothing above it, and -1 means no selection. The upper bound keeps a row the
    // pieces no longer have from being used as an index.
    if (i <= 0 || i >= static_cast<int>(pieces.size())) return;
    SwapSubTypes(pieces[i], pieces[i - 1]);
    FillSectionsList(true);
    // The rebuild drops the selection, so it is set again on the moved piece: with i = 2 pieces 2
    // and 1 change places and row 1 is selected. Pressing the button repeatedly carries the same
    // piece further.
    SelectRow(i - 1);
    UpdateListButtons();
}

void TBrivolaSectionModifyForm::MoveDownButtonClick() {
    auto& pieces = section_->Hydraulic.SubElements;
    const int i = SelectedRow();
    // Written as i + 1 rather than size - 1, in line with the index used below; the last row has
    // nothing to change places with.
    if (i < 0 || i + 1 >= static_cast<int>(pieces.size())) return;
    SwapSubTypes(pieces[i], pieces[i + 1]);
    FillSectionsList(true);
    SelectRow(i + 1);
    UpdateListButtons();
}

void TBrivolaSectionModifyForm::DeleteButtonClick() {
    auto& pieces = section_->Hydraulic.SubElements;
    const int i = SelectedRow();
    if (i >= 0 && i < static_cast<int>(pieces.size())) {
        const QString question = DeviceDBMessage(QStringLiteral("IDS_WANTITEMDELETE"), QStringLiteral("Delete %s?"),
                                                 {pieces[i].FullName});
        if (ShowMessageBox(question, MessageBoxFlags::YesNo | MessageBoxFlags::IconQuestion) == MessageBoxResult::Yes) {
            pieces.erase(pieces.begin() + i);
            FillSectionsList(true);
            // The same index now holds the piece after the deleted one. Deleting the last of 3 (i
            // = 2) leaves 2 pieces and selects min(2, 1) = 1; deleting the only piece gives -1 and
            // no selection.
            SelectRow(std::min(i, static_cast<int>(pieces.size()) - 1));
        }
    }
    UpdateListButtons();
    // Runs after every press, whatever the answer was, and shows the loss of the pieces that
    // remain.
    DrawCharacteristic();
}

void TBrivolaSectionModifyForm::SectionsListChange() { UpdateListButtons(); }

void TBrivolaSectionModifyForm::SectionsListHeaderClick() {
    // True means the user changed the columns. The row texts are made for a given format, so they
    // have to be built anew, and the buttons follow because the rebuild drops the selection.
    if (SectionsListHeader->ChangeColumnsPropertis()) {
        FillSectionsList(true);
        UpdateListButtons();
    }
}

void TBrivolaSectionModifyForm::SectionsListDblClick() {
    const auto& pieces = section_->Hydraulic.SubElements;
    const int i = SelectedRow();
    if (i < 0 || i >= static_cast<int>(pieces.size())) return;
    // Set here first because ShowPieceFields keeps the old text for a piece without a name, which
    // would give this piece the name of another.
    SectionName->setText(pieces[i].FullName);
    ShowPieceFields(pieces[i]);
}

void TBrivolaSectionModifyForm::UpdateListButtons() {
    const int i = SelectedRow();
    // Counts the rows of the list, not the pieces, so it has to be called after the list is
    // refilled. With 3 rows and row 2 selected, up and delete are enabled and down is not.
    const int n = SectionsList->RowModel()->rowCount();
    MoveUpButton->setEnabled(i > 0);
    MoveDownButton->setEnabled(i >= 0 && i + 1 < n);
    DeleteButton->setEnabled(i >= 0);
}

// Brings the list into line with the pieces. With rebuild it starts over, scrolled to the left;
// without it the texts are replaced row by row.
void TBrivolaSectionModifyForm::FillSectionsList(bool rebuild) {
    TListRowModel* model = SectionsList->RowModel();
    const auto& pieces = section_->Hydraulic.SubElements;
    // A differing count forces the rebuild even if it was not asked for, since replacing rows one
    // by one only works when every piece already has its row. AddSectionClick meets this case
    // during its DrawCharacteristic.
    if (rebuild || model->rowCount() != static_cast<int>(pieces.size())) {
        SectionsListHeader->SetScrollPos(0);
        model->Refill();
        return;
    }
    // The same rows with new texts: the selection stays.
    const TListHeaderFormat* format = SectionsListHeader->Format();
    for (size_t i = 0; i < pieces.size(); ++i) {
        TListRow row;
        pieces[i].RowTexts(format, row.Caption, row.SubItems);
        model->SetRow(static_cast<int>(i), row);
    }
}

// ---- OK and help ----

void TBrivolaSectionModifyForm::OKClick() {
    if (!ReadControls()) return;
    if (!NetworkMode()) {
        // A section joins two points: without both it would join nothing.
        for (QLineEdit* end : {NodeName1, NodaName2}) {
            // A name made of blanks counts as missing. The first point is tested first, so it gets
            // the focus when both are empty.
            if (!end->text().trimmed().isEmpty()) continue;
            end->setFocus();
            MarkRefused(end);
            ShowStatus(LangText(QStringLiteral("IDS_NOENDPOINT")));
            return;
        }
    }
    // Starts again from the flow at opening, since the results shown earlier have left their own
    // flow in the element; the loss stored is thus the one the dialog showed for these data.
    PrepareLossCalculation();
    section_->CalcPressureLoss();  // a failure is shown by the guard and keeps the dialog open
    accept();
}

void TBrivolaSectionModifyForm::HelpClick() { ShowHelp(kHelpContext); }

// ---- macros ----

void TBrivolaSectionModifyForm::MakroButtonClick() {
    // "Megjegyez" in the macro dialog stores the element as the fields show it.
    if (!ReadControls()) return;
    // Declining the macro dialog ends here with the fields untouched. Otherwise the element may
    // hold another type, other pieces and another name, so everything below shows it again.
    if (!ShowMakroDialog(this, section_->Hydraulic, OpenProjectStore())) return;
    THydraulic& h = section_->Hydraulic;
    if (QAbstractButton* b = typeButtons_->button(h.Type)) b->setChecked(true);
    FillElementFields();
    Temperature->setCurrentText(h.TemperatureSymbol);
    FillSectionsList(true);
    UpdateListButtons();
    // Must precede DrawCharacteristic, which adds the note about a name the device database does
    // not know.
    CheckElementInDatabase();
    DrawCharacteristic();  // also the computed loss and flow
    ShowTypePanels();
}

// ---- entry points ----

bool ShowSectionEditor(TNormalSection& section, QWidget* owner) {
    // The dialog works on a copy, so that Cancel leaves the caller's section as it was.
    TNormalSection edited(section);
    // The form keeps a pointer to the copy, which is declared before it and therefore outlives it.
    TBrivolaSectionModifyForm form(&edited, owner);
    ReadFormPlacement(&form);
    const int result = form.exec();
    // Written before the result is looked at, so the placement is kept after Cancel too.
    WriteFormPlacement(&form);
    if (result != QDialog::Accepted) return false;
    section = edited;
    return true;
}

// Registers the editor behind a hook that takes a plain QObject as owner. An owner that is not a
// widget becomes null through the cast, and the dialog then opens without a parent.
void InstallSectionEditor() {
    SetSectionDialogHook([](TNormalSection& section, QObject* owner) {
        return ShowSectionEditor(section, qobject_cast<QWidget*>(owner));
    });
}

// Finds a section by its id, loads it, lets the user edit it and saves it. False covers several
// cases: no open store, an unknown id, a failed load, Cancel and a failed save.
bool ModifySectionOfProject(int32_t sectionId, QWidget* owner) {
    TDataModuleForm* store = OpenProjectStore();
    if (!store) return false;
    std::vector<Reference> sections;
    store->ListTables(TNormalSection::ItemKind, sections);
    // The id is in key2 of the listed reference; key holds the group, which is what the path and
    // table lookups below take.
    const auto found = std::find_if(sections.begin(), sections.end(), [sectionId](const Reference& r) { return r.key2 == sectionId; });
    if (found == sections.end()) return false;
    const Reference entry = *found;
    TNormalSection section;
    section.SetNameAndId(entry.name, entry.key2);
    section.SetGroup(store->GetGroupPath(TNormalSection::GroupKind, entry.key, QStringLiteral("\\")), entry.key);
    // The table is looked up first, because LoadFromProject is given only the store and not the
    // name.
    if (!store->FindTable(TNormalSection::ItemKind, entry.key, entry.name) || !section.LoadFromProject(*store)) return false;
    const auto macros = store->GetGroupPathMacros(TNormalSection::GroupKind, entry.key);
    section.SetPathMacros(macros.first, macros.second);
    TNormalSection edited(section);
    if (!edited.Modify(owner)) return false;
    // Created after the dialog was accepted, so Cancel leaves no step behind. It lives to the end
    // of the function and so spans the save.
    TStoreStep step(*store, LangText(QStringLiteral("IDS_SSMODIFY")) + entry.name);
    // The lookup is repeated because the store was in use while the dialog was open, for instance
    // by the macro dialog; a section that can no longer be found is not written.
    if (!store->FindTable(TNormalSection::ItemKind, entry.key, entry.name)) return false;
    return edited.SaveToProject(*store);
}

// The program options dialog (see Programoptionsform.h).
#include "app/Programoptionsform.h"

#include "devicedb/Devicedbdownload.h"

#include "app/Headerfiles.h"
#include "app/Programoptions.h"
#include "foundation/Vqlanguages.h"
#include "foundation/ui/Baseui.h"
#include "foundation/ui/Formtranslation.h"
#include "platform/Exception.h"
#include "platform/Guard.h"
#include "platform/ui/Filechooser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

// Shared by all instances of the dialog: OK and reject store the current tab here, and Fill opens
// the next dialog on it. It is kept in memory only, so a new run of the program starts on the
// first tab.
int TProgramOptionsForm::LastOptionsPage = 0;

namespace {
constexpr int kHelpContext = 100;
// Used for both the fixed size of the preview widget and logoBox_, so the area that pictures are
// fitted into matches the visible one.
const QSize kLogoBox(209, 49);

// Returns the widget with its own type, so creating, naming and assigning fit in one expression.
// The names are more than labels: OKClick finds the margin group and several captions by them, and
// would get a null pointer after a rename made in one place only.
template <typename W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel* Label(QWidget* parent, const char* name, const QString& text) { return Named(new QLabel(text, parent), name); }

// With the default of editable false the user can only pick an entry. With true any text can be
// typed, so the value has to be checked when it is read, as OKClick does for the logo resolution.
QComboBox* FixedList(QWidget* parent, const char* name, const QStringList& items, bool editable = false) {
    auto* box = Named(new QComboBox(parent), name);
    box->addItems(items);
    box->setEditable(editable);
    return box;
}

// Selects the entry whose text is the number; none when the list has no such entry.
void SelectNumber(QComboBox* box, int number) { box->setCurrentIndex(box->findText(QString::number(number))); }

// One whole number of a field, checked against its range; raises naming the field (its label) and the range,
// with the keyboard focus on the field.
int CheckedNumber(QWidget* control, const QString& text, const QString& field, int low, int high) {
    bool ok = false;
    // Surrounding blanks are accepted. An empty field, "20.5" or "20 mm" clears ok and is refused
    // in the same way as a number outside the range.
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < low || value > high) {
        control->setFocus();
        QString message = LangFormat(QStringLiteral("IDS_OPTIONRANGEERROR"),
                                     {field, QString::number(low), QString::number(high), text});
        // Used when the language text comes back empty, so that the user still learns the field,
        // the range and the rejected input.
        if (message.isEmpty()) message = QStringLiteral("%1: a whole number from %2 to %3 (not \"%4\")").arg(field).arg(low).arg(high).arg(text);
        // OKClick catches this and shows the message in its status line. A value that is returned
        // is therefore always within low and high, both included.
        throw Exception(message);
    }
    return value;
}

// The lines of a memo; none for an empty one.
QStringList MemoLines(const QPlainTextEdit* memo) {
    const QString text = memo->toPlainText();
    // Splitting an empty text would give one empty line, which would then be stored as a line of
    // its own.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// Turns a caption into a name for error messages: "&Bal:" becomes "Bal". A null label gives an
// empty text, so a caption that is not found costs only the name in the message.
QString LabelText(const QLabel* label) {
    QString text = label ? label->text() : QString();
    text.remove(QLatin1Char('&'));
    if (text.endsWith(QLatin1Char(':'))) text.chop(1);
    return text.trimmed();
}
}  // namespace

// Returns the largest rectangle with the picture's proportions that fits in the box, centred in
// it. Small pictures are enlarged as well, since only the ratio of the sides matters. The sizes
// are cut down to whole pixels.
QRect TProgramOptionsForm::FitLogoRect(const QRect& box, int width, int height) {
    // A picture without extent has no ratio, and a height of 0 would divide by zero. The whole box
    // is returned.
    if (height <= 0 || width <= 0) return box;
    const float r = float(width) / float(height);
    const int w0 = box.width(), h0 = box.height();
    int w, h;
    // Compares the box width with the width the picture would need at full box height. In the 209
    // x 49 box a 1000 x 100 picture (ratio 10) would need 490, so the width limits it and the
    // result is 209 x 20 at (0, 14). A 400 x 100 picture needs 196, which fits, and gives 196 x 49
    // at (6, 0).
    if (float(w0) < float(h0) * r) {
        w = w0;
        h = int(float(w0) / r);
    } else {
        w = int(float(h0) * r);
        h = h0;
    }
    const int cx = box.left() + w0 / 2, cy = box.top() + h0 / 2;
    return QRect(cx - w / 2, cy - h / 2, w, h);
}

// The options object is borrowed: it must not be null, since Fill reads it at once, and it must
// outlive the dialog, since OKClick writes to it. The order of the steps matters: the widgets must
// exist before they are translated, and the user's data goes in last, after the captions have been
// dealt with.
TProgramOptionsForm::TProgramOptionsForm(QWidget* owner, TProgramOptions* options)
    : QDialog(owner), options_(options) {
    setObjectName(QStringLiteral("ProgramOptionsForm"));
    setWindowTitle(QStringLiteral("Program beállítások"));
    BuildPages();
    TranslateForm(this);
    Fill();
}

TProgramOptionsForm::~TProgramOptionsForm() = default;

// Creates the widgets with built-in captions and leaves the stored values to Fill. Each widget
// ends up with a parent inside the dialog, so Qt deletes them together with it and the member
// pointers own nothing. The variables page and grid are reused from tab to tab, so code for a tab
// must stay between its own creation and its addTab call.
void TProgramOptionsForm::BuildPages() {
    auto* layout = new QVBoxLayout(this);
    PageControl = Named(new QTabWidget(this), "PageControl1");
    PageControl->setUsesScrollButtons(false);  // every page's caption stays readable
    PageControl->setElideMode(Qt::ElideNone);
    layout->addWidget(PageControl);

    // Project data.
    auto* page = Named(new QWidget(PageControl), "ProjektData");
    auto* grid = new QGridLayout(page);
    grid->addWidget(Label(page, "PlanerLabel", QStringLiteral("Tervező adatai:")), 0, 0, 1, 3);
    Planer = Named(new QPlainTextEdit(page), "Planer");
    grid->addWidget(Planer, 1, 0, 1, 3);
    InitDate = Named(new QCheckBox(QStringLiteral("Aktuális dátum"), page), "InitDate");
    ViewProjektData = Named(new QCheckBox(QStringLiteral("Projekt adatok megjelenítése új projektnél"), page), "ViewProjektData");
    grid->addWidget(InitDate, 2, 0, 1, 3);
    grid->addWidget(ViewProjektData, 3, 0, 1, 3);
    grid->addWidget(Label(page, "OptionsFileLabel", QStringLiteral("Alapértelmezett beállítás fájl:")), 4, 0);
    OptionsFile = Named(new QLineEdit(page), "OptionsFile");
    grid->addWidget(OptionsFile, 4, 1);
    ProjektOptionsButton = Named(new QPushButton(QStringLiteral("Kiválaszt"), page), "ProjektOptionsButton");
    grid->addWidget(ProjektOptionsButton, 4, 2);
    PageControl->addTab(page, QStringLiteral("Projekt adatok"));

    // Printed page.
    page = Named(new QWidget(PageControl), "PrintPage");
    grid = new QGridLayout(page);
    auto* margins = Named(new QGroupBox(QStringLiteral("Margók (mm)"), page), "MarginsGroup");
    auto* mg = new QGridLayout(margins);
    // The first field is the address of a member pointer. Through it the loop below sets
    // LeftMargin and its neighbours, which makes one table row enough for a new margin field.
    struct Margin {
        QLineEdit** edit;
        const char* name;
        const char* label;
        const char* labelName;
    };
    const Margin list[] = {{&LeftMargin, "LeftMargin", "Bal:", "LeftMarginLabel"},
                           {&TopMargin, "TopMargin", "Felső:", "TopMarginLabel"},
                           {&RightMargin, "RightMargin", "Jobb:", "RightMarginLabel"},
                           {&BottomMargin, "BottomMargin", "Alsó:", "BottomMarginLabel"}};
    // Counts label and field separately, so the four margins fill columns 0 to 7 of a single row.
    int column = 0;
    for (const Margin& m : list) {
        QLabel* l = Label(margins, m.labelName, QString::fromUtf8(m.label));
        *m.edit = Named(new QLineEdit(margins), m.name);
        (*m.edit)->setMaximumWidth(60);
        // The buddy receives the keyboard focus when the label's mnemonic key is pressed.
        l->setBuddy(*m.edit);
        mg->addWidget(l, 0, column++);
        mg->addWidget(*m.edit, 0, column++);
    }
    grid->addWidget(margins, 0, 0, 1, 2);
    ForceNewPage = Named(new QCheckBox(QStringLiteral("Minden tétel új lapra"), page), "ForceNewPage");
    ColorPrinting = Named(new QCheckBox(QStringLiteral("Színes diagramok"), page), "ColorPrinting");
    ProgramSign = Named(new QCheckBox(QStringLiteral("Program azonosító a láblécben"), page), "ProgramSign");
    grid->addWidget(ForceNewPage, 1, 0, 1, 2);
    grid->addWidget(ColorPrinting, 2, 0, 1, 2);
    grid->addWidget(ProgramSign, 3, 0, 1, 2);
    auto* header = Named(new QGroupBox(QStringLiteral("Cégfejléc"), page), "FirmaHeaderGroup");
    auto* hg = new QGridLayout(header);
    FirmaHeaderText = Named(new QPlainTextEdit(header), "FirmaHeaderText");
    FirmaHeaderText->setMaximumHeight(80);
    hg->addWidget(FirmaHeaderText, 0, 0, 1, 4);
    // Radio buttons with the same parent exclude each other. The three here belong to the header
    // group and the three logo buttons to theirs, so one can be chosen in each group
    // independently.
    NoFirmaHeaderButton = Named(new QRadioButton(QStringLiteral("Nincs"), header), "NoFirmaHeaderButton");
    FirstPageFirmaHeaderButton = Named(new QRadioButton(QStringLiteral("Első oldalon"), header), "FirstPageFirmaHeaderButton");
    AllPageFirmaHeaderButton = Named(new QRadioButton(QStringLiteral("Minden oldalon"), header), "AllPageFirmaHeaderButton");
    hg->addWidget(NoFirmaHeaderButton, 1, 0);
    hg->addWidget(FirstPageFirmaHeaderButton, 1, 1);
    hg->addWidget(AllPageFirmaHeaderButton, 1, 2);
    QLabel* sizeLabel = Label(header, "FirmaHeaderFontSizeLabel", QStringLiteral("Betűméret:"));
    // The list offers fewer sizes than the options allow (4 to 72). A stored 11 finds no entry and
    // leaves the list without a selection, which OKClick recognises by the index -1.
    FirmaHeaderFontSize = FixedList(header, "FirmaHeaderFontSize", {"10", "12", "14", "16", "18", "20"});
    sizeLabel->setBuddy(FirmaHeaderFontSize);
    hg->addWidget(sizeLabel, 2, 0);
    hg->addWidget(FirmaHeaderFontSize, 2, 1);
    grid->addWidget(header, 4, 0, 1, 2);
    auto* logo = Named(new QGroupBox(QStringLiteral("Cég logo"), page), "FirmaLogoGroup");
    auto* lg = new QGridLayout(logo);
    auto* box = Named(new QWidget(logo), "FirmaLogoBox");
    box->setFixedSize(kLogoBox);
    box->setStyleSheet(QStringLiteral("#FirmaLogoBox { border: 1px solid palette(mid); }"));
    FirmaLogoImage = Named(new QLabel(box), "FirmaLogoImage");
    // The label stretches its picture to its own size. The proportions are therefore kept only
    // because LoadLogo gives the label a rectangle from FitLogoRect.
    FirmaLogoImage->setScaledContents(true);
    // The rectangle starts at (0, 0) because the label is a child of the preview widget and is
    // placed in its coordinates. No layout manages the label, so the geometry set by hand stays in
    // force.
    logoBox_ = QRect(QPoint(0, 0), kLogoBox);
    FirmaLogoImage->setGeometry(logoBox_);
    lg->addWidget(box, 0, 0, 3, 1);
    LoadFirmaLogoButton = Named(new QPushButton(QStringLiteral("Betöltés..."), logo), "LoadFirmaLogoButton");
    lg->addWidget(LoadFirmaLogoButton, 3, 0);
    NoLogoButton = Named(new QRadioButton(QStringLiteral("Nincs"), logo), "NoLogoButton");
    LogoOnLeftButton = Named(new QRadioButton(QStringLiteral("Balra"), logo), "LogoOnLeftButton");
    LogoOnRightButton = Named(new QRadioButton(QStringLiteral("Jobbra"), logo), "LogoOnRightButton");
    lg->addWidget(NoLogoButton, 0, 1);
    lg->addWidget(LogoOnLeftButton, 1, 1);
    lg->addWidget(LogoOnRightButton, 2, 1);
    QLabel* resolutionLabel = Label(logo, "FirmaLogoResolutionLabel", QStringLiteral("Felbontás (dpi):"));
    // Editable, so a resolution outside the three suggestions, such as 400, can be typed. OKClick
    // checks it against the allowed range.
    FirmaLogoResolution = FixedList(logo, "FirmaLogoResolution", {"150", "300", "600"}, true);
    resolutionLabel->setBuddy(FirmaLogoResolution);
    lg->addWidget(resolutionLabel, 3, 1);
    lg->addWidget(FirmaLogoResolution, 3, 2);
    grid->addWidget(logo, 5, 0, 1, 2);
    PageControl->addTab(page, QStringLiteral("Nyomtatási lap"));

    // Fonts, layouts and windows.
    page = Named(new QWidget(PageControl), "Fonts");
    grid = new QGridLayout(page);
    grid->addWidget(Label(page, "ListFontLabel", QStringLiteral("Listák betűtípusa:")), 0, 0);
    // Left empty here: Fill and ChangeFont let the font attributes show themselves on this label,
    // and ChangeFont also takes its starting font from it.
    ListFontName = Label(page, "ListFontName", QString());
    grid->addWidget(ListFontName, 0, 1);
    ChangeListFont = Named(new QPushButton(QStringLiteral("Módosít..."), page), "ChangeListFont");
    grid->addWidget(ChangeListFont, 0, 2);
    grid->addWidget(Label(page, "ReportFontLabel", QStringLiteral("Nyomtatás betűtípusa:")), 1, 0);
    ReportFontName = Label(page, "ReportFontName", QString());
    grid->addWidget(ReportFontName, 1, 1);
    ChangeReportFont = Named(new QPushButton(QStringLiteral("Módosít..."), page), "ChangeReportFont");
    grid->addWidget(ChangeReportFont, 1, 2);
    QLabel* scalingLabel = Label(page, "ScalingLabel", QStringLiteral("Ablakok nagyítása (%):"));
    Scaling = FixedList(page, "Scaling", {"100", "125", "150", "200"});
    scalingLabel->setBuddy(Scaling);
    grid->addWidget(scalingLabel, 2, 0);
    grid->addWidget(Scaling, 2, 1);
    DeletePositionsButton = Named(new QPushButton(QStringLiteral("Ablakpozíciók törlése"), page), "DeletePositionsButton");
    grid->addWidget(DeletePositionsButton, 3, 0);
    auto* headers = Named(new QGroupBox(QStringLiteral("Táblázatok fejléc beállításai"), page), "HeadersGroup");
    auto* hl = new QHBoxLayout(headers);
    HeadersLoad = Named(new QPushButton(QStringLiteral("Betöltés..."), headers), "HeadersLoad");
    HeadersSave = Named(new QPushButton(QStringLiteral("Mentés..."), headers), "HeadersSave");
    DeleteHeadersButton = Named(new QPushButton(QStringLiteral("Törlés"), headers), "DeleteHeadersButton");
    hl->addWidget(HeadersLoad);
    hl->addWidget(HeadersSave);
    hl->addWidget(DeleteHeadersButton);
    grid->addWidget(headers, 4, 0, 1, 3);
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(1, 1);
    PageControl->addTab(page, QStringLiteral("Betűtípusok, fejléc és ablak beállítások"));

    // Behaviour.
    page = Named(new QWidget(PageControl), "Panel");
    grid = new QGridLayout(page);
    OptionCheckList = Named(new QListWidget(page), "OptionCheckList");
    // The order is fixed, because Fill and OKClick address the entries by position: 0 for point
    // names, 1 for the update check, 2 for news. A new entry belongs at the end, or both methods
    // must be renumbered.
    for (const char* text : {"Csomópontnevek egyeztetése kis- és nagybetű, szóköz és ékezet nélkül",
                             "Új verzió keresése indításkor", "Hírek olvasása"}) {
        auto* item = new QListWidgetItem(QString::fromUtf8(text), OptionCheckList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    OptionCheckList->setMaximumHeight(90);
    OptionCheckList->setWordWrap(true);
    OptionCheckList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->addWidget(OptionCheckList, 0, 0, 1, 2);
    // Units: the language texts of the unit keys.
    auto unitList = [page](const char* name, const QString& prefix, int count) {
        QStringList items;
        // The position in the list is the stored unit index, so the texts must follow the order of
        // the unit tables: "IDS_PRESSUREUNITS+2" is the text for PressureUnit 2. The texts are
        // fetched once, in the language selected while the dialog is being built.
        for (int i = 0; i < count; ++i) items << LangText(prefix + QString::number(i));
        return FixedList(page, name, items);
    };
    // text keys: IDS_PRESSUREUNITS+0..3 IDS_VOLUMEUNITS+0..2 IDS_POWERUNITS+0..1
    PressureUnits = unitList("PressureUnits", QStringLiteral("IDS_PRESSUREUNITS+"), 4);
    VolumeUnits = unitList("VolumeUnits", QStringLiteral("IDS_VOLUMEUNITS+"), 3);
    PowerUnits = unitList("PowerUnits", QStringLiteral("IDS_POWERUNITS+"), 2);
    QLabel* pl = Label(page, "PressureUnitsLabel", QStringLiteral("Nyomás mértékegysége:"));
    QLabel* vl = Label(page, "VolumeUnitsLabel", QStringLiteral("Tömegáram mértékegysége:"));
    QLabel* wl = Label(page, "PowerUnitsLabel", QStringLiteral("Teljesítmény mértékegysége:"));
    grid->addWidget(pl, 1, 0);
    grid->addWidget(PressureUnits, 1, 1);
    grid->addWidget(vl, 2, 0);
    grid->addWidget(VolumeUnits, 2, 1);
    grid->addWidget(wl, 3, 0);
    grid->addWidget(PowerUnits, 3, 1);
    // The power unit is hidden but still filled and read back. A stored PowerUnit thus passes
    // through the dialog unchanged, and OKClick needs no special case for it.
    wl->hide();
    PowerUnits->hide();
    ServerAddress = Named(new QLineEdit(page), "ServerAddress");
    ServerAddress->setPlaceholderText(QStringLiteral("https://"));
    grid->addWidget(Label(page, "ServerAddressLabel", QStringLiteral("A szerver (eszköz adatbázis, frissítések, hírek):")), 4, 0);
    grid->addWidget(ServerAddress, 4, 1);
    grid->setRowStretch(5, 1);
    PageControl->addTab(page, QStringLiteral("Viselkedés"));

    // Language.
    page = Named(new QWidget(PageControl), "LanguageSet");
    grid = new QGridLayout(page);
    // Both language lists start empty and get their entries in Fill. Without a language manager
    // they stay empty, and OKClick then has no language to set.
    UseLanguage = FixedList(page, "UseLanguage", {});
    PrintLanguage = FixedList(page, "PrintLanguage", {});
    grid->addWidget(Label(page, "UseLanguageLabel", QStringLiteral("Kezelőfelület nyelve:")), 0, 0);
    grid->addWidget(UseLanguage, 0, 1);
    grid->addWidget(Label(page, "PrintLanguageLabel", QStringLiteral("Nyomtatás nyelve:")), 1, 0);
    grid->addWidget(PrintLanguage, 1, 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(1, 1);
    PageControl->addTab(page, QStringLiteral("Nyelv"));

    auto* buttons = new QHBoxLayout();
    StatusLine = Named(new QLabel(this), "StatusLine");
    StatusLine->setStyleSheet(QStringLiteral("color: #b00000"));
    StatusLine->setWordWrap(true);
    buttons->addWidget(StatusLine, 1);
    OK = Named(new QPushButton(QStringLiteral("OK"), this), "OK");
    // Makes Enter trigger OK when no other button takes the key.
    OK->setDefault(true);
    Cancel = Named(new QPushButton(QStringLiteral("Mégse"), this), "Cancel");
    Help = Named(new QPushButton(QStringLiteral("Súgó"), this), "Help");
    buttons->addWidget(OK);
    buttons->addWidget(Cancel);
    buttons->addWidget(Help);
    layout->addLayout(buttons);

    auto on = [this](QPushButton* button, void (TProgramOptionsForm::*handler)()) {
        // Each handler runs inside Guarded, because Qt does not support exceptions that leave a
        // slot and pass through its event loop. The handler is captured by value, as the helper's
        // own parameters are gone by the time of a click. Passing this as the context ends the
        // connection with the dialog.
        connect(button, &QPushButton::clicked, this, [this, handler] { Guarded([&] { (this->*handler)(); }); });
    };
    on(OK, &TProgramOptionsForm::OKClick);
    on(Cancel, &TProgramOptionsForm::CancelClick);
    on(Help, &TProgramOptionsForm::HelpClick);
    on(ChangeListFont, &TProgramOptionsForm::ChangeListFontClick);
    on(ChangeReportFont, &TProgramOptionsForm::ChangeReportFontClick);
    on(LoadFirmaLogoButton, &TProgramOptionsForm::LoadFirmaLogoButtonClick);
    on(ProjektOptionsButton, &TProgramOptionsForm::ProjektOptionsButtonClick);
    on(HeadersSave, &TProgramOptionsForm::HeadersSaveClick);
    on(HeadersLoad, &TProgramOptionsForm::HeadersLoadClick);
    on(DeleteHeadersButton, &TProgramOptionsForm::DeleteHeadersButtonClick);
    on(DeletePositionsButton, &TProgramOptionsForm::DeletePositionsButtonClick);
}

// Meant to run once for each dialog: the language lists are appended to, so a second call would
// show every language twice.
void TProgramOptionsForm::Fill() {
    const TProgramOptions& o = *options_;
    // The clamp keeps the index valid if the number of tabs has become smaller than the remembered
    // page.
    PageControl->setCurrentIndex(std::clamp(LastOptionsPage, 0, PageControl->count() - 1));
    // The memo works with plain line feeds. The CR LF form exists only in the registry text, and
    // MemoLines splits at the same character on the way back.
    Planer->setPlainText(o.Planer.join(QLatin1Char('\n')));
    InitDate->setChecked(o.InitDate);
    ViewProjektData->setChecked(o.ViewProjektData);
    OptionsFile->setText(o.DefaultOptionsFile);
    LeftMargin->setText(QString::number(o.LeftMargin));
    TopMargin->setText(QString::number(o.TopMargin));
    RightMargin->setText(QString::number(o.RightMargin));
    BottomMargin->setText(QString::number(o.BottomMargin));
    ForceNewPage->setChecked(o.ForceNewPage);
    ColorPrinting->setChecked(o.ColorPrinting);
    ProgramSign->setChecked(o.ProgramSign);
    FirmaHeaderText->setPlainText(o.FirmaHeaderText.join(QLatin1Char('\n')));
    (o.FirmaHeaderPageMode == 0 ? NoFirmaHeaderButton
     : o.FirmaHeaderPageMode == 1 ? FirstPageFirmaHeaderButton
                                  : AllPageFirmaHeaderButton)->setChecked(true);
    // A size without an entry clears the selection and does not move to a neighbouring one, so the
    // user is not shown a value that is not in force.
    SelectNumber(FirmaHeaderFontSize, o.FirmaHeaderFontSize);
    (o.FirmaHeaderLogoMode == 0 ? NoLogoButton : o.FirmaHeaderLogoMode == 1 ? LogoOnLeftButton : LogoOnRightButton)
        ->setChecked(true);
    // The text is set directly and needs no matching entry, so a stored 400 shows as 400.
    FirmaLogoResolution->setEditText(QString::number(o.FirmaHeaderLogoResolution));
    // The name is kept apart from the preview. If the picture cannot be read at the moment, for
    // example from a drive that is not connected, pressing OK still keeps the stored name.
    logoName_ = o.FirmaHeaderLogoName;
    if (!logoName_.isEmpty()) LoadLogo(logoName_);  // a picture that cannot be read leaves the preview empty
    // The numbers 0 (lists) and 1 (reports) select the font set and must match the Save calls in
    // OKClick. Otherwise one font would be stored over the other.
    listFont_ = std::make_unique<ListFontAttributes>(0, true);
    reportFont_ = std::make_unique<ListFontAttributes>(1, true);
    listFont_->ShowOnControl(ListFontName, true);
    reportFont_->ShowOnControl(ReportFontName, true);
    SelectNumber(Scaling, o.DialogsScaling);
    OptionCheckList->item(0)->setCheckState(o.ConvertPointNames ? Qt::Checked : Qt::Unchecked);
    OptionCheckList->item(1)->setCheckState(o.CheckUpdate ? Qt::Checked : Qt::Unchecked);
    OptionCheckList->item(2)->setCheckState(o.ReadNews ? Qt::Checked : Qt::Unchecked);
    // The index goes in unchecked, which relies on TProgramOptions::Load having replaced any index
    // outside the table by 0.
    PressureUnits->setCurrentIndex(o.PressureUnit);
    ServerAddress->setText(o.ServerAddress);
    VolumeUnits->setCurrentIndex(o.VolumeUnit);
    PowerUnits->setCurrentIndex(o.PowerUnit);
    if (TVQLanguages* lang = TVQLanguages::Instance) {
        UseLanguage->addItems(lang->GetLanguageList(true));
        // Languages are matched by their text. One that is not in the list gives -1 and an empty
        // selection, which OKClick takes as leaving the language alone.
        UseLanguage->setCurrentIndex(UseLanguage->findText(lang->GetLanguage()));
        PrintLanguage->addItems(lang->GetLanguageList(false));
        PrintLanguage->setCurrentIndex(PrintLanguage->findText(lang->GetSecondLanguage()));
    }
}

// Answers whether the picture could be shown. On failure it returns before touching the label, so
// the previous preview stays. Fill ignores the answer, while LoadFirmaLogoButtonClick uses it to
// decide whether to keep the new name.
bool TProgramOptionsForm::LoadLogo(const QString& fileName) {
    QPixmap picture;
    if (fileName.isEmpty() || !picture.load(fileName) || picture.isNull()) return false;
    FirmaLogoImage->setPixmap(picture);
    // Recomputed for every picture, since the proportions differ. The pixel size matters only
    // through its ratio; the stored resolution plays no part in the preview.
    FirmaLogoImage->setGeometry(FitLogoRect(logoBox_, picture.width(), picture.height()));
    return true;
}

void TProgramOptionsForm::OKClick() {
    using namespace ProgramOptionLimits;
    // Removes the message of an earlier failed attempt, so that it does not stand beside input
    // that has since been corrected.
    StatusLine->clear();
    // Works on a copy that starts from the current options. Members without a field in this
    // dialog, such as UseChecksum and MaintainerSequence, thereby keep their values when the copy
    // is assigned back.
    TProgramOptions o = *options_;
    try {
        // Every field is read and checked first; the options change only when all of them are valid.
        o.Planer = MemoLines(Planer);
        o.InitDate = InitDate->isChecked();
        o.ViewProjektData = ViewProjektData->isChecked();
        o.DefaultOptionsFile = OptionsFile->text();
        // Taken from the widget and not from a constant, so the message uses the translated title.
        // In Hungarian the left margin is reported as "Margók (mm) Bal".
        const QString marginName = findChild<QGroupBox*>(QStringLiteral("MarginsGroup"))->title();
        auto margin = [&](QLineEdit* edit, const char* label) {
            return CheckedNumber(edit, edit->text(),
                                 marginName + QStringLiteral(" ") + LabelText(findChild<QLabel*>(QLatin1String(label))),
                                 MarginMin, MarginMax);
        };
        // Reading stops at the first bad value because CheckedNumber throws, so one error is
        // reported at a time, in the order of these calls.
        o.LeftMargin = margin(LeftMargin, "LeftMarginLabel");
        o.TopMargin = margin(TopMargin, "TopMarginLabel");
        o.RightMargin = margin(RightMargin, "RightMarginLabel");
        o.BottomMargin = margin(BottomMargin, "BottomMarginLabel");
        o.ForceNewPage = ForceNewPage->isChecked();
        o.ColorPrinting = ColorPrinting->isChecked();
        o.ProgramSign = ProgramSign->isChecked();
        o.FirmaHeaderText = MemoLines(FirmaHeaderText);
        // The reverse of the selection in Fill, and both must use the same numbers: 0 none, 1
        // first page, 2 every page.
        o.FirmaHeaderPageMode = NoFirmaHeaderButton->isChecked() ? 0 : FirstPageFirmaHeaderButton->isChecked() ? 1 : 2;
        // A stored size that the list does not offer stays as it was until another is chosen.
        if (FirmaHeaderFontSize->currentIndex() >= 0)
            o.FirmaHeaderFontSize = static_cast<short>(
                CheckedNumber(FirmaHeaderFontSize, FirmaHeaderFontSize->currentText(),
                              LabelText(findChild<QLabel*>(QStringLiteral("FirmaHeaderFontSizeLabel"))), FontSizeMin,
                              FontSizeMax));
        o.FirmaHeaderLogoMode = NoLogoButton->isChecked() ? 0 : LogoOnLeftButton->isChecked() ? 1 : 2;
        // The cast loses nothing, since the check has already limited the value to 2400 at most.
        o.FirmaHeaderLogoResolution = static_cast<short>(
            CheckedNumber(FirmaLogoResolution, FirmaLogoResolution->currentText(),
                          LabelText(findChild<QLabel*>(QStringLiteral("FirmaLogoResolutionLabel"))), ResolutionMin,
                          ResolutionMax));
        // The name changes only after a picture was loaded successfully, so it needs no further
        // check here.
        o.FirmaHeaderLogoName = logoName_;
        // Without a selected entry the scaling becomes 100. The entries are fixed numbers and
        // cannot be edited, so the conversion needs no error check.
        o.DialogsScaling = Scaling->currentIndex() < 0 ? short(100) : static_cast<short>(Scaling->currentText().toInt());
        o.ConvertPointNames = OptionCheckList->item(0)->checkState() == Qt::Checked;
        o.CheckUpdate = OptionCheckList->item(1)->checkState() == Qt::Checked;
        o.ReadNews = OptionCheckList->item(2)->checkState() == Qt::Checked;
        // A list without a selection has index -1, which is no valid unit. It becomes 0, the first
        // unit.
        o.PowerUnit = static_cast<short>(std::max(0, PowerUnits->currentIndex()));
        o.VolumeUnit = static_cast<short>(std::max(0, VolumeUnits->currentIndex()));
        o.PressureUnit = static_cast<short>(std::max(0, PressureUnits->currentIndex()));
        // The server of the device database archive: empty, or an http or https address.
        o.ServerAddress = ServerAddress->text().trimmed();
        // The address is tested by building a download address from it with a sample file name;
        // only the validity of the result is used. An empty field skips the test, because it
        // stands for having no server.
        if (!o.ServerAddress.isEmpty() && !DatabaseArchiveUrl(o.ServerAddress, QStringLiteral("a.zip")).isValid()) {
            ServerAddress->setFocus();
            // text keys: IDS_BADSERVERSETTING
            throw Exception(FillText(LangText(QStringLiteral("IDS_BADSERVERSETTING")), {o.ServerAddress}));
        }
    } catch (const Exception& e) {
        // The dialog stays open with all input in place. The options have not been assigned yet,
        // so a later Cancel leaves them as they were.
        StatusLine->setText(e.Message());
        return;
    }
    *options_ = o;
    // Fonts and languages are kept outside TProgramOptions and are therefore passed on separately,
    // after the last check that can refuse the input. The options themselves have changed only in
    // memory at this point: writing them to the registry and publishing them is the work of
    // TProgramOptions::Save, which this method does not call.
    listFont_->Save(0);
    reportFont_->Save(1);
    if (TVQLanguages* lang = TVQLanguages::Instance) {
        // An empty text means that no language is selected, and the current one is then kept.
        if (!UseLanguage->currentText().isEmpty()) lang->SetLanguage(UseLanguage->currentText());
        if (!PrintLanguage->currentText().isEmpty()) lang->SetSecondLanguage(PrintLanguage->currentText());
    }
    // accept does not pass through reject, so the page has to be remembered here as well.
    LastOptionsPage = PageControl->currentIndex();
    accept();
}

// Goes through the override below, so the button behaves the same as Esc.
void TProgramOptionsForm::CancelClick() { reject(); }

void TProgramOptionsForm::reject() {
    // Cancel, Esc and the close box alike keep the page for the next showing.
    LastOptionsPage = PageControl->currentIndex();
    // The base class is named explicitly, because a plain reject() would call this override again
    // without end.
    QDialog::reject();
}

void TProgramOptionsForm::HelpClick() { ShowHelp(kHelpContext); }

void TProgramOptionsForm::ChangeListFontClick() { ChangeFont(*listFont_, ListFontName); }

void TProgramOptionsForm::ChangeReportFontClick() { ChangeFont(*reportFont_, ReportFontName); }

// Works for both fonts, on the attributes and the label it is given. Changes stay in the
// attributes object until OKClick saves it, so Cancel in the options dialog discards them.
void TProgramOptionsForm::ChangeFont(ListFontAttributes& attributes, QLabel* shown) {
    // Starts from the label's font and lays the stored attributes over it. Properties that the
    // attributes do not cover thus have a sensible value when the font dialog opens.
    QFont font = shown->font();
    attributes.ApplyToFont(font, true);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, this);
    // Cancelling the font dialog leaves both the attributes and the label unchanged.
    if (!ok) return;
    attributes.ReadFromFont(chosen);
    attributes.ShowOnControl(shown, false);
}

void TProgramOptionsForm::LoadFirmaLogoButtonClick() {
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Open;
    request.title = LangText(QStringLiteral("IDS_LOGOTITLE"));
    request.filter = LangText(QStringLiteral("IDS_LOGOFILTER"));
    request.defaultExtension = QStringLiteral("bmp");
    // Offers the current picture as the starting point; the name is empty when no logo has been
    // chosen yet.
    request.fileName = logoName_;
    request.mustExist = true;
    const std::optional<QString> name = ChooseFile(this, request);
    // The chosen picture is kept for OK only when it can be shown.
    if (name && LoadLogo(*name)) logoName_ = *name;
}

void TProgramOptionsForm::ProjektOptionsButtonClick() {
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Open;
    request.title = LangText(QStringLiteral("IDS_DEFAULTOPTIONSFILETITLE"));
    request.filter = LangText(QStringLiteral("IDS_PROJEKTSETTINGSFILTER"));
    request.defaultExtension = QStringLiteral("tqn");
    request.fileName = OptionsFile->text();
    // Only the text field changes. The options receive the name when OK reads the field, so Cancel
    // drops the choice.
    if (const std::optional<QString> name = ChooseFile(this, request)) OptionsFile->setText(*name);
}

void TProgramOptionsForm::HeadersSaveClick() {
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    request.title = LangText(QStringLiteral("IDS_HEADERSSAVETITLE"));
    request.filter = LangText(QStringLiteral("IDS_HEADERSETTINGS"));
    request.defaultExtension = QStringLiteral("hdr");
    // The layouts are written as soon as a file is chosen, without waiting for OK. Closing the
    // options dialog with Cancel does not take this back.
    if (const std::optional<QString> name = ChooseFile(this, request)) SaveHeaderLayouts(*name);
}

void TProgramOptionsForm::HeadersLoadClick() {
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Open;
    request.title = LangText(QStringLiteral("IDS_HEADERSLOADTITLE"));
    request.filter = LangText(QStringLiteral("IDS_HEADERSETTINGS"));
    // The filter and extension are the same as in HeadersSaveClick, so saved files are offered
    // here. Change them in both methods together.
    request.defaultExtension = QStringLiteral("hdr");
    request.mustExist = true;
    // Loading also happens at once and is independent of OK and Cancel. An empty answer from the
    // file chooser skips it.
    if (const std::optional<QString> name = ChooseFile(this, request)) LoadHeaderLayouts(*name);
}

// Called directly on the click and not held back until OK, like the load and save buttons beside
// it.
void TProgramOptionsForm::DeleteHeadersButtonClick() { DeleteHeaderLayouts(); }

// Also carried out on the click itself. Nothing is noted in the dialog, so OKClick has no part in
// it.
void TProgramOptionsForm::DeletePositionsButtonClick() { DeleteFormPositions(); }

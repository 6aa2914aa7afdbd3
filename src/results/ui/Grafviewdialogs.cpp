// The graph view's item choice, label editor, generation and position correction dialogs (see
// Grafviewdialogs.h).
#include "results/ui/Grafviewdialogs.h"

#include "foundation/Base.h"
#include "foundation/Wildcard.h"
#include "foundation/ui/Baseui.h"
#include "foundation/ui/Formtranslation.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// Builds the graph view's four dialogs in code: each constructor makes its widgets, names them and
// passes the finished form to TranslateForm. The item choice needs a fixed order from its caller:
// fill the lists, call SaveLists, run the dialog, then read the angle, options and entry while it
// still exists. Its angle, arrow option and filter pass from one instance to the next through the
// static record behind Choice. The label editor changes a copy of the label, which the caller
// takes over after acceptance. The other two dialogs leave their text fields for the caller to
// parse, with the WholeNumber that the first two also use.
constexpr int ModifyHelpContext = 193;
// Stands between the two end names in a section's list entry; FilterButtonClick splits the entry
// at it.
const QString EmDash = QString(QChar(0x2014));

// The four right angles are proposals: the box is editable, so another angle can be typed. The
// text is therefore unchecked here and has to go through WholeNumber when it is read.
QComboBox* AngleCombo(QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("Angle"));
    box->setEditable(true);
    box->addItems({QStringLiteral("0"), QStringLiteral("90"), QStringLiteral("180"), QStringLiteral("270")});
    return box;
}

// Makes three radio buttons that exclude each other because they share one parent. The position in
// the array is the option's value, so the order of texts matters, and texts must hold at least
// three entries. The array is passed by reference, which leaves the buttons in the dialog's own
// member.
QGroupBox* OptionsGroup(QWidget* parent, const QString& title, QRadioButton* (&buttons)[3], const QStringList& texts) {
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(QStringLiteral("Options"));
    auto* layout = new QVBoxLayout(group);
    for (int i = 0; i < 3; ++i) {
        buttons[i] = new QRadioButton(texts[i], group);
        buttons[i]->setObjectName(QStringLiteral("Options%1").arg(i));
        layout->addWidget(buttons[i]);
    }
    buttons[0]->setChecked(true);
    return group;
}

// Gives the option value 0 to 2 that OptionsGroup laid out, with 0 as the answer if no button is
// checked.
int CheckedIndex(QRadioButton* const (&buttons)[3]) {
    for (int i = 0; i < 3; ++i)
        if (buttons[i]->isChecked()) return i;
    return 0;
}

// The list gets the given object name and its surrounding group the same name with "Group" added,
// for example "ForwardPointsGroup". The first list put into a row gets 3 parts of the width and
// the next one 2, so the order of the calls decides the layout.
QListWidget* ListIn(QWidget* page, QHBoxLayout* row, const char* name, const QString& title) {
    auto* group = new QGroupBox(title, page);
    group->setObjectName(QLatin1String(name) + QStringLiteral("Group"));
    auto* list = new QListWidget(group);
    list->setObjectName(QLatin1String(name));
    (new QVBoxLayout(group))->addWidget(list);
    row->addWidget(group, row->count() == 0 ? 3 : 2);  // section names are the longer entries
    return list;
}

void Fill(QListWidget* list, const QStringList& entries) {
    list->clear();
    list->addItems(entries);
}

// Copies the texts out of the list, so that the copy outlives the clear in Fill.
QStringList Entries(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}
}  // namespace

// Parses into a local first, because toInt gives 0 on failure and value must then keep what it
// held. " 90 " gives 90; an empty text, "12.5" or a number too large for int gives false. The
// destructor of TSelectGrafItemForm and OKClick rely on the result before they store anything.
bool WholeNumber(const QString& text, int& value) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok) value = v;
    return ok;
}

// ---- item choice ----

TSelectGrafItemForm::Remembered& TSelectGrafItemForm::Choice() {
    // A function-local static: the destructor of one dialog writes it and the constructor of the
    // next reads it. It lasts until the program ends and is not written to a project here.
    static Remembered remembered;
    return remembered;
}

TSelectGrafItemForm::TSelectGrafItemForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("SelectGrafItemForm"));
    setWindowTitle(QStringLiteral("Címke hozzáadása"));
    auto* main = new QHBoxLayout(this);
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    // Addresses of the members, so that the one loop below can create all six lists. The three
    // tables share the index [page][column], and an entry moved in one of them must be moved in
    // the others too.
    QListWidget** lists[3][2] = {{&ForwardSections, &ForwardPoints}, {&BackwardSections, &BackwardPoints},
                                 {&Consumers, &Producers}};
    const char* names[3][2] = {{"ForwardSections", "ForwardPoints"}, {"BackwardSections", "BackwardPoints"},
                               {"Consumers", "Producers"}};
    const char* pageNames[3] = {"ForwardPage", "BackwardPage", "ConsumersPage"};
    const QString pageTitles[3] = {QStringLiteral("Előremenő hálózatrész"), QStringLiteral("Visszatérő hálózatrész"),
                                   QStringLiteral("Fogyasztók, termelők")};
    const QString titles[3][2] = {{QStringLiteral("Szakaszok"), QStringLiteral("Csomópontok")},
                                  {QStringLiteral("Szakaszok"), QStringLiteral("Csomópontok")},
                                  {QStringLiteral("Fogyasztók"), QStringLiteral("Termelők")}};
    for (int p = 0; p < 3; ++p) {
        auto* page = new QWidget(Pages);
        page->setObjectName(QLatin1String(pageNames[p]));
        auto* row = new QHBoxLayout(page);
        for (int k = 0; k < 2; ++k) {
            *lists[p][k] = ListIn(page, row, names[p][k], titles[p][k]);
            // The lambda takes this pointer by value, because the lists table is a local that is
            // gone when a double click arrives.
            QListWidget* box = *lists[p][k];
            connect(box, &QListWidget::itemDoubleClicked, this, [this, box] { ListBoxDblClick(box); });
        }
        Pages->addTab(page, pageTitles[p]);
    }
    // The network has one tree, and consumers and producers have no items: only the first page is offered.
    Pages->setTabVisible(1, false);
    Pages->setTabVisible(2, false);
    main->addWidget(Pages, 1);

    auto* side = new QVBoxLayout();
    auto* angleLabel = new QLabel(QStringLiteral("Szövegirány:"), this);
    angleLabel->setObjectName(QStringLiteral("AngleLabel"));
    Angle = AngleCombo(this);
    auto* angleRow = new QHBoxLayout();
    angleRow->addWidget(Angle);
    angleRow->addWidget(new QLabel(QStringLiteral("°"), this));
    side->addWidget(angleLabel);
    side->addLayout(angleRow);
    Options = OptionsGroup(this, QStringLiteral("Szakasz irányjelzés"), OptionButtons,
                           {QStringLiteral("Nincs"), QStringLiteral("Szövegiránnyal megegyező"),
                            QStringLiteral("Szövegiránnyal ellentétes")});
    side->addWidget(Options);
    auto* filterGroup = new QGroupBox(QStringLiteral("Szűrés csomóponti névre"), this);
    filterGroup->setObjectName(QStringLiteral("FilterGroup"));
    auto* filterLayout = new QVBoxLayout(filterGroup);
    auto* filterLabel = new QLabel(QStringLiteral("Minta:"), filterGroup);
    filterLabel->setObjectName(QStringLiteral("FilterLabel"));
    Filter = new QLineEdit(filterGroup);
    Filter->setObjectName(QStringLiteral("Filter"));
    FilterButton = new QPushButton(QStringLiteral("Szűrés"), filterGroup);
    FilterButton->setObjectName(QStringLiteral("FilterButton"));
    filterLayout->addWidget(filterLabel);
    filterLayout->addWidget(Filter);
    filterLayout->addWidget(FilterButton);
    side->addWidget(filterGroup);
    side->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Vissza"), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    auto* help = new QPushButton(QStringLiteral("Súgó"), this);
    help->setObjectName(QStringLiteral("Help"));
    side->addWidget(cancel);
    side->addWidget(help);
    main->addLayout(side);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Passes true, so that pressing the button with an empty filter brings the full lists back.
    connect(FilterButton, &QPushButton::clicked, this, [this] { FilterButtonClick(true); });
    resize(820, 440);
    TranslateForm(this);

    // Puts back what the destructor of the previous dialog stored. The lists are still empty here,
    // so the filter text takes effect when the caller runs SaveLists.
    const Remembered& r = Choice();
    Pages->setCurrentIndex(0);  // the only page shown
    Angle->setCurrentText(QString::number(r.angle));
    // The clamp keeps the index inside the three-button array whatever the record holds.
    OptionButtons[std::clamp(r.options, 0, 2)]->setChecked(true);
    Filter->setText(r.filter);
}

// Runs however the dialog was closed, so a cancelled dialog also passes its angle, option and
// filter on to the next one. The child widgets can still be read here, since Qt deletes them after
// this body, in the base class destructor.
TSelectGrafItemForm::~TSelectGrafItemForm() {
    Remembered& r = Choice();
    r.page = Pages->currentIndex();
    int angle = 0;
    // A direction that is no whole number is not remembered (the previous one stays).
    if (WholeNumber(Angle->currentText(), angle)) r.angle = angle;
    r.options = CheckedIndex(OptionButtons);
    r.filter = Filter->text();
}

// Call it once the caller has filled the lists and before any filtering: what the lists show now
// becomes the full set, and entries hidden at this moment would be lost. The order of stored_ must
// match the lists table in FilterButtonClick. With an empty filter the final call changes nothing,
// as the lists are already complete.
void TSelectGrafItemForm::SaveLists() {
    stored_[0] = Entries(ForwardPoints);
    stored_[1] = Entries(BackwardPoints);
    stored_[2] = Entries(ForwardSections);
    stored_[3] = Entries(BackwardSections);
    FilterButtonClick(false);
}

// Filters from the stored copies and not from what is shown, so each new pattern sees all entries
// again. The consumer and producer lists are not touched.
void TSelectGrafItemForm::FilterButtonClick(bool byButton) {
    QListWidget* const lists[4] = {ForwardPoints, BackwardPoints, ForwardSections, BackwardSections};
    if (Filter->text().isEmpty()) {
        if (byButton)
            for (int i = 0; i < 4; ++i) Fill(lists[i], stored_[i]);
        return;
    }
    // Pattern and names both go through ConvertPointName, so that they are compared in the same
    // form.
    const QString pattern = ConvertPointName(Filter->text());
    const auto matches = [&pattern](const QString& name) {
        return WildcardMatch(ConvertPointName(name), QString(), nullptr, pattern, QString(), true);
    };
    // Indexes 0 and 1 are the point lists, where the entry as a whole is the name to match.
    for (int i = 0; i < 2; ++i) {
        QStringList shown;
        for (const QString& e : stored_[i])
            if (matches(e)) shown << e;
        Fill(lists[i], shown);
    }
    // Indexes 2 and 3 are the section lists, which are filtered by the points at their ends and
    // not by the section's own name. An entry made of "S1 # A", the dash and "B" has its hash part
    // at 2, so ends starts at 5 with "A"; "A" and "B" are then tried separately, and one match is
    // enough. An entry without " # " is taken as the end names alone.
    for (int i = 2; i < 4; ++i) {
        QStringList shown;
        for (const QString& e : stored_[i]) {
            const qsizetype hash = e.indexOf(QStringLiteral(" # "));
            const QString ends = hash < 0 ? e : e.mid(hash + 3);
            const qsizetype dash = ends.indexOf(EmDash);
            // Without a dash there are no two end names to try, so the entry stays hidden while a
            // filter is set.
            if (dash < 0) continue;
            if (matches(ends.left(dash)) || matches(ends.mid(dash + 1))) shown << e;
        }
        Fill(lists[i], shown);
    }
}

// Every list keeps a current item of its own, so the double-clicked list has to be remembered for
// FillLabel to know which one counts. The dialog closes as accepted only if that list has a
// current item.
void TSelectGrafItemForm::ListBoxDblClick(QListWidget* box) {
    chosen_ = box;
    if (box && box->currentItem()) accept();
}

// The list that was double-clicked decides the type, and the entry's text is taken unchanged as
// the ID, so list entries must be spelled as the label lookups expect them. Position, angle and
// options are left to the caller. Without a chosen entry the label is not changed.
bool TSelectGrafItemForm::FillLabel(TPictItem& label) const {
    if (!chosen_ || !chosen_->currentItem()) return false;
    if (chosen_ == ForwardSections || chosen_ == BackwardSections) label.Type = GrafLabel::Sections;
    else if (chosen_ == ForwardPoints || chosen_ == BackwardPoints) label.Type = GrafLabel::Points;
    else if (chosen_ == Consumers) label.Type = GrafLabel::Consumers;
    else label.Type = GrafLabel::Producers;
    label.ID = chosen_->currentItem()->text();
    return true;
}

bool TSelectGrafItemForm::ChosenAngle(int& angle) const { return WholeNumber(Angle->currentText(), angle); }

int TSelectGrafItemForm::ChosenOptions() const { return CheckedIndex(OptionButtons); }

// ---- label editor ----

TModifyPictItemForm::TModifyPictItemForm(QWidget* owner, const TPictItem& label) : QDialog(owner), Label(label) {
    // The fields start from the label passed in, but Label is a copy: the caller's label stays as
    // it is until the caller takes Label back after acceptance.
    setObjectName(QStringLiteral("ModifyPictItemForm"));
    auto* main = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    X = new QLineEdit(QString::number(label.x), this);
    X->setObjectName(QStringLiteral("X"));
    Y = new QLineEdit(QString::number(label.y), this);
    Y->setObjectName(QStringLiteral("Y"));
    Angle = AngleCombo(this);
    Angle->setCurrentText(QString::number(label.Angle));
    auto* xLabel = new QLabel(QStringLiteral("x:"), this);
    xLabel->setObjectName(QStringLiteral("XLabel"));
    auto* yLabel = new QLabel(QStringLiteral("y:"), this);
    yLabel->setObjectName(QStringLiteral("YLabel"));
    auto* angleLabel = new QLabel(QStringLiteral("Szövegirány:"), this);
    angleLabel->setObjectName(QStringLiteral("AngleLabel"));
    auto* angleRow = new QHBoxLayout();
    angleRow->addWidget(Angle);
    angleRow->addWidget(new QLabel(QStringLiteral("°"), this));
    form->addRow(xLabel, X);
    form->addRow(yLabel, Y);
    form->addRow(angleLabel, angleRow);
    main->addLayout(form);
    Options = OptionsGroup(this, QStringLiteral("Áramlási irány kijelzés"), OptionButtons,
                           {QStringLiteral("Nincs"), QStringLiteral("Szövegiránnyal egyező"),
                            QStringLiteral("Szövegiránnyal ellentétes")});
    // The stored option may lie outside the three buttons; 5, for example, checks button 2. The
    // explicit int is needed because std::clamp wants all its arguments to have one type.
    OptionButtons[std::clamp<int>(label.Options, 0, 2)]->setChecked(true);
    // The flow arrow exists for sections alone. OKClick tests the same type before it reads these
    // buttons, and the two conditions must stay alike.
    Options->setVisible(label.Type == GrafLabel::Sections);
    main->addWidget(Options);
    auto* buttons = new QHBoxLayout();
    OK = new QPushButton(QStringLiteral("OK"), this);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setDefault(true);
    Cancel = new QPushButton(QStringLiteral("Mégse"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    Help = new QPushButton(QStringLiteral("Súgó"), this);
    Help->setObjectName(QStringLiteral("Help"));
    DeleteButton = new QPushButton(QStringLiteral("Elem törlése"), this);
    DeleteButton->setObjectName(QStringLiteral("DeleteButton"));
    for (QPushButton* b : {OK, Cancel, Help, DeleteButton}) buttons->addWidget(b);
    main->addLayout(buttons);
    connect(OK, &QPushButton::clicked, this, &TModifyPictItemForm::OKClick);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Help, &QPushButton::clicked, this, [] { ShowHelp(ModifyHelpContext); });
    // Ends exec with a code that differs from Accepted (1) and Rejected (0), so that the caller
    // can tell deletion from cancelling. The dialog itself deletes nothing.
    connect(DeleteButton, &QPushButton::clicked, this, [this] { done(DeleteResult); });
    TranslateForm(this);
    // Set after the translation, so that the title ends up as the label's ID whatever
    // TranslateForm did to it.
    setWindowTitle(label.ID);
}

// Parses all three fields into locals before the first write, so that a bad field leaves Label
// wholly unchanged. The fields are tried in the order x, y, angle, and the first bad one gets the
// focus.
void TModifyPictItemForm::OKClick() {
    int x = 0, y = 0, angle = 0;
    if (!WholeNumber(X->text(), x)) return X->setFocus();
    if (!WholeNumber(Y->text(), y)) return Y->setFocus();
    if (!WholeNumber(Angle->currentText(), angle)) return Angle->setFocus();
    Label.x = x;
    Label.y = y;
    Label.Angle = angle;
    // For other types the buttons are hidden, so the label keeps the option it came with.
    if (Label.Type == GrafLabel::Sections) Label.Options = int16_t(CheckedIndex(OptionButtons));
    accept();
}

// ---- generation and position correction ----

namespace {
// The button's parent is the group box, which makes the buttons of one group exclude each other
// without affecting those of another group in the same dialog.
QRadioButton* Radio(QGroupBox* group, QVBoxLayout* layout, const char* name, const QString& text) {
    auto* b = new QRadioButton(text, group);
    b->setObjectName(QLatin1String(name));
    layout->addWidget(b);
    return b;
}

// OK accepts without looking at the fields, so the caller must check the values after exec. Call
// it after the other content has been added to main, as the row goes to the bottom.
void OkCancel(QDialog* dialog, QVBoxLayout* main) {
    auto* row = new QHBoxLayout();
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Mégse"), dialog);
    cancel->setObjectName(QStringLiteral("Cancel"));
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    main->addLayout(row);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}
}  // namespace

// Nothing is generated here: the view reads the mode buttons and the size text after acceptance.
// The two radio groups have separate parents, so each keeps its own checked button.
TGrafGenerateForm::TGrafGenerateForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("GrafGenerateForm"));
    setWindowTitle(QStringLiteral("Hálózati gráf generálása"));
    auto* main = new QVBoxLayout(this);
    auto* tree = new QGroupBox(QStringLiteral("Hálózatrész"), this);
    tree->setObjectName(QStringLiteral("TreeIndex"));
    auto* treeLayout = new QVBoxLayout(tree);
    TreeForward = Radio(tree, treeLayout, "TreeIndex0", QStringLiteral("Előremenő"));
    TreeBackward = Radio(tree, treeLayout, "TreeIndex1", QStringLiteral("Visszatérő"));
    TreeForward->setChecked(true);
    TreeBackward->setEnabled(false);  // the network has one tree
    auto* mode = new QGroupBox(QStringLiteral("Koordináták forrása"), this);
    mode->setObjectName(QStringLiteral("Mode"));
    auto* modeLayout = new QVBoxLayout(mode);
    ModeNames = Radio(mode, modeLayout, "Mode0", QStringLiteral("Csomópont neve x;y"));
    ModePoints = Radio(mode, modeLayout, "Mode1", QStringLiteral("Névhez megadott x,y"));
    ModeNames->setChecked(true);
    auto* form = new QFormLayout();
    // An initial proposal in an ordinary text field; the caller still has to parse it.
    Size = new QLineEdit(QStringLiteral("4000"), this);
    Size->setObjectName(QStringLiteral("Size"));
    auto* sizeLabel = new QLabel(QStringLiteral("Ábra mérete:"), this);
    sizeLabel->setObjectName(QStringLiteral("SizeLabel"));
    form->addRow(sizeLabel, Size);
    main->addWidget(tree);
    main->addWidget(mode);
    main->addLayout(form);
    OkCancel(this, main);
    TranslateForm(this);
}

// Both fields start empty. The view goes on only if both hold whole numbers above 0, so an
// accepted dialog with an empty field changes no label.
TPosCorrectionForm::TPosCorrectionForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("PosCorrectionForm"));
    setWindowTitle(QStringLiteral("Pozíciók korrekciója"));
    auto* main = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    OldPos = new QLineEdit(this);
    OldPos->setObjectName(QStringLiteral("OldPos"));
    NewPos = new QLineEdit(this);
    NewPos->setObjectName(QStringLiteral("NewPos"));
    auto* oldLabel = new QLabel(QStringLiteral("Eredeti pozíció:"), this);
    oldLabel->setObjectName(QStringLiteral("OldPosLabel"));
    auto* newLabel = new QLabel(QStringLiteral("Új pozíció:"), this);
    newLabel->setObjectName(QStringLiteral("NewPosLabel"));
    form->addRow(oldLabel, OldPos);
    form->addRow(newLabel, NewPos);
    main->addLayout(form);
    OkCancel(this, main);
    TranslateForm(this);
}

// Form translation on a small form built here, offscreen.
#include "foundation/Vqlanguages.h"
#include "foundation/ui/Formtranslation.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {
// Entries find their component by object name, so a widget built here can be addressed by an entry
// as soon as it is made. The parent owns the widget and deletes it.
template <typename T>
T* Named(QWidget* parent, const char* name) {
    auto* w = new T(parent);
    w->setObjectName(name);
    return w;
}

// One component for each kind of entry the test applies. The raw pointers own nothing: the dialog
// is the direct or indirect parent of all of them and deletes them with itself. Texts such as
// "designed" show where a translation did not arrive.
struct Form {
    QDialog dialog;
    QPushButton* ok;
    QLabel* label;
    QComboBox* combo;
    QLineEdit* labeled;
    QLabel* editLabel;
    QTreeWidget* list;
    QListWidget* checks;
    QGroupBox* radios;
    QTabWidget* tabs;
    QWidget* page;
    QAction* action;
    QMenu* menu;
    FileDialogTexts* open;
    Form() {
        // The "_3" marks a numbered copy; the entry used with this form is named plain "EditForm"
        // and must still be found.
        dialog.setObjectName("EditForm_3");
        dialog.setWindowTitle("designed");
        ok = Named<QPushButton>(&dialog, "OkButton");
        ok->setText("OK");
        label = Named<QLabel>(&dialog, "NameLabel");
        combo = Named<QComboBox>(&dialog, "KindCombo");
        combo->addItems({"one", "two", "three"});
        labeled = Named<QLineEdit>(&dialog, "NameEdit");
        editLabel = new QLabel("designed label", &dialog);
        // The label has no object name. The buddy link is the only tie between it and the edit,
        // and EditLabel.Caption reaches the label although the entry names the edit.
        editLabel->setBuddy(labeled);
        list = Named<QTreeWidget>(&dialog, "ItemsList");
        list->setHeaderLabels({"a", "b"});
        checks = Named<QListWidget>(&dialog, "ChecksList");
        checks->addItems({"x"});
        radios = Named<QGroupBox>(&dialog, "ModeGroup");
        auto* layout = new QVBoxLayout(radios);
        for (const char* t : {"r1", "r2"}) layout->addWidget(new QRadioButton(t, radios));
        tabs = Named<QTabWidget>(&dialog, "Pages");
        page = new QWidget;
        page->setObjectName("FirstSheet");
        // addTab takes the page over, which is why it could be created without a parent. The
        // visible caption belongs to the tab widget and not to the page, so a caption for
        // FirstSheet has to end up in tabText.
        tabs->addTab(page, "designed tab");
        action = new QAction("designed action", &dialog);
        action->setObjectName("SaveAction");
        menu = Named<QMenu>(&dialog, "FileMenu");
        open = new FileDialogTexts(&dialog, "OpenDialog", FileDialogTexts::Open, "All|*.*");
    }
};

TLanguageFormItem Item(const char* name, const char* type, std::initializer_list<std::pair<const char*, const char*>> props) {
    TLanguageFormItem item;
    item.Name = name;
    item.Type = type;
    for (const auto& [id, value] : props) {
        item.PropertyIds << id;
        item.PropertyValues << QString::fromUtf8(value);
    }
    return item;
}
}  // namespace

TEST(FormTranslation, AppliesEveryKindOfEntry) {
    TVQLanguages m;
    // Stands ahead of the use of m.Language further down, which needs a current language to hold
    // the form entry.
    m.SetTextForTest("unused", "");
    TLanguageForm entry;
    entry.Name = "EditForm";
    entry.PropertyIds = {"Caption", "HelpFile", "Unknown"};
    entry.PropertyValues = {QString::fromUtf8("Szerkesztés"), "help.html", "x"};
    // Several lists carry one line more than the form has, which must be dropped. The last three
    // items must change nothing: a type that does not fit the component, a name that is not on the
    // form and a type that is not known. The wrong-class item follows the valid one for OkButton,
    // so applying it would overwrite "Rendben" and fail the check below.
    entry.Items = {
        Item("OkButton", "TButton", {{"Caption", "Rendben"}, {"Hint", "Elfogad|A változások elfogadása"}}),
        Item("NameLabel", "TLabel", {{"Caption", "Név:"}, {"Hint", "csak rövid"}}),
        Item("KindCombo", "TComboBox", {{"Items.Strings", "egy"}, {"Items.Strings", "kettő"}, {"Items.Strings", "három"},
                                        {"Items.Strings", "surplus"}}),
        Item("NameEdit", "TLabeledEdit", {{"EditLabel.Caption", "Címke"}, {"Text", "szöveg"}}),
        Item("ItemsList", "TListView", {{"Columns.item.Caption", "A"}, {"Columns.item.Caption", "B"},
                                        {"Columns.item.Caption", "surplus"}}),
        Item("ChecksList", "TCheckListBox", {{"Items.Strings", "X"}, {"Items.Strings", "surplus"}}),
        Item("ModeGroup", "TRadioGroup", {{"Caption", "Mód"}, {"Items.Strings", "R1"}, {"Items.Strings", "R2"},
                                          {"Items.Strings", "surplus"}}),
        Item("FirstSheet", "TTabSheet", {{"Caption", "Első"}}),
        Item("SaveAction", "TAction", {{"Caption", "Mentés"}, {"Hint", "Mentés|Projekt mentése"}}),
        Item("FileMenu", "TMenuItem", {{"Caption", "&Fájl"}}),
        Item("OpenDialog", "TOpenDialog", {{"Filter", "Projekt (*.kvo)|*.kvo|Minden fájl|*.*"}, {"Title", "Megnyitás"}}),
        Item("OkButton", "TLabel", {{"Caption", "wrong class: passed over"}}),
        Item("Nobody", "TButton", {{"Caption", "no such component"}}),
        Item("NameLabel", "TUnknown", {{"Caption", "unknown type"}}),
    };
    // The list stores a copy, so the entry has to be complete before it is appended.
    m.Language->Forms.append(entry);
    // TranslateForm is given no manager, only the widget; the manager above therefore has to stay
    // alive while the form is translated.
    Form f;
    ASSERT_NO_THROW(TranslateForm(&f.dialog));  // surplus lines and columns never throw
    EXPECT_EQ(f.dialog.windowTitle(), QString::fromUtf8("Szerkesztés"));
    // QWidget has no help file of its own, so the value is kept as a dynamic property. The id
    // "Unknown" next to it is passed over.
    EXPECT_EQ(f.dialog.property("helpFile").toString(), "help.html");
    EXPECT_EQ(f.ok->text(), "Rendben");
    // A hint is split at the bar: the part before it becomes the tool tip, the part after it the
    // status tip. A hint without a bar, as on the label, goes to both.
    EXPECT_EQ(f.ok->toolTip(), "Elfogad");
    EXPECT_EQ(f.ok->statusTip(), QString::fromUtf8("A változások elfogadása"));
    EXPECT_EQ(f.label->text(), QString::fromUtf8("Név:"));
    EXPECT_EQ(f.label->toolTip(), "csak rövid");
    EXPECT_EQ(f.label->statusTip(), "csak rövid");
    // The form decides how many lines there are: four were offered for three places, so the fourth
    // is dropped and nothing is added.
    ASSERT_EQ(f.combo->count(), 3);
    EXPECT_EQ(f.combo->itemText(2), QString::fromUtf8("három"));
    EXPECT_EQ(f.editLabel->text(), QString::fromUtf8("Címke"));
    EXPECT_EQ(f.labeled->text(), QString::fromUtf8("szöveg"));
    EXPECT_EQ(f.list->columnCount(), 2);
    EXPECT_EQ(f.list->headerItem()->text(1), "B");
    EXPECT_EQ(f.checks->count(), 1);
    EXPECT_EQ(f.checks->item(0)->text(), "X");
    EXPECT_EQ(f.radios->title(), QString::fromUtf8("Mód"));
    // Child objects are listed in the order they were created, so index 1 is the button built as
    // "r2".
    EXPECT_EQ(f.radios->findChildren<QRadioButton*>()[1]->text(), "R2");
    EXPECT_EQ(f.tabs->tabText(0), QString::fromUtf8("Első"));
    EXPECT_EQ(f.action->text(), QString::fromUtf8("Mentés"));
    EXPECT_EQ(f.action->statusTip(), "Projekt mentése");
    EXPECT_EQ(f.menu->title(), QString::fromUtf8("&Fájl"));
    // The description already ends with its mask and does not get it twice, "*.*" turns into "*",
    // and the pairs are joined by ";;" as Qt expects.
    EXPECT_EQ(f.open->Filter(), QString::fromUtf8("Projekt (*.kvo);;Minden fájl (*)"));
    EXPECT_EQ(f.open->Title(), QString::fromUtf8("Megnyitás"));
}

TEST(FormTranslation, FindsTheEntryOfANumberedCopyAndUsesTheInterfaceLanguage) {
    TVQLanguages m;
    TLanguage hu;
    hu.Id = "Magyar";
    hu.UserInterface = true;
    TLanguageForm entry;
    entry.Name = "EditForm";
    entry.PropertyIds = {"Caption"};
    entry.PropertyValues = {"hu"};
    hu.Forms.append(entry);
    // The copy shares its form list with hu until the first write. Changing the copy detaches it,
    // so hu keeps the caption "hu".
    TLanguage en = hu;
    en.Id = "English";
    en.Forms[0].PropertyValues = {"en"};
    m.Languages.push_back(hu);
    m.Languages.push_back(en);
    m.SetLanguage("Magyar");
    m.SetSecondLanguage("English");

    struct Case {
        const char* formName;
        const char* title;
    };
    // Only an underscore followed by digits is taken off the name: "EditForm_3" leads to
    // "EditForm". "EditForm3" has no underscore and "EditForm_" has no digits, so both count as
    // other names. "Other_12" is shortened as well, but no entry has that name.
    const Case cases[] = {{"EditForm", "hu"}, {"EditForm_3", "hu"}, {"EditForm3", "designed"},
                          {"EditForm_", "designed"}, {"Other_12", "designed"}};
    SecondLanguageGuard printing;  // forms are translated with the interface language all the same
    for (const Case& c : cases) {
        QWidget w;
        w.setObjectName(c.formName);
        w.setWindowTitle("designed");
        TranslateForm(&w);
        EXPECT_EQ(w.windowTitle(), c.title) << c.formName;
    }
    QWidget w;
    w.setObjectName("EditForm");
    // With the language given directly, the last argument decides whether one not offered for the
    // interface may be used: false leaves the title empty, true applies "en" all the same.
    m.Languages[1].UserInterface = false;
    TranslateForm(m.Languages[1], &w, false);
    EXPECT_EQ(w.windowTitle(), "");
    TranslateForm(m.Languages[1], &w, true);
    EXPECT_EQ(w.windowTitle(), "en");
}

TEST(FormTranslation, FileFilters) {
    struct Case {
        const char* in;
        const char* out;
    };
    // The input alternates description and masks, separated by bars. Masks within a pair are
    // separated by semicolons, which become blanks: "*.bmp;*.jpg" gives "(*.bmp *.jpg)". A
    // description that has no mask after it accepts every file, and an empty filter stays empty.
    const Case cases[] = {
        {"", ""},
        {"Projekt|*.kvo", "Projekt (*.kvo)"},
        {"Képek|*.bmp;*.jpg|Minden|*.*", "Képek (*.bmp *.jpg);;Minden (*)"},
        {"Beállítás (*.tqn)|*.tqn", "Beállítás (*.tqn)"},
        {"Csak leírás", "Csak leírás (*)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertFileFilter(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(FormTranslation, ChartsAndSeriesThroughTheirInterfaces) {
    // Stands in for a real chart and records the calls. The title starts with "designed" because
    // lines are appended: the check below expects that line to remain in front of the translated
    // one.
    struct Chart : QWidget, TranslatableChart {
        QStringList title{"designed"};
        QMap<int, QString> axes;
        void AppendTitleLine(const QString& line) override { title << line; }
        void SetAxisTitle(Axis axis, const QString& t) override { axes[axis] = t; }
    };
    // A series is a plain QObject and no widget, so the search for components must not be limited
    // to child widgets.
    struct Series : QObject, TranslatableSeries {
        QString title, legendTitle, legendText;
        void SetSeriesTitle(const QString& t) override { title = t; }
        void SetLegendTitle(const QString& t) override { legendTitle = t; }
        void SetLegendText(const QString& t) override { legendText = t; }
    };
    QWidget form;
    form.setObjectName("CurveForm");
    auto* chart = new Chart;
    // From here on the form owns the chart and deletes it; the same holds for the series below.
    chart->setParent(&form);
    chart->setObjectName("Chart1");
    auto* series = new Series;
    series->setParent(&form);
    series->setObjectName("Series1");
    TLanguageForm entry;
    entry.Name = "CurveForm";
    entry.Items = {
        Item("Chart1", "TChart", {{"Title.Text.Strings", "Jelleggörbe"}, {"LeftAxis.Title.Caption", "Δp [Pa]"},
                                  {"BottomAxis.Title.Caption", "V [m³/h]"}}),
        Item("Series1", "TSeries", {{"Title", "Ventilátor"}, {"LegendTitle", "Jelmagyarázat"}, {"Legend.Text", "görbe"}}),
        Item("Series1", "TChart", {{"Title.Text.Strings", "a series is no chart"}}),
    };
    // The entry is handed over directly, so this test needs no language manager. The third item
    // names the series but asks for a chart; the object lacks that interface and the item is
    // passed over.
    ApplyFormEntry(entry, &form, -1);
    EXPECT_EQ(chart->title, QStringList({"designed", QString::fromUtf8("Jelleggörbe")}));
    EXPECT_EQ(chart->axes.value(TranslatableChart::Left), QString::fromUtf8("Δp [Pa]"));
    EXPECT_EQ(chart->axes.value(TranslatableChart::Bottom), QString::fromUtf8("V [m³/h]"));
    EXPECT_EQ(series->title, QString::fromUtf8("Ventilátor"));
    EXPECT_EQ(series->legendTitle, "Jelmagyarázat");
    EXPECT_EQ(series->legendText, QString::fromUtf8("görbe"));
}

// The item views (curves, their limits and read-outs, their texts in each language), the set dialog's ticking and choices, and the archive
// entry choice (folders, ages, Shift double-clicks, "all").
#include "Devicedbfixture.h"
#include "Zipbuilder.h"

#include "devicedb/Brivolaitem.h"
#include "devicedb/Devicedbset.h"
#include "devicedb/Itemlistitem.h"
#include "devicedb/Mediumitem.h"
#include "devicedb/Ziparchive.h"
#include "devicedb/ui/Devicedbsetview.h"
#include "devicedb/ui/Devicedbtree.h"
#include "devicedb/ui/Devicedbviews.h"
#include "devicedb/ui/Selectzip.h"
#include "foundation/Vqlanguages.h"
#include "foundation/ui/Linechart.h"
#include "platform/Messagebox.h"

#include <QComboBox>
#include <QDomDocument>
#include <QLabel>
#include <QTimeZone>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace {
// Builds the simplest window element the form can draw: one size with a closed gap coefficient of
// 2 and a gap length of 1. The caller owns the item and may change it before building a form, as
// the description test does with its coefficients.
std::unique_ptr<BrivolaDBItem> Window() {
    auto item = std::make_unique<BrivolaDBItem>("W", "G");
    item->TypeIndex = BrivolaDBItem::Window;
    WindowDBItem w;
    w.SizeName = "90x120";
    w.a12 = 2;
    w.Length = 1;
    item->Windows.push_back(w);
    return item;
}

// Searches the whole tree, at every depth, and returns the first node whose text starts with the
// given string, or null when none does. The match ignores case, so a test must use a start that no
// earlier node shares.
QTreeWidgetItem* Find(QTreeWidget* tree, const QString& start) {
    for (QTreeWidgetItem* n : tree->findItems(start, Qt::MatchStartsWith | Qt::MatchRecursive)) return n;
    return nullptr;
}
}  // namespace

// The views in each shipped language, with the user's decimal separator.
class ItemViewTexts : public ::testing::Test {
protected:
    struct Language {
        const char* name;
        QLocale locale;
    };
    // PackedOnlyForInterface is cleared before the language files are loaded from the build
    // directory. The fixture runs this for each test, so no language choice carries over from one
    // test to the next.
    void SetUp() override {
        languages.PackedOnlyForInterface = false;
        languages.LoadLanguages(doc, BinaryDir() + QStringLiteral("/languages/*.xm?"));
    }
    // The default locale belongs to the whole process. Without this, tests that run later would
    // format numbers with the last language's decimal separator.
    void TearDown() override { QLocale::setDefault(previous); }
    // Switches the texts and the number format together. Call it before building a form: the tests
    // create a new form after each switch instead of expecting an open one to follow.
    void Use(const Language& l) {
        languages.SetLanguage(QString::fromLatin1(l.name));
        QLocale::setDefault(l.locale);
    }
    // The first non-empty read-out found over the chart.
    template <typename Form>
    static QString AnyReadOut(const Form& form) {
        // Probes the chart on a grid of 5 pixels, because where the curve lies depends on the
        // layout. The form needs a size first, hence the resize calls in the tests. An empty
        // result means that no probed point was near enough to the curve for a read-out.
        for (int x = 0; x < form.Chart1->width(); x += 5)
            for (int y = 0; y < form.Chart1->height(); y += 5)
                if (QString text = form.ReadOut({x, y}); !text.isEmpty()) return text;
        return {};
    }
    const Language english{"English", QLocale::c()};
    const Language magyar{"Magyar", QLocale(QLocale::Hungarian, QLocale::Hungary)};
    // A default-constructed QLocale copies the default in force at that moment. The fixture is
    // constructed before the test body calls Use, so this holds the locale to restore.
    QLocale previous;
    QDomDocument doc;
    TVQLanguages languages;
};

TEST_F(ItemViewTexts, ElementCurveRunsOverTheLimitsInEitherOrderAndReadsOut) {
    Use(english);
    auto item = Window();
    TBrivolaDBItemViewForm form(nullptr, *item);
    form.resize(600, 450);
    EXPECT_EQ(form.Sizes->count(), 1);
    // A valid range gives 41 points, which are 40 equal steps. Equal limits and text that is no
    // number give an empty curve, while a limit may be an expression: \"2*10\" is read as 20.
    struct Case {
        const char *vmin, *vmax;
        int points;
    } cases[] = {{"100", "-100", 41}, {"-100", "100", 41}, {"5", "5", 0}, {"abc", "100", 0}, {"0", "2*10", 41}};
    // One form runs through all cases, so the order matters: \"5\" to \"5\" comes after a full
    // curve and shows that the old points are removed, and the last case shows that the curve
    // returns after bad input.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.vmin) + " " + c.vmax);
        form.Vmin->setText(c.vmin);
        form.Vmax->setText(c.vmax);
        form.ValueChange();
        ASSERT_EQ(form.Chart1->Points().size(), c.points);
    }
    // The limits are entered in reverse on purpose. The points must still run upwards from -100 to
    // 100, in steps of 200 / 40 = 5.
    form.Vmin->setText("100");
    form.Vmax->setText("-100");
    form.ValueChange();
    const auto& p = form.Chart1->Points();
    EXPECT_DOUBLE_EQ(p.front().x(), -100);
    EXPECT_DOUBLE_EQ(p.back().x(), 100);
    EXPECT_DOUBLE_EQ(p[1].x() - p[0].x(), 5);
    // Point 20 is the middle of the 41: -100 + 20 * 5 = 0. Without flow there is no loss.
    EXPECT_NEAR(p[20].y(), 0, 1e-9);
    EXPECT_LT(p.front().y(), 0);  // the loss keeps the flow's sign
    EXPECT_FALSE(AnyReadOut(form).isEmpty());
    // A position outside the chart gives an empty text, which is also what AnyReadOut relies on to
    // skip places without a curve.
    EXPECT_TRUE(form.ReadOut({-50, -50}).isEmpty());
}

// The coefficients are floats such as 0.3f, which is not exactly 0.3. The expected texts therefore
// also check that numbers are rounded for display and do not show the float's extra digits.
TEST_F(ItemViewTexts, TheElementIsDescribedByLabelsUnitsAndTheUsersSeparator) {
    auto window = Window();
    window->Windows[0].a12 = 0.3f;
    window->Windows[0].Openeda12 = 25;
    window->Windows[0].Length = 7.8f;
    BrivolaDBItem inlet("I", "G");
    inlet.TypeIndex = BrivolaDBItem::AirIntake;
    AirInflowSubType a;
    a.SizeName = "S";
    // Index 1 of the array is the coefficient labelled c1, so the label's number is the array
    // index.
    a.Polinom[1] = 0.25f;
    a.Limit = 150;
    inlet.AirInflows.push_back(a);
    struct Case {
        const Language& language;
        const char* window;  // the description of the window's size
        const char* inlet;   // the end of the inlet's
        const char* axis;
        const char* readOutUnit;
        QChar separator;
    } cases[] = {{english, "Gap coefficient (closed): 0.3 m³/h/m; Gap coefficient (open): 25 m³/h/m; Gap length: 7.8 m",
                  "c1: 0.25; c2: 0; c3: 0; c4: 0; c5: 0; c6: 0; Limit: 150 m³/h", "Air flow [m³/h]", " m³/h", '.'},
                 {magyar,
                  "Légáteresztési tényező (zárva): 0,3 m³/h/m; Légáteresztési tényező (nyitva): 25 m³/h/m; Résméret: 7,8 m",
                  "c1: 0,25; c2: 0; c3: 0; c4: 0; c5: 0; c6: 0; Határérték: 150 m³/h", "Térfogatáram [m³/h]", " m³/h", ','}};
    // Both items are reused for each language, but the forms are built anew after Use, so their
    // labels and numbers come from the language just set.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language.name);
        Use(c.language);
        TBrivolaDBItemViewForm form(nullptr, *window);
        form.resize(600, 450);
        EXPECT_EQ(form.Data->text().toStdString(), c.window);
        EXPECT_EQ(form.Chart1->AxisTitle(TranslatableChart::Bottom).toStdString(), c.axis);
        // The read-out: flow and loss with the field's unit and the tables' separator, never "m^3/h".
        const QString text = AnyReadOut(form);
        EXPECT_TRUE(text.contains(c.readOutUnit) && text.endsWith(" Pa") && !text.contains('^')) << text.toStdString();
        // The separator of the other language must not appear anywhere in the read-out. This
        // catches a number formatted without the user's locale even when the rest of the text is
        // right.
        const QChar other = c.separator == '.' ? ',' : '.';
        EXPECT_FALSE(text.contains(other)) << text.toStdString();
        TBrivolaDBItemViewForm inletForm(nullptr, inlet);
        // Only the end of the text is compared, so whatever the form puts before c1 is left open
        // here.
        EXPECT_TRUE(inletForm.Data->text().endsWith(QString::fromUtf8(c.inlet))) << inletForm.Data->text().toStdString();
    }
}

TEST_F(ItemViewTexts, SmallMediumValuesAreDrawnScaledAndTheTitleSaysByWhat) {
    MediumDBItem medium("M", "G");
    medium.TempMin = -12.5f;
    medium.TempMax = 100;
    // Each curve has a single coefficient and so is constant, which makes the expected height easy
    // to work out. The values need three different factors: 0.005 is drawn as 5 with 1000,
    // 0.000005 as 5 with 1000000, and 1.25 stays as it is.
    for (const auto& [name, value] : {std::pair<const char*, float>{"nu", 0.005f}, {"tiny", 0.000005f}, {"ro", 1.25f}}) {
        auto f = std::make_unique<MediumFunction>();
        f->Name = name;
        f->Coefficients = {value};
        medium.Characteristics.push_back(std::move(f));
    }
    // The factor and the title are checked as a pair, since a scaled curve can be read correctly
    // only if the axis names the same factor. A name without a translated label, here \"tiny\", is
    // shown as stored and without a unit.
    struct Curve {
        double factor;
        const char* title;
    };
    struct Case {
        const Language& language;
        const char* low;
        Curve curves[3];
        const char* readOut;  // the end of the read-out of the first curve, unscaled
    } cases[] = {
        {english, "-12.5",
         {{1000, "Kinematic viscosity ν × 10³ [m²/s]"}, {1000000, "tiny × 10⁶"}, {1, "Density ρ [kg/m³]"}},
         "Kinematic viscosity ν: 0.005 m²/s"},
        {magyar, "-12,5",
         {{1000, "Kinematikai viszkozitás ν × 10³ [m²/s]"}, {1000000, "tiny × 10⁶"}, {1, "Sűrűség ρ [kg/m³]"}},
         "Kinematikai viszkozitás ν: 0,005 m²/s"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language.name);
        Use(c.language);
        TMediumDBItemViewForm form(nullptr, medium);
        form.resize(600, 450);
        EXPECT_EQ(form.xMin->text().toStdString(), c.low);
        for (int i = 0; i < 3; ++i) {
            form.FunctionTypes->setCurrentIndex(i);
            EXPECT_EQ(form.ScaleFactor(), c.curves[i].factor);
            EXPECT_EQ(form.Chart1->AxisTitle(TranslatableChart::Left).toStdString(), c.curves[i].title);
            ASSERT_EQ(form.Chart1->Points().size(), 51);
            // Drawn as the title says: the stored value times the factor.
            EXPECT_NEAR(form.Chart1->Points()[0].y(), medium.Characteristics[size_t(i)]->Coefficients[0] * c.curves[i].factor, 1e-6);
        }
        // The choice list shows the label without the factor, so the expected title is cut at the
        // multiplication sign.
        EXPECT_TRUE(form.FunctionTypes->itemText(0).startsWith(QString::fromUtf8(c.curves[0].title).section(" ×", 0, 0)));
        // The loop left the last curve selected. The read-out must name the first one and give the
        // stored 0.005, although the curve is drawn at 5.
        form.FunctionTypes->setCurrentIndex(0);
        const QString text = AnyReadOut(form);
        EXPECT_TRUE(text.startsWith("T: ") && text.endsWith(QString::fromUtf8(c.readOut))) << text.toStdString();
    }
    Use(english);
    // With both limits at -12.5 there is no temperature range to divide into steps, so the chart
    // must stay empty. The item is changed before the form is built, because the form is given the
    // range through it.
    medium.TempMax = medium.TempMin;
    TMediumDBItemViewForm flat(nullptr, medium);
    EXPECT_TRUE(flat.Chart1->Points().isEmpty());
}

TEST(DeviceItemViews, PieceListShowsOneRowPerEntry) {
    ItemListDBItem list("L", "G");
    ItemListSubItem e;
    e.Name = "Foam";
    e.Type = 10;
    e.Quantity = 0.5f;
    // The same entry is put in twice to show that equal entries are not merged: each keeps its own
    // row. The second column shows the type's name, not its number 10.
    list.Entries = {e, e};
    TItemListDBItemViewForm form(nullptr, list);
    ASSERT_EQ(form.Items->topLevelItemCount(), 2);
    EXPECT_EQ(form.Items->topLevelItem(0)->text(0), "Foam");
    EXPECT_EQ(form.Items->topLevelItem(0)->text(1), "TERMAXO32MEDIUM");
}

class SetDialog : public DeviceStoreFixture {};

TEST_F(SetDialog, ShiftDoubleClickTicksAGroupAndOkStoresTheChoice) {
    const QByteArray xml = "<TermaxoDB>"
        "<TermaxoDBMedium><ItemHeader><Date><Year>2024</Year><Month>1</Month><Day>1</Day></Date><ItemPath>G</ItemPath><ItemName>A</ItemName></ItemHeader></TermaxoDBMedium>"
        "<TermaxoDBMedium><ItemHeader><Date><Year>2024</Year><Month>1</Month><Day>1</Day></Date><ItemPath>G</ItemPath><ItemName>B</ItemName></ItemHeader></TermaxoDBMedium>"
        "<TermaxoDBMedium><ItemHeader><Date><Year>2024</Year><Month>1</Month><Day>1</Day></Date><ItemPath>H</ItemPath><ItemName>C</ItemName></ItemHeader></TermaxoDBMedium>"
        "</TermaxoDB>";
    // The store has to hold the three items before the set and its dialog are built from it.
    ASSERT_EQ(ImportDeviceXml(*store, xml), 3);
    // The set starts with everything selected. The dialog then shows \"all\" as chosen and has
    // nothing to save yet.
    DeviceDBSet set(true);
    TDeviceDBSetViewForm form(nullptr, set);
    EXPECT_TRUE(form.AllButton->isChecked());
    EXPECT_FALSE(form.Save->isEnabled());
    QTreeWidgetItem* g = Find(form.ItemView, "G");
    ASSERT_NE(g, nullptr);
    const bool open = g->isExpanded();
    // ItemClick notes whether Shift was held, and the double-click that follows acts on it. The
    // two calls must therefore come in this order, as they do when a user clicks.
    form.ItemClick(false);
    form.ItemDblClick(g);  // a plain double-click only opens or closes
    EXPECT_NE(g->isExpanded(), open);
    // State 3 is unticked, 2 partly ticked and 1 ticked. While \"all\" is chosen the marks are
    // empty, although every item counts as selected.
    EXPECT_EQ(NodeStateIndex(g), 3);
    EXPECT_TRUE(form.AllButton->isChecked());
    form.ItemClick(true);
    form.ItemDblClick(g);
    EXPECT_EQ(NodeStateIndex(g), 1);
    // G is fully ticked but H is not, so the node above them is only partly ticked. Ticking also
    // moves the choice from \"all\" to \"selected\" and enables saving.
    EXPECT_EQ(NodeStateIndex(g->parent()), 2);
    EXPECT_TRUE(form.SelectedButton->isChecked());
    EXPECT_TRUE(form.Save->isEnabled());
    // A click on a check mark itself does the same: the group H and its item, the root's mark recomputed.
    QTreeWidgetItem* h = Find(form.ItemView, "H");
    h->setCheckState(0, Qt::Checked);
    EXPECT_EQ(NodeStateIndex(h->child(0)), 1);
    EXPECT_EQ(NodeStateIndex(h->parent()), 1);
    // The change runs upwards as well: H loses its only ticked item and becomes unticked, and the
    // root falls back to partly ticked because G still has its marks.
    h->child(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(NodeStateIndex(h), 3);
    EXPECT_EQ(NodeStateIndex(h->parent()), 2);
    // Only OKClick is followed by a look at the set. NextSelectedItem then hands out one chosen
    // item per call until it returns false, and C is absent because its mark was removed above.
    form.OKClick();
    EXPECT_FALSE(set.AllSelected());
    QString name, path;
    int type;
    QStringList chosen;
    while (set.NextSelectedItem(name, path, type)) chosen << name;
    EXPECT_EQ(chosen, (QStringList{"A", "B"}));
}

TEST(SelectZip, FoldersAgesAndChoices) {
    // The form is given a fixed \"now\", so the ages do not depend on the day the test runs. Zip
    // entries carry local times without a zone, hence the conversion.
    const QDateTime now(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC);
    const QDateTime local = now.toLocalTime();
    const QByteArray zip = MakeZip({{"a/b.xml", "<b/>", local.addDays(-90)},
                                    {"a/c (old).xml", "<c/>", local.addDays(-91).addSecs(-60)},
                                    {" a /d.xml", "<d/>", local.addDays(-1)},
                                    {"top.xml", "<t/>", local}});
    TZipArchive archive(zip);
    TSelectZipForm form(nullptr, archive, now);
    ASSERT_EQ(form.FilesTreeView->topLevelItemCount(), 2);  // folder "a" (trimmed, once) and top.xml
    QTreeWidgetItem* a = Find(form.FilesTreeView, "a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->childCount(), 3);
    EXPECT_TRUE(form.EntryNode(0)->text(0).endsWith("(90)"));
    // An age counts whole days: 91 days and one minute are shown as 91. The entry's name has
    // parentheses of its own, and the age comes after them.
    EXPECT_TRUE(form.EntryNode(1)->text(0).endsWith("(91)"));

    ScriptedMessageBoxes boxes;
    form.OkButtonClick();  // nothing ticked
    ASSERT_EQ(boxes.Messages().size(), 1u);
    // OK with nothing ticked gives one message and leaves the dialog unaccepted.
    EXPECT_FALSE(form.result() == QDialog::Accepted);

    // The limit is inclusive. The entry of exactly 90 days is ticked along with those of 1 and 0
    // days, while the one of 91 days is left out, so the folder becomes partly ticked.
    form.Days->setText("90");
    form.SelectByDaysButtonClick();
    EXPECT_EQ(form.ChosenEntries(), (QVector<int>{0, 2, 3}));
    EXPECT_EQ(NodeStateIndex(form.EntryNode(0)), 1);
    EXPECT_EQ(NodeStateIndex(form.EntryNode(1)), 3);
    EXPECT_EQ(NodeStateIndex(a), 2);
    form.Days->setText("x");
    form.SelectByDaysButtonClick();  // not a number: nothing changes
    EXPECT_EQ(NodeStateIndex(form.EntryNode(0)), 1);

    // As in the set dialog, the mouse press passes on the Shift state and has to come before the
    // double-click.
    form.FilesTreeViewMouseDown(true);
    form.FilesTreeViewDblClick(a);  // partly ticked: ticks the whole folder
    EXPECT_EQ(NodeStateIndex(form.EntryNode(1)), 1);
    EXPECT_EQ(form.ChosenEntries().size(), 4);
    form.FilesTreeViewMouseDown(false);
    form.FilesTreeViewDblClick(form.EntryNode(3));  // an entry toggles with a plain double-click
    EXPECT_EQ(form.ChosenEntries().size(), 3);
    form.FilesTreeViewMouseDown(true);
    // The folder is fully ticked now, so the same action clears its three entries. The fourth was
    // cleared by the plain double-click before, which leaves nothing chosen.
    form.FilesTreeViewDblClick(a);
    EXPECT_TRUE(form.ChosenEntries().isEmpty());
    form.AllButton->setChecked(true);  // "all" loads every entry, ticked or not
    EXPECT_EQ(form.ChosenEntries().size(), 4);
    form.OkButtonClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // Still the one message from the first attempt: the second OK was accepted without a question.
    EXPECT_EQ(boxes.Messages().size(), 1u);
}

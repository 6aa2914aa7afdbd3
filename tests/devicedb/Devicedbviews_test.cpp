// The item views (curves, their limits and read-outs), the set dialog's ticking and choices, and the archive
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
#include <QLabel>
#include <QTimeZone>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace {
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

QTreeWidgetItem* Find(QTreeWidget* tree, const QString& start) {
    for (QTreeWidgetItem* n : tree->findItems(start, Qt::MatchStartsWith | Qt::MatchRecursive)) return n;
    return nullptr;
}
}  // namespace

TEST(DeviceItemViews, ElementCurveRunsOverTheLimitsInEitherOrderAndReadsOut) {
    TVQLanguages languages;
    languages.SetTextForTest("IDS_ITEMFIELD_a12", "closed");
    languages.SetTextForTest("IDS_ITEMFIELD_Openeda12", "open");
    languages.SetTextForTest("IDS_ITEMFIELD_GapLength", "gap");
    auto item = Window();
    item->Windows[0].Openeda12 = 2.5f;
    TBrivolaDBItemViewForm form(nullptr, *item);
    form.resize(600, 450);
    EXPECT_EQ(form.Sizes->count(), 1);
    // Each value under the language's label, one apart from the next.
    EXPECT_EQ(form.Data->text(), "closed = 2; open = 2.5; gap = 1");
    EXPECT_TRUE(form.Chart1->AxisTitle(TranslatableChart::Bottom).endsWith(QString::fromUtf8("[m³/h]")));
    struct Case {
        const char *vmin, *vmax;
        int points;
    } cases[] = {{"100", "-100", 41}, {"-100", "100", 41}, {"5", "5", 0}, {"abc", "100", 0}, {"0", "2*10", 41}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.vmin) + " " + c.vmax);
        form.Vmin->setText(c.vmin);
        form.Vmax->setText(c.vmax);
        form.ValueChange();
        ASSERT_EQ(form.Chart1->Points().size(), c.points);
    }
    form.Vmin->setText("100");
    form.Vmax->setText("-100");
    form.ValueChange();
    const auto& p = form.Chart1->Points();
    EXPECT_DOUBLE_EQ(p.front().x(), -100);
    EXPECT_DOUBLE_EQ(p.back().x(), 100);
    EXPECT_DOUBLE_EQ(p[1].x() - p[0].x(), 5);
    EXPECT_NEAR(p[20].y(), 0, 1e-9);
    EXPECT_LT(p.front().y(), 0);  // the loss keeps the flow's sign
    // The read-out inside the plot names flow and loss; outside it is empty.
    const QRect area = form.Chart1->rect();
    bool found = false;
    for (int x = 0; x < area.width() && !found; x += 5)
        for (int y = 0; y < area.height() && !found; y += 5)
            if (const QString text = form.ReadOut({x, y}); !text.isEmpty()) found = text.contains(QString::fromUtf8(" m³/h")) && text.endsWith(" Pa");
    EXPECT_TRUE(found);
    EXPECT_TRUE(form.ReadOut({-50, -50}).isEmpty());
}

TEST(DeviceItemViews, SmallMediumValuesAreDrawnScaledAndReadOutUnscaled) {
    MediumDBItem medium("M", "G");
    medium.TempMin = 0;
    medium.TempMax = 100;
    for (const auto& [name, value] : {std::pair<const char*, float>{"nu", 0.005f}, {"tiny", 0.000005f}, {"ro", 1.2f}}) {
        auto f = std::make_unique<MediumFunction>();
        f->Name = name;
        f->Coefficients = {value};
        medium.Characteristics.push_back(std::move(f));
    }
    TMediumDBItemViewForm form(nullptr, medium);
    form.resize(600, 450);
    struct Case {
        int index;
        double factor;
        const char* title;
    } cases[] = {{0, 1000, "nu × 1000"}, {1, 1000000, "tiny × 1 000 000"}, {2, 1, "ro"}};  // what the curve shows
    for (const Case& c : cases) {
        form.FunctionTypes->setCurrentIndex(c.index);
        EXPECT_EQ(form.ScaleFactor(), c.factor);
        EXPECT_EQ(form.Chart1->AxisTitle(TranslatableChart::Left), QString::fromUtf8(c.title));
        ASSERT_EQ(form.Chart1->Points().size(), 51);
    }
    form.FunctionTypes->setCurrentIndex(0);
    QString text;
    for (int x = 0; x < form.Chart1->width() && text.isEmpty(); x += 5) text = form.ReadOut({x, form.Chart1->height() / 2});
    EXPECT_TRUE(text.startsWith("T: ") && text.endsWith("nu: 0.005")) << text.toStdString();
    medium.TempMax = 0;
    form.DrawCurve();
    EXPECT_TRUE(form.Chart1->Points().isEmpty());
}

TEST(DeviceItemViews, PieceListShowsOneRowPerEntry) {
    ItemListDBItem list("L", "G");
    ItemListSubItem e;
    e.Name = "Foam";
    e.Type = 10;
    e.Quantity = 0.5f;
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
    ASSERT_EQ(ImportDeviceXml(*store, xml), 3);
    DeviceDBSet set(true);
    TDeviceDBSetViewForm form(nullptr, set);
    EXPECT_TRUE(form.AllButton->isChecked());
    EXPECT_FALSE(form.Save->isEnabled());
    QTreeWidgetItem* g = Find(form.ItemView, "G");
    ASSERT_NE(g, nullptr);
    const bool open = g->isExpanded();
    form.ItemClick(false);
    form.ItemDblClick(g);  // a plain double-click only opens or closes
    EXPECT_NE(g->isExpanded(), open);
    EXPECT_EQ(NodeStateIndex(g), 3);
    EXPECT_TRUE(form.AllButton->isChecked());
    form.ItemClick(true);
    form.ItemDblClick(g);
    EXPECT_EQ(NodeStateIndex(g), 1);
    EXPECT_EQ(NodeStateIndex(g->parent()), 2);
    EXPECT_TRUE(form.SelectedButton->isChecked());
    EXPECT_TRUE(form.Save->isEnabled());
    // A click on a check mark itself does the same: the group H and its item, the root's mark recomputed.
    QTreeWidgetItem* h = Find(form.ItemView, "H");
    h->setCheckState(0, Qt::Checked);
    EXPECT_EQ(NodeStateIndex(h->child(0)), 1);
    EXPECT_EQ(NodeStateIndex(h->parent()), 1);
    h->child(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(NodeStateIndex(h), 3);
    EXPECT_EQ(NodeStateIndex(h->parent()), 2);
    form.OKClick();
    EXPECT_FALSE(set.AllSelected());
    QString name, path;
    int type;
    QStringList chosen;
    while (set.NextSelectedItem(name, path, type)) chosen << name;
    EXPECT_EQ(chosen, (QStringList{"A", "B"}));
}

TEST(SelectZip, FoldersAgesAndChoices) {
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
    EXPECT_TRUE(form.EntryNode(1)->text(0).endsWith("(91)"));

    ScriptedMessageBoxes boxes;
    form.OkButtonClick();  // nothing ticked
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_FALSE(form.result() == QDialog::Accepted);

    form.Days->setText("90");
    form.SelectByDaysButtonClick();
    EXPECT_EQ(form.ChosenEntries(), (QVector<int>{0, 2, 3}));
    EXPECT_EQ(NodeStateIndex(form.EntryNode(0)), 1);
    EXPECT_EQ(NodeStateIndex(form.EntryNode(1)), 3);
    EXPECT_EQ(NodeStateIndex(a), 2);
    form.Days->setText("x");
    form.SelectByDaysButtonClick();  // not a number: nothing changes
    EXPECT_EQ(NodeStateIndex(form.EntryNode(0)), 1);

    form.FilesTreeViewMouseDown(true);
    form.FilesTreeViewDblClick(a);  // partly ticked: ticks the whole folder
    EXPECT_EQ(NodeStateIndex(form.EntryNode(1)), 1);
    EXPECT_EQ(form.ChosenEntries().size(), 4);
    form.FilesTreeViewMouseDown(false);
    form.FilesTreeViewDblClick(form.EntryNode(3));  // an entry toggles with a plain double-click
    EXPECT_EQ(form.ChosenEntries().size(), 3);
    form.FilesTreeViewMouseDown(true);
    form.FilesTreeViewDblClick(a);
    EXPECT_TRUE(form.ChosenEntries().isEmpty());
    form.AllButton->setChecked(true);  // "all" loads every entry, ticked or not
    EXPECT_EQ(form.ChosenEntries().size(), 4);
    form.OkButtonClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(boxes.Messages().size(), 1u);
}

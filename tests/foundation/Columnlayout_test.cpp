// Column layouts in the registry layer: the stored forms, order rules, round trips and damaged values.
#include "foundation/Listheaderformat.h"
#include "foundation/Units.h"
#include "platform/Registry.h"
#include "Columnstestsupport.h"

#include <QDomDocument>
#include <gtest/gtest.h>

namespace {
struct LayoutFixture : ::testing::Test {
    QDomDocument doc;
    TListHeaderFormat f;
    QString layout;
    void SetUp() override {
        ListHeaderXMLDocument = &doc;
        f.LoadFormat("SectionItemsTitle");
        layout = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override { ListHeaderXMLDocument = nullptr; }
    QString Key() const { return "\\Software\\Tarvoni\\Pelmarindax\\Headers\\" + layout; }
    void Store(const QString& name, const QString& value) {
        Registry reg;
        ASSERT_TRUE(reg.OpenKey(Key(), true));
        reg.WriteString(name, value);
    }
    QString Stored(const QString& name) {
        Registry reg;
        reg.OpenKey(Key(), true);
        return reg.ReadStringOr(name, "<missing>");
    }
    QList<short> Ids() const {
        QList<short> ids;
        for (short p = 0; p < f.ColumnCount; ++p) ids << f.GetColumn(p)->ID;
        return ids;
    }
    TListHeaderFormatCol* ById(short id) {
        for (auto& c : f.Columns)
            if (c.ID == id) return &c;
        return nullptr;
    }
};
}  // namespace

TEST_F(LayoutFixture, OrderValues) {
    struct Case {
        const char* order;
        QList<short> ids;
    };
    const Case cases[] = {
        {"29,0", {0, 29, 22, 28, 30, 2, 11, 26, 31, 32}},  // the first column (the item's name) stays first
        {"99,0", {0, 22, 28, 30, 29, 2, 11, 26, 31, 32}},
        {"", {0, 22, 28, 30, 29, 2, 11, 26, 31, 32}},
        {"32, 31,29,29,0", {0, 32, 31, 29, 22, 28, 30, 2, 11, 26}},  // a repeated ID is placed once
        {"2,x,0", {0, 2, 22, 28, 30, 29, 11, 26, 31, 32}},           // reading stops at what is no number
        {"22,28", {0, 22, 28, 30, 29, 2, 11, 26, 31, 32}},
    };
    for (const Case& c : cases) {
        f.Clear();
        f.LoadFormat("SectionItemsTitle");
        Store("Order", c.order);
        f.LoadLayoutFromRegistry("Pelmarindax", layout);
        EXPECT_EQ(Ids(), c.ids) << c.order;
    }
    // Hidden by a layout from outside: shown, as the column dialog keeps it.
    Store("0", "-20lls");
    f.LoadLayoutFromRegistry("Pelmarindax", layout);
    EXPECT_TRUE(f.GetColumn(0)->Visible);
    EXPECT_EQ(f.GetColumn(0)->ID, 0);
}

TEST_F(LayoutFixture, ALayoutOfOtherColumnsIsDroppedOnce) {
    EXPECT_FALSE(f.DropLayoutOfOtherColumns("Pelmarindax", layout));  // none stored
    Store("Order", "22,0");
    EXPECT_FALSE(f.DropLayoutOfOtherColumns("Pelmarindax", layout));  // the format's own IDs: kept
    EXPECT_EQ(Stored("Order"), "22,0");
    Store("Order", "0,1,2,3,4,5");
    Store("2", "-8crI");
    EXPECT_TRUE(f.DropLayoutOfOtherColumns("Pelmarindax", layout));
    EXPECT_EQ(Stored("Order"), "<missing>");
    EXPECT_EQ(Stored("2"), "<missing>");
    EXPECT_FALSE(f.DropLayoutOfOtherColumns("Pelmarindax", layout));
}

TEST_F(LayoutFixture, ColumnValues) {
    Store("26", "-8crI");
    Store("29", "10cr5.1f#0");
    Store("30", "-");  // ends before its fixed part: defaults of each step
    f.LoadLayoutFromRegistry("Pelmarindax", layout);
    EXPECT_EQ(Ids(), QList<short>({0, 22, 28, 30, 29, 2, 11, 26, 31, 32}));  // no "Order": template order
    const TListHeaderFormatCol& c26 = *ById(26);
    EXPECT_FALSE(c26.Visible);
    EXPECT_EQ(c26.Width, 8);
    EXPECT_EQ(c26.TitleAlignment, 2);
    EXPECT_EQ(c26.DataAlignment, 1);
    EXPECT_EQ(c26.NumberFormat, 1);
    EXPECT_FALSE(c26.ShowZeros);
    const TListHeaderFormatCol& c29 = *ById(29);
    EXPECT_EQ(c29.Lines[1].ChosenUnit, 0);
    EXPECT_EQ(c29.Lines[1].Text, "[m\\u3\\p/s]");
    EXPECT_EQ(c29.FormatValue(3600), "1.0");
    const TListHeaderFormatCol& c30 = *ById(30);
    EXPECT_FALSE(c30.Visible);
    EXPECT_EQ(c30.Width, 0);
    EXPECT_EQ(c30.NumberFormat, 0);
}

TEST_F(LayoutFixture, SavedLayoutReadsBack) {
    f.SwapColumns(1, 4);
    ById(22)->Visible = false;
    ById(22)->Width = 33;
    ById(28)->TitleAlignment = 1;
    ById(28)->DataAlignment = 2;
    ById(2)->ParseFormat("7.2E", 0);
    ById(11)->Lines[1].SetChosenUnit(1);  // kPa
    ById(30)->NumberFormat = 3;
    TListHeaderFormatCol& user = *ById(31);
    user.UserDefined = true;
    user.UserTitles[0] = "Q";
    user.UserTitles[1] = "[l/h]";
    user.UserFactor = 1000;
    user.UserOffset = 0;
    f.SaveLayoutToRegistry("Pelmarindax", layout);
    EXPECT_EQ(Stored("Order"), "0,29,28,30,22,2,11,26,31,32");
    EXPECT_EQ(Stored("29"), "10cr5.1f");
    EXPECT_EQ(Stored("22"), "-33lls");
    EXPECT_EQ(Stored("11"), "8cr5.0f#1");
    EXPECT_EQ(Stored("31"), "8cr5.0f@Q@[l/h]@1000@0");
    EXPECT_EQ(Stored("30"), "20llc");

    TListHeaderFormat g;
    g.LoadFormat("SectionItemsTitle");
    g.LoadLayoutFromRegistry("Pelmarindax", layout);
    ASSERT_EQ(g.ColumnCount, f.ColumnCount);
    for (short p = 0; p < f.ColumnCount; ++p) {
        const TListHeaderFormatCol &a = *f.GetColumn(p), &b = *g.GetColumn(p);
        EXPECT_EQ(a.ID, b.ID);
        EXPECT_EQ(a.RegistryValue(), b.RegistryValue());
        EXPECT_EQ(a.Visible, b.Visible);
        EXPECT_EQ(a.UserDefined, b.UserDefined);
        EXPECT_EQ(a.Lines[1].ChosenUnit, b.Lines[1].ChosenUnit);
        EXPECT_EQ(a.Lines[1].Text, b.Lines[1].Text);
    }
    EXPECT_EQ(g.GetColumn(8)->UserTitles[1], "[l/h]");
    EXPECT_EQ(g.GetColumn(8)->UserFactor, 1000.0f);
    EXPECT_EQ(g.GetColumn(8)->Lines[1].ChosenUnit, g.GetColumn(8)->Lines[1].DefaultUnit);

    // Choosing the template's unit again removes the mark at the next save.
    ById(11)->Lines[1].SetChosenUnit(0);
    f.SaveLayoutToRegistry("Pelmarindax", layout);
    EXPECT_EQ(Stored("11"), "8cr5.0f");
}

TEST_F(LayoutFixture, LoadingCreatesTheKeys) {
    Registry reg;
    EXPECT_FALSE(reg.KeyExists(Key()));
    f.LoadLayoutFromRegistry("Pelmarindax", layout);
    EXPECT_TRUE(reg.KeyExists(Key()));
    EXPECT_EQ(Ids(), QList<short>({0, 22, 28, 30, 29, 2, 11, 26, 31, 32}));
}

// A "@" in a user title once split the stored value, so that the factor read a title and the table never
// opened again. Titles with "@" are refused, saving leaves the separator out, and a damaged user part is
// ignored.
TEST_F(LayoutFixture, AtSignInUserTitlesCannotDamageTheLayout) {
    EXPECT_FALSE(TitleAcceptable("a@b"));
    EXPECT_TRUE(TitleAcceptable("[l/h]"));

    TListHeaderFormatCol& user = *ById(29);
    user.UserDefined = true;
    user.UserTitles[0] = "Q@x";
    user.UserTitles[1] = "[l/h]";
    user.UserFactor = 2.5f;
    f.SaveLayoutToRegistry("Pelmarindax", layout);
    EXPECT_EQ(Stored("29"), "10cr5.1f@Qx@[l/h]@2.5@0");

    const char* damaged[] = {"10cr5.1f@a@b@c@1000@0", "10cr5.1f@Q@[l/h]@many@0", "10cr5.1f@Q@[l/h]@1@x"};
    for (const char* value : damaged) {
        Store("29", value);
        TListHeaderFormat g;
        g.LoadFormat("SectionItemsTitle");
        EXPECT_NO_THROW(g.LoadLayoutFromRegistry("Pelmarindax", layout)) << value;
        const TListHeaderFormatCol& c = *g.GetColumn(4);
        EXPECT_FALSE(c.UserDefined) << value;
        EXPECT_EQ(c.TitleText(1), "[m\\u3\\p/h]");
        EXPECT_EQ(c.Width, 10);  // the fixed part still applies
    }
    Store("29", "10cr5.1f@Q@[l/h]@1,5@2");  // a comma is read as the decimal separator
    TListHeaderFormat g;
    g.LoadFormat("SectionItemsTitle");
    g.LoadLayoutFromRegistry("Pelmarindax", layout);
    EXPECT_TRUE(g.GetColumn(4)->UserDefined);
    EXPECT_EQ(g.GetColumn(4)->UserFactor, 1.5f);
    EXPECT_EQ(g.GetColumn(4)->UserOffset, 2.0f);
    Store("29", "10cr5.1f@Q@[l/h]");  // titles only: factor and offset stay
    g.LoadLayoutFromRegistry("Pelmarindax", layout);
    EXPECT_TRUE(g.GetColumn(4)->UserDefined);
    EXPECT_EQ(g.GetColumn(4)->UserFactor, 1.5f);
}

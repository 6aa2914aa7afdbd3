// The table component: painted header, row model and list view coupled by name, column widths and order
// from the layout, the header following horizontal scrolling, and dialog placement checked against the
// desktop.
#include "Columnstestsupport.h"
#include "foundation/Listheaderformat.h"
#include "foundation/ui/Changeheader.h"
#include "foundation/ui/Listheader.h"
#include "foundation/ui/Listrowmodel.h"
#include "foundation/ui/Listviewwithheader.h"
#include "platform/Registry.h"

#include <QApplication>
#include <QDialog>
#include <QDomDocument>
#include <QFontMetrics>
#include <QImage>
#include <QListWidget>
#include <QScrollBar>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
class ListHeaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ListHeaderXMLDocument = &doc;
        Registry reg;
        reg.DeleteKey(QStringLiteral("\\Software\\Tarvoni\\Pelmarindax\\Headers"));
    }
    void TearDown() override { ListHeaderXMLDocument = nullptr; }
    QDomDocument doc;
};

// Rows "name<i>", "\red<i>", ... one text per shown column.
class CountingSource : public TListRowSource {
public:
    explicit CountingSource(int n) : n_(n) {}
    int RowCount() const override { return n_; }
    void FillRow(int row, const TListHeaderFormat& format, TListRow& out) const override {
        for (short p = 0; p < format.ColumnCount; ++p) {
            const TListHeaderFormatCol* c = format.GetColumn(p);
            if (!c || !c->Visible) continue;
            const QString text = QStringLiteral("%1/%2").arg(c->ID).arg(row);
            if (p == 0) out.Caption = text;
            else out.SubItems << (c->ID == 29 ? QStringLiteral("\\red") + text : text);
        }
    }
    QVariant RowKey(int row) const override { return 1000 + row; }

private:
    int n_;
};
}  // namespace

TEST_F(ListHeaderTest, HeightFollowsFontAndTitleRows) {
    TListHeader header;
    const QFontMetrics fm(header.font());
    const int line = fm.height() + qMax(0, fm.leading());
    header.SetFormatName("ErrorTitle");  // one title line
    EXPECT_EQ(header.height(), line + qMax(0, fm.leading()) + 4);
    header.SetFormatName("SectionItemsTitle");  // two
    EXPECT_EQ(header.height(), 2 * line + qMax(0, fm.leading()) + 4);
    header.SetFormatName("NoSuchTitle");
    EXPECT_EQ(header.Format()->ColumnCount, 0);
}

TEST_F(ListHeaderTest, ViewCoupledByNameTakesShownColumnsOrderAndWidths) {
    {
        Registry reg;
        ASSERT_TRUE(reg.OpenKey("\\Software\\Tarvoni\\Pelmarindax\\Headers\\SectionList", true));
        reg.WriteString("Order", "0,29");
        reg.WriteString("22", "-20lls");  // hidden
        reg.WriteString("29", "14cr5.1f");
    }
    QWidget window;
    auto* header = new TListHeader(&window);
    header->setObjectName("SectionHeader");
    header->SetRegistryName("SectionList");
    header->SetFormatName("SectionItemsTitle");
    auto* view = new TListViewWithHeader(&window);
    view->SetHeaderName("Nothing");
    EXPECT_EQ(view->HeaderName(), "");
    EXPECT_EQ(view->Header(), nullptr);
    view->SetHeaderName("SectionHeader");
    EXPECT_EQ(view->HeaderName(), "SectionHeader");
    ASSERT_EQ(header->List(), view);
    header->LoadFromRegistry("Pelmarindax");

    TListRowModel* model = view->RowModel();
    ASSERT_EQ(model->columnCount(), 9);  // ten columns, one hidden
    EXPECT_EQ(model->ColumnAt(0)->ID, 0);
    EXPECT_EQ(model->ColumnAt(1)->ID, 29);
    EXPECT_EQ(model->ColumnAt(2)->ID, 28);  // 22 is hidden and takes no column
    EXPECT_EQ(view->columnWidth(0), 20 * header->CharWidth());
    EXPECT_EQ(view->columnWidth(1), 14 * header->CharWidth());

    CountingSource source(3);
    model->SetSource(&source);
    model->Refill();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(view->columnWidth(1), 14 * header->CharWidth()) << "a refill keeps the widths";
    const QModelIndex flow = model->index(2, 1);
    EXPECT_EQ(model->data(model->index(2, 0)).toString(), "0/2");  // caption is the first shown column
    EXPECT_EQ(model->data(flow).toString(), "29/2");
    EXPECT_EQ(model->data(flow, Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));
    EXPECT_EQ(model->Key(1), QVariant(1001));
    EXPECT_EQ(model->FindKey(1002), 2);
    EXPECT_EQ(model->data(model->index(0, 7)).toString(), "31/0");
    EXPECT_FALSE(model->data(model->index(0, 2), Qt::ForegroundRole).isValid());
}

TEST_F(ListHeaderTest, ColourMarksAreShownAsColours) {
    TListTable table;
    table.Header()->SetFormatName("SectionItemsTitle");
    CountingSource source(1);
    table.View()->RowModel()->SetSource(&source);
    table.View()->RowModel()->Refill();
    TListRowModel* model = table.View()->RowModel();
    const QModelIndex flow = model->index(0, 4);  // column 29 in template order
    ASSERT_EQ(model->ColumnAt(4)->ID, 29);
    EXPECT_EQ(model->data(flow).toString(), "29/0");
    EXPECT_TRUE(model->data(flow, Qt::ForegroundRole).isValid());
    EXPECT_EQ(model->CellText(0, 4), "\\red29/0");
    EXPECT_EQ(model->CellText(0, 99), "");
}

TEST_F(ListHeaderTest, HeaderFollowsHorizontalScrolling) {
    TListTable table;
    table.Header()->SetFormatName("SectionItemsTitle");
    CountingSource source(50);
    table.View()->RowModel()->SetSource(&source);
    table.View()->RowModel()->Refill();
    table.resize(300, 300);
    table.show();
    QApplication::processEvents();
    TListHeader* header = table.Header();
    const int base = header->ScrollPos();  // the view's frame: cells start that far right
    QImage before(header->size(), QImage::Format_RGB32);
    header->render(&before);

    table.View()->horizontalScrollBar()->setValue(40);
    QApplication::processEvents();
    EXPECT_EQ(header->ScrollPos(), base + 40);
    QImage after(header->size(), QImage::Format_RGB32);
    header->render(&after);
    // Every title moved 40 pixels to the left.
    EXPECT_EQ(after.copy(0, 0, 200, header->height()), before.copy(40, 0, 200, header->height()));

    table.resize(320, 300);  // a resize reads the position again
    QApplication::processEvents();
    EXPECT_EQ(header->ScrollPos(), base + table.View()->horizontalScrollBar()->value());
}

TEST(ListHeader, ColoredStringWithoutColor) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"\\redText", "Text"},   {"Text\\red", "Text\\red"}, {"\\yellowText", "\\yellowText"},
                 {"\\red\\greenText", "\\greenText"}, {"\\blue", ""}};
    for (const auto& c : cases) EXPECT_EQ(TListHeader::ColoredStringWithoutColor(c.in), c.out) << c.in;
}

TEST(ListHeader, StoredPlacementIsAppliedOnlyOnTheDesktop) {
    const auto store = [](const char* value) {
        Registry reg;
        ASSERT_TRUE(TListHeader::OpenProgramRegKey(reg, "Pelmarindax"));
        ASSERT_TRUE(reg.OpenKey("FormPosition", true));
        reg.WriteString("PlacedDialog", value);
    };
    const auto dialog = [] {
        auto d = std::make_unique<QDialog>();
        d->setObjectName("PlacedDialog");
        d->move(50, 60);
        d->resize(200, 100);
        return d;
    };
    store("-3000,-3000,400,300");
    auto off = dialog();
    TListHeader::ReadMaximalization(off.get(), "Pelmarindax");
    EXPECT_EQ(off->pos(), QPoint(50, 60));
    EXPECT_EQ(off->size(), QSize(200, 100));

    store("10,10,400,300");
    auto on = dialog();
    TListHeader::ReadMaximalization(on.get(), "Pelmarindax");
    EXPECT_EQ(on->pos(), QPoint(10, 10));
    EXPECT_EQ(on->size(), QSize(400, 300));

    on->move(20, 30);
    TListHeader::WriteMaximalization(on.get(), "Pelmarindax");
    Registry reg;
    ASSERT_TRUE(TListHeader::OpenProgramRegKey(reg, "Pelmarindax"));
    ASSERT_TRUE(reg.OpenKey("FormPosition", true));
    EXPECT_EQ(reg.ReadString("PlacedDialog"), "20,30,400,300");
}

TEST_F(ListHeaderTest, ColumnDialogFromTheHeaderRebuildsAndRefillsTheTable) {
    TListTable table;
    table.Header()->SetRegistryName("SectionList");
    table.Header()->SetFormatName("SectionItemsTitle");
    table.Header()->LoadFromRegistry("Pelmarindax");
    CountingSource source(4);
    TListRowModel* model = table.View()->RowModel();
    model->SetSource(&source);
    model->Refill();
    ASSERT_EQ(model->columnCount(), 10);

    // The dialog runs modally: a scripted user hides the second column and confirms.
    bool ran = false;
    const auto answer = [&ran](bool ok) {
        QTimer::singleShot(0, [&ran, ok] {
            auto* dialog = qobject_cast<TChangeHeaderForm*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            ran = true;
            dialog->ColumnsList->item(1)->setCheckState(Qt::Unchecked);
            if (ok) dialog->OKClick();
            else dialog->reject();
        });
    };
    answer(false);
    EXPECT_FALSE(table.View()->EditColumns());
    EXPECT_TRUE(ran);
    EXPECT_EQ(model->columnCount(), 10);
    EXPECT_EQ(model->rowCount(), 4);

    ran = false;
    answer(true);
    EXPECT_TRUE(table.View()->EditColumns());
    EXPECT_TRUE(ran);
    ASSERT_EQ(model->columnCount(), 9);
    EXPECT_EQ(model->rowCount(), 4) << "refilled from the source";
    EXPECT_EQ(model->CellText(3, 1), "28/3");
    EXPECT_EQ(table.View()->columnWidth(1), 15 * table.Header()->CharWidth());

    // The layout and the dialog's placement are stored.
    TListHeaderFormat stored;
    stored.LoadFormat("SectionItemsTitle");
    stored.LoadLayoutFromRegistry("Pelmarindax", "SectionList");
    EXPECT_FALSE(stored.GetColumn(1)->Visible);
    Registry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Tarvoni\\Pelmarindax\\FormPosition", true));
    EXPECT_TRUE(reg.ValueExists("ChangeHeaderForm"));
}

// The column dialog driven by scripted input: showing, hiding, ordering and formatting columns, storing the
// layout on OK, restoring the format on Cancel, and refusing bad entries without changing anything.
#include "Columnstestsupport.h"
#include "foundation/Listheaderformat.h"
#include "foundation/Vqlanguages.h"
#include "foundation/ui/Changeheader.h"
#include "platform/Exception.h"
#include "platform/Messagebox.h"
#include "platform/Registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDomDocument>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {
class ChangeHeaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The global pointer refers to a member of the fixture, so TearDown must clear it, or it
        // would dangle once the fixture is destroyed.
        ListHeaderXMLDocument = &doc;
        Registry reg;
        // A layout left by an earlier test would make StoredLayoutExists true and spoil the checks
        // that nothing was stored.
        reg.DeleteKey(QStringLiteral("\\Software\\Tarvoni\\Pelmarindax\\Headers\\DialogTest"));
        format.LoadFormat("SectionItemsTitle");
    }
    void TearDown() override { ListHeaderXMLDocument = nullptr; }

    // The whole layout of the format as the registry would hold it.
    static QStringList Layout(const TListHeaderFormat& f) {
        QStringList out;
        // Each entry joins the column's ID and its registry form, in display order, so comparing
        // two lists detects a changed order as well as changed settings.
        for (short p = 0; p < f.ColumnCount; ++p) out << QString::number(f.GetColumn(p)->ID) + "=" + f.GetColumn(p)->RegistryValue();
        return out;
    }
    static bool StoredLayoutExists() {
        Registry reg;
        // A key that opens is not enough; a layout counts as stored when the key holds the Order
        // value.
        return reg.OpenKey("\\Software\\Tarvoni\\Pelmarindax\\Headers\\DialogTest", true) && reg.ValueExists("Order");
    }
    static void Select(TChangeHeaderForm& d, int row) {
        d.ColumnsList->setCurrentRow(row);
        // ClickEvent is called directly, so an exception from it reaches the test instead of
        // ending in a message box as with the list's own signal.
        d.ClickEvent();
    }

    QDomDocument doc;
    TListHeaderFormat format;
};
}  // namespace

TEST_F(ChangeHeaderTest, FirstColumnIsFixedAndMovesCarryTheirCheckMarks) {
    TChangeHeaderForm d(&format, nullptr, QFont(), "DialogTest", "Pelmarindax");
    ASSERT_EQ(d.ColumnsList->count(), 10);
    EXPECT_FALSE(d.TitleAlignment->isEnabled());
    EXPECT_FALSE(d.MoveUpButton->isEnabled());
    EXPECT_FALSE(d.MoveDownButton->isEnabled());
    EXPECT_TRUE(d.Units->isHidden()) << "the name column has no unit";

    Select(d, 1);
    EXPECT_TRUE(d.TitleAlignment->isEnabled());
    EXPECT_FALSE(d.MoveUpButton->isEnabled()) << "the second column cannot take the first one's place";
    EXPECT_TRUE(d.MoveDownButton->isEnabled());

    Select(d, 2);  // column 28
    d.ColumnsList->item(2)->setCheckState(Qt::Unchecked);
    // Row 2 changes places with row 1. Column 28 takes its cleared check mark to row 1, column 22
    // arrives checked in row 2, and the selection follows the moved column.
    d.MoveUpButtonClick();
    EXPECT_EQ(d.SelectedPosition(), 1);
    EXPECT_EQ(d.ColumnsList->currentRow(), 1);
    EXPECT_EQ(d.ColumnsList->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(d.ColumnsList->item(2)->checkState(), Qt::Checked);
    // The order in the format changes with the click itself, before OK. That is why Cancel has
    // something to undo.
    EXPECT_EQ(format.GetColumn(1)->ID, 28);
    EXPECT_EQ(format.GetColumn(2)->ID, 22);

    d.OKClick();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_FALSE(format.GetColumn(1)->Visible);
    // A fresh format gets the defaults first and then the stored layout on top, so equality means
    // that the registry holds every change.
    TListHeaderFormat stored;
    stored.LoadFormat("SectionItemsTitle");
    stored.LoadLayoutFromRegistry("Pelmarindax", "DialogTest");
    EXPECT_EQ(Layout(stored), Layout(format));
}

TEST_F(ChangeHeaderTest, FieldsAreStoredAndWidthsBelowThreeBecomeThree) {
    TChangeHeaderForm d(&format, nullptr, QFont(), "DialogTest", "Pelmarindax");
    Select(d, 4);  // column 29, "5.1f", m3/h
    ASSERT_FALSE(d.Units->isHidden());
    d.Width->setText("2-1");  // an expression, through the numeric input
    // The radio buttons are reached by their order among the group's children, so this test
    // depends on the order in which the dialog creates them.
    d.DataAlignment->findChildren<QRadioButton*>().at(0)->setChecked(true);
    d.FloatFormat->findChildren<QRadioButton*>().at(1)->setChecked(true);
    d.Precision->setText("7");
    d.Digits->setText("2");
    d.ShowZero->setChecked(false);
    d.Units->setCurrentIndex(3);  // l/s
    // The unit reaches the second title line at once, without waiting for OK.
    d.UnitsChange();
    EXPECT_EQ(format.GetColumn(4)->Lines[1].Text, "[l/s]");
    d.OKClick();
    const TListHeaderFormatCol* c = format.GetColumn(4);
    // The leading 3 is the width: "2-1" evaluates to 1, which is raised to 3. The 7.2 comes from
    // the precision and digits entered above.
    EXPECT_EQ(c->RegistryValue(), "3cl7.2E#3");
}

TEST_F(ChangeHeaderTest, CancelRestoresEverythingAndStoresNothing) {
    // The snapshot is taken before the dialog exists, so it holds the state that Cancel has to
    // bring back.
    const QStringList before = Layout(format);
    {
        TChangeHeaderForm d(&format, nullptr, QFont(), "DialogTest", "Pelmarindax");
        Select(d, 3);
        d.Width->setText("44");
        d.MoveUpButtonClick();
        Select(d, 4);
        d.Units->setCurrentIndex(0);
        d.UnitsChange();
        d.UserDefined->setChecked(true);
        d.UserDefinedClick();
        // Without this check the comparison after reject would prove nothing, because the edits
        // might never have reached the format.
        EXPECT_NE(Layout(format), before);
        d.reject();
    }
    EXPECT_EQ(Layout(format), before);
    EXPECT_FALSE(StoredLayoutExists());
}

TEST_F(ChangeHeaderTest, UserFactorAndOffsetSurviveOkWithoutEdit) {
    TListHeaderFormatCol* flow = format.GetColumn(4);
    flow->UserDefined = true;
    flow->UserTitles[0] = "Q";
    flow->UserTitles[1] = "[l/h]";
    // Neither 1/3 nor -273.15 is exact as a float. If OK parsed the displayed text again, rounding
    // could change them, so fields that were not edited must keep their stored values bit for bit.
    flow->UserFactor = 1.0f / 3.0f;
    flow->UserOffset = -273.15f;
    const QStringList before = Layout(format);
    TChangeHeaderForm d(&format, nullptr, QFont(), "", "Pelmarindax");
    Select(d, 4);
    EXPECT_TRUE(d.Factor->isEnabled());
    d.OKClick();
    EXPECT_EQ(flow->UserFactor, 1.0f / 3.0f);
    EXPECT_EQ(flow->UserOffset, -273.15f);
    EXPECT_EQ(Layout(format), before);
    EXPECT_FALSE(StoredLayoutExists()) << "no layout name: nothing is stored";
}

TEST_F(ChangeHeaderTest, RefusedEntriesKeepTheDialogOpenAndChangeNothing) {
    // The object catches message boxes and records them, so the test can read their text and does
    // not wait for a click.
    ScriptedMessageBoxes boxes;
    const QStringList before = Layout(format);
    TChangeHeaderForm d(&format, nullptr, QFont(), "DialogTest", "Pelmarindax");
    Select(d, 4);
    // Each row spoils one field: text that is no number, a value out of range, a fraction where a
    // whole number is needed, an unfinished expression, or a title with a refused character.
    const struct {
        QLineEdit* field;
        const char* text;
    } bad[] = {{d.Width, "abc"}, {d.Width, "100000"}, {d.Width, "7,5"}, {d.Precision, "0"}, {d.Digits, "x"},
               {d.Digits, "19"}, {d.Factor, "2*"}, {d.FirstLine, "a@b"}};
    for (const auto& b : bad) {
        // All the fields get good values first, so the exception can come just from the one
        // spoiled afterwards and not from the round before.
        d.Width->setText("12");
        d.Precision->setText("5");
        d.Digits->setText("1");
        d.UserDefined->setChecked(true);
        d.UserDefinedClick();
        d.Factor->setText("1000");
        d.FirstLine->setText("Q");
        b.field->setText(b.text);
        EXPECT_THROW(d.OKClick(), Exception) << b.text;
        EXPECT_NE(d.result(), QDialog::Accepted) << b.text;
        // The width field holds a valid 12 in the rounds that spoil another field, yet the format
        // keeps 10: all entries are checked before any is stored.
        EXPECT_EQ(format.GetColumn(4)->Width, 10) << b.text;
        EXPECT_FALSE(format.GetColumn(4)->UserFactor == 1000.0f) << b.text;
    }
    // A click on another column is refused too: the list goes back to the column being edited.
    d.Width->setText("abc");
    boxes.Clear();
    d.ColumnsList->setCurrentRow(2);  // the list's own signal runs the click, guarded
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_TRUE(boxes.Messages()[0].text.endsWith("abc"));
    EXPECT_EQ(d.ColumnsList->currentRow(), 4);
    // The list row and the dialog's own position must both go back; if they differed, the fields
    // would be written to the wrong column.
    EXPECT_EQ(d.SelectedPosition(), 4);
    d.reject();
    EXPECT_EQ(Layout(format), before);
    EXPECT_FALSE(StoredLayoutExists());
}

TEST_F(ChangeHeaderTest, FirstColumnStaysShown) {
    ScriptedMessageBoxes boxes;
    TVQLanguages languages;
    languages.SetTextForTest("ID_NEEDFIRSTCOLUMN", "first column needed");
    TChangeHeaderForm d(&format, nullptr, QFont(), "DialogTest", "Pelmarindax");
    d.ColumnsList->item(0)->setCheckState(Qt::Unchecked);
    d.OKClick();
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "first column needed");
    EXPECT_TRUE(format.GetColumn(0)->Visible);
    // Unlike a refused entry, this does not keep the dialog open: the message appears, the first
    // column is shown again and OK goes through.
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

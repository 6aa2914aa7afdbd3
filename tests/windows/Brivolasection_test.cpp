// The section editor: fields bound to the section and its element, the device tree, the chart, duct
// pieces, refused values, network mode, and the entry points that store an edit as one step.
#include "windows/Brivolasection.h"

#include "app/Apptest.h"
#include "devicedb/Brivolaitem.h"
#include "devicedb/Dbcachemap.h"
#include "devicedb/Devicedbfixture.h"
#include "devicedb/Devicedbset.h"
#include "devicedb/Devicedbxml.h"
#include "devicedb/Mydevicedb.h"
#include "foundation/Listheaderformat.h"
#include "foundation/Vqlanguages.h"
#include "foundation/ui/Changeheader.h"
#include "foundation/ui/Linechart.h"
#include "foundation/ui/Listheader.h"
#include "foundation/ui/Listrowmodel.h"
#include "foundation/ui/Listviewwithheader.h"
#include "platform/Messagebox.h"
#include "platform/Numberformat.h"
#include "project/Myprojektdb.h"
#include "project/Programsettings.h"
#include "project/Projecthost.h"
#include "project/Projektoptions.h"
#include "project/Section.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDomDocument>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cmath>

namespace {
// Stands in for the program's host in network mode: the flag is the part the editor test looks at,
// so the window callbacks stay empty.
class NetworkHost : public TProjectHost {
public:
    bool IsNetworkMode() const override { return true; }
    void SetSaveEnabled(bool) override {}
    void ResetChildWindows() override {}
    void RefreshChildWindows() override {}
};

// The editor reaches the device database, the device set, the column titles and the project
// options through globals. SetUp points these at the fixture's own members and TearDown clears
// them again, so a test that needs another global, such as the project host, has to put that one
// back itself.
class SectionEditor : public ::testing::Test {
protected:
    void SetUp() override {
        ListHeaderXMLDocument = &titles;
        devices = std::make_unique<TDeviceDataModuleForm>(dir.filePath("db"), kDeviceDatabaseFileName);
        DeviceStore = devices.get();
        QFile source(SourceDir() + "/examples/devicedb/Starter.xml");
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        // A failed ASSERT here ends SetUp early: googletest then skips the test body but still
        // runs TearDown, which therefore has to cope with `set` and `DeviceSet` not having been
        // filled.
        ASSERT_GT(ImportDeviceXml(*devices, source.readAll()), 1);
        set = std::make_unique<DeviceDBSet>(true);
        DeviceSet = set.get();
        CurrentProjektOptions = &options;
    }
    // Runs while the members are still alive. The globals are raw pointers, so they must be
    // cleared here, before the members behind them are destroyed.
    void TearDown() override {
        CurrentProjektOptions = nullptr;
        DeviceSet = nullptr;
        TDBCacheBase::ClearAll();
        DeviceStore = nullptr;
        ListHeaderXMLDocument = nullptr;
        // A hook set by one test would otherwise still answer the section dialogs of the next one.
        SetSectionDialogHook(nullptr);
    }

    // The base case: a closed window between two named points. Its element name is that of a size
    // in the imported device database, so the editor finds it and reports no missing element. The
    // length of 7.8 m equals the perimeter of a 2.4 by 1.5 m window, 2 * (2.4 + 1.5).
    static TNormalSection Window() {
        TNormalSection s;
        s.SetNameAndId("Nappali ablak", 1);
        s.SetGroup("Földszint", 2);
        THydraulic& h = s.Hydraulic;
        h.Points[0].SetName("Külső");
        h.Points[1].SetName("Nappali");
        h.Type = THydraulic::Opening;
        h.Name = "Ablak 240x150";
        // Two leakage values for one gap: this one counts while the opening is closed, the next
        // while it is opened. They lie far apart, so a chart drawn with the wrong one is noticed.
        h.a12 = 0.3f;
        h.Openeda12 = 25;
        h.l = 7.8f;
        h.TemperatureSymbol = "20";
        h.Temperature = 20;
        return s;
    }
    // A chimney made from the window, so the gap values stay in the element unused. It has no duct
    // pieces; tests that need some add them.
    static TNormalSection Shaft() {
        TNormalSection s = Window();
        s.Hydraulic.Type = THydraulic::Chimney;
        s.Hydraulic.Name = "Falazott kürtő 25x25";
        s.Hydraulic.h = 4.5f;
        return s;
    }
    // Searches all levels and gives the first match, or null when the text is absent.
    static QTreeWidgetItem* FindNode(QTreeWidget* tree, const QString& text) {
        const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Sizes are looked up under their own item, not in the whole tree, because a text such as
    // "200" could stand under several items. An unknown item gives null as well: the loop
    // condition tests `node` before using it.
    static QTreeWidgetItem* SizeNode(QTreeWidget* tree, const QString& item, const QString& size) {
        QTreeWidgetItem* node = FindNode(tree, item);
        for (int i = 0; node && i < node->childCount(); ++i)
            if (node->child(i)->text(0) == size) return node->child(i);
        return nullptr;
    }
    // Acts as a user who types and leaves the field. setText alone does not raise editingFinished,
    // so the signal is emitted by hand.
    static void Leave(QLineEdit* edit, const QString& text) {
        edit->setText(text);
        emit edit->editingFinished();
    }

    // Members are destroyed in reverse order, so `set`, declared after `devices`, goes first,
    // while the store still exists.
    TVQLanguages languages;
    QDomDocument titles;
    QTemporaryDir dir;
    std::unique_ptr<TDeviceDataModuleForm> devices;
    std::unique_ptr<DeviceDBSet> set;
    TProjektOptions options;
    ScriptedMessageBoxes boxes;
};
}  // namespace

TEST_F(SectionEditor, OpensOnAWindowWithEveryFieldBound) {
    TNormalSection section = Window();
    section.Comment = "Kétszárnyú";
    // Makes the chart use the opened value 25 instead of 0.3; the curve checked further down
    // depends on it.
    section.Hydraulic.IsOpened = 1;
    TBrivolaSectionModifyForm form(&section, nullptr);
    EXPECT_EQ(form.windowTitle(), "Földszint - Nappali ablak");
    EXPECT_EQ(form.NodeName1->text(), "Külső");
    EXPECT_EQ(form.NodaName2->text(), "Nappali");
    EXPECT_EQ(form.CreatedNodeName1->text(), "Külső");
    EXPECT_EQ(form.NameEdit->text(), "Ablak 240x150");
    // The field has to show the short form: the float nearest to 0.3, written with all its digits,
    // would read 0.300000012.
    EXPECT_EQ(form.a->text(), "0.3");
    EXPECT_EQ(form.Openeda->text(), "25");
    EXPECT_EQ(form.l->text(), "7.8");
    EXPECT_TRUE(form.IsOpened->isChecked());
    EXPECT_EQ(form.Comment->text(), "Kétszárnyú");
    EXPECT_EQ(form.Temperature->currentText(), "20");
    EXPECT_GT(form.Temperature->count(), 0);  // the project's symbols
    EXPECT_TRUE(form.MissingElement().isEmpty());
    EXPECT_FALSE(form.RoundResist->text().isEmpty());
    EXPECT_FALSE(form.WindowPanel->isHidden());
    EXPECT_TRUE(form.TunnelPanel->isHidden());
    EXPECT_TRUE(form.PolinomPanel->isHidden());
    EXPECT_FALSE(form.PageControl->isTabVisible(form.PageControl->indexOf(form.SectionsListTabSheet)));

    // The chart: 41 points from -100 to 100 m³/h, the loss of the element at each.
    const auto& points = form.Chart1->Points();
    ASSERT_EQ(points.size(), TBrivolaSectionModifyForm::kChartPoints);
    EXPECT_EQ(points.front().x(), -100);
    EXPECT_EQ(points[1].x(), -95);
    EXPECT_EQ(points.back().x(), 100);
    // The opened window's gap law, Δp = (V / (a·l))^1.5, with a = 25 m³/h per m at 1 Pa and l = 7.8 m.
    EXPECT_NEAR(points.back().y(), std::pow(100 / (25 * 7.8), 1.5), 1e-4);
    // 41 points make 40 steps of 5, so index 30 lies at -100 + 30 * 5 = 50 m³/h. The loss there is
    // (50 / 195)^1.5, about 0.130, against about 0.367 at 100.
    EXPECT_NEAR(points[30].y(), std::pow(50 / (25 * 7.8), 1.5), 1e-4);
    // The loss takes the sign of the flow: the same amount of air in the other direction gives the
    // same loss, negated.
    EXPECT_NEAR(points.front().y(), -points.back().y(), 1e-9);

    // The device tree holds the air-path elements, each with its sizes.
    QTreeWidgetItem* size = SizeNode(form.DatabaseTree, "Ablak", "120x150");
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->data(0, Qt::UserRole).toInt(), -1);
    EXPECT_NE(SizeNode(form.DatabaseTree, "Tetőventilátor", "315"), nullptr);
    // The sizes in the order of the element's list, the elements and groups by name.
    QStringList sizes;
    for (int i = 0; i < size->parent()->childCount(); ++i) sizes << size->parent()->child(i)->text(0);
    EXPECT_EQ(sizes, (QStringList{"240x150", "120x150", "120x120", "60x90"}));
    QTreeWidgetItem* groups = form.DatabaseTree->topLevelItem(0);
    // At least three groups, so that the loop below has more than one pair of neighbours to
    // compare.
    ASSERT_GT(groups->childCount(), 2);
    // Strictly less, so two groups of the same name would fail too.
    for (int i = 1; i < groups->childCount(); ++i) EXPECT_LT(groups->child(i - 1)->text(0), groups->child(i)->text(0));
}

TEST_F(SectionEditor, ChartRangeIsExchangedAndComputedByIndex) {
    TNormalSection section = Window();
    TBrivolaSectionModifyForm form(&section, nullptr);
    struct Case { QString vmin, vmax; qsizetype points; double first, last; };
    // The first range is given backwards and must come out ascending, an empty range gives no
    // points, and "2*20" shows that the limits may be expressions. In the third case the range of
    // 4 is cut into steps of 0.1, while neighbouring floats from 16777216 up are 2 apart: adding
    // the step to a float would stay on one value, so x must come from the index in double
    // precision.
    const Case cases[] = {
        {"100", "-100", 41, -100, 100},
        {"50", "50", 0, 0, 0},
        {"16777216", "16777220", 41, 16777216, 16777220},  // steps far below the values' float resolution
        {"0", "2*20", 41, 0, 40},
    };
    for (const Case& c : cases) {
        form.Vmin->setText(c.vmin);
        form.Vmax->setText(c.vmax);
        // Called directly, because setText on the limits raises no editingFinished.
        form.DrawCharacteristic();
        const auto& points = form.Chart1->Points();
        ASSERT_EQ(points.size(), c.points) << c.vmin.toStdString();
        // front() and back() may not be called on an empty list.
        if (points.isEmpty()) continue;
        EXPECT_EQ(points.front().x(), c.first);
        EXPECT_EQ(points.back().x(), c.last);
        // Strict growth shows up points that rounding has made equal, which the two end values
        // alone would not reveal.
        for (qsizetype i = 1; i < points.size(); ++i) EXPECT_GT(points[i].x(), points[i - 1].x());
    }
}

TEST_F(SectionEditor, FieldsAreTakenAndBadValuesRefusedWithTheFocusKept) {
    TNormalSection section = Window();
    TBrivolaSectionModifyForm form(&section, nullptr);
    // Focus can be checked only in a shown window that is the active one; without these two lines
    // focusWidget() would give null.
    form.show();
    QApplication::setActiveWindow(&form);
    // Set without leaving the field. Leaving the length field next has to store this text as well,
    // since one finished edit reads the other controls too.
    form.Comment->setText("új");
    Leave(form.l, "2*3");
    EXPECT_EQ(section.Hydraulic.l, 6);
    EXPECT_EQ(section.Comment, "új");

    // "abc" is no number at all; "-1" is one, but out of range for a leakage. In both cases the
    // section keeps its old value.
    for (const char* bad : {"abc", "-1"}) {
        Leave(form.a, bad);
        EXPECT_EQ(section.Hydraulic.a12, 0.3f) << bad;
        EXPECT_FALSE(form.StatusBar->currentMessage().isEmpty()) << bad;
        EXPECT_EQ(QApplication::focusWidget(), form.a) << bad;
        // Cleared so that the second bad value has to bring its own message and cannot pass on the
        // first one's.
        form.StatusBar->clearMessage();
    }
    // A good value typed beside a bad temperature. It is expected in the section once the
    // temperature has been mended too.
    form.a->setText("0.5");
    form.Temperature->setCurrentText("Nincs ilyen szimbólum");
    EXPECT_FALSE(form.ReadControls());
    EXPECT_EQ(QApplication::focusWidget(), form.Temperature);
    EXPECT_TRUE(boxes.Messages().empty());  // refused in the status line, no box while typing
    // The temperature may be a symbol of the project or a plain number; the number serves when the
    // options hold no symbols.
    form.Temperature->setCurrentText(options.TemperatureSymbols.empty() ? QString("15") : options.TemperatureSymbols[0].Name);
    EXPECT_TRUE(form.ReadControls());

    // Another type keeps what the element holds for the opening.
    form.BrivolaType->findChild<QRadioButton*>("BrivolaType1")->click();
    EXPECT_EQ(section.Hydraulic.Type, THydraulic::Fan);
    EXPECT_EQ(section.Hydraulic.a12, 0.5f);
    EXPECT_EQ(section.Hydraulic.l, 6);
    EXPECT_TRUE(form.WindowPanel->isHidden());
    EXPECT_FALSE(form.PolinomPanel->isHidden());

    form.OKClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(SectionEditor, ValuesNoBuildingHasAreRefusedNamingTheField) {
    // The placeholders are the field's label, the refused value and, for lengths, the limit. With
    // these texts the test sees each argument arrive in its place.
    languages.SetTextForTest("IDS_BELOWABSOLUTEZERO", "%1: %2 °C below absolute zero");
    languages.SetTextForTest("IDS_LENGTHOUTOFRANGE", "%1: %2 m beyond %3 m");
    // Two sections, because the gap length belongs to an opening and the height to a chimney.
    TNormalSection window = Window(), shaft = Shaft();
    struct Case {
        TNormalSection* section;
        // A pointer to member rather than a widget, since the form is built anew for each case.
        QLineEdit* TBrivolaSectionModifyForm::*field;  // null: the temperature
        const char* text;
        const char* message;
    };
    // The value comes back in the program's own number format, so 1e30 is reported as 1E30. The
    // length limit holds for the magnitude: -20000 is refused with the same text as a value that
    // is too large.
    const Case cases[] = {
        {&window, nullptr, "-300", "Hőmérséklet: -300 °C below absolute zero"},
        {&window, &TBrivolaSectionModifyForm::l, "1e30", "Résméret: 1E30 m beyond 10000 m"},
        {&shaft, &TBrivolaSectionModifyForm::TunnelHeight, "-20000", "Magasság: -20000 m beyond 10000 m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A copy to compare with, since the form works directly on the section it is given.
        const TNormalSection before = *c.section;
        TBrivolaSectionModifyForm form(c.section, nullptr);
        form.show();
        QApplication::setActiveWindow(&form);
        QWidget* field = c.field ? static_cast<QWidget*>(form.*c.field) : form.Temperature;
        if (c.field)
            (form.*c.field)->setText(c.text);
        else
            form.Temperature->setCurrentText(c.text);
        EXPECT_FALSE(form.ReadControls());
        EXPECT_EQ(form.StatusBar->currentMessage(), QString::fromUtf8(c.message));
        EXPECT_EQ(QApplication::focusWidget(), field);
        // OK has to check the fields again and leave the dialog open, even though ReadControls has
        // already refused them.
        form.OKClick();
        EXPECT_NE(form.result(), QDialog::Accepted);
        EXPECT_EQ(c.section->Hydraulic.l, before.Hydraulic.l);
        EXPECT_EQ(c.section->Hydraulic.h, before.Hydraulic.h);
        EXPECT_EQ(c.section->Hydraulic.TemperatureSymbol, before.Hydraulic.TemperatureSymbol);
    }
    // Absolute zero itself and a tall building are accepted.
    TBrivolaSectionModifyForm form(&shaft, nullptr);
    // Exactly on the limit, so the comparison in the editor has to let equality through. The shaft
    // can be used again here because the refused edits left it unchanged.
    form.Temperature->setCurrentText("-273.15");
    form.TunnelHeight->setText("828");
    EXPECT_TRUE(form.ReadControls());
    EXPECT_FLOAT_EQ(shaft.Hydraulic.h, 828);
}

TEST_F(SectionEditor, OkRefusesASectionWithoutBothEndPoints) {
    languages.SetTextForTest("IDS_NOENDPOINT", "both end points");
    // One end is blanked per round while the other keeps its name, so the focus shows which of the
    // two was found missing.
    for (int end = 0; end < 2; ++end) {
        TNormalSection section = Window();
        TBrivolaSectionModifyForm form(&section, nullptr);
        form.show();
        QApplication::setActiveWindow(&form);
        QLineEdit* edit = end == 0 ? form.NodeName1 : form.NodaName2;
        // Blanks count as no name.
        edit->setText("  ");
        form.OKClick();
        EXPECT_NE(form.result(), QDialog::Accepted) << end;
        EXPECT_EQ(form.StatusBar->currentMessage(), "both end points");
        EXPECT_EQ(QApplication::focusWidget(), edit);
    }
}

TEST_F(SectionEditor, ASealedOpeningDrawsNoCurveAndSaysItIsSealed) {
    languages.SetTextForTest("IDS_SEALEDOPENING", "sealed");
    TNormalSection section = Window();
    TBrivolaSectionModifyForm form(&section, nullptr);
    // The counterpart first: the same closed window with a leakage of 0.3 has a full curve, so the
    // empty chart below is due to the zero.
    form.DrawCharacteristic();
    EXPECT_EQ(form.Chart1->Points().size(), TBrivolaSectionModifyForm::kChartPoints);
    Leave(form.a, "0");  // closed, and the closed gap passes nothing
    EXPECT_TRUE(form.Chart1->Points().isEmpty());
    EXPECT_EQ(form.StatusBar->currentMessage(), "sealed");
    form.IsOpened->click();  // opened, it passes air again
    EXPECT_EQ(form.Chart1->Points().size(), TBrivolaSectionModifyForm::kChartPoints);
}

TEST_F(SectionEditor, DoubleClickOnASizeCopiesItsData) {
    TNormalSection section = Window();
    TBrivolaSectionModifyForm form(&section, nullptr);
    form.DatabaseTreeDblClick(FindNode(form.DatabaseTree, "Tetőventilátor"));  // an item node: nothing
    EXPECT_EQ(section.Hydraulic.Type, THydraulic::Opening);

    // The copied name is the device's own, "Tetőventilátor TV-200", and not put together from the
    // texts of the two tree nodes.
    form.DatabaseTreeDblClick(SizeNode(form.DatabaseTree, "Tetőventilátor", "200"));
    // A reference into the section, so the checks after the later double clicks see the new data
    // without fetching it again.
    const THydraulic& h = section.Hydraulic;
    EXPECT_EQ(h.Type, THydraulic::Fan);
    EXPECT_EQ(h.Name, "Tetőventilátor TV-200");
    EXPECT_EQ(h.c[0], -180);
    EXPECT_FLOAT_EQ(h.c[2], 0.001f);
    EXPECT_EQ(h.Limit, 400);
    EXPECT_EQ(h.InitialVolumeFlow, 200);
    // With the default range index 20 is the middle of the chart, -100 + 20 * 5 = 0 m³/h, where
    // the loss is the constant term c[0].
    EXPECT_EQ(form.Chart1->Points().size(), TBrivolaSectionModifyForm::kChartPoints);
    EXPECT_NEAR(form.Chart1->Points()[20].y(), -180, 1e-9);  // the fan raises the pressure at no flow

    // From a fan back to an opening: type, name and gap values must all be replaced. The 6.2 m is
    // the perimeter of a 1.0 by 2.1 m door.
    form.DatabaseTreeDblClick(SizeNode(form.DatabaseTree, "Ajtó", "100x210"));
    EXPECT_EQ(h.Type, THydraulic::Opening);
    EXPECT_EQ(h.Name, "Ajtó 100x210");
    EXPECT_EQ(h.a12, 1);
    EXPECT_EQ(h.Openeda12, 150);
    EXPECT_FLOAT_EQ(h.l, 6.2f);

    // A chimney size fills the entry fields for a duct piece, with the 20 cm side shown in metres
    // as 0.2.
    form.DatabaseTreeDblClick(SizeNode(form.DatabaseTree, "Falazott kürtő", "20x20"));
    EXPECT_EQ(h.Type, THydraulic::Chimney);
    EXPECT_TRUE(form.IsSquare->isChecked());
    EXPECT_EQ(form.SectionA->text(), "0.2");
    EXPECT_TRUE(h.SubElements.empty());  // added only by the Add button
    EXPECT_FALSE(form.TunnelPanel->isHidden());
}

TEST_F(SectionEditor, DuctPiecesAreAddedMovedAndDeleted) {
    TNormalSection section = Shaft();
    TBrivolaSectionModifyForm form(&section, nullptr);
    form.show();
    QApplication::setActiveWindow(&form);
    // No row is selected yet, so there is nothing to move or delete.
    EXPECT_FALSE(form.MoveUpButton->isEnabled());
    EXPECT_FALSE(form.DeleteButton->isEnabled());
    form.SectionName->setText("hibás");
    form.IsCircle->setChecked(true);
    // The other entry fields get valid values, so the refusal and the focus can come only from the
    // diameter.
    form.SectionD->setText("0");  // a measure must be greater than 0
    form.SectionLength->setText("1");
    form.SectionRoughness->setText("1");
    form.SectionResistValue->setText("0");
    form.AddSectionClick();
    EXPECT_TRUE(section.Hydraulic.SubElements.empty());
    EXPECT_EQ(QApplication::focusWidget(), form.SectionD);

    // Length, roughness and resistance are not typed again: what was entered for the refused piece
    // has to remain usable for the next three.
    for (const char* name : {"A", "B", "C"}) {
        form.SectionName->setText(name);
        form.SectionD->setText("0.15");
        form.AddSectionClick();
    }
    // Reads the order from the section itself, not from the list on screen, and anew at each call
    // because it holds a reference.
    auto names = [&section] {
        QStringList out;
        for (const SectionSubType& p : section.Hydraulic.SubElements) out << p.FullName;
        return out;
    };
    ASSERT_EQ(names(), (QStringList{"A", "B", "C"}));
    TListRowModel& rows = *form.SectionsList->RowModel();
    // ClearAndSelect with Rows leaves exactly one whole row selected, whatever was selected
    // before.
    const auto select = [&](int row) {
        form.SectionsList->selectionModel()->select(rows.index(row, 0),
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    EXPECT_EQ(rows.rowCount(), 3);
    EXPECT_EQ(rows.CellText(0, 0), "A");
    EXPECT_EQ(form.PageControl->currentWidget(), form.SectionsListTabSheet);

    select(2);
    EXPECT_TRUE(form.MoveUpButton->isEnabled());
    EXPECT_FALSE(form.MoveDownButton->isEnabled());
    // The selection has to travel with the piece: C goes from row 2 to row 1, and the move down
    // that follows, with no new selection, must take C back.
    form.MoveUpButtonClick();
    EXPECT_EQ(names(), (QStringList{"A", "C", "B"}));
    form.MoveDownButtonClick();
    EXPECT_EQ(names(), (QStringList{"A", "B", "C"}));

    // The answer is queued before the click, because the question is asked and answered inside
    // DeleteButtonClick.
    boxes.Answer(MessageBoxResult::No);
    form.DeleteButtonClick();
    EXPECT_EQ(names().size(), 3);
    boxes.Answer(MessageBoxResult::Yes);
    form.DeleteButtonClick();
    EXPECT_EQ(names(), (QStringList{"A", "B"}));
    ASSERT_EQ(form.SectionsList->SelectedRows(), QList<int>{1});
    EXPECT_EQ(rows.CellText(1, 0), "B");  // the new last row
    // After A is deleted, B moves up to row 0. The second delete selects nothing anew, so it works
    // only if the selection stays on that row.
    select(0);
    boxes.Answer(MessageBoxResult::Yes);
    form.DeleteButtonClick();
    boxes.Answer(MessageBoxResult::Yes);
    form.DeleteButtonClick();
    EXPECT_TRUE(section.Hydraulic.SubElements.empty());
    EXPECT_TRUE(form.SectionsList->SelectedRows().isEmpty());
    EXPECT_FALSE(form.DeleteButton->isEnabled());
}

TEST_F(SectionEditor, AMissingElementIsNamedAndItsDataKept) {
    TNormalSection section = Window();
    // A name the imported database does not hold, as when an element was removed after the section
    // had been made.
    section.Hydraulic.Name = "Régi ablak 90x90";
    const THydraulic before = section.Hydraulic;
    TBrivolaSectionModifyForm form(&section, nullptr);
    EXPECT_EQ(form.MissingElement(), "Régi ablak 90x90");
    EXPECT_TRUE(form.StatusBar->currentMessage().contains("Régi ablak 90x90"));
    // The fields are filled from the section's own copy of the data, so they do not need the
    // database entry.
    EXPECT_EQ(form.a->text(), "0.3");
    form.OKClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(section.Hydraulic.Name, before.Name);
    EXPECT_EQ(section.Hydraulic.a12, before.a12);
    EXPECT_EQ(section.Hydraulic.l, before.l);
}

TEST_F(SectionEditor, NetworkModeLocksTheExclusionAndTheConnections) {
    NetworkHost host;
    // Installed before the form is built, as the form is checked right after its construction. The
    // previous host is kept to be put back.
    TProjectHost* previous = SetProjectHost(&host);
    TNormalSection section = Window();
    {
        // In a block of its own, so the form is gone before the host is changed back.
        TBrivolaSectionModifyForm form(&section, nullptr);
        EXPECT_FALSE(form.Closed->isEnabled());
        EXPECT_FALSE(form.NodeName1->isEnabled());
        EXPECT_FALSE(form.NodaName2->isEnabled());
    }
    // `host` is a local object, so the global pointer must leave it before the test ends. The
    // checks above are EXPECTs, which do not return early.
    SetProjectHost(previous);
}

TEST_F(SectionEditor, CancelLeavesTheSectionAndOkTakesTheEdit) {
    InstallSectionEditor();
    TNormalSection section = Window();
    // Registered before Modify, which does not return until the dialog is closed; the function
    // runs while the dialog is open.
    WhenModal([](QWidget* w) {
        auto* form = qobject_cast<TBrivolaSectionModifyForm*>(w);
        // The edit is finished and taken by the form before Cancel is pressed, so the old 7.8
        // afterwards shows that Cancel drops even accepted edits.
        Leave(form->l, "1");
        form->Cancel->click();
    });
    EXPECT_FALSE(section.Modify(nullptr));
    EXPECT_FLOAT_EQ(section.Hydraulic.l, 7.8f);
    WhenModal([](QWidget* w) {
        auto* form = qobject_cast<TBrivolaSectionModifyForm*>(w);
        Leave(form->l, "1");
        form->OK->click();
    });
    EXPECT_TRUE(section.Modify(nullptr));
    EXPECT_EQ(section.Hydraulic.l, 1);
}

TEST_F(SectionEditor, ModifyingAProjectSectionIsOneNamedStep) {
    languages.SetTextForTest("IDS_SSMODIFY", "Módosítás: ");
    TDataModuleForm store(dir.path(), "p.kvo", true);
    TDataModuleForm* previousStore = OpenProjectStore();
    SetOpenProjectStore(&store);
    TNormalSection section = Window();
    const int32_t group = store.CreateGroupPath(TNormalSection::GroupKind, "Földszint", QLatin1Char('\n'));
    const int32_t id = store.CreateTableItem(TNormalSection::ItemKind, group, section.GetName());
    // WriteToProject is given no key: it writes to the store's current item, here the one just
    // created. Any call that moves the current item in between would send the record elsewhere.
    ASSERT_TRUE(section.WriteToProject(store));
    // Counted after the setup, so the steps made by creating the group and the item do not matter.
    const size_t steps = store.UndoList().size();

    // The hook takes the dialog's place, and false means cancelled: the store may not gain a step
    // from it.
    SetSectionDialogHook([](TNormalSection&, QObject*) { return false; });
    EXPECT_FALSE(ModifySectionOfProject(id, nullptr));
    EXPECT_EQ(store.UndoList().size(), steps);
    SetSectionDialogHook([](TNormalSection& s, QObject*) {
        s.Hydraulic.l = 3;
        return true;
    });
    // The hook would accept the edit, so the refusal can come only from the unknown id.
    EXPECT_FALSE(ModifySectionOfProject(id + 1000, nullptr));
    ASSERT_TRUE(ModifySectionOfProject(id, nullptr));
    // Exactly one step more, and the newest stands at the front of the list.
    ASSERT_EQ(store.UndoList().size(), steps + 1);
    EXPECT_EQ(store.UndoList().front().caption, "Módosítás: Nappali ablak");
    TNormalSection stored;
    // Makes the section the current item again, because LoadFromProject reads whatever item is
    // current.
    ASSERT_TRUE(store.FindTable(TNormalSection::ItemKind, group, section.GetName()));
    ASSERT_TRUE(stored.LoadFromProject(store));
    EXPECT_EQ(stored.Hydraulic.l, 3);
    // Put back before the local store is destroyed.
    SetOpenProjectStore(previousStore);
}

// The element has room for the values of several types at once. Fields of a hidden panel must
// neither be cleared by a switch nor overwritten when OK reads the controls.
TEST_F(SectionEditor, ATypeSwitchKeepsEveryTypesValuesThroughOk) {
    TNormalSection section = Window();
    THydraulic& h = section.Hydraulic;
    h.h = 4.5f;
    h.V0 = 12;
    h.c[0] = -180;
    h.c[2] = 0.001f;
    h.Limit = 400;
    TBrivolaSectionModifyForm form(&section, nullptr);
    // Goes through all the type numbers from 0 to 4 and ends on the chimney, so the opening and
    // fan values have to survive while their panels are hidden.
    for (int type : {2, 1, 3, 4, 0, 2}) {
        form.BrivolaType->findChild<QRadioButton*>(QStringLiteral("BrivolaType%1").arg(type))->click();
        EXPECT_EQ(h.Type, type);
    }
    form.OKClick();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(h.Type, THydraulic::Chimney);
    EXPECT_EQ(h.h, 4.5f);
    EXPECT_EQ(h.V0, 12);
    EXPECT_EQ(h.a12, 0.3f);
    EXPECT_EQ(h.Openeda12, 25);
    EXPECT_FLOAT_EQ(h.l, 7.8f);
    EXPECT_EQ(h.c[0], -180);
    EXPECT_EQ(h.c[2], 0.001f);
    EXPECT_EQ(h.Limit, 400);
}

TEST_F(SectionEditor, ResultsFollowEveryEditAtTheTemperatureOfTheCalculation) {
    TNormalSection section = Shaft();
    // The result must follow the symbol: with the stored 20 the first check below would see the
    // density of the wrong temperature.
    section.Hydraulic.TemperatureSymbol = "-10";  // the stored temperature (20) is stale
    TBrivolaSectionModifyForm form(&section, nullptr);
    form.show();
    QApplication::setActiveWindow(&form);
    // A shaft without pieces loses the weight of its air column: ρ(t) g h.
    const auto column = [this](double t, double height) {
        return FormatFixed(float(options.AirDensity(t)) * THydraulic::Gravity * height, 15, 0);
    };
    EXPECT_EQ(form.RoundResist->text(), column(-10, 4.5));
    // Guards the test itself: the texts are rounded to whole numbers, and if both temperatures
    // gave the same text, the check after the change would prove nothing.
    ASSERT_NE(column(-10, 4.5), column(30, 4.5));
    form.Temperature->setCurrentText("30");
    emit form.Temperature->lineEdit()->editingFinished();
    EXPECT_EQ(form.RoundResist->text(), column(30, 4.5));
    // A refused value stands in the status line until it is mended.
    Leave(form.TunnelHeight, "abc");
    EXPECT_FALSE(form.StatusBar->currentMessage().isEmpty());
    // A good value has to do two things: bring the result up to date and clear the message left by
    // "abc".
    Leave(form.TunnelHeight, "9");
    EXPECT_EQ(form.RoundResist->text(), column(30, 9));
    EXPECT_TRUE(form.StatusBar->currentMessage().isEmpty());

    // A fan picked from the tree: the loss at its starting flow, as the chart shows it there.
    form.Vmin->setText("0");
    // The range 0 to 400 has steps of 10, so index 20 falls exactly on the fan's starting flow of
    // 200 and the chart can be compared with the result field.
    form.Vmax->setText("400");
    form.DatabaseTreeDblClick(SizeNode(form.DatabaseTree, "Tetőventilátor", "200"));
    ASSERT_EQ(section.Hydraulic.InitialVolumeFlow, 200);
    ASSERT_EQ(form.Chart1->Points()[20].x(), 200);
    EXPECT_EQ(form.RoundResist->text(), FormatFixed(form.Chart1->Points()[20].y(), 15, 0));
    // Not calculated yet: the flow shown is the fan's starting flow (200 m³/h), in the flow unit.
    EXPECT_EQ(form.CalculatedVolume->text(),
              FormatGeneral(options.AirDensity(30) * 200 * ProjectProgramSettings().VolumeUnitFactor, 4));
}

TEST_F(SectionEditor, TheDuctPieceHeaderOpensTheColumnDialog) {
    // Column layouts are kept in the registry, so it is emptied first to get the six default
    // columns.
    ClearRegistry();
    TNormalSection section = Shaft();
    SectionSubType piece;
    piece.FullName = "Falazott kürtő";
    piece.SizeName = "25x25";
    piece.CrossType = SectionSubType::Square;
    piece.A = piece.B = 0.25f;
    piece.Length = 4.5f;
    // Two equal pieces, so that the row count shows whether the rows are all there again after the
    // columns change.
    section.Hydraulic.SubElements = {piece, piece};
    TBrivolaSectionModifyForm form(&section, nullptr);
    TListRowModel& rows = *form.SectionsList->RowModel();
    ASSERT_EQ(rows.columnCount(), 6);
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.ColumnAt(1)->ID, 1);  // the size
    // A click on the header: the size column unticked in the dialog, then OK.
    WhenModal([](QWidget* w) {
        auto* dialog = qobject_cast<TChangeHeaderForm*>(w);
        ASSERT_NE(dialog, nullptr);
        dialog->ColumnsList->item(1)->setCheckState(Qt::Unchecked);
        dialog->OKClick();
    });
    // A click is a press followed by a release at the same spot. The release carries NoButton as
    // its button state, because no button is down any more by then.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers at once, so by the checks below the column dialog has opened, been
    // answered and closed.
    QApplication::sendEvent(form.SectionsListHeader, &press);
    QApplication::sendEvent(form.SectionsListHeader, &release);
    EXPECT_EQ(rows.columnCount(), 5);
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.CellText(1, 0), "Falazott kürtő");
    EXPECT_EQ(rows.ColumnAt(1)->ID, 2);  // the length now follows the name
    // The layout is the user's from now on.
    TBrivolaSectionModifyForm again(&section, nullptr);
    // A second form on the same section starts with five columns, so the layout was saved and not
    // merely changed in the first form.
    EXPECT_EQ(again.SectionsList->RowModel()->columnCount(), 5);
    // Emptied again so that later tests in this process do not start with the size column missing.
    ClearRegistry();
}

TEST_F(SectionEditor, FitsAScreenOf768Pixels) {
    // The tallest case: a shaft, whose panel holds the duct-piece entry; room is left for a title bar and a
    // task bar.
    TNormalSection section = Shaft();
    TBrivolaSectionModifyForm form(&section, nullptr);
    form.show();
    // 60 pixels are kept for the two bars, leaving 708. The minimum is what counts, since the
    // window cannot be made smaller than that on such a screen.
    EXPECT_LE(form.minimumSizeHint().height(), 768 - 60);
    EXPECT_LE(form.minimumSizeHint().width(), 1024);
}

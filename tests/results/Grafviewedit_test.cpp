// Editing a graph view of the calculated sample with the mouse and the dialogs: labels added at the clicked
// spot from the items without one, moved by dragging, edited and deleted one after another under a right
// double click, rescaled; refused zooms and angles; the view stored in its entry and read back.
#include "Grafviewsample.h"

#include "app/Apptest.h"
#include "platform/ui/Filechooser.h"
#include "project/Point.h"
#include "results/Grafviewinfo.h"
#include "results/ui/Grafviewdialogs.h"
#include "results/ui/Networkgrafview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QDomDocument>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QRadioButton>
#include <QScrollArea>

namespace {

// Edits a graph view of a calculated network by calling the window's mouse handlers with positions
// and answering its dialogs through callbacks set with WhenModal beforehand. The fixture creates
// the entry Ház and opens a window on it; labels are added directly from PointLabel or through the
// item dialog with ChoosePoint. Mouse positions are paint-box pixels and labels are picture
// pixels, so the zoom set before a click decides the expected numbers. The window writes its view
// into the entry when it is destroyed, so the store and the network must outlive it.
class GrafViewEdit : public CalculatedSample {
protected:
    void SetUp() override {
        CalculatedSample::SetUp();
        // The remembered choice is static and shared by all tests, so it is reset here; otherwise
        // an angle used in one test would turn up in the next.
        TSelectGrafItemForm::Choice() = TSelectGrafItemForm::Remembered();
        // The window is opened by the name of this entry, so the entry has to exist first.
        store->CreateTableItem(TGrafViewInfo::RecordKind, TGrafViewInfo::RootOwner, QStringLiteral("Ház"));
        view = std::make_unique<TNetworkGrafViewForm>(nullptr, QStringLiteral("Ház"), network.get());
    }
    void TearDown() override {
        // The window goes first: its destructor still writes into the store, which the base class
        // may release in its TearDown.
        view.reset();
        CalculatedSample::TearDown();
    }
    // Fills in only what a test needs to place a label. For a section label the caller changes
    // Type afterwards.
    TPictItem PointLabel(const QString& id, int x, int y) {
        TPictItem l;
        l.Type = GrafLabel::Points;
        l.ID = id;
        l.x = x;
        l.y = y;
        return l;
    }
    // Answers the item choice dialog with the point entry of that name and the given angle text.
    void ChoosePoint(const QString& name, const QString& angle, QStringList* offered = nullptr) {
        // Name and angle are captured by value because the callback runs after ChoosePoint has
        // returned. The offered list is only pointed to, so it must live until the dialog has been
        // answered.
        WhenModal([name, angle, offered](QWidget* w) {
            auto* d = qobject_cast<TSelectGrafItemForm*>(w);
            ASSERT_NE(d, nullptr);
            if (offered)
                for (int i = 0; i < d->ForwardPoints->count(); ++i) *offered << d->ForwardPoints->item(i)->text();
            // The angle goes in before the double click below, because that click finishes the
            // dialog and takes the angle with it.
            d->Angle->setCurrentText(angle);
            const auto found = d->ForwardPoints->findItems(name, Qt::MatchExactly);
            // A name that isn't in the list cancels the dialog. A test passes an empty name to get
            // this on purpose.
            if (found.isEmpty()) return d->reject();
            d->ForwardPoints->setCurrentItem(found.first());
            d->ListBoxDblClick(d->ForwardPoints);
        });
    }
    std::unique_ptr<TNetworkGrafViewForm> view;
};

TEST_F(GrafViewEdit, LeftDoubleClickAddsALabelForAnItemWithoutOne) {
    view->Enlargement->setCurrentText(QStringLiteral("200"));
    QStringList offered;
    ChoosePoint(QStringLiteral("Nappali"), QStringLiteral("90"), &offered);
    // The second argument marks a double click. At 200 % the position (120, 60) is halved, so the
    // label lands at (60, 30).
    view->PaintBoxMouseDown(Qt::LeftButton, true, 120, 60);
    // No item has a label yet, so the dialog offers all the points of the tree.
    EXPECT_EQ(offered.size(), Tree().NodeCount());
    ASSERT_EQ(view->ViewInfo().LabelCount(), 1);
    const TPictItem& added = *view->ViewInfo().GetLabel(0);
    EXPECT_EQ(added.Type, GrafLabel::Points);
    EXPECT_EQ(added.ID, QStringLiteral("Nappali"));
    EXPECT_EQ(added.x, 60);  // picture pixels at 200 %
    EXPECT_EQ(added.y, 30);
    EXPECT_EQ(added.Angle, 90);
    EXPECT_EQ(TSelectGrafItemForm::Choice().angle, 90);  // remembered for the next label

    // ChoosePoint appends to the list, so without this the names from the first dialog would be
    // counted again.
    offered.clear();
    ChoosePoint(QString(), QStringLiteral("0"), &offered);  // cancelled
    view->PaintBoxMouseDown(Qt::LeftButton, true, 10, 10);
    // Nappali has its label now and is no longer offered, which leaves one point fewer.
    EXPECT_EQ(offered.size(), Tree().NodeCount() - 1);
    EXPECT_FALSE(offered.contains(QStringLiteral("Nappali")));
    EXPECT_EQ(view->ViewInfo().LabelCount(), 1);

    // An angle that is no whole number adds nothing and says so.
    ChoosePoint(QStringLiteral("Konyha"), QStringLiteral("jobbra"));
    view->PaintBoxMouseDown(Qt::LeftButton, true, 10, 10);
    EXPECT_EQ(view->ViewInfo().LabelCount(), 1);
    ASSERT_FALSE(boxes.Messages().empty());
    EXPECT_TRUE(boxes.Messages().back().text.contains(QStringLiteral("jobbra")));
}

TEST_F(GrafViewEdit, DraggingALabelMovesItAndDraggingEmptySpaceMovesNothing) {
    view->ViewInfo().AddLabel(PointLabel(QStringLiteral("Konyha"), 100, 100));
    view->Enlargement->setCurrentText(QStringLiteral("50"));
    view->PaintBoxMouseDown(Qt::LeftButton, false, 55, 52);  // picture (110, 104): inside the handle box
    EXPECT_EQ(view->SelectedLabel(), 0);
    // At 50 % the mouse moved by (10, -10), which is (20, -20) in the picture, so the label goes
    // from (100, 100) to (120, 80). It keeps its distance from the mouse and doesn't jump to the
    // release point at (130, 84).
    view->PaintBoxMouseUp(Qt::LeftButton, 65, 42);
    EXPECT_EQ(view->ViewInfo().GetLabel(0)->x, 120);
    EXPECT_EQ(view->ViewInfo().GetLabel(0)->y, 80);
    EXPECT_EQ(view->SelectedLabel(), -1);

    // Picture (10, 10) is far from the label, so nothing is grabbed.
    view->PaintBoxMouseDown(Qt::LeftButton, false, 5, 5);
    EXPECT_EQ(view->SelectedLabel(), -1);
    // The release at picture (120, 84) is close to the label, but only a press on a label starts a
    // move.
    view->PaintBoxMouseUp(Qt::LeftButton, 60, 42);
    EXPECT_EQ(view->ViewInfo().GetLabel(0)->x, 120);
}

TEST_F(GrafViewEdit, RightDoubleClickOffersOverlappingLabelsInTurn) {
    view->ViewInfo().AddLabel(PointLabel(QStringLiteral("Konyha"), 100, 100));
    // The click at (101, 101) is 1 pixel off Konyha and 6 and 3 pixels off Nappali, so it hits
    // both. The label at (300, 300) is out of reach and must stay untouched.
    view->ViewInfo().AddLabel(PointLabel(QStringLiteral("Nappali"), 95, 98));
    view->ViewInfo().AddLabel(PointLabel(QStringLiteral("Fürdőszoba"), 300, 300));
    QStringList captions;
    WhenModal([this, &captions](QWidget* w) {
        auto* first = qobject_cast<TModifyPictItemForm*>(w);
        ASSERT_NE(first, nullptr);
        captions << first->windowTitle();
        // The second callback is set from inside the first one, while the first dialog is still
        // open, so it answers the dialog that follows.
        WhenModal([&captions](QWidget* w2) {
            auto* second = qobject_cast<TModifyPictItemForm*>(w2);
            ASSERT_NE(second, nullptr);
            captions << second->windowTitle();
            second->X->setText(QStringLiteral("x"));  // not a whole number: the dialog stays open
            second->OKClick();
            EXPECT_TRUE(second->isVisible());
            second->X->setText(QStringLiteral("7"));
            second->OKClick();
        });
        // This result deletes the label. Nappali then moves from index 1 to 0, and the view must
        // still offer it next without skipping it.
        first->done(TModifyPictItemForm::DeleteResult);
    });
    view->PaintBoxMouseDown(Qt::RightButton, true, 101, 101);
    EXPECT_EQ(captions, QStringList({QStringLiteral("Konyha"), QStringLiteral("Nappali")}));
    ASSERT_EQ(view->ViewInfo().LabelCount(), 2);
    EXPECT_EQ(view->ViewInfo().GetLabel(0)->ID, QStringLiteral("Nappali"));
    EXPECT_EQ(view->ViewInfo().GetLabel(0)->x, 7);
    EXPECT_EQ(view->ViewInfo().GetLabel(1)->ID, QStringLiteral("Fürdőszoba"));
}

TEST_F(GrafViewEdit, PositionCorrectionRescalesEveryLabel) {
    view->ViewInfo().AddLabel(PointLabel(QStringLiteral("Konyha"), 100, -3));
    // Scales the label positions by new divided by old: 2 and 1 halve them.
    const auto correct = [this](const QString& oldPos, const QString& newPos) {
        WhenModal([oldPos, newPos](QWidget* w) {
            auto* d = qobject_cast<TPosCorrectionForm*>(w);
            ASSERT_NE(d, nullptr);
            d->OldPos->setText(oldPos);
            d->NewPos->setText(newPos);
            d->accept();
        });
        view->PosCorrectionButtonClick();
    };
    correct(QStringLiteral("2"), QStringLiteral("1"));
    EXPECT_EQ(view->ViewInfo().GetLabel(0)->x, 50);
    // Half of -3 is -1.5, which becomes -1 and not -2.
    EXPECT_EQ(view->ViewInfo().GetLabel(0)->y, -1);
    correct(QStringLiteral("0"), QStringLiteral("5"));  // refused, never divided by
    // After a text that is no number the position must still be the 50 from the first correction.
    correct(QStringLiteral("a"), QStringLiteral("5"));
    EXPECT_EQ(view->ViewInfo().GetLabel(0)->x, 50);
}

TEST_F(GrafViewEdit, ControlsRefuseUnusableValuesAndTheViewIsStored) {
    // An unusable zoom falls back to 1.0 and doesn't keep the last good one: the 0 follows 200,
    // yet the result is not 2.0.
    const struct {
        QString typed;
        float zoom;
    } zooms[] = {{QStringLiteral("200"), 2.0f}, {QStringLiteral("0"), 1.0f}, {QStringLiteral("-50"), 1.0f},
                 {QStringLiteral("sok"), 1.0f}, {QStringLiteral("25"), 0.25f}};
    for (const auto& z : zooms) {
        view->Enlargement->setCurrentText(z.typed);
        EXPECT_FLOAT_EQ(view->ViewInfo().Enlargement, z.zoom) << z.typed.toStdString();
    }
    // A font size of 0 is not taken over; the view has 10 afterwards.
    view->FontSize->setCurrentText(QStringLiteral("0"));
    EXPECT_EQ(view->ViewInfo().FontSize, 10);
    view->FontSize->setCurrentText(QStringLiteral("14"));
    view->CategoryCheckBox[GrafLabel::Sections]->setChecked(false);
    view->CategoryDataMode[GrafLabel::Points]->setCurrentIndex(1);
    view->ViewInfo().AddLabel(PointLabel(QStringLiteral("Konyha"), 10, 20));
    view.reset();  // the window stores its view when it goes

    // LoadFromProject gets no name, so the entry has to be made the current one first.
    ASSERT_TRUE(store->FindTable(TGrafViewInfo::RecordKind, TGrafViewInfo::RootOwner, QStringLiteral("Ház")));
    TGrafViewInfo stored;
    ASSERT_TRUE(stored.LoadFromProject(store.get()));
    EXPECT_FLOAT_EQ(stored.Enlargement, 0.25f);
    EXPECT_EQ(stored.FontSize, 14);
    EXPECT_EQ(stored.GetViewOptions(GrafLabel::Sections).Enabled, 0);
    EXPECT_EQ(stored.GetViewOptions(GrafLabel::Points).DataIndex, 1);
    EXPECT_EQ(stored.LabelCount(), 1);

    // A second window on the same entry must set its controls from the stored view, not from
    // defaults.
    view = std::make_unique<TNetworkGrafViewForm>(nullptr, QStringLiteral("Ház"), network.get());
    EXPECT_EQ(view->Enlargement->currentText(), QStringLiteral("25"));
    EXPECT_FALSE(view->CategoryCheckBox[GrafLabel::Sections]->isChecked());
    EXPECT_EQ(view->CategoryDataMode[GrafLabel::Points]->currentIndex(), 1);
    EXPECT_EQ(view->ViewInfo().LabelCount(), 1);
}

TEST_F(GrafViewEdit, GenerationWithoutCoordinatesInTheNamesChangesNothing) {
    view->ViewInfo().AddLabel(PointLabel(QStringLiteral("Konyha"), 10, 20));
    // The sample's point names hold no "x;y".
    EXPECT_FALSE(view->GenerateDrawing(0, 1000, dir.filePath(QStringLiteral("g.emf"))));
    // With size 50 the margins leave no room for a drawing, so the call fails before it writes a
    // file.
    EXPECT_FALSE(view->GenerateDrawing(1, 50, dir.filePath(QStringLiteral("g.emf"))));  // within the margins
    EXPECT_EQ(view->ViewInfo().LabelCount(), 1);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("g.emf"))));

    // Through its button: the coordinates are checked before any file is asked for.
    ScriptedFileChooser chooser;
    // An answer is ready although none should be needed: if a file were asked for, the test would
    // still finish and Requests would show it.
    chooser.Answer(dir.filePath(QStringLiteral("g.emf")));
    WhenModal([](QWidget* w) {
        auto* d = qobject_cast<TGrafGenerateForm*>(w);
        ASSERT_NE(d, nullptr);
        // Takes the coordinates from the point names, which the sample can't provide.
        d->ModeNames->setChecked(true);
        d->accept();
    });
    view->GenerateButtonClick();
    EXPECT_TRUE(chooser.Requests().empty());
    EXPECT_EQ(view->ViewInfo().LabelCount(), 1);
}

TEST_F(GrafViewEdit, GenerationFromPointItemsIgnoresAPointOutsideTheNetwork) {
    // A point item that no tree point matches needs no coordinates.
    TPointName stray;
    stray.SetName(QStringLiteral("Nincs a hálózatban"));
    // With both coordinates empty this point couldn't be placed, so the drawing succeeds only if
    // the point is left out.
    stray.x.clear();
    stray.y.clear();
    // The store hands out the id when the entry is created, so the item gets its id after that and
    // before it is saved.
    const int32_t id = store->CreateTableItem(TPointName::ItemKind, 0, stray.GetName());
    stray.SetNameAndId(stray.GetName(), id);
    ASSERT_TRUE(stray.SaveToProject(*store));
    ASSERT_TRUE(view->GenerateDrawing(1, 1000, dir.filePath(QStringLiteral("g.emf"))));
    EXPECT_TRUE(view->Picture().IsLoaded());
    EXPECT_GT(view->ViewInfo().LabelCount(), Tree().NodeCount());
}

}  // namespace

namespace {

QStringList Entries(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

// Counts pixels clearly darker than white. The limit of 224 leaves out the white ground and very
// faint edges.
int DrawnPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += qGray(image.pixel(x, y)) < 224;
    return n;
}

TEST_F(GrafViewEdit, TheItemFilterMatchesWithTheProgramsWildcards) {
    const QString dash = QString(QChar(0x2014));
    const QString door = QStringLiteral("Ajtó # Konyha") + dash + QStringLiteral("Nappali");
    const QString window = QStringLiteral("Ablak # Külső") + dash + QStringLiteral("Kamra");
    TSelectGrafItemForm d(view.get());
    // Starts from an empty filter, whatever text the dialog opened with.
    d.Filter->clear();
    d.ForwardPoints->addItems({QStringLiteral("Konyha"), QStringLiteral("Kamra"), QStringLiteral("Nappali")});
    // The last item starts with K but has no dash, and K* still doesn't find it. A section is
    // matched by the point names on either side of the dash, not by its whole text.
    d.ForwardSections->addItems({door, window, QStringLiteral("Kötőjel nélkül")});
    // Keeps the full lists that later filters start from. That is why Nappali, removed by the
    // filter K*, is back for ?a*.
    d.SaveLists();
    EXPECT_EQ(d.ForwardPoints->count(), 3);  // an empty filter leaves the lists as they are

    const struct {
        QString filter;
        QStringList points, sections;
    } cases[] = {
        {QStringLiteral("K*"), {QStringLiteral("Konyha"), QStringLiteral("Kamra")}, {door, window}},
        {QStringLiteral("?a*"), {QStringLiteral("Kamra"), QStringLiteral("Nappali")}, {door, window}},
        {QStringLiteral("Nappali"), {QStringLiteral("Nappali")}, {door}},
        // "*" stands for one character or more, and the comparison is exact.
        {QStringLiteral("Konyha*"), {}, {}},
        {QStringLiteral("konyha"), {}, {}},
    };
    // Konyha* finds nothing: the star needs one more character after the name. The door isn't
    // found either, since its two ends are compared separately and the dash doesn't count as that
    // character.
    for (const auto& c : cases) {
        d.Filter->setText(c.filter);
        d.FilterButtonClick(true);
        EXPECT_EQ(Entries(d.ForwardPoints), c.points) << c.filter.toStdString();
        EXPECT_EQ(Entries(d.ForwardSections), c.sections) << c.filter.toStdString();
    }
    d.Filter->clear();
    d.FilterButtonClick(true);  // with the button an empty filter shows everything again
    EXPECT_EQ(d.ForwardPoints->count(), 3);
    EXPECT_EQ(d.ForwardSections->count(), 3);
}

TEST_F(GrafViewEdit, TheMagnifierOpensOverThePictureAndShowsItMagnifiedUnderTheMouse) {
    // The magnifier needs a picture to enlarge, so one is drawn first.
    ASSERT_TRUE(view->GenerateDrawing(1, 600, dir.filePath(QStringLiteral("g.emf"))));
    view->resize(900, 640);
    // A child or tool window counts as visible only when it is really shown, and the screen
    // positions compared below need a window on the screen.
    view->show();
    view->Enlargement2->setCurrentText(QStringLiteral("200"));
    view->EnlargingCheckBox->setChecked(true);
    ASSERT_TRUE(view->Magnifier->isVisible());
    const QWidget* area = view->ScrollBox->viewport();
    // The magnifier's geometry is in screen coordinates, so the viewport is converted to the same
    // before they are compared.
    const QRect areaOnScreen(area->mapToGlobal(QPoint(0, 0)), area->size());
    EXPECT_TRUE(areaOnScreen.contains(view->Magnifier->geometry().topLeft()))
        << view->Magnifier->geometry().x() << "," << view->Magnifier->geometry().y();

    // Under the mouse at a point label: what the magnifier shows is the view drawn at 200 %, centred there.
    const TPictItem* label = nullptr;
    // Takes the last point label. The pointer leads into the view's own list and holds only while
    // no label is added or removed.
    for (const TPictItem& l : view->ViewInfo().Labels())
        if (l.Type == GrafLabel::Points) label = &l;
    ASSERT_NE(label, nullptr);
    const int mx = label->x, my = label->y;  // the view's zoom is 100 %: paint-box pixels are picture pixels
    view->PaintBoxMouseMove(mx, my);
    EXPECT_EQ(view->StatusPanel[8]->text(), QStringLiteral("%1, %2").arg(mx).arg(my));
    const QImage shown = view->Magnifier->Picture;
    ASSERT_EQ(shown.size(), view->Magnifier->size());
    QImage full(view->Picture().Width() * 2, view->Picture().Height() * 2, QImage::Format_RGB32);
    full.fill(Qt::white);
    {
        QPainter p(&full);
        view->DrawView(p, full.rect(), 2.0);
    }
    // Puts the doubled mouse point in the middle of the magnifier. With a width of 200 and mx 70
    // the shift is 100 - 140 = -40, so pixel 140 of the full drawing appears at 100.
    const QPoint shift(shown.width() / 2 - mx * 2, shown.height() / 2 - my * 2);
    int dark = 0, same = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            // Only dark pixels are compared. The white ground would agree almost everywhere and
            // hide a wrong position.
            if (qGray(shown.pixel(x, y)) >= 128) continue;
            ++dark;
            // Within a pixel: the picture is played at another offset, and its lines may round the other way.
            const QPoint at = QPoint(x, y) - shift;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const QPoint q = at + QPoint(dx, dy);
                    near = full.rect().contains(q) && qGray(full.pixel(q)) < 128;
                }
            same += near;
        }
    // Makes sure there is something to compare: an empty magnifier would otherwise lead to a
    // division by zero.
    ASSERT_GT(dark, 50);
    EXPECT_GT(double(same) / dark, 0.95);

    // Closed and opened again it comes back where it was.
    const QPoint where = view->Magnifier->pos();
    view->EnlargingCheckBox->setChecked(false);
    EXPECT_FALSE(view->Magnifier->isVisible());
    view->EnlargingCheckBox->setChecked(true);
    EXPECT_EQ(view->Magnifier->pos(), where);
}

TEST_F(GrafViewEdit, ASelectedLabelShowsItsValuesWithUnitsInTheStatusBar) {
    const QString section = Tree().GetNode(1).Edge.DisplayName();
    TPictItem sectionLabel = PointLabel(section, 100, 100);
    // PointLabel makes a point label; the type is changed before the label is added, so the name
    // is looked up among the sections.
    sectionLabel.Type = GrafLabel::Sections;
    view->ViewInfo().AddLabel(sectionLabel);
    view->ViewInfo().AddLabel(PointLabel(QStringLiteral("Nappali"), 300, 100));

    view->PaintBoxMouseDown(Qt::LeftButton, false, 105, 103);
    ASSERT_EQ(view->SelectedLabel(), 0);
    // The panels don't follow the order of the data: panel 1 shows index 4 and panel 2 shows index
    // 1.
    const int sectionIndexes[4] = {0, 4, 1, 3};  // name, m3/h, kg/h, Pa
    for (int i = 0; i < 4; ++i) {
        QString expected;
        // The true asks for the units, so the expected text comes from the same function that
        // labels use, with the unit added.
        ASSERT_TRUE(SectionLabelText(Tree(), section, sectionIndexes[i], true, expected));
        EXPECT_EQ(view->StatusPanel[i]->text(), expected) << i;
    }
    EXPECT_EQ(view->StatusPanel[0]->text(), section);
    EXPECT_TRUE(view->StatusPanel[1]->text().endsWith(QStringLiteral(" m3/h"))) << view->StatusPanel[1]->text().toStdString();
    EXPECT_TRUE(view->StatusPanel[2]->text().endsWith(QStringLiteral(" kg/h")));
    EXPECT_TRUE(view->StatusPanel[3]->text().endsWith(QStringLiteral(" Pa")));
    // Released where it was pressed, so the label is let go without being moved.
    view->PaintBoxMouseUp(Qt::LeftButton, 105, 103);

    // A point label: its name and pressure; the section's values are gone.
    view->PaintBoxMouseDown(Qt::LeftButton, false, 305, 103);
    ASSERT_EQ(view->SelectedLabel(), 1);
    EXPECT_EQ(view->StatusPanel[0]->text(), QStringLiteral("Nappali"));
    EXPECT_TRUE(view->StatusPanel[1]->text().endsWith(QStringLiteral(" Pa")));
    // A point fills only two panels, so the other two must be emptied or they would still show the
    // section's values.
    EXPECT_TRUE(view->StatusPanel[2]->text().isEmpty());
    EXPECT_TRUE(view->StatusPanel[3]->text().isEmpty());
}

TEST_F(GrafViewEdit, AViewWithoutAPictureSaysHowToGetOneAndRefusesToPrintWithAWord) {
    ASSERT_FALSE(view->Picture().IsLoaded());
    // Without a picture to give it a size, the paint box still has to be wide enough for the hint.
    EXPECT_GE(view->PaintBox->width(), 400);
    EXPECT_GT(DrawnPixels(view->PaintBox->grab().toImage()), 50);  // the hint, not a blank white area
    view->PrintView();
    // Exactly one message: printing stops with it and nothing further is reported.
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, LangText(QStringLiteral("IDS_GRAFNOPICTURETOPRINT")));
    EXPECT_FALSE(boxes.Messages()[0].text.isEmpty());
}

TEST_F(GrafViewEdit, ALanguageSwitchReachesTheDataModeListsAndTheColourHint) {
    QDomDocument document;
    lang.LoadLanguages(document, SourceDir() + QStringLiteral("/languages/English.xml"));
    view->CategoryDataMode[GrafLabel::Points]->setCurrentIndex(1);
    // Taken before the switch, so the comparison below shows that the list text really changed.
    const QString hungarian = view->CategoryDataMode[GrafLabel::Points]->itemText(1);
    lang.SetLanguage(QStringLiteral("English"));
    // Makes the window that is already open take over the texts of the new language.
    view->RefreshChildWindow();
    EXPECT_EQ(view->CategoryDataMode[GrafLabel::Points]->itemText(1), LangText(QStringLiteral("IDS_BV_POINTSGRAFDATA+1")));
    EXPECT_NE(view->CategoryDataMode[GrafLabel::Points]->itemText(1), hungarian);
    EXPECT_EQ(view->CategoryDataMode[GrafLabel::Points]->currentIndex(), 1);  // the choice is kept
    // Renewing the list texts must not look like a choice by the user, so the stored index is
    // checked as well as the combo.
    EXPECT_EQ(view->ViewInfo().GetViewOptions(GrafLabel::Points).DataIndex, 1);
    EXPECT_EQ(view->CategoryColor[GrafLabel::Points]->toolTip(), QStringLiteral("Double-click: choose a colour"));
    EXPECT_NE(view->Magnifier->windowTitle(), QStringLiteral("Nagyító"));
}

}  // namespace

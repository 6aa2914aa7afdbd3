// Editing a graph view of the calculated sample with the mouse and the dialogs: labels added at the clicked
// spot from the items without one, moved by dragging, edited and deleted one after another under a right
// double click, rescaled; refused zooms and angles; the view stored in its entry and read back.
#include "Grafviewsample.h"

#include "app/Apptest.h"
#include "results/Grafviewinfo.h"
#include "results/ui/Grafviewdialogs.h"
#include "results/ui/Networkgrafview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

namespace {

class GrafViewEdit : public CalculatedSample {
protected:
    void SetUp() override {
        CalculatedSample::SetUp();
        TSelectGrafItemForm::Choice() = TSelectGrafItemForm::Remembered();
        store->CreateTableItem(TGrafViewInfo::RecordKind, TGrafViewInfo::RootOwner, QStringLiteral("Ház"));
        view = std::make_unique<TNetworkGrafViewForm>(nullptr, QStringLiteral("Ház"), network.get());
    }
    void TearDown() override {
        view.reset();
        CalculatedSample::TearDown();
    }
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
        WhenModal([name, angle, offered](QWidget* w) {
            auto* d = qobject_cast<TSelectGrafItemForm*>(w);
            ASSERT_NE(d, nullptr);
            if (offered)
                for (int i = 0; i < d->ForwardPoints->count(); ++i) *offered << d->ForwardPoints->item(i)->text();
            d->Angle->setCurrentText(angle);
            const auto found = d->ForwardPoints->findItems(name, Qt::MatchExactly);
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
    view->PaintBoxMouseDown(Qt::LeftButton, true, 120, 60);
    EXPECT_EQ(offered.size(), Tree().NodeCount());
    ASSERT_EQ(view->ViewInfo().LabelCount(), 1);
    const TPictItem& added = *view->ViewInfo().GetLabel(0);
    EXPECT_EQ(added.Type, GrafLabel::Points);
    EXPECT_EQ(added.ID, QStringLiteral("Nappali"));
    EXPECT_EQ(added.x, 60);  // picture pixels at 200 %
    EXPECT_EQ(added.y, 30);
    EXPECT_EQ(added.Angle, 90);
    EXPECT_EQ(TSelectGrafItemForm::Choice().angle, 90);  // remembered for the next label

    offered.clear();
    ChoosePoint(QString(), QStringLiteral("0"), &offered);  // cancelled
    view->PaintBoxMouseDown(Qt::LeftButton, true, 10, 10);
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
    view->PaintBoxMouseUp(Qt::LeftButton, 65, 42);
    EXPECT_EQ(view->ViewInfo().GetLabel(0)->x, 120);
    EXPECT_EQ(view->ViewInfo().GetLabel(0)->y, 80);
    EXPECT_EQ(view->SelectedLabel(), -1);

    view->PaintBoxMouseDown(Qt::LeftButton, false, 5, 5);
    EXPECT_EQ(view->SelectedLabel(), -1);
    view->PaintBoxMouseUp(Qt::LeftButton, 60, 42);
    EXPECT_EQ(view->ViewInfo().GetLabel(0)->x, 120);
}

TEST_F(GrafViewEdit, RightDoubleClickOffersOverlappingLabelsInTurn) {
    view->ViewInfo().AddLabel(PointLabel(QStringLiteral("Konyha"), 100, 100));
    view->ViewInfo().AddLabel(PointLabel(QStringLiteral("Nappali"), 95, 98));
    view->ViewInfo().AddLabel(PointLabel(QStringLiteral("Fürdőszoba"), 300, 300));
    QStringList captions;
    WhenModal([this, &captions](QWidget* w) {
        auto* first = qobject_cast<TModifyPictItemForm*>(w);
        ASSERT_NE(first, nullptr);
        captions << first->windowTitle();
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
    EXPECT_EQ(view->ViewInfo().GetLabel(0)->y, -1);
    correct(QStringLiteral("0"), QStringLiteral("5"));  // refused, never divided by
    correct(QStringLiteral("a"), QStringLiteral("5"));
    EXPECT_EQ(view->ViewInfo().GetLabel(0)->x, 50);
}

TEST_F(GrafViewEdit, ControlsRefuseUnusableValuesAndTheViewIsStored) {
    const struct {
        QString typed;
        float zoom;
    } zooms[] = {{QStringLiteral("200"), 2.0f}, {QStringLiteral("0"), 1.0f}, {QStringLiteral("-50"), 1.0f},
                 {QStringLiteral("sok"), 1.0f}, {QStringLiteral("25"), 0.25f}};
    for (const auto& z : zooms) {
        view->Enlargement->setCurrentText(z.typed);
        EXPECT_FLOAT_EQ(view->ViewInfo().Enlargement, z.zoom) << z.typed.toStdString();
    }
    view->FontSize->setCurrentText(QStringLiteral("0"));
    EXPECT_EQ(view->ViewInfo().FontSize, 10);
    view->FontSize->setCurrentText(QStringLiteral("14"));
    view->CategoryCheckBox[GrafLabel::Sections]->setChecked(false);
    view->CategoryDataMode[GrafLabel::Points]->setCurrentIndex(1);
    view->ViewInfo().AddLabel(PointLabel(QStringLiteral("Konyha"), 10, 20));
    view.reset();  // the window stores its view when it goes

    ASSERT_TRUE(store->FindTable(TGrafViewInfo::RecordKind, TGrafViewInfo::RootOwner, QStringLiteral("Ház")));
    TGrafViewInfo stored;
    ASSERT_TRUE(stored.LoadFromProject(store.get()));
    EXPECT_FLOAT_EQ(stored.Enlargement, 0.25f);
    EXPECT_EQ(stored.FontSize, 14);
    EXPECT_EQ(stored.GetViewOptions(GrafLabel::Sections).Enabled, 0);
    EXPECT_EQ(stored.GetViewOptions(GrafLabel::Points).DataIndex, 1);
    EXPECT_EQ(stored.LabelCount(), 1);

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
    EXPECT_FALSE(view->GenerateDrawing(1, 50, dir.filePath(QStringLiteral("g.emf"))));  // within the margins
    EXPECT_EQ(view->ViewInfo().LabelCount(), 1);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("g.emf"))));
}

}  // namespace

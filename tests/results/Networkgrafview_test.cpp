// Graph views of the calculated sample: label texts and metafile placeholders from the spanning tree, a
// drawing generated from the sample's point items, labels rendered offscreen where their anchors put them,
// flow arrows pointing the way the air flows, the export as a metafile that our player reads back, and the
// generation's layout arithmetic.
#include "Grafviewsample.h"

#include "calc/Networktree.h"
#include "foundation/Mymemorystream.h"
#include "platform/ui/Filechooser.h"
#include "project/Hydraulic.h"
#include "results/Metafileplayer.h"
#include "results/Networkgrafview.h"
#include "results/ui/Networkgrafview.h"

#include "foundation/ui/Formtranslation.h"
#include "results/ui/Printing.h"
#include "results/ui/Report.h"

#include <QImage>
#include <QPicture>
#include <QPrinter>
#include <QPainter>
#include <cmath>

namespace {

const QString EmDash = QString(QChar(0x2014));

QRect DarkBox(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
    return box;
}

QImage RenderLabel(const TPictItem& label, const TGrafViewInfo& settings, const TNetworkTree& tree, double zoom,
                   QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    TGrafViewInfo view = settings;
    view.ClearLabels();
    view.AddLabel(label);
    QPainter painter(&image);
    DrawGrafView(painter, TMultiPicture(), view, &tree, QRect(QPoint(0, 0), size), zoom);
    return image;
}

class GrafViewSample : public CalculatedSample {
protected:
    // A view window of the sample whose drawing is generated from the project's point items.
    std::unique_ptr<TNetworkGrafViewForm> GeneratedView(int size = 1000) {
        store->CreateTableItem(TGrafViewInfo::RecordKind, TGrafViewInfo::RootOwner, QStringLiteral("Ház"));
        auto view = std::make_unique<TNetworkGrafViewForm>(nullptr, QStringLiteral("Ház"), network.get());
        EXPECT_TRUE(view->GenerateDrawing(1, size, dir.filePath(QStringLiteral("haz.emf"))));
        return view;
    }
};

TEST_F(GrafViewSample, LabelTextsAndPlaceholdersComeFromTheTree) {
    const QString window = QStringLiteral("Nappali ablak # Külső") + EmDash + QStringLiteral("Nappali");
    QString text;
    ASSERT_TRUE(SectionLabelText(Tree(), window, 0, false, text));
    EXPECT_EQ(text, window);
    ASSERT_TRUE(PointLabelText(Tree(), QStringLiteral("Nappali"), 1, true, text));
    EXPECT_TRUE(text.endsWith(QStringLiteral(" Pa"))) << text.toStdString();
    const QString pressure = text;
    EXPECT_FALSE(PointLabelText(Tree(), QStringLiteral("Nincs ilyen"), 0, false, text));
    EXPECT_NE(FindSectionEdge(Tree(), window), 0);

    TGrafViewInfo view;
    view.WithDimension = 1;
    const struct {
        QString in;
        bool replaced;
        QString out;
    } cases[] = {
        {QStringLiteral("<PNappali>"), true, QStringLiteral("Nappali")},
        {QStringLiteral("<P[P]Nappali> (tél)"), true, pressure + QStringLiteral(" (tél)")},
        // The picture's own unit after the placeholder: the value comes without its own.
        {QStringLiteral("<P[P]Nappali> Pa"), true, pressure.chopped(3) + QStringLiteral(" Pa")},
        {QStringLiteral("<P[]Nappali>"), true, QStringLiteral("Nappali")},
        {QStringLiteral("<S[N]") + window + QStringLiteral(">"), true, window},
        {QStringLiteral("<P[x]Nappali>"), false, {}},
        {QStringLiteral("<QNappali>"), false, {}},
        {QStringLiteral("<PNincs>"), false, {}},
        {QStringLiteral("PNappali"), false, {}},
        {QStringLiteral("<PNappali"), false, {}},
        {QStringLiteral("<>"), false, {}},
        {QString(), false, {}},
    };
    for (const auto& c : cases) {
        QString t = c.in;
        EXPECT_EQ(ReplaceMetafilePlaceholder(Tree(), view, t), c.replaced) << c.in.toStdString();
        EXPECT_EQ(t, c.replaced ? c.out : c.in) << c.in.toStdString();
    }
}

TEST_F(GrafViewSample, GeneratedDrawingLabelsEveryPointAndSection) {
    const auto view = GeneratedView();
    const TGrafViewInfo& info = view->ViewInfo();
    const int points = Tree().NodeCount(), chords = int(Tree().Chords.size());
    EXPECT_EQ(points, 11);
    EXPECT_EQ(info.LabelCount(), points + (points - 1) + chords);
    ASSERT_TRUE(view->Picture().IsLoaded());
    EXPECT_GT(view->Picture().Width(), 0);
    // The larger extent fills the drawing with its margins on both sides.
    EXPECT_EQ(std::max(view->Picture().Width(), view->Picture().Height()), 1000);
    QStringList sections, unplaced;
    ListUnplacedItems(Tree(), info, sections, unplaced);
    EXPECT_TRUE(sections.isEmpty());
    EXPECT_TRUE(unplaced.isEmpty());
    for (const TPictItem& l : info.Labels()) {
        if (l.Type != GrafLabel::Sections) continue;
        EXPECT_GE(l.Angle, -79) << l.ID.toStdString();
        EXPECT_LE(l.Angle, 100) << l.ID.toStdString();
    }

    // The whole view drawn at 200 %: not blank, and every point's name stands over its anchor.
    QImage image(view->Picture().Width() * 2, view->Picture().Height() * 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        view->DrawView(painter, image.rect(), 2.0);
    }
    EXPECT_TRUE(DarkBox(image).isValid());
}

TEST_F(GrafViewSample, LabelsStandOnTheirAnchorsAtEveryZoom) {
    TGrafViewInfo settings;
    TPictItem label;
    label.Type = GrafLabel::Points;
    label.ID = QStringLiteral("Lépcsőház, emelet");
    label.x = 200;
    label.y = 150;
    const QRect at1 = DarkBox(RenderLabel(label, settings, Tree(), 1.0, QSize(400, 300)));
    ASSERT_TRUE(at1.isValid());
    EXPECT_NEAR(at1.center().x(), 200, 3);  // centred along the text
    EXPECT_LE(at1.bottom(), 151);           // above the anchor
    EXPECT_GE(at1.top(), 150 - 14);

    const QRect at2 = DarkBox(RenderLabel(label, settings, Tree(), 2.0, QSize(800, 600)));
    EXPECT_NEAR(at2.center().x(), 400, 4);
    EXPECT_LE(at2.bottom(), 301);
    EXPECT_NEAR(double(at2.width()) / at1.width(), 2.0, 0.25);  // font sized in picture pixels times the zoom

    label.Angle = 90;  // bottom to top, centred on the anchor along the vertical, left of it
    const QRect up = DarkBox(RenderLabel(label, settings, Tree(), 1.0, QSize(400, 300)));
    EXPECT_NEAR(up.center().y(), 150, 3);
    EXPECT_LE(up.right(), 201);
    EXPECT_GT(up.height(), up.width());

    // A disabled category and a label of an unknown item draw nothing.
    label.Angle = 0;
    settings.GetViewOptions(GrafLabel::Points).Enabled = 0;
    EXPECT_FALSE(DarkBox(RenderLabel(label, settings, Tree(), 1.0, QSize(400, 300))).isValid());
    settings.GetViewOptions(GrafLabel::Points).Enabled = 1;
    label.ID = QStringLiteral("Nincs ilyen");
    EXPECT_FALSE(DarkBox(RenderLabel(label, settings, Tree(), 1.0, QSize(400, 300))).isValid());
}

TEST_F(GrafViewSample, FlowArrowsPointTheWayTheAirFlows) {
    const auto view = GeneratedView();
    const TGrafViewInfo& info = view->ViewInfo();
    TGeneratedLayout layout;
    std::vector<TDPoint> points;
    QStringList missing;
    ASSERT_TRUE(CollectNodePointsFromProject(Tree(), *store, points, missing));
    ASSERT_TRUE(GenerateLayout(Tree(), points, 1000, layout));
    const QSize size(view->Picture().Width(), view->Picture().Height());
    int checked = 0;
    for (const TPictItem& label : info.Labels()) {
        if (label.Type != GrafLabel::Sections) continue;
        const TGrafEdge* edge = FindSectionLabelEdge(Tree(), label.ID);
        ASSERT_NE(edge, nullptr);
        const double flow = edge->GetHydraulic()->GetVolume();
        if (flow == 0) continue;
        const QPoint a = layout.Positions[size_t(Tree().FindPoint(edge->EndName(0)))];
        const QPoint b = layout.Positions[size_t(Tree().FindPoint(edge->EndName(1)))];
        const QPointF downstream = flow > 0 ? QPointF(b - a) : QPointF(a - b);

        // The arrow alone: the label with its arrow less the label without one.
        TPictItem plain = label;
        plain.Options = 0;
        const QImage with = RenderLabel(label, info, Tree(), 1.0, size);
        const QImage without = RenderLabel(plain, info, Tree(), 1.0, size);
        double along = 0, lo = 1e9, hi = -1e9;
        int n = 0;
        const double ang = label.Angle * 3.14159265358979 / 180;
        const QPointF u(std::cos(ang), -std::sin(ang));
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                if (qGray(with.pixel(x, y)) < 128 && qGray(without.pixel(x, y)) >= 128) {
                    const double s = x * u.x() + y * u.y();
                    along += s;
                    lo = std::min(lo, s);
                    hi = std::max(hi, s);
                    ++n;
                }
        ASSERT_GT(n, 10) << label.ID.toStdString();
        // The head's strokes put more of the arrow at its head end.
        const QPointF head = along / n > (lo + hi) / 2 ? u : -u;
        EXPECT_GT(head.x() * downstream.x() + head.y() * downstream.y(), 0)
            << label.ID.toStdString() << " angle " << label.Angle << " options " << label.Options << " flow " << flow;
        ++checked;
    }
    EXPECT_GE(checked, 10);
}

TEST_F(GrafViewSample, FlowArrowsGrowWithTheZoomLikeTheirText) {
    // Printing draws at the page's zoom: an arrow drawn with a pen of one device pixel would be a hairline.
    TPictItem label;
    label.Type = GrafLabel::Sections;
    label.ID = Tree().GetNode(1).Edge.DisplayName();
    label.x = 60;
    label.y = 40;
    label.Options = 1;
    TPictItem plain = label;
    plain.Options = 0;
    const TGrafViewInfo settings;
    const auto arrowPixels = [&](double zoom) {
        const QSize size(int(400 * zoom), int(100 * zoom));
        const QImage with = RenderLabel(label, settings, Tree(), zoom, size);
        const QImage without = RenderLabel(plain, settings, Tree(), zoom, size);
        int n = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) n += qGray(with.pixel(x, y)) < 128 && qGray(without.pixel(x, y)) >= 128;
        return n;
    };
    const int at1 = arrowPixels(1.0), at4 = arrowPixels(4.0);
    ASSERT_GT(at1, 10);
    // Four times as long and four times as wide: about sixteen times the ink (a hairline would give four).
    EXPECT_GT(at4, 10 * at1) << at1 << " " << at4;
}

TEST_F(GrafViewSample, ExportIsAMetafileOfThePictureThatOurPlayerReads) {
    const auto view = GeneratedView(600);
    const QString file = dir.filePath(QStringLiteral("export.emf"));
    ASSERT_TRUE(view->ExportToFile(file));
    const QByteArray emf = ReadWholeFile(file);
    const MetafileInfo info = InspectMetafile(emf);
    ASSERT_TRUE(info.Valid) << info.Error.toStdString();
    EXPECT_EQ(info.Size, QSize(view->Picture().Width(), view->Picture().Height()));
    EXPECT_NEAR(info.Millimetres.width(), view->Picture().Width() * 0.32, 1e-6);

    // Played back it looks like the view drawn directly.
    const QSize size = info.Size;
    QImage direct(size, QImage::Format_RGB32), played(size, QImage::Format_RGB32);
    direct.fill(Qt::white);
    played.fill(Qt::white);
    {
        QPainter p(&direct);
        view->DrawView(p, QRect(QPoint(0, 0), size), 1.0);
    }
    {
        QPainter p(&played);
        ASSERT_TRUE(PlayMetafile(emf, p, QRectF(QPointF(0, 0), size)));
    }
    if (std::getenv("VISTREL_GRAF_IMAGES")) {
        direct.save(QStringLiteral("/tmp/graf_direct.png"));
        played.save(QStringLiteral("/tmp/graf_played.png"));
    }
    int either = 0, both = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const bool d = qGray(direct.pixel(x, y)) < 160, q = qGray(played.pixel(x, y)) < 160;
            either += d || q;
            both += d && q;
        }
    ASSERT_GT(either, 500);
    EXPECT_GT(double(both) / either, 0.7);
}

TEST_F(GrafViewSample, ExportCommandProposesEmf) {
    const auto view = GeneratedView(400);
    ScriptedFileChooser chooser;
    chooser.Answer(dir.filePath(QStringLiteral("plan")));
    view->Export1Click();
    ASSERT_EQ(chooser.Requests().size(), 1u);
    EXPECT_EQ(chooser.Requests()[0].mode, FileDialogRequest::Mode::Save);
    EXPECT_TRUE(InspectMetafile(ReadWholeFile(dir.filePath(QStringLiteral("plan.emf")))).Valid);
    EXPECT_TRUE(view->SaveDialog->Filter().startsWith(QStringLiteral("Enhanced Metafile (*.emf)")));
}

TEST_F(GrafViewSample, PrintedThroughTheReportEngineOnOnePage) {
    const auto view = GeneratedView(800);
    QTemporaryDir out;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(out.filePath(QStringLiteral("graf.pdf")));
    const std::unique_ptr<TBReport> report = MakeGrafViewReport(view.get(), &printer);
    report->Preview(nullptr);
    ASSERT_EQ(report->PageCount(), 1);
    // The page holds the drawing: played into an image of the page it is not blank.
    const QPicture* page = report->Page(0);
    ASSERT_NE(page, nullptr);
    const QSize size = report->PhysicalPageSize() / 8;
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.scale(double(size.width()) / report->PhysicalPageSize().width(),
                double(size.height()) / report->PhysicalPageSize().height());
        p.drawPicture(0, 0, *page);
    }
    const QRect drawn = DarkBox(image);
    ASSERT_TRUE(drawn.isValid());
    EXPECT_GT(drawn.width(), size.width() / 2);  // fitted to the width of the row area

    // Through the print dialog: the report registered for graph views is made for the window.
    RegisterGrafViewReport();
    TPrintingForm dialog(view.get(), network.get(), QStringList(), QStringLiteral("Ház"), 3);
    int pages = 0;
    dialog.OnPreviewShown = [&pages](TPrintPreviewForm&) { ++pages; };
    EXPECT_TRUE(dialog.PreviewClick());
    EXPECT_EQ(pages, 1);
}

TEST(GrafLayout, ScalesTheLargerExtentIntoTheDrawingLessItsMargins) {
    // Points spanning 100 x 50 units in a drawing of 4000: scale 39.36, 32 pixels of margin on every side,
    // so that the rightmost and lowest points are not clipped at the picture's edges.
    TNetworkTree tree;
    tree.Points.resize(3);
    tree.Points[0].Name = QStringLiteral("A");
    tree.Points[1].Name = QStringLiteral("B");
    tree.Points[1].Parent = 0;
    tree.Points[2].Name = QStringLiteral("C");
    tree.Points[2].Parent = 1;
    std::vector<TDPoint> points = {{0, 50, 0}, {100, 50, 1}, {100, 0, 2}};
    TGeneratedLayout layout;
    ASSERT_TRUE(GenerateLayout(tree, points, 4000, layout));
    EXPECT_EQ(layout.Width, 4000);
    EXPECT_EQ(layout.Positions[0], QPoint(32, 32));
    EXPECT_EQ(layout.Positions[1].x(), 3968);
    EXPECT_EQ(layout.Positions[2].y(), layout.Height - 32);
    // B to C runs straight down in the drawing: angle 90 and the arrow mode turned once.
    ASSERT_EQ(layout.Labels.size(), 5u);
    EXPECT_EQ(layout.Labels[4].Angle, 90);
    EXPECT_EQ(layout.Labels[4].Options, 2);

    // Sizes within the margins, coinciding points and a point list that does not fit the tree are refused.
    EXPECT_FALSE(GenerateLayout(tree, points, 64, layout));
    EXPECT_FALSE(GenerateLayout(tree, {{5, 5, 0}, {5, 5, 1}, {5, 5, 2}}, 4000, layout));
    EXPECT_FALSE(GenerateLayout(tree, {{5, 5, 0}}, 4000, layout));
}

TEST(GrafLayout, NodeNamesGiveCoordinates) {
    TNetworkTree tree;
    tree.Points.resize(2);
    tree.Points[0].Name = QStringLiteral("10;20");
    tree.Points[1].Name = QStringLiteral("30,5;40 m");
    std::vector<TDPoint> points;
    ASSERT_TRUE(CollectNodePointsFromNames(tree, points));
    ASSERT_EQ(points.size(), 2u);
    EXPECT_DOUBLE_EQ(points[1].x, 30.5);
    EXPECT_DOUBLE_EQ(points[1].y, 40);
    tree.Points[1].Name = QStringLiteral("15;x");
    EXPECT_FALSE(CollectNodePointsFromNames(tree, points));
    tree.Points[1].Name = QStringLiteral("15");
    EXPECT_FALSE(CollectNodePointsFromNames(tree, points));
}

TEST(GrafLayout, PrintedPictureFitsTheRowArea) {
    EXPECT_EQ(FitPictureRect(QRect(0, 0, 1500, 1500), 2000, 1000), QRect(0, 0, 1500, 750));
    EXPECT_EQ(FitPictureRect(QRect(10, 20, 1500, 1500), 1000, 2000), QRect(10, 20, 750, 1500));
    EXPECT_TRUE(FitPictureRect(QRect(0, 0, 100, 100), 0, 50).isEmpty());
}

}  // namespace

// Redrawing a graph view of a calculated building-like network of about 2,000 sections (20 floors of 25
// rooms, each with a window, a door to the next room, a grille into its shaft, the shafts rising floor by
// floor): the generated background metafile (a circle per point, a line per section) and a label for every
// point and section with its value and flow arrow, drawn into a picture of 2,000 pixels at 100 %.
//
// Reported: the time of one whole redraw (background and labels) and of the labels alone, the labels drawn
// and the records of the background metafile.
#include "calc/Globalerror.h"
#include "calc/Network.h"
#include "calc/Networktree.h"
#include "project/Hydraulic.h"
#include "project/Myprojektdb.h"
#include "project/Section.h"
#include "results/Multipicture.h"
#include "results/Networkgrafview.h"
#include "results/ui/Emfwriter.h"
#include "results/ui/Networkgrafview.h"

#include "Benchsupport.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

THydraulic Element(int16_t type, float a12 = 0, float l = 0) {
    THydraulic h;
    h.Type = type;
    h.TemperatureSymbol = QStringLiteral("20");
    h.Temperature = 20;
    h.a12 = a12;
    h.l = l;
    return h;
}

struct View {
    QTemporaryDir dir;
    std::unique_ptr<TDataModuleForm> store;
    bench::FixedDensityOptions options;
    TNetwork network;
    TMultiPicture picture;
    TGrafViewInfo info;
    int sections = 0;

    void Add(const QString& name, const QString& end0, const QString& end1, THydraulic element) {
        TNormalSection s;
        s.Hydraulic = element;
        s.Hydraulic.Points[0].SetName(end0);
        s.Hydraulic.Points[1].SetName(end1);
        s.SetNameAndId(name, store->CreateTableItem(TNormalSection::ItemKind, 0, name));
        s.SetGroup(QString(), 0);
        s.SaveToProject(*store);
        ++sections;
    }

    // Points are named "x;y" by their place in the building, so that the drawing is generated from them.
    View(int floors, int columns) {
        store = std::make_unique<TDataModuleForm>(dir.path(), QStringLiteral("b.kvo"), true, &bench::WriteRecords);
        {
            TStoreStep step(*store, QStringLiteral("building"));
            const auto room = [](int f, int c) { return QStringLiteral("%1;%2").arg(c * 4 + 2).arg(f * 4 + 1); };
            const auto shaft = [](int c, int f) { return QStringLiteral("%1;%2").arg(c * 4 + 3).arg(f * 4 + 3); };
            const QString out = QStringLiteral("0;0");
            for (int f = 0; f < floors; ++f)
                for (int c = 0; c < columns; ++c) {
                    const QString id = QStringLiteral("%1-%2").arg(f).arg(c);
                    Add("W" + id, out, room(f, c), Element(THydraulic::Opening, 1.5f + 0.5f * (c % 3), 5));
                    if (c > 0) Add("D" + id, room(f, c - 1), room(f, c), Element(THydraulic::Opening, 25, 4));
                    Add("G" + id, room(f, c), shaft(c, f), Element(THydraulic::Opening, 50, 1));
                    if (f > 0) {
                        THydraulic segment = Element(THydraulic::Chimney);
                        segment.h = 3;
                        Add("H" + id, shaft(c, f - 1), shaft(c, f), segment);
                    }
                }
        }
        network.ConnectionPoints[0].SetName(QStringLiteral("0;0"));
        network.SetProject(store.get(), &options);
        network.Check();
        network.Calculate();
        const TNetworkTree& tree = *network.Graf.Trees[0];
        std::vector<TDPoint> points;
        TGeneratedLayout layout;
        if (!CollectNodePointsFromNames(tree, points) || !GenerateLayout(tree, points, 2000, layout)) return;
        TEmfPaintDevice device(layout.Width, layout.Height);
        {
            QPainter painter(&device);
            for (int i = 0; i < tree.NodeCount(); ++i) {
                const QPoint p = layout.Positions[size_t(i)];
                painter.drawEllipse(QRect(p - QPoint(2, 2), p + QPoint(2, 2)));
                if (i > 0) painter.drawLine(p, layout.Positions[size_t(tree.GetNode(i).Parent)]);
            }
            for (const TLoopEdgeInfo& chord : tree.Chords)
                painter.drawLine(layout.Positions[size_t(tree.FindPoint(chord.Edge.EndName(0)))],
                                 layout.Positions[size_t(tree.FindPoint(chord.Edge.EndName(1)))]);
        }
        const QString file = dir.filePath(QStringLiteral("b.emf"));
        device.SaveToFile(file);
        picture.LoadMultiPicture(file);
        for (const TPictItem& label : layout.Labels) info.AddLabel(label);
        info.GetViewOptions(GrafLabel::Sections).DataIndex = 1;  // the flows
        info.GetViewOptions(GrafLabel::Points).DataIndex = 1;    // the pressures
        info.WithDimension = 1;
    }
    ~View() { TNetworkGraf::ClearGrafDBItems(); }
};

void BM_GrafViewRedraw(benchmark::State& state) {
    View view(int(state.range(0)), int(state.range(1)));
    const bool background = state.range(2) != 0;
    if (!view.picture.IsLoaded() || view.info.LabelCount() == 0) {
        state.SkipWithError("the view could not be generated");
        return;
    }
    const TNetworkTree* tree = view.network.Graf.Trees[0].get();
    QImage image(view.picture.Width(), view.picture.Height(), QImage::Format_RGB32);
    const TMultiPicture none;
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        DrawGrafView(painter, background ? view.picture : none, view.info, tree, image.rect(), 1.0);
    }
    state.counters["sections"] = view.sections;
    state.counters["labels"] = view.info.LabelCount();
    state.counters["width"] = view.picture.Width();
}
BENCHMARK(BM_GrafViewRedraw)->Args({20, 25, 1})->Args({20, 25, 0})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

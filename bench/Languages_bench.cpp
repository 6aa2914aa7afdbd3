// Loading the language folder: the shipped files as the build copies them beside the executable, and a
// synthetic folder of 3000 texts and 100 forms in each of the three forms (plain, packed, compiled).
#include "foundation/Compressing.h"
#include "foundation/Qzkmemstream.h"
#include "foundation/Vqlanguages.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
// Times the loading of language folders through one shared loop. LoadFolder builds a fresh
// TVQLanguages on each pass, loads the files that match the mask, selects one language and looks
// up one text, so no loaded state carries over between passes. The two benchmarks differ in their
// mask alone: one points at the build's folder, the other at a temporary folder. The temporary
// folder is filled on first use from one generated XML text, written plain, packed and compiled,
// and the compiled form needs the plain file loaded first.
void LoadFolder(benchmark::State& state, const QString& mask) {
    size_t languages = 0;
    for (auto _ : state) {
        TVQLanguages m;
        m.PackedOnlyForInterface = false;
        QDomDocument doc;
        m.LoadLanguages(doc, mask);
        m.SetLanguage(QStringLiteral("Magyar"));
        // Overwritten on each pass, so the counter shows the languages of the last load and not a
        // sum over the passes.
        languages = m.Languages.size();
        benchmark::DoNotOptimize(m.GetText(QStringLiteral("IDS_DATAREADERROR")));
    }
    state.counters["languages"] = double(languages);
    // Without this an empty folder or a wrong mask would show up as a very fast load.
    if (languages == 0) state.SkipWithError("no language loaded");
}

void BM_LoadShippedFolder(benchmark::State& state) {
    LoadFolder(state, QStringLiteral(VISTREL_BINARY_DIR) + QStringLiteral("/languages/*.xm?"));
}
BENCHMARK(BM_LoadShippedFolder)->Unit(benchmark::kMillisecond);

// Besides the 3000 texts this makes 100 * 20 = 2000 form items with two properties each, so with
// the form captions 4100 properties.
QByteArray SyntheticXml() {
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<Language id=\"Magyar\" default=\"yes\" UserInterface=\"yes\">\n<strings>\n");
    for (int i = 0; i < 3000; ++i)
        xml += QStringLiteral("<item id=\"IDS_TEXT%1\" value=\"Árvíztűrő tükörfúrógép %1\"/>\n").arg(i);
    xml += QStringLiteral("</strings>\n");
    for (int f = 0; f < 100; ++f) {
        // A single arg() fills both places of %1: f = 7 gives the name "Form7" and the caption
        // "Ablak 7".
        xml += QStringLiteral("<form name=\"Form%1\"><property id=\"Caption\" value=\"Ablak %1\"/>\n").arg(f);
        for (int i = 0; i < 20; ++i)
            xml += QStringLiteral("<formitem name=\"Button%1\" type=\"TButton\"><property id=\"Caption\" value=\"Gomb\"/>"
                                  "<property id=\"Hint\" value=\"Rövid|Hosszú súgó\"/></formitem>\n")
                       .arg(i);
        xml += QStringLiteral("</form>\n");
    }
    // The bytes must be UTF-8, as the XML declaration says, or the accented letters would be read
    // wrongly.
    return (xml + QStringLiteral("</Language>\n")).toUtf8();
}

void BM_LoadSyntheticFolder(benchmark::State& state) {
    static QTemporaryDir dir;
    // The library may call this function several times while it looks for an iteration count; the
    // static flag and folder keep the files from being written again.
    static bool written = false;
    if (!written) {
        const QByteArray xml = SyntheticXml();
        TVQLanguages m;
        m.PackedOnlyForInterface = false;
        QFile plain(dir.filePath(QStringLiteral("a.xml")));
        plain.open(QIODevice::WriteOnly);
        plain.write(xml);
        // Closed before the load below, so that the buffered text is on disk when LoadLanguages
        // reads it.
        plain.close();
        QDomDocument doc;
        // The mask takes in a.xml alone, and front() below needs at least one loaded language.
        m.LoadLanguages(doc, dir.filePath(QStringLiteral("*.xml")));
        QZKMemoryStream compiled;
        m.Languages.front().SaveCompiled(compiled);
        // This file and the next are flushed and closed by their destructors at the end of the
        // block, before LoadFolder reads the folder.
        QFile packed(dir.filePath(QStringLiteral("b.xmc")));
        packed.open(QIODevice::WriteOnly);
        packed.write(Compressing::Pack(xml));
        QFile binary(dir.filePath(QStringLiteral("c.xmd")));
        binary.open(QIODevice::WriteOnly);
        binary.write(compiled.Data());
        written = true;
    }
    LoadFolder(state, dir.filePath(QStringLiteral("*.xm?")));
}
BENCHMARK(BM_LoadSyntheticFolder)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

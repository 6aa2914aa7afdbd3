// Readers of outside data at their caps: the nesting check of XML documents of the language-file and the
// project-XML size caps, the
// repeated-temperature check of a medium curve of the size the device XML import admits, and the extraction
// of every entry of an archive with the largest number of entries. Each must stay linear in its input.
#include "app/Projectxml.h"
#include "devicedb/Devicedbxml.h"
#include "devicedb/Mediumitem.h"
#include "devicedb/Ziparchive.h"
#include "foundation/Vqlanguages.h"
#include "foundation/Xmldepth.h"

#include "../tests/devicedb/Zipbuilder.h"

#include <benchmark/benchmark.h>

namespace {
// Blocks nested right up to the nesting cap, repeated to the size cap of a language file.
void BM_XmlNestingCheckAtTheLanguageFileCap(benchmark::State& state) {
    const QByteArray block = QByteArray("<x>").repeated(MaxXmlNesting - 1) + QByteArray("</x>").repeated(MaxXmlNesting - 1);
    const QByteArray document = "<Language>" + block.repeated(int(TVQLanguages::MaxLanguageFileSize / block.size())) + "</Language>";
    for (auto _ : state) CheckXmlNesting(document, QStringLiteral("bench.xml"));
    state.SetBytesProcessed(state.iterations() * document.size());
}
BENCHMARK(BM_XmlNestingCheckAtTheLanguageFileCap)->Unit(benchmark::kMillisecond);

// The same at the size cap of a project XML import (one pass; 256 MB of input).
void BM_XmlNestingCheckAtTheProjectXmlCap(benchmark::State& state) {
    const QByteArray block = QByteArray("<x>").repeated(MaxXmlNesting - 1) + QByteArray("</x>").repeated(MaxXmlNesting - 1);
    const QByteArray document = "<Vistrel32Project>" + block.repeated(int(MaxProjectXmlSize / block.size())) + "</Vistrel32Project>";
    for (auto _ : state) CheckXmlNesting(document, QStringLiteral("bench.xml"));
    state.SetBytesProcessed(state.iterations() * document.size());
}
BENCHMARK(BM_XmlNestingCheckAtTheProjectXmlCap)->Unit(benchmark::kMillisecond)->Iterations(1);

// About a million points: what a curve can hold in the 64 MB of a device XML source.
void BM_MediumCurveOfAMillionPoints(benchmark::State& state) {
    const int points = int(state.range(0));
    QByteArray document = "<Characteristic Mode=\"pointarray\"><Name>ro</Name>";
    document.reserve(points * 60);
    for (int i = 0; i < points; ++i)
        document += "<Temperature>" + QByteArray::number(i * 0.01, 'f', 2) + "</Temperature><PointValue>1.2</PointValue>";
    document += "</Characteristic>";
    for (auto _ : state) {
        TDeviceXmlParser parser(document);
        parser.Next();
        MediumFunction curve;
        benchmark::DoNotOptimize(curve.ReadXML(parser));
    }
    state.SetItemsProcessed(state.iterations() * points);
}
BENCHMARK(BM_MediumCurveOfAMillionPoints)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Every entry of an archive with the largest number of entries the download admits.
void BM_ExtractEveryEntryOfTheLargestArchive(benchmark::State& state) {
    const int entries = TZipArchive::Limits{}.MaxEntries;
    QVector<ZipEntrySpec> specs;
    for (int i = 0; i < entries; ++i)
        specs.push_back({QStringLiteral("db/item%1.xml").arg(i), "<TermaxoDB>" + QByteArray::number(i) + "</TermaxoDB>"});
    const QByteArray zip = MakeZip(specs);
    for (auto _ : state) {
        TZipArchive archive(zip);
        qint64 bytes = 0;
        for (int i = 0; i < archive.Count(); ++i) bytes += archive.Extract(i).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * entries);
}
BENCHMARK(BM_ExtractEveryEntryOfTheLargestArchive)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();

// The graph-view record and its XML element on arbitrary bytes (the first byte chooses the reader): the record
// body as a store entry holds it (version word first) and the GrafViewInfo element of the project XML. A view
// read either way is written back and read again, which must give the same view. The seeds are views written by
// the program's own writers: settings, categories and labels.
#include "Fuzzsupport.h"

#include "foundation/Mymemorystream.h"
#include "results/Grafviewinfo.h"

#include <QDomDocument>
#include <QXmlStreamWriter>

#include <cstdio>
#include <cstdlib>

namespace {
TGrafViewInfo SampleView(int labels) {
    TGrafViewInfo view;
    view.MetafileName = QStringLiteral("plan.emf");
    view.SetEnlargementIndex(3);
    for (int i = 0; i < labels; ++i) {
        TPictItem label;
        label.ID = QStringLiteral("P%1").arg(i);
        label.x = 10 * i;
        label.y = 7 * i;
        view.AddLabel(label);
    }
    return view;
}

QByteArray Record(const TGrafViewInfo& view) {
    MyMemoryStream stream;
    view.WriteBody(stream, true);
    return stream.Data();
}

QByteArray Xml(const TGrafViewInfo& view) {
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("Vistrel32Project"));
    view.WriteXml(writer);
    writer.writeEndElement();
    writer.writeEndDocument();
    return out;
}

bool ReadRecord(const QByteArray& record, TGrafViewInfo& view) {
    MyMemoryStream stream(record);
    int16_t version = 0;
    ReadShort(stream, version);
    return view.ReadBody(stream, version);
}

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "grafview: %s\n", what);
    std::abort();
}
}  // namespace

void FuzzSeeds(const SeedSink& seed) {
    for (int labels : {0, 1, 5}) {
        const TGrafViewInfo view = SampleView(labels);
        seed(QStringLiteral("record%1").arg(labels), char(0) + Record(view));
        seed(QStringLiteral("xml%1").arg(labels), char(1) + Xml(view));
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const QByteArray input = Fuzz::Bytes(data + 1, size - 1);
    Fuzz::Guarded([&] {
        TGrafViewInfo view;
        if (data[0] % 2 == 0) {
            if (!ReadRecord(input, view)) return;
        } else {
            QDomDocument doc;
            if (!doc.setContent(input)) return;
            const QDomElement element = doc.documentElement().firstChildElement(QStringLiteral("GrafViewInfo"));
            if (element.isNull()) return;
            view.ReadXml(element);
        }
        // What was read is written and read back the same.
        TGrafViewInfo again;
        Check(ReadRecord(Record(view), again), "a written record is refused");
        Check(Record(again) == Record(view), "a record reads back otherwise");
    });
    return 0;
}

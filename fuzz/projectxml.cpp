// The XML forms of the project's items as project exports, clipboard XML and macro files carry them: every
// element of a document is handed to the reader of its name (sections, points, hydraulic macros, hydraulic
// elements, connection points, project options, project data and graph views).
#include "Fuzzsupport.h"
#include "Seedproject.h"

#include "project/Connectionpoint.h"
#include "project/Hydraulic.h"
#include "project/Makro.h"
#include "project/Point.h"
#include "project/Projektdata.h"
#include "project/Projektoptions.h"
#include "project/Section.h"
#include "results/Grafviewinfo.h"

#include <QBuffer>
#include <QDomDocument>
#include <QXmlStreamWriter>

namespace {
// Reads the element into a temporary of the class its tag names, which is destroyed as soon as the
// statement ends. A tag outside the list matches no branch and is passed over without an error.
void ReadElement(const QDomElement& element) {
    const QString tag = element.tagName();
    QString path;
    if (tag == QLatin1String("NormalSection")) TNormalSection().ReadXML(element, path);
    else if (tag == QLatin1String("Point")) TPointName().ReadXML(element, path);
    else if (tag == QLatin1String("HydraulicMakro")) THydraulicMakro().ReadXML(element, path);
    else if (tag == QLatin1String("Hydraulic")) THydraulic().ReadXML(element);
    else if (tag == QLatin1String("ConnectionPoint")) TConnectionPoint().ReadXML(element);
    else if (tag == QLatin1String("ProjektOptions")) TProjektOptions(false).ReadXML(element);
    else if (tag == QLatin1String("ProjektData")) TProjektData().ReadXML(element);
    else if (tag == QLatin1String("GrafViewInfo")) TGrafViewInfo().ReadXml(element);
}

// Reads the elements below parent in document order, each before its own children; parent itself
// is left to the caller. The limit bounds the recursion on deeply nested input: the root's call
// has depth 0, so elements down to 65 levels below the root are read and deeper ones are skipped.
void ReadTree(const QDomElement& parent, int depth) {
    if (depth > 64) return;
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        // The guard covers one element, so a reader that throws Exception ends only its own
        // element; the children and later siblings are still read.
        Fuzz::Guarded([&] { ReadElement(e); });
        ReadTree(e, depth + 1);
    }
}
}  // namespace

void FuzzSeeds(const SeedSink& seed) {
    auto store = Fuzz::OpenSeedProject(Fuzz::FreshFolder());
    QByteArray xml;
    QBuffer buffer(&xml);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter writer(&buffer);
    writer.writeStartDocument();
    // ReadElement knows no such tag, so in this seed only the elements under the root reach a
    // reader.
    writer.writeStartElement(QStringLiteral("Termaxo32Project"));
    TProjektData data;
    data.LoadFromProject(store.get());
    data.WriteXML(writer);
    TProjektOptions options(false);
    options.LoadFromProject(store.get());
    options.WriteXML(writer);
    for (auto& item : Fuzz::LoadItems(*store)) item->WriteXML(writer, item->GetGroupPath());
    for (const TGrafViewInfo& view : Fuzz::SeedGraphViews()) view.WriteXml(writer);
    writer.writeEndElement();
    writer.writeEndDocument();
    buffer.close();
    seed(QStringLiteral("sample"), xml);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QDomDocument document;
    if (!document.setContent(Fuzz::Bytes(data, size))) return 0;
    ReadTree(document.documentElement(), 0);
    // ReadTree starts below the root, so this call covers a document whose root is itself an item,
    // such as a lone Point.
    Fuzz::Guarded([&] { ReadElement(document.documentElement()); });
    return 0;
}

// The project XML document: export of the whole project and import into the open project.
#include "app/Projectxml.h"

#include "foundation/Xmldepth.h"

#include <QDir>

#include "calc/Network.h"
#include "foundation/Base.h"
#include "foundation/Vqlanguages.h"
#include "platform/Exception.h"
#include "platform/Safefile.h"
#include "project/Dbitem.h"
#include "project/Makro.h"
#include "project/Myprojektdb.h"
#include "project/Projektdata.h"
#include "project/Projektoptions.h"
#include "results/Grafviewinfo.h"

#include <QBuffer>
#include <QDomDocument>
#include <QXmlStreamWriter>
#include <memory>
#include <vector>

namespace {
// The two item categories: group record kind, item record kind, factory category, element name.
struct ItemCategoryXml {
    // The two group and item kinds are record kinds of the store, used in its list, find and
    // create calls. The category goes only to CreateDBItem, which makes the matching empty object.
    int16_t groupKind;
    int16_t itemKind;
    int16_t category;
    const char* element;
};
// The order matters twice: the export writes all sections before the points, and the import picks
// entry 0 or 1 by index. A new entry also needs its tag added to the import's chain of tags.
constexpr ItemCategoryXml kCategories[] = {
    {TDataModuleForm::KindSectionGroup, TDataModuleForm::KindSection, ItemCategory::Section, "NormalSection"},
    {TDataModuleForm::KindPointGroup, TDataModuleForm::KindPoint, ItemCategory::Point, "Point"},
};
// Export joins group names with this separator and import splits them with its first character, so
// both sides must use the same one. A path A\B is stored again as group B inside group A. It must
// not be empty, because front() is called on it.
const QString kPathSeparator = QStringLiteral("\\");

// Builds one line of the skipped or failed lists. Point, P1 and "too long" give: Point "P1": too
// long. An empty name or reason drops out together with its quotes or colon.
QString ElementLine(const QString& element, const QString& name, const QString& reason) {
    QString line = element;
    if (!name.isEmpty()) line += QStringLiteral(" \"") + name + QLatin1Char('"');
    if (!reason.isEmpty()) line += QStringLiteral(": ") + reason;
    return line;
}

// Whether an imported element's name can name a store entry; otherwise reason says why not.
bool NameAccepted(const QString& name, QString& reason) {
    if (name.isEmpty()) {
        reason = LangText(QStringLiteral("IDS_XMLIMPORTNONAME"));
        return false;
    }
    // The reason is written only on a refusal; an accepted name leaves the caller's text as it
    // was.
    if (!TDataModuleForm::NameFits(name)) {
        reason = LangFormat(QStringLiteral("IDS_NAMETOOLONG"), {name});
        return false;
    }
    return true;
}

// Stores one section or point into its group path, replacing an item of its name in that group.
bool StoreItem(TDataModuleForm& store, const ItemCategoryXml& category, const QString& path, DBItem& item,
               QString& reason) {
    const QString name = item.GetName();
    // The name is checked before the group path is made, so a refused item leaves no new groups
    // behind.
    if (!NameAccepted(name, reason)) return false;
    // A group path that cannot be made ends the import (raises).
    const int32_t owner = store.CreateGroupPath(category.groupKind, path, kPathSeparator.front());
    try {
        // Found or newly created, the entry must be the store's current one afterwards, because
        // CurrentId on the next line takes the item's id from it. No other store call may come
        // between.
        if (!store.FindTable(category.itemKind, owner, name)) store.CreateTableItem(category.itemKind, owner, name);
        item.SetNameAndId(name, store.CurrentId());
        item.SetGroup(path, owner);
        // A save that returns false without raising leaves the reason empty; the failed line then
        // shows only element and name.
        return item.SaveToProject(store);
    } catch (const Exception& e) {
        reason = e.Message();
        return false;
    }
}

// Callers that do not want the list pass null, and the unreadable record is then left out without
// a note.
void NoteSkipped(QStringList* skipped, const QString& element, const QString& name) {
    if (skipped) *skipped << ElementLine(element, name, {});
}

// Writes every stored graph view, each loaded from its entry in the top group.
void WriteGraphViews(TDataModuleForm& store, QXmlStreamWriter& writer, QStringList* skipped) {
    // The list is complete before the loop starts, so the FindTable calls inside it do not disturb
    // the walk.
    std::vector<Reference> views;
    store.ListTables(TGrafViewInfo::RecordKind, views);
    for (const Reference& entry : views) {
        if (!store.FindTable(TGrafViewInfo::RecordKind, entry.key, entry.name)) continue;
        TGrafViewInfo view;
        view.ViewName = entry.name;
        // A record that cannot be read has been reported by the load; it is not exported as defaults.
        if (!view.LoadFromProject(&store)) {
            NoteSkipped(skipped, QStringLiteral("GrafViewInfo"), entry.name);
            continue;
        }
        view.WriteXml(writer);
    }
}

// Reads one GrafViewInfo element and stores it in the top-group entry of its name, created when missing.
bool StoreGraphView(TDataModuleForm& store, const QDomElement& element, QString& name, QString& reason) {
    // The name is taken first, so that an element whose attributes cannot be read is still named.
    name = UnescapeText(element.firstChildElement(QStringLiteral("ViewName")).text());
    try {
        TGrafViewInfo view;
        view.ReadXml(element);
        // From here the name as ReadXml understood it counts, both for the store entry and for the
        // caller's failed line.
        name = view.ViewName;
        if (!NameAccepted(name, reason)) return false;
        if (!store.FindTable(TGrafViewInfo::RecordKind, TGrafViewInfo::RootOwner, name))
            store.CreateTableItem(TGrafViewInfo::RecordKind, TGrafViewInfo::RootOwner, name);
        return view.SaveToProject(&store);
    } catch (const Exception& e) {
        reason = e.Message();
        return false;
    }
}
}  // namespace

// Builds the whole document in memory. The project data and options come from the caller's
// objects; sections, points, macros, the network and the graph views are read from the store's
// records. A record that fails to load is noted in skipped and does not stop the export.
QByteArray ProjectXmlBytes(TDataModuleForm& store, const TProjektData& data, const TProjektOptions& options,
                           QStringList* skipped) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter writer(&buffer);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("Vistrel32Project"));
    data.WriteXML(writer);
    options.WriteXML(writer, true);

    for (const ItemCategoryXml& category : kCategories) {
        std::vector<Reference> entries;
        store.ListTables(category.itemKind, entries);
        for (const Reference& entry : entries) {
            // Each entry gets a fresh object, so no value of one record can show up in the next.
            // In an entry, key is the owning group and key2 the record's own id.
            std::unique_ptr<DBItem> item(CreateDBItem(category.category));
            if (!item || !store.FindTable(category.itemKind, entry.key, entry.name)) continue;
            item->SetNameAndId(entry.name, entry.key2);
            // A record that cannot be read has been reported by the load; it is not exported as defaults.
            if (!item->LoadFromProject(store)) {
                NoteSkipped(skipped, QLatin1String(category.element), entry.name);
                continue;
            }
            // The group is not taken from the loaded record: its path is worked out from the
            // owner's key.
            const QString path = store.GetGroupPath(category.groupKind, entry.key, kPathSeparator);
            item->SetGroup(path, entry.key);
            item->WriteXML(writer, path);
        }
    }

    std::vector<Reference> makros;
    store.ListTables(THydraulicMakro::ItemKind, makros);
    for (const Reference& entry : makros) {
        THydraulicMakro makro(true);
        if (!store.FindTable(THydraulicMakro::ItemKind, entry.key, entry.name)) continue;
        makro.SetNameAndId(entry.name, entry.key2);
        if (!makro.LoadFromProject(store)) {
            NoteSkipped(skipped, QStringLiteral("HydraulicMakro"), entry.name);
            continue;
        }
        // Macros are written with an empty path, which matches the import, where they go to the
        // top group whatever path is read.
        makro.SetGroup(QString(), entry.key);
        makro.WriteXML(writer, QString());
    }

    TNetwork network;
    network.LoadFromProject(&store);  // without a stored record the defaults are written
    network.WriteXML(writer);

    WriteGraphViews(store, writer, skipped);
    writer.writeEndElement();
    writer.writeEndDocument();
    buffer.close();
    return bytes;
}

QStringList ExportProjectXml(const QString& fileName, TDataModuleForm& store, const TProjektData& data,
                             const TProjektOptions& options) {
    QStringList skipped;
    // The document is finished before the file is touched, so an exception while building it
    // leaves an existing file as it was.
    SafeWriteFile(fileName, ProjectXmlBytes(store, data, options, &skipped));
    return skipped;
}

// Parses the whole document before the first store change, so malformed XML changes nothing. The
// elements are then handled in document order, and most failures only add a line to the result.
// Elements with an unknown tag are passed over, neither counted nor reported.
TProjectXmlImport ImportProjectXml(const QByteArray& document, TDataModuleForm& store, TProjektData& data,
                                   TProjektOptions& options, const QString& sourceName) {
    // Runs on the raw bytes, before QDomDocument builds its tree from them.
    CheckXmlNesting(document, sourceName);
    QDomDocument doc;
    QString message;
    int line = 0;
    int column = 0;
    if (!doc.setContent(document, &message, &line, &column)) {
        QString text = LangText(QStringLiteral("IDS_XMLFORMATERROR"));
        if (text.isEmpty()) text = QStringLiteral("XML format error");
        // With a source name the message reads like: XML format error: C:\a.xml (12:5): followed
        // by the parser's text. Without one, the position follows the first colon directly.
        const QString where = sourceName.isEmpty() ? QString() : QDir::toNativeSeparators(sourceName) + QLatin1Char(' ');
        throw Exception(text + QStringLiteral(": ") + where + QStringLiteral("(") + QString::number(line) +
                        QLatin1Char(':') + QString::number(column) + QStringLiteral("): ") + message);
    }
    TProjectXmlImport result;
    // The step begins only after parsing has succeeded; the store changes of all elements up to
    // End belong to this one named step.
    TStoreStep step(store, LangText(QStringLiteral("IDS_SSIMPORTFROMFILE")));
    const QDomElement root = doc.documentElement();
    for (QDomElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("ProjektData")) {
            // Reading goes into a copy, which replaces the caller's data only once the store has
            // taken it. After a failed save, memory still matches what was there before.
            TProjektData read = data;
            read.ReadXML(child);
            if (read.SaveToProject(&store, false)) {
                data = read;
                ++result.stored;
            } else {
                result.failed << ElementLine(tag, {}, {});
            }
        } else if (tag == QLatin1String("ProjektOptions")) {
            // The copy also matters when ReadXML raises halfway: the partly read options are
            // dropped, and the import goes on with the next element.
            TProjektOptions read = options;
            try {
                read.ReadXML(child);
            } catch (const Exception& e) {
                result.failed << ElementLine(tag, {}, e.Message());
                continue;
            }
            if (read.SaveToProject(&store, false)) {
                options = read;
                ++result.stored;
            } else {
                result.failed << ElementLine(tag, {}, {});
            }
        } else if (tag == QLatin1String("NormalSection") || tag == QLatin1String("Point")) {
            // Only these two tags reach this branch, so whatever is not a Point is a
            // NormalSection.
            const ItemCategoryXml& category = tag == QLatin1String("Point") ? kCategories[1] : kCategories[0];
            std::unique_ptr<DBItem> item(CreateDBItem(category.category));
            QString path;
            QString reason;
            bool stored = false;
            bool read = false;
            try {
                // ReadXML fills both the item and its group path. When it returns false or raises,
                // stored stays false and the failed line uses whatever name the item has by then.
                read = item->ReadXML(child, path);
            } catch (const Exception& e) {
                reason = e.Message();  // this element is named in the summary and skipped
            }
            // A group path that cannot be made ends the import (StoreItem raises).
            if (read) stored = StoreItem(store, category, path, *item, reason);
            if (stored)
                ++result.stored;
            else
                result.failed << ElementLine(tag, item->GetName(), reason);
        } else if (tag == QLatin1String("HydraulicMakro")) {
            THydraulicMakro makro(true);
            QString path;  // macros always go to the top group
            QString reason;
            bool stored = false;
            try {
                makro.ReadXML(child, path);
                const QString name = makro.GetName();
                if (NameAccepted(name, reason)) {
                    // Owner -1 is the top group here. A macro of the same name is overwritten,
                    // since its entry is found and reused. Creating the entry lies inside the try,
                    // so a failure there costs only this macro.
                    if (!store.FindTable(THydraulicMakro::ItemKind, -1, name))
                        store.CreateTableItem(THydraulicMakro::ItemKind, -1, name);
                    makro.SetNameAndId(name, store.CurrentId());
                    makro.SetGroup(QString(), 0);
                    stored = makro.SaveToProject(store);
                }
            } catch (const Exception& e) {
                reason = e.Message();
            }
            if (stored)
                ++result.stored;
            else
                result.failed << ElementLine(tag, makro.GetName(), reason);
        } else if (tag == QLatin1String("Network")) {
            // Starts from a new network, not from the stored one, so the stored record is replaced
            // as a whole.
            TNetwork network;
            network.ReadXML(child);
            // A network record that cannot be stored ends the import.
            if (!network.SaveToProject(&store))
                throw Exception(ElementLine(tag, {}, LangText(QStringLiteral("IDS_XMLIMPORTNETWORKERROR"))));
            ++result.stored;
        } else if (tag == QLatin1String("GrafViewInfo")) {
            // StoreGraphView fills in the name even when it fails, so the failed line can still
            // say which view was meant.
            QString name;
            QString reason;
            if (StoreGraphView(store, child, name, reason))
                ++result.stored;
            else
                result.failed << ElementLine(tag, name, reason);
        }
    }
    // Reached also when some elements failed, as those are only listed; an exception that leaves
    // the loop skips it.
    step.End();
    return result;
}

TProjectXmlImport ImportProjectXml(const QString& fileName, TDataModuleForm& store, TProjektData& data,
                                   TProjektOptions& options) {
    // The size limit applies while reading, before any parsing. The file name is passed on so that
    // a format error can name the file.
    return ImportProjectXml(ReadWholeFile(fileName, MaxProjectXmlSize), store, data, options, fileName);
}

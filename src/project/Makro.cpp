// Hydraulic macros: record, text and XML forms, the export records of the clipboard format, the macro XML
// file and the store operations of the macro dialog (layout in Makro.h).
#include "project/Makro.h"

#include "foundation/Clipboardstream.h"
#include "foundation/Mymemorystream.h"
#include "foundation/Stringtable.h"
#include "foundation/Vqlanguages.h"
#include "foundation/Xmldepth.h"
#include "platform/Exception.h"
#include "platform/Messagebox.h"
#include "platform/Safefile.h"
#include "foundation/Chunkreader.h"
#include "project/Elementrecord.h"
#include "project/Hydraulic.h"
#include "project/Myprojektdb.h"
#include "project/Projectmessages.h"

#include <QBuffer>
#include <QMimeData>
#include <QDomDocument>
#include <QXmlStreamWriter>

// Each constructor creates the element, and the other methods rely on it by using element_ without
// a null test. With init the element also takes the default connection names of a normal section
// (kind 2).
THydraulicMakro::THydraulicMakro(bool init) : element_(std::make_unique<THydraulic>()) {
    if (init) element_->SetDefaults(2);
}

// The element is copied, not shared, so a change to one macro does not reach the other.
THydraulicMakro::THydraulicMakro(const THydraulicMakro& other)
    : TMakroItem(other), element_(std::make_unique<THydraulic>(*other.element_)) {}

THydraulicMakro& THydraulicMakro::operator=(const THydraulicMakro& other) {
    // Assigning through the pointer keeps the element object of this macro, so references to it
    // stay valid.
    if (this != &other) {
        TMakroItem::operator=(other);
        *element_ = *other.element_;
    }
    return *this;
}

// Defined here because the unique_ptr needs the complete THydraulic type to delete it.
THydraulicMakro::~THydraulicMakro() = default;

// The old element is destroyed, so pointers or references to it taken earlier must not be used
// afterwards. The default connection names are not filled in, and the item's name and id are left
// alone.
void THydraulicMakro::Reset() { element_ = std::make_unique<THydraulic>(); }

// Version 0 stands for RecordVersion, as used for records saved without a version word. False
// means a refused version or element record; damaged data can also leave by an exception, so
// callers handle both.
bool THydraulicMakro::LoadFromStream(MyMemoryStream& stream, int16_t version) {
    if (version == 0) version = RecordVersion;
    if (version < 12 || version > 14) {
        ShowVersionError(version);
        return false;
    }
    // Strings of versions 12 and 13 are read as ANSI text, so the switch has to come before the
    // first chunk is read.
    if (version < 14) stream.SetAnsiStrings(true);
    // The element has its own record version: macro version 12 goes with 102, versions 13 and 14
    // go with 103.
    const int16_t elementVersion = version >= 13 ? THydraulic::RecordVersion : THydraulic::OldRecordVersion;
    // Read apart: a damaged record leaves the macro as it was.
    THydraulic element(*element_);
    for (;;) {
        const int16_t tag = ReadChunkTag(stream);
        if (tag == 0) break;
        MyMemoryStream chunk = TakeChunkPayload(stream, ReadChunkLength(stream));
        if (tag == 1 && !ReadElementRecord(chunk, element, elementVersion)) return false;
        // Chunks of other tags belong to a later version: skipped by their length.
    }
    *element_ = element;
    return true;
}

// Without the version word the reader must pass the version itself, as ImportMakroExport does with
// 0. BeginChunk returns the position that EndChunk needs to complete the chunk, and the closing 0
// is the tag that ends the loop in LoadFromStream.
void THydraulicMakro::SaveToStream(MyMemoryStream& stream, bool writeVersion) const {
    if (writeVersion) WriteShort(stream, RecordVersion);
    const int p = BeginChunk(stream, 1);
    WriteElementRecord(stream, *element_);
    EndChunk(stream, p);
    WriteShort(stream, 0);
}

bool THydraulicMakro::WriteText(QString& text, const QString& path) const {
    text += QStringLiteral("\"TERMAXO32HYDRAULICMACRO\" 1\r\n");
    DBItem::WriteText(text, path);
    element_->WriteText(text);
    text += QStringLiteral("\r\n\r\n");
    return true;
}

void THydraulicMakro::WriteXML(QXmlStreamWriter& parent, const QString& path) const {
    parent.writeStartElement(QStringLiteral("HydraulicMakro"));
    DBItem::WriteXML(parent, path);
    element_->WriteXML(parent);
    parent.writeEndElement();
}

// The children may come in any order and unknown ones are passed over. Unlike LoadFromStream this
// reads straight into the macro's element, so an exception can leave it partly changed;
// ImportMakroFile therefore reads into a fresh macro.
bool THydraulicMakro::ReadXML(const QDomElement& element, QString& path) {
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String("ItemHeader")) ReadItemHeader(child, path);
        else if (child.tagName() == QLatin1String("Hydraulic")) ReadElementXml(child, *element_);
    }
    return true;
}

// ---- clipboard export records ----

QString MakroClipboardFormatName() {
    const QString name = LoadResourceString(494);
    return name.isEmpty() ? QStringLiteral("PX Macro Export 1.0") : name;
}

namespace {
// Copies each listed field in turn; the fields may differ in type, as T is deduced separately for
// each member pointer.
template <typename... T>
void CopyMembers(THydraulic& to, const THydraulic& from, T THydraulic::*... members) {
    ((to.*members = from.*members), ...);
}
}  // namespace

// The element takes the macro's construction data but keeps its place in the network, its
// operating state and its results: an opening with Volume 50 that takes a fan macro becomes a fan
// with Volume 50. Everything is copied and the listed fields are put back, so a field added to
// THydraulic comes from the macro unless it is listed here.
void TakeMakroElement(THydraulic& element, const THydraulic& makro) {
    const THydraulic kept = element;
    element = makro;
    element.Points[0] = kept.Points[0];
    element.Points[1] = kept.Points[1];
    CopyMembers(element, kept, &THydraulic::Kind, &THydraulic::Closed, &THydraulic::Power, &THydraulic::Volume,
                &THydraulic::ForwardTemperature, &THydraulic::BackwardTemperature, &THydraulic::Resistance,
                &THydraulic::TotalPressureLoss, &THydraulic::PowerLoss, &THydraulic::CalcErrors,
                &THydraulic::TreeNumber, &THydraulic::MacroPath, &THydraulic::MacroPartPath,
                &THydraulic::MacroItemName);
}

namespace {

// The macro of a chosen entry, loaded; null when the store does not hold it or its record cannot be read.
std::unique_ptr<THydraulicMakro> LoadChosenMakro(TDataModuleForm& store, int32_t groupKey, const QString& name) {
    // FindTable leaves the store on the entry it found, and the name and id below are read from
    // that current entry.
    if (!store.FindTable(THydraulicMakro::ItemKind, groupKey, name)) return nullptr;
    auto makro = std::make_unique<THydraulicMakro>(true);
    makro->SetNameAndId(store.CurrentName(), store.CurrentId());
    if (!makro->LoadFromProject(store)) return nullptr;
    return makro;
}

QString ExportFormatError() {
    QString text = LangText(QStringLiteral("IDS_CLIPBOARDDATAERROR"));
    return text.isEmpty() ? QStringLiteral("The data on the clipboard is not a macro export.") : text;
}

}  // namespace

// An export is a run of entries, each made of group path, name, int32 end position and the macro
// record without version word, closed by two empty strings and -1. Macros that cannot be loaded
// are left out, so the result can be smaller than the number of items.
int WriteMakroExport(TDataModuleForm& store, const std::vector<TMakroSelection>& items, MyMemoryStream& data) {
    int written = 0;
    for (const TMakroSelection& s : items) {
        std::unique_ptr<THydraulicMakro> makro = LoadChosenMakro(store, s.GroupKey, s.Name);
        if (!makro) continue;
        WriteItemString(data, s.GroupPath);
        WriteItemString(data, s.Name);
        const qint64 start = data.Position();
        // Holds the place of the end position, which is known only after the record is written. It
        // counts from the start of the data: with the field at bytes 20 to 23 and a record of 300
        // bytes from 24 on, it becomes 324.
        WriteLong(data, int32_t(0));
        makro->SaveToStream(data, false);
        const qint64 end = data.Position();
        data.Seek(start);
        WriteLong(data, int32_t(end));
        // Back to the end of the record, as the next entry would otherwise overwrite it.
        data.Seek(end);
        ++written;
    }
    WriteItemString(data, QString());
    WriteItemString(data, QString());
    WriteLong(data, int32_t(-1));
    return written;
}

// Walks over the entry headers and jumps past the macro records without reading them, so a listed
// record can still prove unreadable on import. Only the end marker gives true; empty data fails,
// and each failure leaves records empty.
bool ReadMakroExport(const QByteArray& data, std::vector<TMakroExportRecord>& records, QString& error) {
    records.clear();
    MyMemoryStream stream(data);
    try {
        while (!stream.AtEnd()) {
            TMakroExportRecord r;
            int32_t end = 0;
            ReadItemString(stream, r.GroupPath);
            ReadItemString(stream, r.Name);
            ReadLong(stream, end);
            // Tested before the range check below, which would reject the marker's -1. Data after
            // the marker is ignored.
            if (end < 0) return true;  // the end marker
            r.DataPosition = stream.Position();
            r.End = end;
            // Each record must lie inside the data and after its own header, so that the walk only moves on.
            if (r.DataPosition > stream.Size() || r.End < r.DataPosition || r.End > stream.Size()) {
                records.clear();
                error = ExportFormatError();
                return false;
            }
            records.push_back(r);
            stream.Seek(r.End);
        }
        // Data that ends without its end marker was cut short (or is not an export at all).
        records.clear();
        error = ExportFormatError();
        return false;
    } catch (const Exception&) {
        records.clear();
        error = ExportFormatError();
        return false;
    }
}

// Returns -1 after a message when the data or the choice is refused, with nothing stored, and
// otherwise the number of macros stored. Unusable single records are skipped and lower that number
// without stopping the import.
int ImportMakroExport(TDataModuleForm& store, const QByteArray& data, const std::vector<TMakroExportRecord>& chosen) {
    std::vector<TMakroExportRecord> found;
    QString error;
    bool wellFormed = ReadMakroExport(data, found, error);
    // Only records that the walk over the data found are read: a chosen position is never taken on trust.
    for (const TMakroExportRecord& c : chosen) {
        const bool listed = std::any_of(found.begin(), found.end(), [&](const TMakroExportRecord& f) {
            return f.DataPosition == c.DataPosition && f.End == c.End;
        });
        if (!listed) wellFormed = false;
    }
    if (!wellFormed) {
        ShowMessageBox(error.isEmpty() ? ExportFormatError() : error, MessageBoxFlags::IconWarning);
        return -1;
    }
    int stored = 0;
    // Opened only after the checks above, so a refused import begins no step; the object then
    // spans all the store changes up to the return.
    TStoreStep step(store, LangText(QStringLiteral("IDS_SSIMPORT")));
    for (const TMakroExportRecord& c : chosen) {
        if (c.Name.isEmpty() || !TDataModuleForm::NameFits(c.Name)) continue;
        THydraulicMakro makro(true);
        // The record gets a stream of its own bytes alone, so a damaged one cannot read on into
        // the next entry: positions 24 and 324 give 300 bytes.
        MyMemoryStream record(data.mid(c.DataPosition, c.End - c.DataPosition));
        try {
            // Loaded before the group and the item are created, so that an unreadable record
            // leaves no empty entry in the store.
            if (!makro.LoadFromStream(record, 0)) continue;
        } catch (const Exception&) {
            continue;  // a record that does not read is skipped
        }
        const int32_t group = store.CreateGroupPath(THydraulicMakro::GroupKind, c.GroupPath, QLatin1Char('\n'));
        const int32_t id = store.CreateTableItem(THydraulicMakro::ItemKind, group, c.Name);
        makro.SetNameAndId(c.Name, id);
        makro.SetGroup(QString(), group);
        if (makro.SaveToProject(store)) ++stored;
    }
    return stored;
}

// The clipboard is set even when no macro could be written; it then holds the end marker alone,
// which reads as a valid export with no records.
int PutMakroExportToClipboard(TDataModuleForm& store, const std::vector<TMakroSelection>& items) {
    TClipboardStream clipboard(true);
    const int written = WriteMakroExport(store, items, clipboard.PrivateData);
    clipboard.PutToClipboard(RegisterClipboardFormat(MakroClipboardFormatName()));
    return written;
}

// Only the presence of the format is tested; whether the content is well formed shows when
// ReadMakroExport walks over it.
bool ClipboardHasMakroExport() {
    const ClipboardAccess* access = CurrentClipboardAccess();
    const QMimeData* mime = access ? access->MimeData() : nullptr;
    return mime && mime->hasFormat(ClipboardMimeType(RegisterClipboardFormat(MakroClipboardFormatName())));
}

// On false, data keeps what it held before.
bool GetMakroExportFromClipboard(QByteArray& data) {
    TClipboardStream clipboard(true);
    if (!clipboard.GetFromClipboard(RegisterClipboardFormat(MakroClipboardFormatName()))) return false;
    data = clipboard.PrivateData.Data();
    return true;
}

// ---- macro XML file ----

QByteArray MakroFileBytes(TDataModuleForm& store, const std::vector<TMakroSelection>& items) {
    QByteArray bytes("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
    QBuffer buffer(&bytes);
    // Append keeps the XML declaration already in bytes; WriteOnly alone would truncate the array
    // on opening.
    buffer.open(QIODevice::WriteOnly | QIODevice::Append);
    QXmlStreamWriter writer(&buffer);
    writer.setAutoFormatting(true);
    writer.writeStartElement(QStringLiteral("VistrelMakro"));
    for (const TMakroSelection& s : items) {
        std::unique_ptr<THydraulicMakro> makro = LoadChosenMakro(store, s.GroupKey, s.Name);
        // An entry that cannot be loaded is left out of the file without a message.
        if (makro) makro->WriteXML(writer, s.GroupPath);
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    buffer.close();
    return bytes;
}

void WriteMakroFile(const QString& fileName, TDataModuleForm& store, const std::vector<TMakroSelection>& items) {
    // The whole document is built in memory first, so an exception while loading macros comes
    // before the file is touched.
    SafeWriteFile(fileName, MakroFileBytes(store, items));
}

// A document that cannot be parsed raises an exception before the store is changed, whereas a
// faulty single macro is only skipped. The result counts the macros actually saved.
int ImportMakroFile(const QByteArray& document, TDataModuleForm& store, const MakroOverwriteQuestion& overwrite) {
    // The nesting is checked on the raw bytes, before a DOM tree is built from them.
    CheckXmlNesting(document, QString());
    QDomDocument doc;
    QString message;
    int line = 0;
    if (!doc.setContent(document, &message, &line)) {
        QString text = LangText(QStringLiteral("IDS_XMLFORMATERROR"));
        if (text.isEmpty()) text = QStringLiteral("XML format error");
        throw Exception(text + QStringLiteral(": ") + message + QStringLiteral(" (") + QString::number(line) +
                        QLatin1Char(')'));
    }
    int stored = 0;
    TStoreStep step(store, LangText(QStringLiteral("IDS_SSIMPORTFROMFILE")));
    const QDomElement root = doc.documentElement();
    for (QDomElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() != QLatin1String("HydraulicMakro")) continue;
        try {
            THydraulicMakro makro(true);
            QString path;  // imported macros always go to the top group
            makro.ReadXML(child, path);
            const QString name = makro.GetName();
            if (name.isEmpty() || !TDataModuleForm::NameFits(name)) continue;
            if (store.FindTable(THydraulicMakro::ItemKind, -1, name)) {
                // Without a question callback existing macros are kept, as if the answer were no.
                if (!overwrite || !overwrite(name)) continue;
                // The callback may run code that moves the store to another entry. The second
                // lookup returns to this one, since CurrentId below must be its id, and skips the
                // macro if the entry has gone meanwhile.
                if (!store.FindTable(THydraulicMakro::ItemKind, -1, name)) continue;
            } else {
                store.CreateTableItem(THydraulicMakro::ItemKind, -1, name);
            }
            makro.SetNameAndId(name, store.CurrentId());
            makro.SetGroup(QString(), 0);
            if (makro.SaveToProject(store)) ++stored;
        } catch (const Exception&) {
            // This macro is skipped; the others are imported.
        }
    }
    return stored;
}

int ImportMakroFile(const QString& fileName, TDataModuleForm& store, const MakroOverwriteQuestion& overwrite) {
    // The size limit is passed to the read itself, so it applies before any parsing.
    return ImportMakroFile(ReadWholeFile(fileName, MaxMakroFileSize), store, overwrite);
}

// ---- the macro dialog's store operations ----

QStringList MakroNames(TDataModuleForm& store) {
    // The walk moves the store's current entry, so a caller that needs CurrentName or CurrentId
    // afterwards has to look its entry up again.
    QStringList names;
    for (bool ok = store.FindFirstTable(THydraulicMakro::ItemKind, -1); ok; ok = store.FindNextTable())
        names << store.CurrentName();
    return names;
}

// An unknown name leaves item untouched, but after the Reset a failed load has already cost it its
// former content. The form is involved last, once the item is fully loaded.
bool LoadMakro(TDataModuleForm& store, const QString& name, TMakroItem& item, TMakroForm* form) {
    if (!store.FindTable(THydraulicMakro::ItemKind, -1, name)) return false;
    item.Reset();
    item.SetNameAndId(store.CurrentName(), store.CurrentId());
    if (!item.LoadFromProject(store)) return false;
    return item.AcceptLoad(form);
}

bool StoreMakro(TDataModuleForm& store, const QString& name, TMakroItem& item, const MakroReplaceQuestion& replace,
                TMakroForm* form) {
    // The form can refuse here, before the store is looked at or changed.
    if (!item.AcceptStore(form)) return false;
    if (name.isEmpty() || !TDataModuleForm::NameFits(name)) return false;
    bool exists = false;
    // Compared without regard to case, so that "fan a" is not created as a second entry beside
    // "Fan A".
    for (const QString& n : MakroNames(store))
        if (n.compare(name, Qt::CaseInsensitive) == 0) exists = true;
    try {
        if (!exists) {
            store.CreateTableItem(THydraulicMakro::ItemKind, -1, name);
        } else {
            // A missing callback counts as a refusal to replace.
            if (!replace || !replace()) return false;
            // A name that differs from the stored one in letter case only is not replaced.
            if (!store.FindTable(THydraulicMakro::ItemKind, -1, name)) return false;
        }
        // Both branches leave the store on the entry to be written, the one by creating it, the
        // other by finding it, so CurrentId is its id. MakroNames must not be called in between.
        item.SetNameAndId(name, store.CurrentId());
        item.SetGroup(QString(), 0);
        return item.SaveToProject(store);
    } catch (const Exception&) {
        return false;
    }
}

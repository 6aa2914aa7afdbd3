// The item base: loading from and saving to the project store, the clipboard paste of the name and record,
// the text record, the item header XML and the item factory.
#include "project/Dbitem.h"

#include "foundation/Base.h"
#include "foundation/Clipboardstream.h"
#include "foundation/Listheaderformat.h"
#include "foundation/Mymemorystream.h"
#include "foundation/Vqlanguages.h"
#include "platform/Exception.h"
#include "platform/Guard.h"
#include "platform/Messagebox.h"
#include "platform/Systemtext.h"
#include "project/Hydraulic.h"
#include "project/Hydraulictext.h"
#include "project/Makro.h"
#include "project/Myprojektdb.h"
#include "project/Point.h"
#include "project/Section.h"

#include <QDir>
#include <QDate>
#include <QDomElement>
#include <QXmlStreamWriter>

// The base knows no record and refuses it. Through loadFromProject such a refusal marks the entry
// as failed, and SaveToProject then leaves that entry alone.
bool DBItem::LoadFromStream(MyMemoryStream&, int16_t) { return false; }
bool DBItem::LoadNewFromStream(MyMemoryStream& stream, int16_t version) { return LoadFromStream(stream, version); }
void DBItem::SaveToStream(MyMemoryStream&, bool) const {}
bool DBItem::Modify(QObject*) { return false; }

void DBItem::FillListItem(TListRow& row, const TListHeaderFormat* format) {
    if (!format) return;
    for (short pos = 0; pos < format->ColumnCount; ++pos) {
        const TListHeaderFormatCol* column = format->GetColumn(pos);
        // The name goes to the sub-items and the caption stays untouched. Columns with another ID
        // add no cell at all, so a class with more columns needs its own override.
        if (column && column->Visible && column->ID == 0) row.SubItems << Name;
    }
}

void DBItem::FillVisibleColumns(TListRow& row, const TListHeaderFormat* format,
                                const std::function<void(const TListHeaderFormatCol*, QString&)>& cellText) {
    if (!format) return;
    for (short pos = 0; pos < format->ColumnCount; ++pos) {
        const TListHeaderFormatCol* column = format->GetColumn(pos);
        // A hidden column adds nothing, not even an empty cell: with column 1 hidden, column 2
        // gives the first sub-item. With column 0 hidden the caption is left as it was, and no
        // later column moves into it.
        if (!column || !column->Visible) continue;
        QString text;
        cellText(column, text);
        if (pos == 0) row.Caption = text;
        else row.SubItems << text;
    }
}

bool DBItem::CopyToClipboard(TClipboardStream&, QObject*) { return false; }

bool DBItem::PasteFromClipboard(TClipboardStream& clipboard) {
    try {
        MyMemoryStream& data = clipboard.PrivateData;
        QString name;
        // The name comes first in the private data and must be read before the record. It is held
        // in a local until the record is accepted, so a refused paste does not rename the item.
        ReadItemString(data, name);
        if (!LoadFromStream(data, 0)) return false;
        Name = name;
        return true;
    } catch (...) {
        return false;
    }
}

bool DBItem::WriteText(QString& text, const QString& path) const {
    const QDate today = QDate::currentDate();
    text += QStringLiteral("%1 %2 %3\r\n").arg(today.year()).arg(today.month()).arg(today.day());
    QString p = path;
    // Each line feed in the path becomes two backslashes, which keeps the quoted path on one line
    // of the text record.
    p.replace(QLatin1Char('\n'), QStringLiteral("\\\\"));
    text += QLatin1Char('"') + p + QStringLiteral("\"\r\n");
    text += QLatin1Char('"') + Name + QStringLiteral("\"\r\n");
    return true;
}

void DBItem::SetPathMacros(const QString&, const QString&) {}
void DBItem::AddUsedMaterials(TUsedMaterial*) {}

void DBItem::WriteXML(QXmlStreamWriter& parent, const QString& path) const {
    parent.writeStartElement(QStringLiteral("ItemHeader"));
    parent.writeTextElement(QStringLiteral("ItemName"), EscapeText(Name));
    parent.writeTextElement(QStringLiteral("ItemPath"), EscapeText(path));
    parent.writeEndElement();
}

bool DBItem::ReadXML(const QDomElement&, QString&) { return false; }
QString DBItem::GetDropText() const { return QString(); }

// Works through the virtual GetHydraulic: a class with an element gets this behaviour by
// overriding that method, and the null of the base makes the call do nothing.
void DBItem::NormalizeConnectionNames() {
    if (THydraulic* h = GetHydraulic()) NormalizePointNames(*h);
}

THydraulic* DBItem::GetHydraulic() { return nullptr; }

// The element offers no type replacement, macro application or valve opening: an item with an element
// and one without both answer false and change nothing.
bool DBItem::ChangeTypes(QObject*, int32_t, int32_t) { return false; }
bool DBItem::ApplyMakro(int32_t, const THydraulic&) { return false; }
bool DBItem::OpenValves() { return false; }

bool DBItem::CopyOperatingMode(int16_t, int16_t) { return false; }
bool DBItem::SetOperatingMode(int16_t) { return false; }
bool DBItem::DeleteOperatingMode(int16_t) { return false; }
void DBItem::ShowOperatingModeRow(int16_t, TStringGrid&, int) const {}
void DBItem::ReadOperatingModeRow(int16_t, TStringGrid&, int) {}

bool DBItem::LoadFromProject(TDataModuleForm& store, ItemStringPool* texts) {
    return loadFromProject(store, texts, false);
}

bool DBItem::LoadNewFromProject(TDataModuleForm& store, ItemStringPool* texts) {
    return loadFromProject(store, texts, true);
}

bool DBItem::loadFromProject(TDataModuleForm& store, ItemStringPool* texts, bool intoNew) {
    // Forgets an earlier failure first, so that an item that is loaded again successfully can be
    // saved again.
    loadFailedId_.reset();
    // The record is read where the store holds it; reading changes nothing in the store.
    MyMemoryStream stream(store.TableBytes());
    // The pool must be set before the first read, since only texts read after this can be shared
    // through it.
    stream.SetStringPool(texts);
    // An entry without a record counts as loaded and is not marked as failed, so the item can be
    // saved into it.
    if (stream.Size() == 0) return true;
    try {
        int16_t version = 0;
        ReadShort(stream, version);
        if (intoNew ? LoadNewFromStream(stream, version) : LoadFromStream(stream, version)) return true;
        // A refused version shows no message at this point, unlike an exception below, but blocks
        // saving over the entry in the same way.
        loadFailedId_ = store.CurrentId();
        return false;
    } catch (...) {
        // Noted before the message is shown: a modal box runs an event loop, and a save started
        // from there must already find the entry blocked.
        loadFailedId_ = store.CurrentId();
        // The item and its file are named; the reader's reason follows.
        // text keys: IDS_ITEMREADERROR
        ShowMessageBox(PlatformText(QStringLiteral("IDS_ITEMREADERROR"), QStringLiteral("The record of \"%s\" in %s cannot be read: %s"),
                                    {store.CurrentName(), QDir::toNativeSeparators(store.GetFileName()), DescribeCurrentException()}),
                       MessageBoxFlags::IconWarning);
        return false;
    }
}

// The refusal is tied to the entry and not to the item alone: an item that failed to load from
// entry 7 is refused there but can still be stored in entry 8.
bool DBItem::SaveToProject(TDataModuleForm& store) {
    // An item that could not be read holds a partial state; writing it back would destroy the stored record
    // (which may also come from a newer program).
    if (loadFailedId_ && *loadFailedId_ == store.CurrentId()) return false;
    // From here every way out has to end the edit: Post after a write, Cancel when nothing was
    // written or an exception passes through.
    store.Edit();
    bool written = false;
    try {
        written = WriteToProject(store);
    } catch (...) {
        store.Cancel();
        // The exception goes on to the caller, who thus can tell a failed serialisation from the
        // plain false of a blocked entry.
        throw;
    }
    if (written) store.Post();
    else store.Cancel();
    return written;
}

QByteArray DBItem::RecordBytes() const {
    MyMemoryStream stream;
    SaveToStream(stream, true);
    return stream.Data();
}

// Does not begin or end the store's edit itself; SaveToProject does that around this call.
bool DBItem::WriteToProject(TDataModuleForm& store) {
    MyMemoryStream stream;
    // The whole record is built in memory first, so an exception here leaves WriteTable uncalled.
    // The argument true puts the version word in front, which loadFromProject reads before it
    // calls the item's reader.
    SaveToStream(stream, true);
    store.WriteTable(stream);
    return true;
}

void DBItem::ReadItemHeader(const QDomElement& header, QString& path) {
    // The children may come in any order and unknown ones are skipped. A missing child leaves its
    // value unchanged, and of repeated ones the last wins.
    for (QDomElement child = header.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String("ItemPath")) path = UnescapeText(child.text());
        else if (child.tagName() == QLatin1String("ItemName")) Name = UnescapeText(child.text());
    }
}

// Hydraulic macros have no category here; CreateDBItemOfKind makes them. An unknown category gives
// null, so callers must test the result.
DBItem* CreateDBItem(int16_t category) {
    switch (category) {
    case ItemCategory::Section: return new TNormalSection;
    case ItemCategory::Point: return new TPointName;
    default: return nullptr;
    }
}

// Kinds are numbered apart from categories: a section is kind 51 but category 10, so the two
// factories cannot be given each other's numbers.
DBItem* CreateDBItemOfKind(int16_t kind) {
    switch (kind) {
    case TNormalSection::ItemKind: return new TNormalSection;
    case TPointName::ItemKind: return new TPointName;
    case THydraulicMakro::ItemKind: return new THydraulicMakro(true);
    default: return nullptr;
    }
}

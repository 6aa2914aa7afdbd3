// The point item: record, XML, list cells, derived name, RTF block and clipboard forms (layout in Point.h).
#include "project/Point.h"

#include "foundation/Base.h"
#include "foundation/Clipboardstream.h"
#include "foundation/Listheaderformat.h"
#include "foundation/Mymemorystream.h"
#include "foundation/Vqlanguages.h"
#include "project/Connectionpoint.h"
#include "foundation/Chunkreader.h"
#include "project/Projectmessages.h"

#include <QDomElement>
#include <QXmlStreamWriter>

// text keys: IDS_POINTBIFFTITLE+0..4

namespace {
// Converts a point to and from its record, XML and clipboard forms and renders it as list cells
// and RTF. The coordinates are handled as plain texts throughout; nothing here turns them into
// numbers. The record carries no name, so CopyToClipboard writes the name ahead of it. The derived
// name is worked out from Name and the values last given to SetPathMacros, so those must be set
// before cells, RTF or clipboard rows are produced.
PointDialogHook pointDialog = nullptr;
}

void SetPointDialogHook(PointDialogHook hook) { pointDialog = hook; }

bool TPointName::LoadFromStream(MyMemoryStream& stream, int16_t version) {
    if (version == 0) version = RecordVersion;
    if (version != 102 && version != 103) {
        ShowVersionError(version);
        return false;
    }
    // Has to precede the first chunk, because versions below 103 hold their strings in the ANSI
    // code page.
    if (version < 103) stream.SetAnsiStrings(true);
    // Read apart from the fields, so that a damaged record leaves the point as it was.
    TPointName read;
    for (;;) {
        const int16_t tag = ReadChunkTag(stream);
        if (tag == 0) break;
        // The whole payload is taken before the tag is examined, so the stream already stands at
        // the next tag whichever case runs.
        MyMemoryStream chunk = TakeChunkPayload(stream, ReadChunkLength(stream));
        switch (tag) {
        case 1:
            ReadItemString(chunk, read.x);
            ReadItemString(chunk, read.y);
            break;
        case 2:
            ReadItemString(chunk, read.Comment);
            break;
        default:
            break;  // a chunk of a later version: skipped by its length
        }
    }
    // Only the record's fields are taken over; Name and the macro values stay. A record lacking a
    // chunk yields the defaults of a new point ("0." or an empty comment), not the previous
    // values.
    x = read.x;
    y = read.y;
    Comment = read.Comment;
    return true;
}

void TPointName::SaveToStream(MyMemoryStream& stream, bool writeVersion) const {
    if (writeVersion) WriteShort(stream, RecordVersion);
    int p = BeginChunk(stream, 1);
    // x goes before y: nothing in the chunk tells them apart, and LoadFromStream relies on this
    // order.
    WriteItemString(stream, x);
    WriteItemString(stream, y);
    EndChunk(stream, p);
    p = BeginChunk(stream, 2);
    WriteItemString(stream, Comment);
    EndChunk(stream, p);
    WriteShort(stream, 0);
}

bool TPointName::Modify(QObject* owner) { return pointDialog ? pointDialog(*this, owner) : false; }

void TPointName::GetColumnText(const TListHeaderFormatCol* column, QString& text) const {
    // Cleared first, so a null column or an unlisted ID such as 3 gives an empty cell.
    text.clear();
    if (!column) return;
    switch (column->ID) {
    case 0: text = Name; break;
    case 1: text = x; break;
    case 2: text = y; break;
    case 4: text = GetDerivedName(); break;
    case 30: text = Comment; break;
    default: break;
    }
}

void TPointName::FillListItem(TListRow& row, const TListHeaderFormat* format) {
    FillVisibleColumns(row, format,
                       [this](const TListHeaderFormatCol* column, QString& text) { GetColumnText(column, text); });
}

void TPointName::SetPathMacros(const QString& path, const QString& partPath) {
    PathValue = path;
    PartPathValue = partPath;
}

QString TPointName::GetDerivedName() const {
    return TConnectionPoint::ExpandMacros(Name, PathValue, PartPathValue, QString(), false);
}

void TPointName::WriteRtf(TPrintfStringStream& rtf) const {
    WriteResourceFormatRtf(rtf, 3920, Name);
    WriteResourceFormatRtf(rtf, 3921, GetDerivedName());
    WriteResourceFormatRtf(rtf, 3922, x);
    WriteResourceFormatRtf(rtf, 3923, y);
}

bool TPointName::CopyToClipboard(TClipboardStream& clipboard, QObject*) {
    if (clipboard.RtfHeaderPending) clipboard.WriteRtfHeader(QStringLiteral("PointRTFHeader"));
    WriteRtf(clipboard.Rtf);
    // Only a copy that finds CurrentRow at 0 puts the title row and the row of column titles
    // (texts 1 to 4) on top; later points add just their own row, in the same column order.
    if (clipboard.CurrentRow == 0) {
        clipboard.ClearCells();
        clipboard.AddTextCell(LangText(QStringLiteral("IDS_POINTBIFFTITLE+"), 0));
        clipboard.NextRow();
        for (int k = 1; k <= 4; ++k) clipboard.AddTextCell(LangText(QStringLiteral("IDS_POINTBIFFTITLE+"), k));
        clipboard.NextRow();
    }
    clipboard.AddTextCell(Name);
    clipboard.AddTextCell(GetDerivedName());
    clipboard.AddTextCell(x);
    clipboard.AddTextCell(y);
    clipboard.NextRow();
    WriteItemString(clipboard.PrivateData, Name);
    // Written without a version word, so whoever reads this data back must pass version 0.
    SaveToStream(clipboard.PrivateData, false);
    return true;
}

bool TPointName::PasteFromClipboard(TClipboardStream& clipboard) { return PasteIntoFresh(*this, clipboard); }

void TPointName::WriteXML(QXmlStreamWriter& parent, const QString& path) const {
    parent.writeStartElement(QStringLiteral("Point"));
    // Both attributes must be written before the base class adds child elements, since the writer
    // accepts attributes only directly after a start element.
    parent.writeAttribute(QStringLiteral("x"), x);
    parent.writeAttribute(QStringLiteral("y"), y);
    DBItem::WriteXML(parent, path);
    if (!Comment.isEmpty()) parent.writeTextElement(QStringLiteral("Comment"), EscapeText(Comment));
    parent.writeEndElement();
}

bool TPointName::ReadXML(const QDomElement& element, QString& path) {
    ReadXmlString(element, QStringLiteral("x"), x);
    ReadXmlString(element, QStringLiteral("y"), y);
    // Children are matched by tag name, so their order does not matter and unknown ones are passed
    // over.
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String("ItemHeader")) ReadItemHeader(child, path);
        else if (child.tagName() == QLatin1String("Comment")) Comment = UnescapeText(child.text());
    }
    return true;
}

// The project data: record, XML and clipboard forms, report-header RTF (see Projektdata.h for the layouts).
#include "project/Projektdata.h"
#include "platform/Exception.h"

#include "foundation/Base.h"
#include "foundation/Mymemorystream.h"
#include "foundation/Rtftext.h"
#include "foundation/Vqlanguages.h"
#include "foundation/Xmldepth.h"
#include "foundation/Chunkreader.h"
#include "project/Myprojektdb.h"
#include "project/Programsettings.h"
#include "project/Projectmessages.h"
#include "project/Recordentry.h"
#include "platform/Messagebox.h"

#include <QDate>
#include <QDomDocument>
#include <QLocale>
#include <QXmlStreamWriter>

// Moves four text lists and a date between memory and the project's kind-0 record, XML, the
// clipboard and report RTF. Record and XML reading meet in the same Lists and Date, which all the
// writers draw on. Loading also decides about saving: a record refused for its version sets a mark
// that makes SaveToProject return false until some record is read successfully.
TProjektData* CurrentProjektData = nullptr;

namespace {
constexpr int16_t DataChunk = 1;
constexpr int16_t EndTag = 255;
constexpr int16_t UnchunkedVersion = 11;
constexpr int16_t FirstUtf8Version = 13;

// Indexed like Lists, so the order must match the List enum; entry 0, "Address", belongs to
// Building.
const char* const WholeTextElements[TProjektData::ListCount] = {"Address", "Customer", "Planer", "Comment"};

struct DataFields {
    std::array<QStringList, TProjektData::ListCount> lists;
    QString date;
};

// Reads the fields in the order SaveToRecord writes them; serves both the unchunked version 11 and
// the payload of the data chunk.
void ReadFields(MyMemoryStream& s, DataFields& f) {
    for (QStringList& list : f.lists) ReadStringList(s, list);
    ReadItemString(s, f.date);
}

// The RTF of one template line with the text put in for its "%s", the text escaped.
QByteArray TemplateLine(int id, const QString& text) {
    const QString pattern = TVQLanguages::Instance ? TVQLanguages::Instance->GetResourceText(id, &EscapeRtf) : QString();
    // The pattern is split at its first "%s" instead of being formatted, so only the inserted text
    // gets escaped. With "Plan: %s." the position is 6: "Plan: " goes in front and "." (from
    // position 8) behind. A pattern without "%s" is output alone and the text is dropped.
    const qsizetype at = pattern.indexOf(QStringLiteral("%s"));
    if (at < 0) return RtfUnicodeText(pattern);
    return RtfUnicodeText(pattern.left(at)) + RtfEscapedText(text) + RtfUnicodeText(pattern.mid(at + 2));
}
}  // namespace

QByteArray TProjektData::SaveToRecord() const {
    MyMemoryStream s;
    WriteShort(s, RecordVersion);
    const int p = BeginChunk(s, DataChunk);
    for (const QStringList& list : Lists) WriteStringList(s, list);
    WriteItemString(s, Date);
    EndChunk(s, p);
    WriteShort(s, EndTag);
    return s.Data();
}

bool TProjektData::LoadFromRecord(const QByteArray& record) {
    // An empty record counts as nothing to load: the fields and the refusal mark stay as they are.
    if (record.isEmpty()) return true;
    MyMemoryStream s(record);
    const int16_t version = ReadChunkTag(s);
    if (version < UnchunkedVersion || version > RecordVersion) {
        // Blocks SaveToProject, so that a record this program cannot read is not overwritten.
        recordRefused_ = true;
        ShowVersionError(version);
        return false;
    }
    if (version < FirstUtf8Version) s.SetAnsiStrings(true);
    // Starts from the current values, so a chunked record without a data chunk is accepted and
    // changes nothing.
    DataFields fields{Lists, Date};
    if (version == UnchunkedVersion) {
        ReadFields(s, fields);
    } else {
        for (;;) {
            const int16_t tag = ReadChunkTag(s);
            if (tag == EndTag) break;
            const uint16_t length = ReadChunkLength(s);
            // Taken even for unknown tags, which moves the stream past their payload to the next
            // tag.
            MyMemoryStream payload = TakeChunkPayload(s, length);
            if (tag == DataChunk) ReadFields(payload, fields);
        }
    }
    // Reached only after the complete read; an exception on the way leaves the object untouched.
    Lists = fields.lists;
    Date = fields.date;
    recordRefused_ = false;
    return true;
}

bool TProjektData::LoadFromProject(TDataModuleForm* store) {
    // A null store or a missing entry is a success here, whereas SaveToProject returns false for a
    // null store.
    if (!store || !store->FindFirstTable(RecordKind, 0)) return true;
    MyMemoryStream s;
    store->ReadTable(s);
    return LoadFromRecord(s.Data());
}

bool TProjektData::SaveToProject(TDataModuleForm* store, bool ownStep) {
    if (!store) return false;
    if (recordRefused_) {
        if (!refusalShown_)
            ShowMessageBox(LangText(QStringLiteral("IDS_DATANOTSAVED")), MessageBoxFlags::IconWarning);
        // Never reset, so the message appears once per object while every further refused save
        // still returns false.
        refusalShown_ = true;
        return false;
    }
    return WriteRecordEntry(*store, RecordKind, TDataModuleForm::NewestProjectType, SaveToRecord(), ownStep,
                            LangText(QStringLiteral("IDS_SSSAVEPROJEKTDATA")));
}

void TProjektData::ReadXML(const QDomElement& element) {
    for (QStringList& list : Lists) list.clear();
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString name = child.tagName();
        bool done = false;
        for (int i = 0; i < ListCount && !done; ++i) {
            if (name == QLatin1String(WholeTextElements[i])) {
                // Replaces the list, while a Line element appends to it. WriteXML puts the lines
                // first, so two lines with Index 0 followed by Address end as the two lines of
                // Address, not four. A document holding only Line elements loads as well.
                Lists[i] = StringListFromText(UnescapeText(child.text()));
                done = true;
            }
        }
        if (done) continue;
        if (name == QLatin1String("Date")) {
            Date = child.text();
        } else if (name == QLatin1String("Line") && child.hasAttribute(QStringLiteral("Index"))) {
            bool ok = false;
            const int index = child.attribute(QStringLiteral("Index")).trimmed().toInt(&ok);
            // An index that is no number or lies outside 0 to 3 drops the line.
            if (ok && index >= 0 && index < ListCount) Lists[index].append(child.text());
        }
    }
}

void TProjektData::WriteXML(QXmlStreamWriter& writer) const {
    writer.writeStartElement(QStringLiteral("ProjektData"));
    for (int i = 0; i < ListCount; ++i) {
        for (const QString& line : Lists[i]) {
            writer.writeStartElement(QStringLiteral("Line"));
            writer.writeAttribute(QStringLiteral("Index"), QString::number(i));
            writer.writeCharacters(line);
            writer.writeEndElement();
        }
    }
    // Must follow the Line elements: ReadXML lets these whole texts replace the lines collected
    // before them.
    for (int i = 0; i < ListCount; ++i)
        writer.writeTextElement(QLatin1String(WholeTextElements[i]), EscapeText(StringListText(Lists[i])));
    writer.writeTextElement(QStringLiteral("Date"), Date);
    writer.writeEndElement();
}

QByteArray TProjektData::ClipboardXml() const {
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("Termaxo32Project"));
    WriteXML(writer);
    writer.writeEndElement();
    writer.writeEndDocument();
    return out;
}

bool TProjektData::ReadClipboardXml(const QByteArray& xml) {
    QDomDocument doc;
    try {
        // Runs before setContent builds the document tree, so a text that fails the nesting check
        // is never parsed into one.
        CheckXmlNesting(xml, QString());
    } catch (const Exception&) {
        return false;  // not project data, as a document that is not XML
    }
    if (!doc.setContent(xml)) return false;
    const QDomElement root = doc.documentElement();
    // The root's own name is not checked. Each ReadXML clears the lists first, so with several
    // ProjektData elements the last one's lists remain; with none, nothing changes and the result
    // is still true.
    for (QDomElement child = root.firstChildElement(QStringLiteral("ProjektData")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("ProjektData")))
        ReadXML(child);
    return true;
}

void TProjektData::WriteRtf(QByteArray& rtf) const {
    // The comment (list 3) is not printed.
    for (int i = 0; i < 3; ++i)
        for (qsizetype j = 0; j < Lists[i].size(); ++j) rtf += TemplateLine(j == 0 ? 1280 + i : 1284, Lists[i][j]);
    if (!Date.isEmpty()) rtf += TemplateLine(1283, Date);
}

void TProjektData::SetNewProjectDefaults(const TProjectProgramSettings& settings) {
    Lists[Planer] = settings.Planer;
    // Stored as finished text in the default locale's format; without InitDate the present Date is
    // kept.
    if (settings.InitDate) Date = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
}

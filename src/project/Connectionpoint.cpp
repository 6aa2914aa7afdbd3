// Connection points: record, XML form and macro expansion (see Connectionpoint.h).
#include "project/Connectionpoint.h"

#include "foundation/Base.h"
#include "foundation/Mymemorystream.h"
#include "foundation/Vqlanguages.h"
#include "project/Projectmessages.h"

#include <QDomElement>
#include <QXmlStreamWriter>

// The version is checked before anything is read, so a refused record consumes nothing from the
// stream.
bool TConnectionPoint::LoadFromStream(MyMemoryStream& stream, int16_t version) {
    if (version != RecordVersion) {
        ShowVersionError(version);
        return false;
    }
    ReadItemString(stream, name_);
    return true;
}

bool TConnectionPoint::SaveToStream(MyMemoryStream& stream) const {
    WriteItemString(stream, name_);
    return true;
}

void TConnectionPoint::ReadXML(const QDomElement& element) {
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        if (child.tagName() == QLatin1String("Name")) name_ = UnescapeText(child.text());
}

void TConnectionPoint::WriteXML(QXmlStreamWriter& writer, int16_t index) const {
    writer.writeStartElement(QStringLiteral("ConnectionPoint"));
    writer.writeAttribute(QStringLiteral("Index"), QString::number(index));
    writer.writeTextElement(QStringLiteral("Name"), EscapeText(name_));
    writer.writeEndElement();
}

namespace {
// Replaces every occurrence of macro in text by value. The search goes on after the inserted value.
void ReplaceMacro(QString& text, const QString& macro, const QString& value) {
    // An empty macro text would match at every position, also at the end of the text, so the loop
    // would overwrite characters that belong to no macro.
    if (macro.isEmpty()) return;
    qsizetype from = 0;
    for (;;) {
        const qsizetype p = text.indexOf(macro, from, Qt::CaseSensitive);
        if (p < 0) return;
        // Every macro text is two characters long by definition of the language files: two are removed.
        text.replace(p, 2, value);
        // Skips the inserted value. With macro "%p", value "A/%p" and text "%p/1", the text
        // becomes "A/%p/1" and the search resumes at 4, on "/1"; resuming at 0 would find the
        // macro again without end.
        from = p + value.size();
    }
}
}  // namespace

// The fields are filled by position, in the declared order path, partPath, itemName, room.
// Reordering either side alone would swap macros without a compile error.
TPathMacroTexts TPathMacroTexts::Current() {
    return {LangText(QStringLiteral("IDS_PATHMACROID")), LangText(QStringLiteral("IDS_PARTPATHMACROID")),
            LangText(QStringLiteral("IDS_ITEMNAMEMACROID")), LangText(QStringLiteral("IDS_ROOMMACROID"))};
}

QString TConnectionPoint::ExpandMacros(const QString& name, const QString& path, const QString& partPath,
                                       const QString& itemName, bool itemMacros) {
    return ExpandMacros(name, TPathMacroTexts::Current(), path, partPath, itemName, itemMacros);
}

QString TConnectionPoint::ExpandMacros(const QString& name, const TPathMacroTexts& macros, const QString& path,
                                       const QString& partPath, const QString& itemName, bool itemMacros) {
    QString text = name;
    // Each step searches the whole text, including what earlier steps inserted: a group path that
    // holds the part-path macro has it expanded by the next step. Changing the order can therefore
    // change the result.
    ReplaceMacro(text, macros.path, path);
    ReplaceMacro(text, macros.partPath, partPath);
    if (itemMacros) {
        ReplaceMacro(text, macros.itemName, itemName);
        // The room macro also receives the item name. Without itemMacros both placeholders stay in
        // the returned text.
        ReplaceMacro(text, macros.room, itemName);
    }
    return text;
}

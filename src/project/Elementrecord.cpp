// The element's record inside the owners' records (see Elementrecord.h).
#include "project/Elementrecord.h"

#include "foundation/Mymemorystream.h"
#include "project/Hydraulic.h"

#include <QDomElement>

namespace {
constexpr char EndChunkTag[2] = {0x64, 0x00};
}

void WriteElementRecord(MyMemoryStream& stream, const THydraulic& element) {
    MyMemoryStream record;
    element.SaveToStream(record);
    stream.Write(record.Data());
    // The end chunk is a tag and a length of 0; an element writer that stops after the tag gets the length.
    if (record.Data().endsWith(QByteArray(EndChunkTag, 2))) WriteShort(stream, 0);
}

bool ReadElementRecord(MyMemoryStream& stream, THydraulic& element, int16_t version) {
    const qint64 start = stream.Position();
    if (!element.LoadFromStream(stream, version)) return false;
    // Where the reader stopped right after the end tag, the next two bytes are the end chunk's length 0.
    const QByteArray& data = stream.Data();
    const qint64 p = stream.Position();
    if (p >= start + 2 && data.mid(p - 2, 2) == QByteArray(EndChunkTag, 2) && p + 2 <= data.size() &&
        data.at(p) == 0 && data.at(p + 1) == 0)
        stream.Seek(p + 2);
    return true;
}

void ReadElementXml(const QDomElement& hydraulic, THydraulic& element) {
    if (!hydraulic.firstChildElement(QStringLiteral("Brivola")).isNull()) element.SubElements.clear();
    element.ReadXML(hydraulic);
}

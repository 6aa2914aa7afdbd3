// The element's record inside the owners' records (see Elementrecord.h).
#include "project/Elementrecord.h"

#include "foundation/Mymemorystream.h"
#include "project/Hydraulic.h"

#include <QDomElement>

void WriteElementRecord(MyMemoryStream& stream, const THydraulic& element) { element.SaveToStream(stream); }

bool ReadElementRecord(MyMemoryStream& stream, THydraulic& element, int16_t version) {
    return element.LoadFromStreamInPlace(stream, version);
}

void ReadElementXml(const QDomElement& hydraulic, THydraulic& element) {
    // Must come before ReadXML, which adds the pieces it reads: an element that holds 3 pieces and
    // reads 2 ends with 2, not 5. Without a Brivola child the held pieces are not cleared.
    if (!hydraulic.firstChildElement(QStringLiteral("Brivola")).isNull()) element.SubElements.clear();
    element.ReadXML(hydraulic);
}

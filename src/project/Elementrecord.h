// The hydraulic element's record and XML element as the section and macro records hold them. The element's
// record ends with its end chunk: tag 100 and a 16-bit length of 0 ("64 00 00 00"), written and read whole by
// the element itself.
#pragma once
#include <cstdint>

class MyMemoryStream;
class QDomElement;
class THydraulic;

// Writes the element's record, its end chunk with the length word.
void WriteElementRecord(MyMemoryStream& stream, const THydraulic& element);
// Reads the element's record (version 102 or 103) and the length word of its end chunk straight into element:
// damaged data may leave part of it read, so the callers read into a scratch element of their own.
bool ReadElementRecord(MyMemoryStream& stream, THydraulic& element, int16_t version);
// Reads a Hydraulic element into element. When it describes the device (a Brivola child), its duct pieces
// replace those the element held instead of being added to them.
void ReadElementXml(const QDomElement& hydraulic, THydraulic& element);

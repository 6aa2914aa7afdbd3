// Reading one chunk within its length (see Chunkreader.h).
#include "foundation/Chunkreader.h"

uint16_t ReadChunkLength(MyMemoryStream& record) {
    if (record.Remaining() < 2) RaiseDataReadError();
    int16_t raw = 0;
    ReadShort(record, raw);
    const uint16_t length = static_cast<uint16_t>(raw);
    if (length > record.Remaining()) RaiseDataReadError();
    return length;
}

MyMemoryStream TakeChunkPayload(MyMemoryStream& record, uint16_t length) {
    if (length > record.Remaining()) RaiseDataReadError();
    const char* begin = record.Data().constData() + record.Position();
    record.Seek(record.Position() + length);
    // Built in place: the stream has no move assignment, and a copy would cost a call per chunk.
    MyMemoryStream payload(length > 0 ? QByteArray::fromRawData(begin, length) : QByteArray());
    payload.SetAnsiStrings(record.AnsiStrings());
    payload.SetStringPool(record.StringPool());
    return payload;
}

int16_t ReadChunkTag(MyMemoryStream& record) {
    if (record.Remaining() < 2) RaiseDataReadError();
    int16_t tag = 0;
    ReadShort(record, tag);
    return tag;
}

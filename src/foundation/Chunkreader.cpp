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
    MyMemoryStream payload;
    if (length > 0) {
        payload = MyMemoryStream(QByteArray::fromRawData(record.Data().constData() + record.Position(), length));
        record.Seek(record.Position() + length);
    }
    payload.SetAnsiStrings(record.AnsiStrings());
    return payload;
}

int16_t ReadChunkTag(MyMemoryStream& record) {
    if (record.Remaining() < 2) RaiseDataReadError();
    int16_t tag = 0;
    ReadShort(record, tag);
    return tag;
}

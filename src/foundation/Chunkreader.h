// Reading one chunk of a record within its stated length. A chunk's payload is cut out of the record and
// read as a stream of its own, so that a reader that expects more or less than the chunk holds never
// reads into the next chunk: reading past the payload raises the data-read error, and what the reader
// leaves unread is skipped with the payload.
#pragma once
#include "foundation/Mymemorystream.h"

#include <cstdint>

struct ChunkHeader {
    int16_t tag = 0;
    uint16_t length = 0;
};

// Every record is read chunk by chunk, so these are inline.

// Reads the 16-bit length after a tag that was already read; raises the data-read error when the length
// runs past the end of the record.
inline uint16_t ReadChunkLength(MyMemoryStream& record) {
    if (record.Remaining() < 2) RaiseDataReadError();
    int16_t raw = 0;
    ReadShort(record, raw);
    const uint16_t length = static_cast<uint16_t>(raw);
    if (length > record.Remaining()) RaiseDataReadError();
    return length;
}

// Cuts the payload of length bytes out of record (moving past it) as a stream with record's text mode and
// string pool.
// The payload reads record's own bytes without copying them, so it must not outlive record nor be kept
// across a write to record (a write to the payload itself copies it first).
inline MyMemoryStream TakeChunkPayload(MyMemoryStream& record, uint16_t length) {
    if (length > record.Remaining()) RaiseDataReadError();
    const char* begin = record.Data().constData() + record.Position();
    record.Seek(record.Position() + length);
    // Built in place: the stream has no move assignment, and a copy would cost a call per chunk.
    MyMemoryStream payload(length > 0 ? QByteArray::fromRawData(begin, length) : QByteArray());
    payload.SetAnsiStrings(record.AnsiStrings());
    payload.SetStringPool(record.StringPool());
    return payload;
}

// Reads a 16-bit tag; raises the data-read error when fewer than two bytes are left.
inline int16_t ReadChunkTag(MyMemoryStream& record) {
    if (record.Remaining() < 2) RaiseDataReadError();
    int16_t tag = 0;
    ReadShort(record, tag);
    return tag;
}

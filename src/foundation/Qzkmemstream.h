// The byte stream of compiled language files, with the readers and writers of its fields.
//
// A compiled language file is a sequence of tagged records (all integers little-endian):
//   text field : count N: int16 | N bytes: UTF-8 text, then one 0 byte (N = UTF-8 length + 1; N = 0 is the
//                empty text; the text is the bytes before the first 0 among the N)
//   record     : tag: uint16 | length L: uint16 | payload
//                L counts the bytes after the length field up to the end of the record, nested records and
//                their end tag included (stored modulo 65536; the reader uses it only to skip unknown tags)
//   end tag    : tag: uint16 alone, no length, no payload
// What the records hold is described in Vqlanguages.cpp, beside their reader.
//
// The file comes from outside: every read checks that its bytes are there and raises CompiledDataError,
// which tells the byte offset of the damage, instead of reading past the end.
#pragma once
#include "foundation/Mymemorystream.h"
#include "platform/Exception.h"

#include <QString>
#include <cstdint>

// A damaged compiled language file: the reading stopped at Offset().
class CompiledDataError : public Exception {
public:
    explicit CompiledDataError(qint64 offset)
        : Exception(QStringLiteral("DATA READ ERROR")), offset_(offset) {}
    qint64 Offset() const { return offset_; }

private:
    qint64 offset_;
};

class QZKMemoryStream : public MemoryStream {
public:
    QZKMemoryStream() = default;
    explicit QZKMemoryStream(QByteArray data) : MemoryStream(std::move(data)) {}

    uint16_t ReadUInt16();
    int16_t ReadInt16();
    int32_t ReadInt32();
    QString ReadText();
    // Passes over count bytes; raises when fewer remain.
    void Skip(qint64 count);

    void WriteUInt16(uint16_t v);
    void WriteInt32(int32_t v);
    // Raises Exception when the UTF-8 form needs more than 32766 bytes (the count would not fit).
    void WriteText(const QString& text);
    // Writes tag and a length placeholder; EndRecord writes the record's end tag (when not 0) and patches the
    // length. Returns the placeholder's position.
    qint64 BeginRecord(uint16_t tag);
    void EndRecord(qint64 placeholder, uint16_t endTag = 0);

private:
    void Need(qint64 count) const;
};

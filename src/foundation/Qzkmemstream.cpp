// Fields of the compiled language files; the layout is described in Qzkmemstream.h.
#include "foundation/Qzkmemstream.h"

// Puts the integers, counted texts and tagged records of a compiled language file on top of
// MemoryStream. The reads check the remaining bytes before they take any, because
// MemoryStream::Read would just return a smaller count. A record is written as BeginRecord,
// payload, EndRecord; the placeholder position ties the two calls together, so records can nest.
void QZKMemoryStream::Need(qint64 count) const {
    if (count < 0 || Remaining() < count) throw CompiledDataError(Position());
}

uint16_t QZKMemoryStream::ReadUInt16() {
    Need(2);
    unsigned char b[2];
    Read(b, 2);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

int16_t QZKMemoryStream::ReadInt16() { return static_cast<int16_t>(ReadUInt16()); }

int32_t QZKMemoryStream::ReadInt32() {
    Need(4);
    unsigned char b[4];
    Read(b, 4);
    return static_cast<int32_t>(uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) |
                                (uint32_t(b[3]) << 24));
}

QString QZKMemoryStream::ReadText() {
    const qint64 start = Position();
    const int16_t count = ReadInt16();
    // The error names the offset of the count field, although the position is already two bytes
    // further on.
    if (count < 0 || Remaining() < count) throw CompiledDataError(start);
    const QByteArray bytes = ReadBytes(count);
    const qsizetype nul = bytes.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul));
}

void QZKMemoryStream::Skip(qint64 count) {
    Need(count);
    Seek(Position() + count);
}

void QZKMemoryStream::WriteUInt16(uint16_t v) {
    const unsigned char b[2] = {static_cast<unsigned char>(v & 0xFF), static_cast<unsigned char>(v >> 8)};
    Write(b, 2);
}

void QZKMemoryStream::WriteInt32(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    const unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                                static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
    Write(b, 4);
}

void QZKMemoryStream::WriteText(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    // 32766 bytes and the NUL make a count of 32767, the largest that ReadInt16 gives back as
    // positive.
    if (bytes.size() > 32766)
        throw Exception(QStringLiteral("A text of %1 UTF-8 bytes does not fit a compiled language file.")
                            .arg(bytes.size()));
    WriteUInt16(static_cast<uint16_t>(bytes.size() + 1));
    Write(bytes);
    Write("\0", 1);
}

qint64 QZKMemoryStream::BeginRecord(uint16_t tag) {
    WriteUInt16(tag);
    const qint64 placeholder = Position();
    WriteUInt16(0);
    return placeholder;
}

void QZKMemoryStream::EndRecord(qint64 placeholder, uint16_t endTag) {
    // The end tag goes in before the end is taken, so the length includes it: with the placeholder
    // at 2, six payload bytes and an end tag, end is 12 and the length 8.
    if (endTag != 0) WriteUInt16(endTag);
    const qint64 end = Position();
    Seek(placeholder);
    WriteUInt16(static_cast<uint16_t>((end - placeholder - 2) & 0xFFFF));
    Seek(end);
}

// Byte streams and the framing of every binary record of the program.
//
// MemoryStream: a growable byte buffer with a position (reads never pass its end).
// MyMemoryStream: a MemoryStream with the legacy-text flag: records written by old versions hold their item
// strings in code page 1250 instead of UTF-8.
//
// Record layout (little-endian):
//   [version: int16, only in project-file entries]  { tag: int16 | length: uint16 | payload } ...  end tag: int16
// The length is the payload's byte count modulo 65536, back-patched by EndChunk.
// Item string: count: int16 (bytes that follow, NUL included, at most 2048) | UTF-8 bytes | 0x00.
//   The empty text is 01 00 00. A text whose UTF-8 form needs more than 2047 bytes is cut at the last whole
//   character that fits, so that the record stays readable and keeps as much of the text as it can.
// 8-bit string: count: int16 (length + 1) | bytes | 0x00, stored unconverted.
// String list: the lines joined with CR LF after each line, as one item string.
// Every read first checks that the position is before the end and raises Exception(IDS_DATAREADERROR)
// otherwise; a stored count that is negative or above 2048 raises the same error.
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class MemoryStream {
public:
    MemoryStream() = default;
    explicit MemoryStream(QByteArray data) : data_(std::move(data)) {}
    virtual ~MemoryStream() = default;

    qint64 Size() const { return data_.size(); }
    qint64 Position() const { return pos_; }
    // Moves the position; a position past the end is allowed (the next write fills the gap with zeros).
    void Seek(qint64 pos) { pos_ = pos < 0 ? 0 : pos; }
    // Reads up to n bytes; returns the count read.
    qint64 Read(void* dst, qint64 n);
    void Write(const void* src, qint64 n);
    void Write(const QByteArray& bytes) { Write(bytes.constData(), bytes.size()); }
    void Clear() {
        data_.clear();
        pos_ = 0;
    }
    void SetSize(qint64 size);
    bool AtEnd() const { return pos_ >= data_.size(); }
    qint64 Remaining() const { return pos_ < data_.size() ? data_.size() - pos_ : 0; }
    const QByteArray& Data() const { return data_; }
    QByteArray& MutableData() { return data_; }
    // Takes the bytes from the position to the end (or n bytes); the position moves past them.
    QByteArray ReadBytes(qint64 n);

private:
    QByteArray data_;
    qint64 pos_ = 0;
};

// Item texts shared by the records of one run of reads: a network check reads every section, and their
// point names, device names and temperature symbols repeat. Equal stored bytes give one shared QString
// instead of a decoding and an allocation each. Only UTF-8 texts are pooled.
class ItemStringPool {
public:
    // The text of the UTF-8 bytes before the first NUL among size bytes (all of them without one), decoded
    // once per distinct run of bytes; the reference is valid until the next call.
    const QString& Text(const char* bytes, qsizetype size);

private:
    struct Entry {
        uint32_t hash;
        uint32_t offset;  // of the stored bytes in bytes_
        uint32_t length;
        QString text;
    };
    std::string bytes_;            // the stored bytes of every entry, one after another
    std::vector<Entry> entries_;
    std::vector<uint32_t> slots_;  // open addressing by hash: entry index + 1, 0 for a free slot
};

class MyMemoryStream : public MemoryStream {
public:
    MyMemoryStream() = default;
    explicit MyMemoryStream(QByteArray data) : MemoryStream(std::move(data)) {}
    void SetAnsiStrings(bool legacy) { legacy_ = legacy; }
    bool AnsiStrings() const { return legacy_; }
    // Item strings read from this stream (and from chunks cut out of it) come from pool; null decodes each
    // one anew. The pool must outlive the reads.
    void SetStringPool(ItemStringPool* pool) { pool_ = pool; }
    ItemStringPool* StringPool() const { return pool_; }

private:
    bool legacy_ = false;
    ItemStringPool* pool_ = nullptr;
};

// The message of the data-read error (language text of IDS_DATAREADERROR).
[[noreturn]] void RaiseDataReadError();
void CheckEndOfStream(const MemoryStream& s);

MemoryStream& WriteShort(MemoryStream& s, int16_t v);
MemoryStream& WriteLong(MemoryStream& s, int32_t v);
MemoryStream& WriteLong(MemoryStream& s, float v);

// Reads at the end of the stream: the data-read error when nothing is left, else the bytes that are there
// over those of the target.
MemoryStream& ReadShortAtEnd(MemoryStream& s, int16_t& v);
MemoryStream& ReadLongAtEnd(MemoryStream& s, uint32_t& v);

// Little-endian reads. Records are read value by value, so the common case (the bytes are there) is inline.
inline MemoryStream& ReadShort(MemoryStream& s, int16_t& v) {
    if (s.Remaining() < 2) return ReadShortAtEnd(s, v);
    const auto* b = reinterpret_cast<const unsigned char*>(s.Data().constData() + s.Position());
    v = static_cast<int16_t>(b[0] | (b[1] << 8));
    s.Seek(s.Position() + 2);
    return s;
}
inline MemoryStream& ReadLong(MemoryStream& s, uint32_t& v) {
    if (s.Remaining() < 4) return ReadLongAtEnd(s, v);
    const auto* b = reinterpret_cast<const unsigned char*>(s.Data().constData() + s.Position());
    v = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    s.Seek(s.Position() + 4);
    return s;
}
inline MemoryStream& ReadLong(MemoryStream& s, int32_t& v) {
    uint32_t u = static_cast<uint32_t>(v);
    ReadLong(s, u);
    v = static_cast<int32_t>(u);
    return s;
}
inline MemoryStream& ReadLong(MemoryStream& s, float& v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    ReadLong(s, u);
    std::memcpy(&v, &u, 4);
    return s;
}

int BeginChunk(MemoryStream& s, int16_t tag);
void EndChunk(MemoryStream& s, int placeholder);

MyMemoryStream& WriteItemString(MyMemoryStream& s, const QString& text);
MyMemoryStream& ReadItemString(MyMemoryStream& s, QString& text);
MemoryStream& WriteAnsiItemString(MemoryStream& s, const QByteArray& text);
MemoryStream& ReadAnsiItemString(MemoryStream& s, QByteArray& text);
MyMemoryStream& WriteStringList(MyMemoryStream& s, const QStringList& lines);
MyMemoryStream& ReadStringList(MyMemoryStream& s, QStringList& lines);

// The UTF-8 bytes an item string stores for text: at most 2047 bytes, cut at a character boundary.
QByteArray ItemStringBytes(const QString& text);
// The text of a string list as one string (each line followed by CR LF) and back.
QString StringListText(const QStringList& lines);
QStringList StringListFromText(const QString& text);

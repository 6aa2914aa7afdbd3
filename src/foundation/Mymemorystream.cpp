// Byte streams and record framing; the layout is described in Mymemorystream.h.
#include "foundation/Mymemorystream.h"

#include "foundation/Vqlanguages.h"
#include "platform/Codepage.h"
#include "platform/Exception.h"

#include <cstring>

qint64 MemoryStream::Read(void* dst, qint64 n) {
    const qint64 avail = Remaining();
    const qint64 count = n < avail ? n : avail;
    if (count > 0) std::memcpy(dst, data_.constData() + pos_, static_cast<size_t>(count));
    pos_ += count > 0 ? count : 0;
    return count > 0 ? count : 0;
}

void MemoryStream::Write(const void* src, qint64 n) {
    if (n <= 0) return;
    if (pos_ + n > data_.size()) {
        const qint64 old = data_.size();
        data_.resize(pos_ + n);
        if (pos_ > old) std::memset(data_.data() + old, 0, static_cast<size_t>(pos_ - old));
    }
    std::memcpy(data_.data() + pos_, src, static_cast<size_t>(n));
    pos_ += n;
}

void MemoryStream::SetSize(qint64 size) {
    const qint64 old = data_.size();
    data_.resize(size < 0 ? 0 : size);
    if (size > old) std::memset(data_.data() + old, 0, static_cast<size_t>(size - old));
    if (pos_ > data_.size()) pos_ = data_.size();
}

QByteArray MemoryStream::ReadBytes(qint64 n) {
    const qint64 avail = Remaining();
    const qint64 count = (n < 0 || n > avail) ? avail : n;
    // A copy of its own: the stream may be a view of bytes that it does not own.
    QByteArray out = count > 0 ? QByteArray(data_.constData() + pos_, count) : QByteArray();
    pos_ += count;
    return out;
}

void RaiseDataReadError() {
    // The reason ends up in a message to the user: in the interface language, also while a report or a
    // clipboard transfer has the lookups answer from the second language.
    QString text = InterfaceFormat(QStringLiteral("IDS_DATAREADERROR"));
    if (text.isEmpty()) text = QStringLiteral("Data read error.");
    throw Exception(text);
}

void CheckEndOfStream(const MemoryStream& s) {
    if (s.Position() >= s.Size()) RaiseDataReadError();
}

MemoryStream& WriteShort(MemoryStream& s, int16_t v) {
    const unsigned char b[2] = {static_cast<unsigned char>(v & 0xFF), static_cast<unsigned char>((v >> 8) & 0xFF)};
    s.Write(b, 2);
    return s;
}

MemoryStream& ReadShortAtEnd(MemoryStream& s, int16_t& v) {
    CheckEndOfStream(s);
    // A value that begins before the end but runs past it keeps the bytes of the target that are not there.
    unsigned char b[2] = {static_cast<unsigned char>(v & 0xFF), static_cast<unsigned char>((v >> 8) & 0xFF)};
    s.Read(b, 2);
    v = static_cast<int16_t>(b[0] | (b[1] << 8));
    return s;
}

MemoryStream& WriteLong(MemoryStream& s, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    const unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                                static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
    s.Write(b, 4);
    return s;
}

MemoryStream& WriteLong(MemoryStream& s, float v) {
    int32_t bits;
    std::memcpy(&bits, &v, 4);
    return WriteLong(s, bits);
}

MemoryStream& ReadLongAtEnd(MemoryStream& s, uint32_t& v) {
    CheckEndOfStream(s);
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    s.Read(b, 4);
    v = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    return s;
}


int BeginChunk(MemoryStream& s, int16_t tag) {
    WriteShort(s, tag);
    const int pos = static_cast<int>(s.Position());
    WriteShort(s, tag);
    return pos;
}

void EndChunk(MemoryStream& s, int placeholder) {
    const qint64 end = s.Position();
    const int16_t len = static_cast<int16_t>(static_cast<uint16_t>((end - placeholder - 2) & 0xFFFF));
    s.Seek(placeholder);
    WriteShort(s, len);
    s.Seek(end);
}

QByteArray ItemStringBytes(const QString& text) {
    QByteArray utf8 = text.toUtf8();
    const int nul = utf8.indexOf('\0');
    if (nul >= 0) utf8.truncate(nul);
    if (utf8.size() > 2047) {
        qsizetype cut = 2047;
        // Step back over continuation bytes so that no character is split.
        while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) --cut;
        utf8.truncate(cut);
    }
    return utf8;
}

MyMemoryStream& WriteItemString(MyMemoryStream& s, const QString& text) {
    const QByteArray bytes = ItemStringBytes(text);
    WriteShort(s, static_cast<int16_t>(bytes.size() + 1));
    s.Write(bytes.constData(), bytes.size() + 1);  // QByteArray keeps a NUL after its data
    return s;
}

namespace {
// Decoded once: most records hold empty texts, and a copy of this one costs no allocation.
const QString& EmptyItemText() {
    static const QString empty = QString::fromUtf8("", 0);
    return empty;
}
}  // namespace

const QString& ItemStringPool::Text(const char* bytes, qsizetype size) {
    // The NUL is found while the bytes are hashed. FNV-1a: the texts are short, and a lookup must cost far
    // less than the decoding it saves.
    uint32_t hash = 2166136261u;
    qsizetype length = 0;
    for (; length < size && bytes[length] != 0; ++length)
        hash = (hash ^ static_cast<unsigned char>(bytes[length])) * 16777619u;
    if (length == 0) return EmptyItemText();
    if (slots_.size() < 2 * (entries_.size() + 1)) {
        // At most half the slots are taken, so that a probe ends soon at a free one.
        std::vector<uint32_t> table(slots_.empty() ? 64 : 2 * slots_.size(), 0);
        const size_t mask = table.size() - 1;
        for (size_t e = 0; e < entries_.size(); ++e) {
            size_t i = entries_[e].hash & mask;
            while (table[i] != 0) i = (i + 1) & mask;
            table[i] = static_cast<uint32_t>(e + 1);
        }
        slots_.swap(table);
    }
    const size_t mask = slots_.size() - 1;
    size_t i = hash & mask;
    for (; slots_[i] != 0; i = (i + 1) & mask) {
        const Entry& entry = entries_[slots_[i] - 1];
        if (entry.hash == hash && entry.length == length &&
            std::memcmp(bytes_.data() + entry.offset, bytes, static_cast<size_t>(length)) == 0)
            return entry.text;
    }
    slots_[i] = static_cast<uint32_t>(entries_.size() + 1);
    entries_.push_back({hash, static_cast<uint32_t>(bytes_.size()), static_cast<uint32_t>(length),
                        QString::fromUtf8(bytes, length)});
    bytes_.append(bytes, static_cast<size_t>(length));
    return entries_.back().text;
}

MyMemoryStream& ReadItemString(MyMemoryStream& s, QString& text) {
    if (s.AtEnd()) RaiseDataReadError();
    int16_t count = 0;
    ReadShort(s, count);
    if (count < 0 || count > 2048) RaiseDataReadError();
    // The text is decoded where it stands, up to its NUL or the end of the stream.
    const qint64 take = count < s.Remaining() ? count : s.Remaining();
    const char* begin = s.Data().constData() + s.Position();
    if (ItemStringPool* pool = s.StringPool(); pool && !s.AnsiStrings()) {
        text = pool->Text(begin, take);
    } else {
        const void* nul = take > 0 ? std::memchr(begin, 0, static_cast<size_t>(take)) : nullptr;
        const qsizetype length = nul ? static_cast<const char*>(nul) - begin : take;
        if (s.AnsiStrings()) text = FromCp1250(QByteArray(begin, length));
        else if (length == 0) text = EmptyItemText();
        else text = QString::fromUtf8(begin, length);
    }
    s.Seek(s.Position() + take);
    return s;
}

MemoryStream& WriteAnsiItemString(MemoryStream& s, const QByteArray& text) {
    QByteArray bytes = text;
    const int nul = bytes.indexOf('\0');
    if (nul >= 0) bytes.truncate(nul);
    if (bytes.size() > 32766) bytes.truncate(32766);
    WriteShort(s, static_cast<int16_t>(bytes.size() + 1));
    s.Write(bytes.constData(), bytes.size() + 1);
    return s;
}

MemoryStream& ReadAnsiItemString(MemoryStream& s, QByteArray& text) {
    CheckEndOfStream(s);
    int16_t count = 0;
    ReadShort(s, count);
    if (count < 0) RaiseDataReadError();
    QByteArray bytes = s.ReadBytes(count);
    const int nul = bytes.indexOf('\0');
    if (nul >= 0) bytes.truncate(nul);
    text = bytes;
    return s;
}

QString StringListText(const QStringList& lines) {
    QString out;
    for (const QString& l : lines) {
        out += l;
        out += QStringLiteral("\r\n");
    }
    return out;
}

QStringList StringListFromText(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype i = start;
        while (i < n && text[i] != QLatin1Char('\r') && text[i] != QLatin1Char('\n')) ++i;
        lines << text.mid(start, i - start);
        if (i < n && text[i] == QLatin1Char('\r')) ++i;
        if (i < n && text[i] == QLatin1Char('\n')) ++i;
        start = i;
    }
    return lines;
}

MyMemoryStream& WriteStringList(MyMemoryStream& s, const QStringList& lines) {
    return WriteItemString(s, StringListText(lines));
}

MyMemoryStream& ReadStringList(MyMemoryStream& s, QStringList& lines) {
    CheckEndOfStream(s);
    QString text;
    ReadItemString(s, text);
    lines = StringListFromText(text);
    return s;
}

// A small zip writer for the tests: entries stored or deflated, with a chosen date, and faults made on purpose
// (a wrong CRC, a stated size other than the real one), so that the reader's checks can be shown.
#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>
#include <zlib.h>

// Builds a complete zip archive in memory from a list of entry descriptions. MakeZip takes the
// entries in order, packs the data through RawDeflate where asked, and writes a local header and
// the data to one buffer while it collects the matching directory records in another. The
// directory and the end record are appended last, since their offsets are known only then. A
// changed CRC or stated size goes into both headers of an entry, so the two agree with each other
// and differ from the data.
struct ZipEntrySpec {
    QString name;
    QByteArray data;
    QDateTime modified = QDateTime(QDate(2024, 3, 14), QTime(12, 30));
    bool deflate = true;
    int crcDelta = 0;          // added to the true CRC
    qint64 statedSize = -1;    // the uncompressed size written (-1: the true one)
};

inline QByteArray RawDeflate(const QByteArray& data) {
    z_stream z{};
    // The negative window size makes zlib write a bare deflate stream without its own header and
    // checksum, as zip entries need it.
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the largest possible result, so the single call with Z_FINISH completes
    // and no loop is needed.
    QByteArray out(int(deflateBound(&z, uLong(data.size()))) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(int(z.total_out));
    deflateEnd(&z);
    return out;
}

inline QByteArray MakeZip(const QVector<ZipEntrySpec>& entries) {
    auto u16 = [](QByteArray& b, unsigned v) { b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    auto u32 = [&](QByteArray& b, quint32 v) { u16(b, v & 0xFFFF); u16(b, v >> 16); };
    QByteArray out, central;
    for (const ZipEntrySpec& e : entries) {
        const QByteArray name = e.name.toUtf8();
        const QByteArray packed = e.deflate ? RawDeflate(e.data) : e.data;
        // The CRC covers the unpacked data, also for deflated entries.
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(e.data.constData()), uInt(e.data.size())) + e.crcDelta);
        const quint32 size = quint32(e.statedSize >= 0 ? e.statedSize : e.data.size());
        const QDate d = e.modified.date();
        const QTime t = e.modified.time();
        // DOS times count in steps of two seconds, so an odd second is lost. The default 12:30
        // gives 12 * 2048 + 30 * 32 = 25536. Years count from 1980, and an earlier one does not
        // fit.
        const unsigned dosTime = unsigned(t.hour() << 11 | t.minute() << 5 | t.second() / 2);
        const unsigned dosDate = unsigned((d.year() - 1980) << 9 | d.month() << 5 | d.day());
        // Taken before the local header is appended, because the directory record must point to
        // the start of that header.
        const quint32 offset = quint32(out.size());
        auto common = [&](QByteArray& b) {
            // Flag 0x800 declares the name as UTF-8; method 8 is deflate, 0 is stored.
            u16(b, 20); u16(b, 0x800); u16(b, e.deflate ? 8 : 0); u16(b, dosTime); u16(b, dosDate);
            u32(b, crc); u32(b, quint32(packed.size())); u32(b, size); u16(b, unsigned(name.size())); u16(b, 0);
        };
        u32(out, 0x04034b50);
        common(out);
        out += name + packed;
        u32(central, 0x02014b50);
        u16(central, 20);
        common(central);
        u16(central, 0); u16(central, 0); u16(central, 0);
        u32(central, e.name.endsWith('/') ? 0x10 : 0);
        u32(central, offset);
        central += name;
    }
    const quint32 centralOffset = quint32(out.size());
    out += central;
    u32(out, 0x06054b50);
    u16(out, 0); u16(out, 0); u16(out, unsigned(entries.size())); u16(out, unsigned(entries.size()));
    u32(out, quint32(central.size())); u32(out, centralOffset); u16(out, 0);
    return out;
}

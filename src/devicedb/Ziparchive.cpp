// The in-memory zip reader (see Ziparchive.h).
#include "devicedb/Ziparchive.h"

#include "devicedb/Devicedbtext.h"
#include "platform/Exception.h"
#include "platform/Systemtext.h"

#include <minizip/unzip.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

// Lists the entries of a zip archive held in memory and inflates single entries on request.
// minizip reaches the bytes through the callbacks below, which all work on one Buffer: the data, a
// read position and an open flag. The constructor opens the archive and walks it once, filling
// entries_ and positions_ in step, so one index serves both. Extract uses the stored position to
// jump to an entry, inflates it up to the size found in the listing and compares length and CRC
// before it returns the bytes. Refusals leave as an Exception.
struct TZipArchive::Buffer {
    const QByteArray* data = nullptr;
    ZPOS64_T position = 0;
    bool open = false;
};

namespace {
using Buffer = TZipArchive::Buffer;

voidpf OpenBuffer(voidpf opaque, const void*, int mode) {
    auto* b = static_cast<Buffer*>(opaque);
    // There is one position for the whole buffer, so a second stream opened at the same time would
    // disturb the first. Writing is refused as well.
    if ((mode & ZLIB_FILEFUNC_MODE_WRITE) || b->open) return nullptr;
    b->open = true;
    b->position = 0;
    return b;
}

uLong ReadBuffer(voidpf, voidpf stream, void* buf, uLong size) {
    auto* b = static_cast<Buffer*>(stream);
    const ZPOS64_T total = ZPOS64_T(b->data->size());
    // Keeps total - position below from wrapping around. With 10 bytes, position 8 and a request
    // for 4, the read gives 2 bytes, and the next one gives 0.
    if (b->position >= total) return 0;
    const uLong n = uLong(std::min<ZPOS64_T>(size, total - b->position));
    std::memcpy(buf, b->data->constData() + b->position, n);
    b->position += n;
    return n;
}

uLong WriteBuffer(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T TellBuffer(voidpf, voidpf stream) { return static_cast<Buffer*>(stream)->position; }

long SeekBuffer(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* b = static_cast<Buffer*>(stream);
    const ZPOS64_T total = ZPOS64_T(b->data->size());
    ZPOS64_T base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = b->position; break;
    case ZLIB_FILEFUNC_SEEK_END: base = total; break;
    default: return -1;
    }
    // minizip passes negative offsets from the end as their unsigned image; wrap-around arithmetic gives the
    // intended position, which must lie inside the buffer.
    const ZPOS64_T target = base + offset;
    // A target equal to total is allowed and means the end of the data. In a buffer of 100 bytes,
    // -22 from the end gives 78; +1 from the end gives 101 and is refused with the position
    // unchanged.
    if (target > total) return -1;
    b->position = target;
    return 0;
}

int CloseBuffer(voidpf, voidpf stream) {
    // Only the flag is cleared; the Buffer itself belongs to the TZipArchive, which deletes it
    // after unzClose.
    static_cast<Buffer*>(stream)->open = false;
    return 0;
}

int ErrorBuffer(voidpf, voidpf) { return 0; }

// text keys: IDS_ZIPNOTARCHIVE IDS_ZIPTOOMANY IDS_ZIPENTRYTOOLARGE IDS_ZIPENTRYDAMAGED IDS_ZIPENCRYPTED
[[noreturn]] void Fail(const QString& key, const QString& fallback, std::initializer_list<QString> values = {}) {
    throw Exception(DeviceDBMessage(key, fallback, values));
}

QDateTime DosTime(const tm_unz& t) {
    // minizip counts months from 0, QDate from 1. A stored date that does not exist becomes
    // midnight of 1 January 1980, the first day a DOS date can express; a bad time on a good date
    // becomes midnight of that date.
    const QDate date(int(t.tm_year), int(t.tm_mon) + 1, int(t.tm_mday));
    const QTime time(int(t.tm_hour), int(t.tm_min), int(t.tm_sec));
    if (!date.isValid()) return QDateTime(QDate(1980, 1, 1), QTime(0, 0));
    return QDateTime(date, time.isValid() ? time : QTime(0, 0));
}
}  // namespace

TZipArchive::TZipArchive(const QByteArray& data, Limits limits) : data_(data), limits_(limits) {
    buffer_ = new Buffer;
    // Points at the member, not at the parameter, so the callbacks read the array this object
    // holds.
    buffer_->data = &data_;
    zlib_filefunc64_def functions{};
    functions.zopen64_file = &OpenBuffer;
    functions.zread_file = &ReadBuffer;
    functions.zwrite_file = &WriteBuffer;
    functions.ztell64_file = &TellBuffer;
    functions.zseek64_file = &SeekBuffer;
    functions.zclose_file = &CloseBuffer;
    functions.zerror_file = &ErrorBuffer;
    functions.opaque = buffer_;
    zip_ = unzOpen2_64("memory", &functions);
    try {
        if (!zip_) Fail(QStringLiteral("IDS_ZIPNOTARCHIVE"), QStringLiteral("The downloaded data is not a zip archive."));
        unz_global_info64 global{};
        if (unzGetGlobalInfo64(zip_, &global) != UNZ_OK)
            Fail(QStringLiteral("IDS_ZIPNOTARCHIVE"), QStringLiteral("The downloaded data is not a zip archive."));
        if (global.number_entry > ZPOS64_T(limits_.MaxEntries))
            Fail(QStringLiteral("IDS_ZIPTOOMANY"), QStringLiteral("The archive holds %s entries, more than %s."),
                 {QString::number(global.number_entry), QString::number(limits_.MaxEntries)});
        int status = unzGoToFirstFile(zip_);
        while (status == UNZ_OK) {
            // The count checked above is only what the archive states, so the walk counts for
            // itself. With a limit of 10000, the 10001st entry fails here.
            if (entries_.size() >= limits_.MaxEntries)
                Fail(QStringLiteral("IDS_ZIPTOOMANY"), QStringLiteral("The archive holds %s entries, more than %s."),
                     {QStringLiteral("> %1").arg(limits_.MaxEntries), QString::number(limits_.MaxEntries)});
            unz_file_info64 info{};
            char name[1024];
            if (unzGetCurrentFileInfo64(zip_, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
                Fail(QStringLiteral("IDS_ZIPNOTARCHIVE"), QStringLiteral("The downloaded data is not a zip archive."));
            // A name longer than the buffer is cut to 1023 bytes. Bit 0x800 of the flags marks a
            // name stored as UTF-8.
            const QByteArray raw(name, int(std::min<uLong>(info.size_filename, sizeof name - 1)));
            Entry e;
            e.Name = (info.flag & 0x800) ? QString::fromUtf8(raw) : QString::fromLatin1(raw);
            // Some archivers mark a folder by the trailing slash, others by the DOS directory
            // attribute 0x10; either is enough.
            e.IsFolder = e.Name.endsWith(QLatin1Char('/')) || (info.external_fa & 0x10);
            e.Modified = DosTime(info.tmu_date);
            // Without the cap, a huge unsigned size would turn negative and pass the size limit in
            // Extract.
            e.Size = qint64(std::min<ZPOS64_T>(info.uncompressed_size, ZPOS64_T(INT64_MAX)));
            e.PackedSize = qint64(std::min<ZPOS64_T>(info.compressed_size, ZPOS64_T(INT64_MAX)));
            e.Crc = uint32_t(info.crc);
            unz64_file_pos position{};
            if (unzGetFilePos64(zip_, &position) != UNZ_OK)
                Fail(QStringLiteral("IDS_ZIPNOTARCHIVE"), QStringLiteral("The downloaded data is not a zip archive."));
            entries_.push_back(e);
            positions_.push_back({position.pos_in_zip_directory, position.num_of_file});
            status = unzGoToNextFile(zip_);
        }
        // Any other status means the walk broke off early, and a partial listing is not accepted.
        if (status != UNZ_END_OF_LIST_OF_FILE)
            Fail(QStringLiteral("IDS_ZIPNOTARCHIVE"), QStringLiteral("The downloaded data is not a zip archive."));
    } catch (...) {
        // The destructor does not run when a constructor throws, so the cleanup is repeated here.
        // unzClose comes first because it still calls CloseBuffer on buffer_.
        if (zip_) unzClose(zip_);
        delete buffer_;
        throw;
    }
}

TZipArchive::~TZipArchive() {
    if (zip_) unzClose(zip_);
    delete buffer_;
}

QByteArray TZipArchive::Extract(int index) {
    if (index < 0 || index >= entries_.size()) throw Exception(QStringLiteral("No such archive entry."));
    const Entry& e = entries_[index];
    const QString damaged = QStringLiteral("The archive entry %s is damaged.");
    if (e.IsFolder) Fail(QStringLiteral("IDS_ZIPENTRYDAMAGED"), damaged, {e.Name});
    if (e.Size > limits_.MaxEntrySize)
        Fail(QStringLiteral("IDS_ZIPENTRYTOOLARGE"), QStringLiteral("The archive entry %s is too large (%s, at most %s)."),
             {e.Name, SizeText(e.Size), SizeText(limits_.MaxEntrySize)});
    // Straight to the entry's place in the central directory, as the listing found it.
    unz64_file_pos position{positions_[index].Directory, positions_[index].Number};
    if (unzGoToFilePos64(zip_, &position) != UNZ_OK) Fail(QStringLiteral("IDS_ZIPENTRYDAMAGED"), damaged, {e.Name});
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        Fail(QStringLiteral("IDS_ZIPENTRYDAMAGED"), damaged, {e.Name});
    if (info.flag & 1)
        Fail(QStringLiteral("IDS_ZIPENCRYPTED"), QStringLiteral("The archive entry %s is encrypted."), {e.Name});
    if (unzOpenCurrentFile(zip_) != UNZ_OK) Fail(QStringLiteral("IDS_ZIPENTRYDAMAGED"), damaged, {e.Name});
    QByteArray out;
    out.resize(e.Size);
    qint64 got = 0;
    bool bad = false;
    while (got < e.Size) {
        // At most 1 MiB per call, which keeps the count within minizip's int result. An entry of
        // 2.5 MiB takes three reads.
        const unsigned chunk = unsigned(std::min<qint64>(e.Size - got, 1 << 20));
        const int n = unzReadCurrentFile(zip_, out.data() + got, chunk);
        if (n <= 0) {
            bad = true;  // a read error, or the data end before the stated size (a short entry)
            break;
        }
        got += n;
    }
    if (!bad) {
        // Nothing may follow the stated size.
        char extra;
        // Only 0, the end of the data, is right here: a positive result means a longer entry, a
        // negative one an error. For an empty entry this is the only read.
        if (unzReadCurrentFile(zip_, &extra, 1) != 0) bad = true;
    }
    // Closed even after a bad read, so that the archive is free for the next Extract. minizip may
    // also report a CRC mismatch at this point.
    const int closed = unzCloseCurrentFile(zip_);
    if (bad || closed != UNZ_OK) Fail(QStringLiteral("IDS_ZIPENTRYDAMAGED"), damaged, {e.Name});
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(out.constData()), uInt(out.size()));
    if (uint32_t(crc) != e.Crc) Fail(QStringLiteral("IDS_ZIPENTRYDAMAGED"), damaged, {e.Name});
    return out;
}

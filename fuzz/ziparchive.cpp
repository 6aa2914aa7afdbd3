// Downloaded zip archives as the device database dialog loads them: the in-memory zip reader lists an archive
// within its entry limit and extracts every entry within the size limit with its CRC checked (an entry whose
// data do not match is refused), and then every entry is loaded into a database of its own as the chosen
// entries of a download are (each entry one XML source, the total bounded).
//
// The first byte chooses what the rest is. Even: the archive's bytes. Odd: the XML texts of the entries,
// separated by NUL bytes, which the target packs into an archive (deflated when bit 1 is set) before reading
// it, so that mutations of the entries' texts reach the entry loading with sound CRCs. The seeds are archives
// and entries written by minizip's own writer.
#include "Fuzzsupport.h"
#include "Seeddevicedb.h"

#include "devicedb/Dbcachemap.h"
#include "devicedb/Devicedbdownload.h"
#include "devicedb/Devicedbxml.h"
#include "devicedb/Mydevicedb.h"
#include "devicedb/Ziparchive.h"
#include "platform/Exception.h"

#include <minizip/zip.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>

namespace {
constexpr char kArchive = 0, kEntries = 1, kDeflated = 2;

// An archive of the given entries, written by minizip into a scratch file of folder.
QByteArray WriteArchive(const QString& folder, const QList<QPair<QByteArray, QByteArray>>& entries, int method) {
    const QString file = folder + QStringLiteral("/packed.zip");
    zipFile zip = zipOpen64(file.toLocal8Bit().constData(), APPEND_STATUS_CREATE);
    if (!zip) return {};
    for (const auto& [name, data] : entries) {
        zip_fileinfo info{};
        info.tmz_date = {0, 30, 12, 14, 2, 2024};
        zipOpenNewFileInZip64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                              method ? Z_DEFAULT_COMPRESSION : 0, 0);
        zipWriteInFileInZip(zip, data.constData(), unsigned(data.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    return Fuzz::ReadFile(file);
}

// The entries of an odd input: its texts between NUL bytes, named as the entries of a download.
QList<QPair<QByteArray, QByteArray>> EntriesOf(const QByteArray& texts) {
    QList<QPair<QByteArray, QByteArray>> entries;
    int n = 0;
    for (const QByteArray& text : texts.split('\0')) {
        if (n == 64) break;
        entries.append({QByteArrayLiteral("db/part") + QByteArray::number(n++) + ".xml", text});
    }
    return entries;
}

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "zip: %s\n", what);
    std::abort();
}

// Lists and extracts every entry, checking what the reader promises.
void ExtractAll(TZipArchive& archive, const TZipArchive::Limits& limits) {
    Check(archive.Count() <= limits.MaxEntries, "more entries than allowed");
    for (int i = 0; i < archive.Count(); ++i) {
        Fuzz::Guarded([&] {
            const QByteArray bytes = archive.Extract(i);
            const TZipArchive::Entry& e = archive.EntryAt(i);
            Check(bytes.size() == e.Size && bytes.size() <= limits.MaxEntrySize, "entry of another size");
            const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size()));
            Check(uint32_t(crc) == e.Crc, "entry with another CRC");
        });
    }
}
}  // namespace

void FuzzSeeds(const SeedSink& seed) {
    const QString folder = Fuzz::FreshFolder();
    const std::vector<QByteArray> sources = Fuzz::DeviceXmlSources();
    const QByteArray& starter = sources.front();
    seed("deflated", kArchive + WriteArchive(folder, {{"db/Starter.xml", starter}, {"db/", {}}, {"readme.txt", "text"}},
                                             Z_DEFLATED));
    seed("stored", kArchive + WriteArchive(folder, {{"a.xml", "<a/>"}, {"b/c.xml", starter.left(500)}}, 0));
    seed("empty", kArchive + WriteArchive(folder, {}, Z_DEFLATED));
    // Entries that inflate past the limits: one larger than an entry may be (passed over), then two that
    // together exceed the total (the second and those after it are not loaded).
    const QByteArray big = "<TermaxoDB>" + QByteArray(200 << 10, ' ') + "</TermaxoDB>";
    seed("large", kArchive + WriteArchive(folder, {{"db/huge.xml", big + big}, {"db/big1.xml", big}, {"db/big2.xml", big},
                                                   {"db/small.xml", sources.back()}},
                                          Z_DEFLATED));
    // Entries of every item kind, one holding a reset that an archive entry must not act on.
    QByteArray texts;
    for (const QByteArray& xml : sources) texts += xml + '\0';
    texts += "<TermaxoDB><DBReset/><DBInclude>other.xml</DBInclude></TermaxoDB>";
    seed("entries", kEntries + texts);
    seed("entries-deflated", char(kEntries | kDeflated) + texts);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const QString folder = Fuzz::FreshFolder();
    const QByteArray rest = Fuzz::Bytes(data + 1, size - 1);
    const QByteArray bytes =
        data[0] & kEntries ? WriteArchive(folder, EntriesOf(rest), data[0] & kDeflated ? Z_DEFLATED : 0) : rest;
    TDownloadLimits limits;
    limits.MaxEntries = 64;
    limits.MaxEntrySize = 256 << 10;
    limits.MaxTotalSize = 384 << 10;
    TZipArchive::Limits zipLimits;
    zipLimits.MaxEntries = limits.MaxEntries;
    zipLimits.MaxEntrySize = limits.MaxEntrySize;
    ItemMacros.clear();
    GlobalMacros.clear();
    Fuzz::Guarded([&] {
        TZipArchive archive(bytes, zipLimits);
        ExtractAll(archive, zipLimits);
        QVector<int> all;
        for (int i = 0; i < archive.Count(); ++i) all.append(i);
        TDeviceDataModuleForm store(folder, QLatin1String(kDeviceDatabaseFileName));
        LoadZipEntries(archive, all, store, limits);
    });
    TDBCacheBase::ClearAll();
    return 0;
}

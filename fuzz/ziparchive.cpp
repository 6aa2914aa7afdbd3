// The in-memory zip reader of the device database download on arbitrary bytes: it refuses an archive, or lists
// it within its entry limit and extracts every entry within the size limit with its CRC checked (an entry
// whose data do not match is refused). Then every entry is loaded into a device database of its own, as the
// download does, so that the fuzzer also learns from the import the entries drive. The seeds are archives
// written by minizip's own writer, one of them with the item sources of the device database seeds.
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
// An archive of the given entries, written by minizip into a scratch file.
QByteArray WriteArchive(const QList<QPair<QByteArray, QByteArray>>& entries, int method) {
    const QString file = Fuzz::FreshFolder() + QStringLiteral("/seed.zip");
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

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "zip: %s\n", what);
    std::abort();
}
}  // namespace

void FuzzSeeds(const SeedSink& seed) {
    const QByteArray source = Fuzz::SourceFile("examples/devicedb/Starter.xml");
    seed("deflated", WriteArchive({{"db/Starter.xml", source}, {"db/", {}}, {"readme.txt", "text"}}, Z_DEFLATED));
    seed("stored", WriteArchive({{"a.xml", "<a/>"}, {"b/c.xml", source.left(500)}}, 0));
    seed("empty", WriteArchive({}, Z_DEFLATED));
    QList<QPair<QByteArray, QByteArray>> sources;
    for (const QByteArray& xml : Fuzz::DeviceXmlSources())
        sources.append({QByteArray("db/source") + QByteArray::number(sources.size()) + ".xml", xml});
    seed("sources", WriteArchive(sources, Z_DEFLATED));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TZipArchive::Limits limits;
    limits.MaxEntries = 64;
    limits.MaxEntrySize = 1 << 20;
    Fuzz::Guarded([&] {
        TZipArchive archive(Fuzz::Bytes(data, size), limits);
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
        // The download's loading of the chosen entries: all of them, in archive order.
        ItemMacros.clear();
        GlobalMacros.clear();
        QVector<int> all;
        for (int i = 0; i < archive.Count(); ++i) all << i;
        TDeviceDataModuleForm store(Fuzz::FreshFolder(), QLatin1String(kDeviceDatabaseFileName));
        TDownloadLimits download;
        download.MaxEntries = limits.MaxEntries;
        download.MaxEntrySize = limits.MaxEntrySize;
        download.MaxTotalSize = 4 << 20;
        LoadZipEntries(archive, all, store, download);
    });
    TDBCacheBase::ClearAll();
    return 0;
}

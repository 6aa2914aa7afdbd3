// The device XML import: the file frame (resets, includes, global macros) around the item readers, storing
// every item read into a database of its own; an input that includes itself must end.
#include "Fuzzsupport.h"
#include "Seeddevicedb.h"

#include "devicedb/Dbcachemap.h"
#include "devicedb/Devicedbimport.h"
#include "devicedb/Devicedbxml.h"
#include "devicedb/Mydevicedb.h"

void FuzzSeeds(const SeedSink& seed) {
    int n = 0;
    for (const QByteArray& xml : Fuzz::DeviceXmlSources()) seed(QStringLiteral("source%1").arg(n++), xml);
    seed(QStringLiteral("frame"), "<TermaxoDB><DBReset/><DBReset></DBReset><DBInclude>in.xml</DBInclude></TermaxoDB>");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ItemMacros.clear();
    GlobalMacros.clear();
    const QString folder = Fuzz::FreshFolder();
    const QString source = Fuzz::WriteFile(folder, QStringLiteral("in.xml"), Fuzz::Bytes(data, size));
    Fuzz::Guarded([&] {
        TDeviceDataModuleForm store(folder, QLatin1String(kDeviceDatabaseFileName));
        TDeviceImport import(store);
        import.AddFile(source);
        import.Run();
    });
    TDBCacheBase::ClearAll();
    return 0;
}

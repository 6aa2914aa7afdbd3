// The device database file as the program opens it: the store reads the directory chain, then every
// catalogue record goes through the catalogue reader and every item block through the LZW decoder and the
// reader of its item class.
#include "Fuzzsupport.h"
#include "Seeddevicedb.h"

#include "devicedb/Dbcachemap.h"
#include "devicedb/Devicedbhierarchy.h"
#include "devicedb/Mydevicedb.h"

void FuzzSeeds(const SeedSink& seed) {
    seed(QStringLiteral("starter"), Fuzz::SeedDeviceDatabase(Fuzz::FreshFolder()));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString folder = Fuzz::FreshFolder();
    const QString name = QString::fromLatin1(kDeviceDatabaseFileName);
    Fuzz::WriteFile(folder, name, Fuzz::Bytes(data, size));
    Fuzz::Guarded([&] {
        TDeviceDataModuleForm store(folder, name);
        DeviceStore = &store;
        const std::vector<TDeviceDBTableItem> entries = store.Directory();
        for (const auto& e : entries) {
            if (e.IsDeleted() || !store.FindTable(e.Kind, e.Name)) continue;
            if (TDeviceDataModuleForm::IsCatalogueKind(e.Kind)) {
                Fuzz::Guarded([&] {
                    DeviceDBHierarchy catalogue;
                    catalogue.SetType(static_cast<int16_t>(e.Kind - TDeviceDataModuleForm::kCatalogueKind));
                    catalogue.LoadHierarchy();
                });
                continue;
            }
            auto item = CreateDeviceItem(e.Kind, e.Name, QString());
            if (item) Fuzz::Guarded([&] { item->LoadFromDeviceDatabase(); });
        }
        TDBCacheBase::ClearAll();
        DeviceStore = nullptr;
    });
    DeviceStore = nullptr;
    return 0;
}

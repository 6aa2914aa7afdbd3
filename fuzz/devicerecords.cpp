// The record of a device item on its own, as a data block holds it once unpacked (the first byte chooses the
// type): the device-database target reaches these readers only through the LZW decoder.
#include "Fuzzsupport.h"
#include "Seeddevicedb.h"

#include "devicedb/Dbcachemap.h"

#include <QList>

namespace {
QList<int> TypeCodes() {
    QSet<int> codes;
    DefinedTypeCodes(codes);
    QList<int> list = codes.values();
    std::sort(list.begin(), list.end());
    return list;
}
}  // namespace

void FuzzSeeds(const SeedSink& seed) {
    const QList<int> codes = TypeCodes();
    int n = 0;
    for (const QByteArray& xml : Fuzz::DeviceXmlSources()) {
        for (auto& item : Fuzz::ReadDeviceItems(xml)) {
            MyMemoryStream record;
            item->SaveToStream(record);
            seed(QStringLiteral("item%1").arg(n++), char(codes.indexOf(item->TypeCode)) + record.Data());
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QList<int> codes = TypeCodes();
    if (size < 1) return 0;
    auto item = CreateDeviceItem(codes[data[0] % codes.size()], QStringLiteral("item"), QString());
    if (!item) return 0;
    MyMemoryStream record(Fuzz::Bytes(data + 1, size - 1));
    Fuzz::Guarded([&] { item->LoadFromStream(record); });
    TDBCacheBase::ClearAll();
    return 0;
}

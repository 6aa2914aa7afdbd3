// Device XML sources (the device database's import): the pull parser, the language filter, the item and
// global macros and the XML reader of every item class; what is read is then written as a record.
#include "Fuzzsupport.h"
#include "Seeddevicedb.h"

#include "devicedb/Dbcachemap.h"
#include "devicedb/Devicedbxml.h"

void FuzzSeeds(const SeedSink& seed) {
    int n = 0;
    for (const QByteArray& xml : Fuzz::DeviceXmlSources()) seed(QStringLiteral("source%1").arg(n++), xml);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ItemMacros.clear();
    GlobalMacros.clear();
    TDeviceXmlParser parser(Fuzz::Bytes(data, size));
    Fuzz::Guarded([&] {
        while (parser.Next()) {
            if (!parser.IsStartTag()) continue;
            std::unique_ptr<DeviceDBItem> item;
            Fuzz::Guarded([&] {
                item = CreateDeviceItemForElement(parser);
                if (item && item->ReadXML(parser)) {
                    MyMemoryStream record;
                    item->SaveToStream(record);
                }
            });
        }
    });
    TDBCacheBase::ClearAll();
    return 0;
}

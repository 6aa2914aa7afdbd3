// Seeds of the device-database fuzz targets (see Seeddevicedb.h).
#include "Seeddevicedb.h"

#include "Fuzzsupport.h"
#include "devicedb/Dbcachemap.h"
#include "devicedb/Devicedbxml.h"
#include "devicedb/Mydevicedb.h"

namespace Fuzz {
std::vector<QByteArray> DeviceXmlSources() {
    return {SourceFile(QStringLiteral("examples/devicedb/Starter.xml")),
            QByteArray("<TermaxoDB><TermaxoDBGlobalMacro><Macro ID=\"$G\">global</Macro></TermaxoDBGlobalMacro>"
                       "<TermaxoDBMedium Type=\"gas\"><ItemHeader><Date><Year>2021</Year><Month>3</Month>"
                       "<Day>14</Day></Date><ItemPath>Gases\\$G</ItemPath><ItemName Language=\"EN\">$N gas"
                       "</ItemName><ItemName Language=\"HU\">$N gáz</ItemName><HomePage>h</HomePage>"
                       "<Macro ID=\"$N\">Test</Macro><SecurityCode>17</SecurityCode></ItemHeader>"
                       "<TempMin>-10</TempMin><TempMax>60</TempMax><Characteristic Mode=\"polinom\"><Name>ro"
                       "</Name><PolinomValue>1.25</PolinomValue></Characteristic></TermaxoDBMedium>"
                       "</TermaxoDB>")};
}

// Returns the items that were created and whose ReadXML succeeded; the others are dropped. Each
// item reads from the same parser as the loop, which then goes on from where the item stopped.
std::vector<std::unique_ptr<DeviceDBItem>> ReadDeviceItems(const QByteArray& xml) {
    std::vector<std::unique_ptr<DeviceDBItem>> items;
    // Both macro tables are global, so they are emptied first to keep an earlier document's macros
    // out of this one.
    ItemMacros.clear();
    GlobalMacros.clear();
    TDeviceXmlParser parser(xml);
    while (parser.Next()) {
        if (!parser.IsStartTag()) continue;
        auto item = CreateDeviceItemForElement(parser);
        if (item && item->ReadXML(parser)) items.push_back(std::move(item));
    }
    return items;
}

QByteArray SeedDeviceDatabase(const QString& folder) {
    {
        TDeviceDataModuleForm store(folder, QString::fromLatin1(kDeviceDatabaseFileName));
        // SaveToDeviceDatabase is given no store, so the global has to point to this one before
        // the items are saved.
        DeviceStore = &store;
        for (const QByteArray& xml : DeviceXmlSources()) {
            for (auto& item : ReadDeviceItems(xml)) {
                store.CreateTableItem(static_cast<int16_t>(item->TypeCode), item->Name);
                item->SaveToDeviceDatabase();
            }
        }
        store.SaveDatabase();
        TDBCacheBase::ClearAll();
        // The store is a local of this block, so the global is reset before it goes out of scope.
        // A caller that needs a current store must set its own after this function returns.
        DeviceStore = nullptr;
    }
    // Read only after the block has ended, when the store is saved and destroyed.
    return ReadFile(folder + QLatin1Char('/') + QString::fromLatin1(kDeviceDatabaseFileName));
}
}  // namespace Fuzz

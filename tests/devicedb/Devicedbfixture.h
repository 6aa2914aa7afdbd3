// A device database in a temporary folder as the program's DeviceStore, with empty caches and macros.
#pragma once
#include "devicedb/Dbcachemap.h"
#include "devicedb/Devicedbitem.h"
#include "devicedb/Devicedbxml.h"
#include "devicedb/Mydevicedb.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class DeviceStoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        store = std::make_unique<TDeviceDataModuleForm>(dir.path(), kDeviceDatabaseFileName);
        DeviceStore = store.get();
        ItemMacros.clear();
        GlobalMacros.clear();
        DeviceDBUseChecksum = false;
    }
    void TearDown() override {
        TDBCacheBase::ClearAll();
        DeviceStore = nullptr;
        DeviceDBUseChecksum = false;
    }
    // Reopens the database file, as the next run of the program would.
    void Reopen() {
        TDBCacheBase::ClearAll();
        store.reset();
        store = std::make_unique<TDeviceDataModuleForm>(dir.path(), kDeviceDatabaseFileName);
        DeviceStore = store.get();
    }

    QTemporaryDir dir;
    std::unique_ptr<TDeviceDataModuleForm> store;
};

// Reads the first item element of an XML text through the factory and the item's reader.
inline std::unique_ptr<DeviceDBItem> ReadFirstItem(const QByteArray& xml) {
    TDeviceXmlParser parser(xml);
    while (parser.Next()) {
        if (!parser.IsStartTag()) continue;
        auto item = CreateDeviceItemForElement(parser);
        if (item && item->ReadXML(parser)) return item;
    }
    return nullptr;
}

// Stores every item of a device XML source into store, as the import of the device database dialog does;
// returns the number of items stored.
inline int ImportDeviceXml(TDeviceDataModuleForm& store, const QByteArray& xml) {
    ItemMacros.clear();
    GlobalMacros.clear();
    TDeviceXmlParser parser(xml);
    int stored = 0;
    while (parser.Next()) {
        if (!parser.IsStartTag()) continue;
        auto item = CreateDeviceItemForElement(parser);
        if (!item || !item->ReadXML(parser)) continue;
        store.CreateTableItem(static_cast<int16_t>(item->TypeCode), item->Name);
        item->SaveToDeviceDatabase();
        ++stored;
    }
    return stored;
}

// TDBCacheMap: a per-type cache of device items loaded from the device database, by exact item name.
//
// A lookup that misses searches the store (DeviceStore) for a live entry of the cache's type code; when there
// is one the item is created, loaded and kept until the cache is cleared. Nothing is kept for a name the store
// does not hold, so a later lookup searches again. Keys are the exact texts (not 8-bit conversions), so two
// names that differ only in characters outside code page 1250 never share an entry.
//
// Every cache registers itself so that TDeviceDataModuleForm::ClearCaches empties them all (the network check
// and the closing of the device database dialog do that); callers must not keep a cached item across a clear.
#pragma once
#include "devicedb/Mydevicedb.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class TDBCacheBase {
public:
    TDBCacheBase() { Registry().push_back(this); }
    virtual ~TDBCacheBase() { std::erase(Registry(), this); }
    TDBCacheBase(const TDBCacheBase&) = delete;
    TDBCacheBase& operator=(const TDBCacheBase&) = delete;

    virtual void Clear() = 0;
    static void ClearAll() {
        for (TDBCacheBase* c : Registry()) c->Clear();
    }

private:
    static std::vector<TDBCacheBase*>& Registry() {
        static std::vector<TDBCacheBase*> caches;
        return caches;
    }
};

// Item must be constructible from (name, group path) and offer LoadFromDeviceDatabase().
template <class Item>
class TDBCacheMap : public TDBCacheBase {
public:
    explicit TDBCacheMap(int16_t typeCode) : typeCode_(typeCode) {}

    // The cached item of that name, loaded on first use; null when the store holds no live entry of it.
    // A loading error passes on and nothing is cached.
    Item* GetItem(const QString& name) {
        const auto it = items_.constFind(name);
        if (it != items_.constEnd()) return it->get();
        if (!DeviceStore || !DeviceStore->FindTable(typeCode_, name)) return nullptr;
        auto item = std::make_shared<Item>(name, QString());
        item->LoadFromDeviceDatabase();
        items_.insert(name, item);
        return item.get();
    }
    void Clear() override { items_.clear(); }
    int16_t TypeCode() const { return typeCode_; }
    qsizetype Count() const { return items_.size(); }

private:
    int16_t typeCode_;
    QHash<QString, std::shared_ptr<Item>> items_;
};

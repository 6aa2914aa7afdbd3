// Group paths resolved in passes from the root down; look-ups by id through a hash.
#include "project/Grouppathdictionary.h"

#include "project/Myprojektdb.h"

#include <unordered_set>

TGroupPathDictionary::TGroupPathDictionary(int16_t groupKind) { Build(groupKind, OpenProjectStore()); }

TGroupPathDictionary::TGroupPathDictionary(int16_t groupKind, const TDataModuleForm* store) { Build(groupKind, store); }

void TGroupPathDictionary::Build(int16_t groupKind, const TDataModuleForm* store) {
    if (!store) return;
    std::vector<Reference> groups;
    store->ListTables(groupKind, groups);
    items_.reserve(groups.size());
    for (const Reference& g : groups) {
        TPathDictionaryItem item;
        item.group = g;
        item.resolved = g.key == 0;
        items_.push_back(std::move(item));
    }
    // Filled from the back so that the first entry of an id wins.
    for (size_t i = items_.size(); i-- > 0;) byId_.insert(items_[i].group.key2, i);

    // Passes until nothing new resolves: an unresolved entry whose parent is resolved takes the parent's full
    // path. Entries resolved early in a pass resolve their own children in the same pass.
    bool changed = true;
    while (changed) {
        changed = false;
        for (auto& u : items_) {
            if (u.resolved) continue;
            const auto it = byId_.constFind(u.group.key);
            if (it == byId_.constEnd()) continue;
            const TPathDictionaryItem& parent = items_[*it];
            if (!parent.resolved) continue;
            u.path = parent.FullPath();
            u.resolved = true;
            changed = true;
        }
    }
}

const TPathDictionaryItem* TGroupPathDictionary::Find(int32_t key) const {
    const auto it = byId_.constFind(key);
    return it == byId_.constEnd() ? nullptr : &items_[*it];
}

QString TGroupPathDictionary::PathOf(int32_t key, QChar separator) const {
    QString text;
    std::unordered_set<int32_t> seen;
    while (key != 0 && seen.insert(key).second) {
        const TPathDictionaryItem* item = Find(key);
        if (!item) break;
        text = text.isEmpty() ? item->group.name : item->group.name + separator + text;
        key = item->group.key;
    }
    return text;
}

// TGroupPathDictionary: the group paths of one group kind, worked out once from the project store, so that a
// walk over many items (network check, catalogue fill, reports) finds an item's group path in one look-up.
// A path is the names of the ancestor groups from the top down, concatenated without separator (the path
// macros of items); PathOf joins them with a separator for printing.
#pragma once
#include "project/Reference.h"

#include <QChar>
#include <QHash>
#include <QString>
#include <cstdint>
#include <vector>

class TDataModuleForm;

struct TPathDictionaryItem {
    QString path;     // ancestors' names from the top, without separator; empty directly under the root
    Reference group;  // the group's store entry (kind, name, owner = parent id, id)
    bool resolved = false;
    QString FullPath() const { return path + group.name; }
};

class TGroupPathDictionary {
public:
    // Builds the dictionary from store (by default the open project's); empty without a project.
    explicit TGroupPathDictionary(int16_t groupKind);
    TGroupPathDictionary(int16_t groupKind, const TDataModuleForm* store);
    // The first entry whose group id is key; null when none.
    const TPathDictionaryItem* Find(int32_t key) const;
    // The names of the group and its ancestors joined root side first with separator; empty for the root
    // (key 0) and unknown keys. A cycle in the owner chain ends the walk instead of looping.
    QString PathOf(int32_t key, QChar separator) const;
    const std::vector<TPathDictionaryItem>& Items() const { return items_; }

private:
    void Build(int16_t groupKind, const TDataModuleForm* store);
    std::vector<TPathDictionaryItem> items_;
    QHash<int32_t, size_t> byId_;  // group id -> first entry with it
};

// Reference: the small record that names one project-store entry in lists (kind, name, owner group, id).
// Lists of entries are handed out as vectors of it; ReferenceAndIndex extends it.
#pragma once
#include <QString>
#include <cstdint>
#include <utility>

class Reference {
public:
    Reference() = default;
    Reference(uint16_t type, QString name, int32_t key, int32_t key2)
        : type(type), name(std::move(name)), key(key), key2(key2) {}
    Reference(const Reference&) = default;
    Reference& operator=(const Reference&) = default;
    // Moves too, so that lists of references and the records that hold one move without copying the name.
    Reference(Reference&&) noexcept = default;
    Reference& operator=(Reference&&) noexcept = default;
    ~Reference() = default;

    uint16_t type = 0;  // store kind of the entry
    QString name;       // entry name
    int32_t key = -1;   // owner: id of the containing group (0 is the root)
    int32_t key2 = -1;  // id of the entry
    int32_t tag = 0;    // a free value copied along with the others
};

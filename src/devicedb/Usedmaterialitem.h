// TUsedMaterialItem: one entry of a bill of used materials (a type, a name, a group, a cost-estimate code, a
// quantity and a unit). Piece lists of the device database make such entries from their parts; the used
// materials list of the results collects, merges and prints them.
#pragma once
#include <QString>
#include <cstdint>

struct TUsedMaterialItem {
    TUsedMaterialItem() = default;
    TUsedMaterialItem(int32_t type, const QString& name, const QString& group, float quantity, const QString& unit)
        : Type(type), Name(name), Group(group), Quantity(quantity), Unit(unit) {}

    int32_t Type = 0;       // device item type code of the material (1 piece list)
    QString Name;
    QString Group;
    QString EstimateCode;   // a code beginning with "@" names a piece list of the device database
    float Quantity = 0;     // in Unit
    QString Unit;
    bool Selected = false;
};

// ItemListDBItem (type code 1): a piece list of the device database, a named bill of parts. Each entry is a
// quantity of a part with its unit and cost-estimate code; a used material whose code is "@" followed by a
// list's name is expanded into that list's entries.
//
// Record (packed by the item base; little-endian):
//   version int16 (1) | count int16 | count x { Name item string | Type int16 | Quantity float |
//                                               DimensionString item string | EstimateCode item string }
// Version 0 records hold code page 1250 strings.
// Device XML:
//   <TermaxoDBPieceList> <ItemHeader>...</ItemHeader>
//     <ListItem Type="TERMAXO32MEDIUM"><Name/><Quantity/><DimensionString/><EstimateCode/></ListItem> ...
//   </TermaxoDBPieceList>
// Type names a device type of the type table (an empty or absent one reads as 0, an unknown one as 15);
// Name and DimensionString pass the language filter; all three texts pass the macros.
#pragma once
#include "devicedb/Devicedbitem.h"
#include "devicedb/Usedmaterialitem.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class ItemListSubItem {
public:
    int16_t Type = 0;
    QString Name;
    float Quantity = 0;       // in DimensionString
    QString DimensionString;  // unit; empty = pieces
    QString EstimateCode;

    bool ReadXML(TDeviceXmlParser& parser);
    void WriteXML(TXMLWriter& writer) const;
    void SaveToStream(MyMemoryStream& stream) const;
    void LoadFromStream(MyMemoryStream& stream);
    // The cells of the piece-list view: name (caption), then type name, quantity, unit and code.
    QStringList ListTexts() const;
    // The unit as shown: DimensionString, or the text of IDS_NUMBEROFPIECES.
    QString UnitText() const;
};

class ItemListDBItem : public DeviceDBItem {
public:
    ItemListDBItem(const QString& name, const QString& groupPath);

    bool ReadXML(TDeviceXmlParser& parser) override;
    void WriteXML(TXMLWriter& writer) override;
    int SaveToStream(MyMemoryStream& stream) override;
    int LoadFromStream(MyMemoryStream& stream) override;
    void ShowView(QObject* owner) override;
    void CollectCalc(TCalcCollector* collector) override;

    // The used material of entry index (its name, or defaultName when it has none; its unit or pieces),
    // in group; none for an index outside the list.
    std::optional<TUsedMaterialItem> MakeUsedMaterialItem(int index, const QString& group, const QString& defaultName) const;

    int16_t Version = 1;
    std::vector<ItemListSubItem> Entries;
};

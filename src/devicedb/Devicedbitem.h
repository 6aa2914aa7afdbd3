// DeviceDBItem: the base of every device item (piece list, medium, air-path element), the table of device
// type codes and the factories by code and by XML element.
//
// Stored form: the item's record (SaveToStream) packed as one LZW code stream is the data block of the
// directory entry (kind = type code, name = item name); the entry's date is the item date. Name and group path
// are not in the block (the catalogue of the type, DeviceDBHierarchy, holds the group paths).
//
// Item header in the device XML:
//   <ItemHeader>
//     <Date><Year>2021</Year><Month>3</Month><Day>14</Day></Date>
//     <ItemPath>group\sub</ItemPath> <ItemName>name</ItemName> <HomePage>url</HomePage>
//     <Macro ID="$X$">replacement</Macro>  <SecurityCode>id_number</SecurityCode>     (read only)
//   </ItemHeader>
// ItemPath, ItemName, HomePage and SecurityCode pass the language filter; the first three also the macros.
//
// Security code: "id_number"; the number's four little-endian bytes, enciphered by RC4 keyed with the first
// n bytes of the id's UTF-16LE form (n = the id's length in characters), must equal the last four bytes of
// the packed block; a plain number (no id) is compared as it stands. Only tested while UseChecksum is on.
#pragma once
#include "foundation/Mymemorystream.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <cstdint>
#include <memory>

class QObject;
class TDeviceXmlParser;
class TXMLWriter;
class TCalcCollector;

// What an item needs of a tree view to add its node: the device windows implement it over their tree widget.
class DeviceTreeSink {
public:
    using Node = void*;
    virtual ~DeviceTreeSink() = default;
    // Adds a child with that caption under parent (null: top level) and returns it.
    virtual Node AddNode(Node parent, const QString& text) = 0;
    // Adds a size node of an air-path element (tree data -1) under parent.
    virtual Node AddSizeNode(Node parent, const QString& text) { return AddNode(parent, text); }
};

class DeviceDBItem {
public:
    DeviceDBItem(const QString& name, const QString& groupPath) : Name(name), GroupPath(groupPath) {}
    virtual ~DeviceDBItem() = default;
    DeviceDBItem(const DeviceDBItem&) = delete;
    DeviceDBItem& operator=(const DeviceDBItem&) = delete;

    // Reads the rest of the item's element; the parser stands on its start tag.
    virtual bool ReadXML(TDeviceXmlParser& parser) { return true; }
    virtual void WriteXML(TXMLWriter& writer) {}
    virtual int SaveToStream(MyMemoryStream& stream) { return 1; }
    virtual int LoadFromStream(MyMemoryStream& stream) { return 1; }
    // Shows the item's view window (through the handler the device windows register); nothing without one.
    virtual void ShowView(QObject* owner) {}
    virtual bool HasTypeMask() const { return false; }
    virtual uint16_t TypeMask() const { return 0; }
    virtual DeviceTreeSink::Node AddToTree(DeviceTreeSink& tree, DeviceTreeSink::Node parent) { return nullptr; }
    virtual void CollectCalc(TCalcCollector* collector) {}

    // Stores the item into the current entry of DeviceStore and registers it in its catalogue. Raises
    // Exception on a security code that does not match (nothing is written) and on a failed write.
    void SaveToDeviceDatabase();
    // Loads the item from the current entry of DeviceStore. Raises Exception on damaged data.
    void LoadFromDeviceDatabase();
    // The last four bytes of the current entry's block (0 when shorter or unreadable); sets the item date.
    int32_t StoredCheckValue();

    void WriteItemHeader(TXMLWriter& writer) const;
    // Reads the ItemHeader element (the parser on its start tag). Raises Exception on a bad date or number
    // and on an empty name or group path.
    void ReadItemHeader(TDeviceXmlParser& parser);

    int32_t TypeCode = 0;
    QString Name;
    QString GroupPath;
    QDate Date = QDate(1899, 12, 30);  // day 0 until the header or the store sets it
    QString HomePage;
    int32_t CheckValue = 0;  // 0 = no security code
};

// The device type table: 15 slots, the three used ones first.
struct DeviceTypeSlot {
    int16_t Code;
    const char* TypeName;
    const char* Element;
};
inline constexpr int kDeviceTypeSlots = 15;
const DeviceTypeSlot& DeviceTypeTableSlot(int index);

// The largest item record a data block may unpack to. Records hold names, curves and tables of a few
// kilobytes; a block that would unpack to more is refused with the data-read error before it is unpacked.
inline constexpr qint64 kMaxItemRecordSize = 16 << 20;

inline constexpr int32_t kPieceListType = 1;
inline constexpr int32_t kMediumType = 10;
inline constexpr int32_t kAirPathType = 14;

// A new item of the class of the code (null for a code without a class).
std::unique_ptr<DeviceDBItem> CreateDeviceItem(int32_t typeCode, const QString& name, const QString& groupPath);
// For the element the import stands on: a new item (empty name and path) for an item element; null for any
// other, after reading the global macros for "TermaxoDBGlobalMacro".
std::unique_ptr<DeviceDBItem> CreateDeviceItemForElement(TDeviceXmlParser& parser);
// {1, 10, 14}.
void DefinedTypeCodes(QSet<int>& codes);
QString DeviceTypeName(int32_t typeCode);
// The display caption of a type: the language text of "IDS_DEVICEDBTYPES+" and the code.
QString DeviceTypeCaption(int32_t typeCode);

// The program option UseChecksum (security codes of imported items are tested); the program options set it.
extern bool DeviceDBUseChecksum;

// Shows the view window of an item; the device windows register it. ShowView overrides call it.
using DeviceItemViewHandler = void (*)(DeviceDBItem& item, QObject* owner);
extern DeviceItemViewHandler DeviceItemView;

// DBItem: the base of every project item that lives in the project store as an entry with a group (sections,
// points, hydraulic macros), and the item factory.
//
// An item's store entry holds its record: a 16-bit version word followed by the item class's chunks (framing
// of Mymemorystream.h). The private clipboard data of an item is the item string of its name followed by the
// record without the version word; such data is read with version 0, which every item class takes as its
// current version.
//
// The item header XML element that every item element carries as a child:
//   <ItemHeader><ItemName>escaped name</ItemName><ItemPath>escaped group path</ItemPath></ItemHeader>
// (texts escaped with EscapeText: line feed, carriage return, TAB and backslash as \n, \r, \t and \\).
#pragma once
#include "foundation/Listrow.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

class ItemStringPool;
class MyMemoryStream;
class TDataModuleForm;
class TClipboardStream;
class TListHeaderFormat;
class TListHeaderFormatCol;
class THydraulic;
class TStringGrid;
class TUsedMaterial;
class QObject;
class QDomElement;
class QXmlStreamWriter;

class DBItem {
public:
    DBItem() = default;
    DBItem(const DBItem&) = default;
    DBItem& operator=(const DBItem&) = default;
    virtual ~DBItem() = default;

    // Reads the record body (after the version word); non-zero result = success. Base: 0.
    virtual bool LoadFromStream(MyMemoryStream& stream, int16_t version);
    // The same into an item that still holds what a new item of its class holds (a reader that makes one
    // item per record): a class may read straight into it instead of into a scratch copy. A refused or
    // damaged record leaves a new item's values. Base: LoadFromStream.
    virtual bool LoadNewFromStream(MyMemoryStream& stream, int16_t version);
    // Writes the record, starting with the version word when asked. Base: nothing.
    virtual void SaveToStream(MyMemoryStream& stream, bool writeVersion) const;
    // Opens the item's edit dialog (through the hook its class offers); true when accepted. Base: false.
    virtual bool Modify(QObject* owner);
    // Fills one list row by the visible columns of the format. Base: the name for every column with ID 0.
    virtual void FillListItem(TListRow& row, const TListHeaderFormat* format);
    virtual bool CopyToClipboard(TClipboardStream& clipboard, QObject* window);
    // Reads the name and the record (version 0) from the clipboard's private data. False when anything
    // raised or the record was refused; the item is then left as it was.
    virtual bool PasteFromClipboard(TClipboardStream& clipboard);
    // Appends the item's text record (date line, quoted path line, quoted name line) to text.
    virtual bool WriteText(QString& text, const QString& path) const;
    virtual void SetPathMacros(const QString& path, const QString& partPath);
    virtual void AddUsedMaterials(TUsedMaterial* list);
    // Writes the item's element under parent; the base writes the ItemHeader child into parent.
    virtual void WriteXML(QXmlStreamWriter& parent, const QString& path) const;
    virtual bool ReadXML(const QDomElement& element, QString& path);
    virtual QString GetDropText() const;
    virtual void NormalizeConnectionNames();
    virtual THydraulic* GetHydraulic();
    virtual bool ChangeTypes(QObject* wizard, int32_t typeMask, int32_t mode);
    virtual bool ApplyMakro(int32_t typeMask, const THydraulic& makro);
    virtual bool OpenValves();
    // Operating-mode states (sections only; the base keeps none and answers false).
    virtual bool CopyOperatingMode(int16_t sourceId, int16_t newId);
    virtual bool SetOperatingMode(int16_t id);
    virtual bool DeleteOperatingMode(int16_t id);
    virtual void ShowOperatingModeRow(int16_t id, TStringGrid& grid, int row) const;
    virtual void ReadOperatingModeRow(int16_t id, TStringGrid& grid, int row);

    // Loads the item from the store's current entry. An empty blob leaves the defaults (true). A reader
    // exception shows IDS_DATAREADERROR and gives false; a refused version gives false. After a failed load
    // the item refuses to be saved over its entry (LoadFailed()). With a pool the item's texts are shared
    // with those of the other items read through it.
    bool LoadFromProject(TDataModuleForm& store, ItemStringPool* texts = nullptr);
    // LoadFromProject into an item that holds what a new item of its class holds (LoadNewFromStream).
    bool LoadNewFromProject(TDataModuleForm& store, ItemStringPool* texts = nullptr);
    // Stores the item as the current entry's blob (nothing is written when it is unchanged). False, and
    // nothing written, when the current entry is the one whose record the item failed to read.
    bool SaveToProject(TDataModuleForm& store);
    // Serialises and writes; exceptions of the serialisation pass to the caller, and nothing is written then.
    bool WriteToProject(TDataModuleForm& store);
    // Reads ItemName into the name and ItemPath into path from an ItemHeader element.
    void ReadItemHeader(const QDomElement& header, QString& path);

    void SetNameAndId(const QString& name, int32_t id) {
        Name = name;
        Id = id;
    }
    void SetGroup(const QString& groupPath, int32_t groupKey) {
        GroupPath = groupPath;
        GroupKey = groupKey;
    }
    QString GetName() const { return Name; }
    void SetName(const QString& name) { Name = name; }
    int32_t GetId() const { return Id; }
    int32_t GetGroupKey() const { return GroupKey; }
    QString GetGroupPath() const { return GroupPath; }
    // True while the item holds what a failed load left; it is then never written over that entry.
    bool LoadFailed() const { return loadFailedId_.has_value(); }

protected:
    // The record bytes of the item as a store entry holds them (version word included).
    QByteArray RecordBytes() const;
    // Fills row with the cell of every visible column of format: the column at position 0 gives the caption,
    // every further one a sub-item.
    static void FillVisibleColumns(TListRow& row, const TListHeaderFormat* format,
                                   const std::function<void(const TListHeaderFormatCol*, QString&)>& cellText);
    // Pastes into a fresh item of the class and takes that over, keeping item's id and group: a refused or
    // damaged paste leaves item as it was.
    template <typename Item>
    static bool PasteIntoFresh(Item& item, TClipboardStream& clipboard) {
        Item read;
        if (!read.DBItem::PasteFromClipboard(clipboard)) return false;
        const int32_t id = item.Id, key = item.GroupKey;
        const QString path = item.GroupPath;
        item = read;
        item.Id = id;
        item.GroupKey = key;
        item.GroupPath = path;
        return true;
    }

    QString Name;
    QString GroupPath;
    int32_t Id = -1;
    int32_t GroupKey = -1;
    int16_t Spare = 0;  // copied with the base fields, read by nothing

private:
    bool loadFromProject(TDataModuleForm& store, ItemStringPool* texts, bool intoNew);

    std::optional<int32_t> loadFailedId_;  // the entry whose record could not be read
};

// The item categories of the catalogue windows.
namespace ItemCategory {
constexpr int16_t Section = 10;
constexpr int16_t Point = 15;
}  // namespace ItemCategory

// A new empty item of the category (owned by the caller): 10 a section, 15 a point, otherwise null.
DBItem* CreateDBItem(int16_t category);
// A new empty item of a store record kind (owned by the caller): 51 a section, 77 a point, 101 a hydraulic
// macro (its element with the defaults of a normal section), otherwise null.
DBItem* CreateDBItemOfKind(int16_t kind);

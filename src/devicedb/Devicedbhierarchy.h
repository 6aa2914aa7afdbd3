// DeviceDBHierarchy: the catalogue of one device type: the names of its items with their group paths, stored
// as the record "Hierarchy" of kind type code + 0x4000, and an optional selection (one flag per item).
//
// Record (uncompressed, little-endian):  count int16 | count x { name: item string | path: item string |
// [type mask int16] }. The entry's date tells the form: 2 February 1901 (day 2) with masks, 1 February 1901
// (day 1) without; a record dated January 1901 (month 1) holds code page 1250 strings, any other month UTF-8.
// The writer always writes February. Group paths separate their components by a backslash; "" = no group.
//
// Names compare exactly (as the store compares entry names), so the catalogue and the store agree on which
// names are the same item.
#pragma once
#include "foundation/Mymemorystream.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>
#include <optional>

class TDeviceDataModuleForm;

class DeviceDBHierarchy {
public:
    static constexpr int kMaxItems = 32767;

    DeviceDBHierarchy() = default;

    void SetType(int16_t typeCode);
    int16_t GetType() const { return type_; }
    // The type's caption in the current interface language, so that a language switch reaches every tree.
    QString Caption() const;

    // Reads the record of the type from DeviceStore (an empty catalogue when there is none). Raises on a
    // damaged record.
    void LoadHierarchy();
    // Writes the record into store (Save: into DeviceStore). Raises when the store fails or the catalogue
    // holds more items than the record can count.
    void SaveHierarchy(TDeviceDataModuleForm& store);
    void Save();

    bool FindName(const QString& name, int& index) const;
    void SetItem(const QString& name, const QString& path);
    void SetItemWithMask(const QString& name, const QString& path, int16_t mask);
    void Clear();
    void RemoveAt(int index);
    void RemoveByName(const QString& name);
    // Marks the items of the group path (and its subgroups; every item for "") deleted in DeviceStore and
    // removes them from the catalogue; the caller saves the catalogue afterwards.
    void DeleteItems(const QString& path);

    int Count() const { return static_cast<int>(names_.size()); }
    void GetItem(int index, QString& name, QString& path) const;
    const QStringList& Names() const { return names_; }
    const QStringList& Paths() const { return paths_; }
    const QVector<int16_t>& Masks() const { return masks_; }

    // The names a combo box offers: all, or with all false and a non-empty selection the selected ones.
    QStringList ComboBoxNames(bool all) const;

    bool HasSelection() const { return flags_.has_value(); }
    int CountSelected() const;
    void CreateSelectionFlags();
    void ClearSelection();
    bool IsSelected(int index) const { return flags_ && index >= 0 && index < flags_->size() && flags_->at(index); }
    void SetSelected(int index, bool selected);
    // Moves index (from itself on) to the next selected item; false without flags or when none is left.
    bool NextSelected(int& index) const;
    void ReloadKeepingSelection();
    // The selection part of a set file: count int32, then the selected names as item strings.
    void WriteSelection(MyMemoryStream& stream) const;
    void ReadSelection(MyMemoryStream& stream);
    // Selects exactly the given names that the catalogue holds (nothing without selection flags).
    void SelectNames(const QStringList& names);
    // "[ITEMLISTS]", "[MEDIUMS]", "[BRIVOLA]" for the types 1, 10, 14; "" for the others.
    QString SetFileSection() const;

    // Registers a stored item in the catalogue of its type in store, with the result of LoadHierarchy,
    // SetItem (SetItemWithMask when a mask is given) and SaveHierarchy. The catalogue last written this way
    // is kept, parsed and encoded, and reused while the stored record is still the one it wrote, so that an
    // import of many items does not read and encode the whole record again for every item.
    static void RegisterItem(TDeviceDataModuleForm& store, int16_t type, const QString& name, const QString& path,
                             std::optional<int16_t> mask);

private:
    void RebuildIndex() const;
    // Fills names, paths and masks from a record of the given date; raises on a damaged record.
    void ParseRecord(const QByteArray& record, const QDate& date);
    // The encoded entry of item i, in the form with or without masks.
    QByteArray EncodedEntry(int i, bool withMasks) const;

    int16_t type_ = 0;
    QStringList names_;
    QStringList paths_;
    std::optional<QByteArray> flags_;
    QVector<int16_t> masks_;
    mutable QHash<QString, int> index_;
    mutable bool indexValid_ = false;
};

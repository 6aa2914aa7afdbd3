// DeviceDBSet: one catalogue (DeviceDBHierarchy) for each device type code 0..14 and, for a set with check
// boxes, the user's selection over them; it reads and writes that selection as a set file and remembers the
// last set file in the registry. The program keeps one set with check boxes for the whole run (DeviceSet).
//
// Set file (binary, little-endian; item strings: int16 byte count with the NUL, UTF-8 bytes, NUL):
//   item string "2.0 Set file"
//   15 sections, for type codes 0..14 in order:
//     section name item string: "[ITEMLISTS]" (1), "[MEDIUMS]" (10), "[BRIVOLA]" (14), "" for the others
//     count int32: the number of selected items of the type (0 without a selection)
//     count item strings: the selected names in catalogue order
// Reading takes the sections until the end of the file, each by its name (an unknown name is followed by
// one string, which is dropped). A file is read whole and checked before anything is taken over: a file
// with another header, a count that the rest of the file cannot hold or a string running past the end is
// refused with a warning (IDS_SETFILEERROR and the file name), the selection staying as it was.
//
// Registry: the string value LastSetFile of the program key: the set file to load at start, "" for none.
#pragma once
#include "devicedb/Devicedbhierarchy.h"

#include <QString>
#include <array>
#include <cstdint>

class DeviceDBSet {
public:
    static constexpr int kTypes = 15;
    static inline const QString kSetFileHeader = QStringLiteral("2.0 Set file");
    // Set files larger than this are not read (a set of every item of a full database is far smaller).
    static constexpr qint64 kMaxSetFileSize = 64ll * 1024 * 1024;

    // Loads the catalogue of every type from DeviceStore; with check boxes each gets its selection flags.
    explicit DeviceDBSet(bool withCheckBoxes);

    bool WithCheckBoxes() const { return withCheckBoxes_; }
    const QString& SetName() const { return setName_; }

    // Reloads every catalogue, keeping the selection by item name.
    void ReloadHierarchies();
    // Empties and reloads the catalogues of the defined types, without selection carried over.
    void ReloadWithoutSelection();
    // The catalogue of a type code 0..14; null for any other.
    DeviceDBHierarchy* GetHierarchy(int typeCode);
    const DeviceDBHierarchy* GetHierarchy(int typeCode) const;
    // The first type code whose catalogue caption is text; 15 when none.
    int FindCaption(const QString& text) const;

    // Write the selection into fileName / read it from there (nothing for a set without check boxes).
    // SaveSetFile raises Exception when the file cannot be written (an existing file then stays whole);
    // LoadSetFile raises when the file cannot be read, and warns and keeps the selection when it is damaged.
    // Both make fileName the set name. LoadSetFile returns whether the file was taken over.
    void SaveSetFile(const QString& fileName);
    bool LoadSetFile(const QString& fileName);
    // At start: loads the set file named by LastSetFile (any failure ignored); a loaded file clears the
    // all-selected choice.
    void LoadLastSetFile();
    // At exit: LastSetFile := the set name, or "" when all items are chosen or no set file was used.
    void SaveLastSetFile() const;

    // The selected items of all catalogues, in type-code and catalogue order; false after the last one (the
    // next call starts again); always false for a set without check boxes.
    bool NextSelectedItem(QString& name, QString& path, int& typeCode);

    bool AllSelected() const { return allSelected_; }
    void SetAllSelected(bool all) { allSelected_ = all; }
    // The all-selected choice of the program's set (true when there is none).
    static bool IsAllSelected();

    // Deletes the item (type code below 15) from DeviceStore and its catalogue, and saves the catalogue.
    void DeleteItem(int typeCode, const QString& name);
    // Deletes the items of a group path and its subgroups, and saves the catalogue.
    void DeleteItemsOfPath(int typeCode, const QString& path);

private:
    bool withCheckBoxes_;
    bool allSelected_ = true;
    QString setName_;
    std::array<DeviceDBHierarchy, kTypes> catalogues_;
    int iterCatalogue_ = 0;
    int iterItem_ = 0;
    bool restart_ = true;
};

// The program's device selection set, created with check boxes after DeviceStore at start-up; null without.
extern DeviceDBSet* DeviceSet;

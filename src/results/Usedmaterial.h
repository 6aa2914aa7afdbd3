// TUsedMaterial: the bill of used materials of a project or of a calculated network. Entries are merged by
// (type, name), entries whose cost-estimate code names a piece list of the device database ("@...") are
// replaced by the piece list's parts (repeatedly, so piece lists inside piece lists are expanded too, up to
// 16 levels, which ends a piece list that holds itself), and the list is sorted by type, then name.
//
// Text file (the export to a file): one line per selected entry, eleven fields separated by ";", ended by
// CR LF, as UTF-16 little-endian without a byte-order mark:
//   "code";quantity;unit;"name";;;;;;;
// The code (the text of IDS_KTETEL when empty) and the name are always in double quotes; the quantity has
// six significant digits and the system's decimal separator. A field that holds a double quote, a ";" or a
// line break is quoted with its double quotes doubled, so that it stays one field.
//
// Clipboard (the copy of the chosen entries): one transfer of RTF (the header "UsedMaterialsRTFHeader", then
// one table row of name, code, quantity with six significant digits and unit per entry) and spreadsheet
// cells (a title row, then name and code as text, the quantity as a number and the unit as text).
#pragma once
#include "devicedb/Usedmaterialitem.h"

#include <QByteArray>
#include <QString>
#include <vector>

class TClipboardStream;
class TDataModuleForm;
class TNetwork;

class TUsedMaterial {
public:
    TUsedMaterial() = default;
    // Collects the entries of every section of the project store, then expands and sorts them.
    explicit TUsedMaterial(TDataModuleForm& store);
    // Collects the entries of the calculated network's sections, then expands and sorts them.
    explicit TUsedMaterial(const TNetwork& network);

    // Merges a copy of the entry: true when it was appended, false when its quantity went to an entry of the
    // same type and name (whose other fields stay).
    bool Add(const TUsedMaterialItem& entry);
    // Replaces entries whose code names a piece list of DeviceStore by the piece list's parts.
    void Expand();
    void Sort();

    const std::vector<TUsedMaterialItem>& Entries() const { return entries_; }
    std::vector<TUsedMaterialItem>& Entries() { return entries_; }
    int SelectedCount() const;
    // Walks the selected entries: the next one, or null after the last.
    const TUsedMaterialItem* NextSelected();
    const TUsedMaterialItem* CurrentEntry() const;
    void ResetCursor() { cursor_ = -1; }

    // The text file of the selected entries (see above).
    QByteArray SelectedTextFile() const;
    // One line of it, as text (without the encoding).
    static QString TextLine(const TUsedMaterialItem& entry);
    // One entry into the clipboard transfer (the RTF header and the title cells before the first one).
    static void WriteClipboardRow(const TUsedMaterialItem& entry, TClipboardStream& stream);
    // Every selected entry, in list order.
    void WriteSelectedToClipboard(TClipboardStream& stream) const;

private:
    static constexpr int kMaxDepth = 16;  // levels of piece lists inside piece lists
    bool ExpandOnce();
    std::vector<TUsedMaterialItem> entries_;
    int cursor_ = -1;
};

// The bill of used materials: collection, merging, piece-list expansion, sorting and the text file.
#include "results/Usedmaterial.h"

#include "calc/Network.h"
#include "devicedb/Itemlistitem.h"
#include "foundation/Clipboardstream.h"
#include "devicedb/Mydevicedb.h"
#include "foundation/Vqlanguages.h"
#include "platform/Numberformat.h"
#include "project/Dbitem.h"
#include "project/Myprojektdb.h"

#include <QLocale>
#include <algorithm>
#include <memory>

namespace {
// Gathers material entries, merges and expands them, and turns the selected ones into text or
// clipboard rows. Both collecting constructors follow one path: entries are gathered, Expand()
// swaps piece lists for their parts, and Sort() orders the result and resets the cursor.
// Everything works on entries_, so an Add() after Sort() may append out of order and calls for a
// new Sort(). The output methods only read entries_ and take those with Selected set.
bool NamesPieceList(const TUsedMaterialItem& entry) { return entry.EstimateCode.startsWith(QLatin1Char('@')); }

// A field as the text file holds it: always quoted ones in double quotes, and any field with a double
// quote, a ";" or a line break quoted, its double quotes doubled.
QString Field(const QString& text, bool alwaysQuoted) {
    const bool special = text.contains(QLatin1Char('"')) || text.contains(QLatin1Char(';')) ||
                         text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!alwaysQuoted && !special) return text;
    // Doubling the inner quotes lets a reader tell them from the closing one: 1/2" pipe becomes
    // "1/2"" pipe".
    QString inner = text;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}
}  // namespace

TUsedMaterial::TUsedMaterial(TDataModuleForm& store) {
    std::vector<Reference> sections;
    store.ListTables(TDataModuleForm::KindSection, sections);
    for (const Reference& r : sections) {
        // A listed section whose table cannot be found is skipped, so the rest are still
        // collected.
        if (!store.FindTable(TDataModuleForm::KindSection, r.key, r.name)) continue;
        std::unique_ptr<DBItem> item(CreateDBItem(ItemCategory::Section));
        item->SetNameAndId(r.name, r.key2);
        // A section that fails to load adds nothing; the item itself is freed at the end of each
        // pass of the loop.
        if (item->LoadFromProject(store)) item->AddUsedMaterials(this);
    }
    Expand();
    Sort();
}

TUsedMaterial::TUsedMaterial(const TNetwork& network) {
    network.CollectUsedMaterials(this);
    Expand();
    Sort();
}

// Searches linearly and compares type and name exactly, case included. As long as entries come in
// only through here, no two share both: 3 and then 2 of the same part leave one entry with 5.
bool TUsedMaterial::Add(const TUsedMaterialItem& entry) {
    for (TUsedMaterialItem& e : entries_) {
        if (e.Type == entry.Type && e.Name == entry.Name) {
            e.Quantity += entry.Quantity;
            return false;
        }
    }
    entries_.push_back(entry);
    return true;
}

void TUsedMaterial::Expand() {
    // Each pass expands one level of piece lists. A piece list that holds itself (directly or through
    // others) would be expanded without end: after kMaxDepth levels what is left stays as entries.
    for (int depth = 0; depth < kMaxDepth && ExpandOnce(); ++depth) {
    }
}

// Rebuilds the list through Add(), so parts merge with entries already there. A part that itself
// names a piece list is kept as it is until the next pass; the result is false once a pass found
// nothing to expand, which ends Expand().
bool TUsedMaterial::ExpandOnce() {
    std::vector<TUsedMaterialItem> work;
    // The old entries move to a separate vector because Add() changes entries_ during the loop.
    work.swap(entries_);
    bool expanded = false;
    for (const TUsedMaterialItem& entry : work) {
        // The null test on DeviceStore must come before the lookup. An entry whose piece list
        // can't be looked up or found stays as an ordinary entry.
        if (!NamesPieceList(entry) || !DeviceStore ||
            !DeviceStore->FindTable(kPieceListType, entry.EstimateCode)) {
            Add(entry);
            continue;
        }
        ItemListDBItem list(entry.EstimateCode, QString());
        list.LoadFromDeviceDatabase();
        for (int i = 0; i < int(list.Entries.size()); ++i) {
            std::optional<TUsedMaterialItem> part = list.MakeUsedMaterialItem(i, entry.Group, entry.Name);
            if (!part) continue;
            // The part's quantity is per piece list: 3 lists with 4 screws each give 12, and 5
            // screws entered directly under the same type and name make it 17.
            part->Quantity *= entry.Quantity;
            Add(*part);
        }
        expanded = true;
    }
    return expanded;
}

void TUsedMaterial::Sort() {
    std::stable_sort(entries_.begin(), entries_.end(), [](const TUsedMaterialItem& a, const TUsedMaterialItem& b) {
        if (a.Type != b.Type) return a.Type < b.Type;
        return QString::compare(a.Name, b.Name, Qt::CaseSensitive) < 0;
    });
    // The cursor is an index, which would point at a different entry after reordering.
    cursor_ = -1;
}

int TUsedMaterial::SelectedCount() const {
    return int(std::count_if(entries_.begin(), entries_.end(), [](const TUsedMaterialItem& e) { return e.Selected; }));
}

// Steps before testing, so the reset value -1 starts at index 0. The returned pointer is into
// entries_ and becomes invalid when the vector reallocates.
const TUsedMaterialItem* TUsedMaterial::NextSelected() {
    while (++cursor_ < int(entries_.size()))
        if (entries_[cursor_].Selected) return &entries_[cursor_];
    // Parks the cursor just past the end, so further calls keep returning null and CurrentEntry()
    // is null too.
    cursor_ = int(entries_.size());
    return nullptr;
}

const TUsedMaterialItem* TUsedMaterial::CurrentEntry() const {
    return cursor_ >= 0 && cursor_ < int(entries_.size()) ? &entries_[cursor_] : nullptr;
}

// With a decimal comma, code A1, 2.5 m of Pipe gives "A1";2,5;m;"Pipe";;;;;;; where the seven
// trailing separators stand for empty fields.
QString TUsedMaterial::TextLine(const TUsedMaterialItem& entry) {
    const QString code = entry.EstimateCode.isEmpty() ? LangText(QStringLiteral("IDS_KTETEL")) : entry.EstimateCode;
    QString quantity = FormatGeneral(entry.Quantity, 6);
    quantity.replace(QLatin1Char('.'), QLocale::system().decimalPoint());
    return Field(code, true) + QLatin1Char(';') + quantity + QLatin1Char(';') + Field(entry.Unit, false) +
           QLatin1Char(';') + Field(entry.Name, true) + QStringLiteral(";;;;;;;\r\n");
}

QByteArray TUsedMaterial::SelectedTextFile() const {
    QString text;
    for (const TUsedMaterialItem& e : entries_)
        if (e.Selected) text += TextLine(e);
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (QChar c : text) {
        // Low byte first, whatever the machine's byte order: "A" (U+0041) becomes 41 00.
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

void TUsedMaterial::WriteClipboardRow(const TUsedMaterialItem& entry, TClipboardStream& stream) {
    if (stream.RtfHeaderPending) stream.WriteRtfHeader(QStringLiteral("UsedMaterialsRTFHeader"));
    const QString quantity = FormatGeneral(entry.Quantity, 6);
    stream.Rtf.WriteBytes("\\ql ");
    stream.WriteRtfCell(entry.Name);
    stream.WriteRtfCell(entry.EstimateCode);
    // \qr right-aligns the quantity and \ql returns to left alignment; the trailing space ends the
    // control word and is not printed.
    stream.Rtf.WriteBytes("\\qr ");
    stream.WriteRtfCell(quantity);
    stream.Rtf.WriteBytes("\\ql ");
    stream.WriteRtfCell(entry.Unit);
    stream.WriteRtfRowEnd();
    // Empty cells mark the first row of the transfer, so the titles are written once, ahead of the
    // data.
    if (stream.Cells.isEmpty()) {
        stream.ClearCells();
        // text keys: IDS_USEDMATERIALSBIFFTITLE+0..3
        for (int i = 0; i < 4; ++i) stream.AddTextCell(LangText(QStringLiteral("IDS_USEDMATERIALSBIFFTITLE+"), i));
        stream.NextRow();
    }
    stream.AddTextCell(entry.Name);
    stream.AddTextCell(entry.EstimateCode);
    // The cell gets the unrounded number, while the RTF column shows the formatted text.
    stream.AddNumberCell(entry.Quantity);
    stream.AddTextCell(entry.Unit);
    stream.NextRow();
}

void TUsedMaterial::WriteSelectedToClipboard(TClipboardStream& stream) const {
    for (const TUsedMaterialItem& e : entries_)
        if (e.Selected) WriteClipboardRow(e, stream);
}

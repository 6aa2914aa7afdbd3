// Multi-item export records on the clipboard: the record headers as an import's first pass reads them, then
// every record's own bytes pasted as a section and as a point and stored into a new project under its group
// path, as the catalogue window's multi-item paste does; and the hydraulic-macro export ("PX Macro Export
// 1.0"), checked and then imported into a new project. The seeds are the sample's sections and points exported
// as the catalogue window exports them, and its macros.
#include "Fuzzsupport.h"
#include "Seedproject.h"

#include "foundation/Clipboardstream.h"
#include "project/Dbitem.h"
#include "project/Makro.h"
#include "project/Point.h"
#include "project/Section.h"

#include <memory>

namespace {
struct Category {
    int16_t category, itemKind, groupKind;
};
const Category kCategories[] = {{10, TNormalSection::ItemKind, TNormalSection::GroupKind},
                                {15, TPointName::ItemKind, TPointName::GroupKind}};

// The catalogue window's export of every item of one kind.
QByteArray ExportRecords(TDataModuleForm& store, int16_t itemKind) {
    TClipboardStream clipboard(true);
    for (const auto& item : Fuzz::LoadItems(store)) {
        const bool section = dynamic_cast<TNormalSection*>(item.get()) != nullptr;
        const bool point = dynamic_cast<TPointName*>(item.get()) != nullptr;
        if ((itemKind == TNormalSection::ItemKind && !section) || (itemKind == TPointName::ItemKind && !point)) continue;
        clipboard.WriteRecordHeader(QStringLiteral("Group\nSub"), item->GetName());
        clipboard.BeginRecord();
        item->CopyToClipboard(clipboard, nullptr);
        clipboard.EndRecord();
    }
    clipboard.WriteEndMarker();
    return clipboard.PrivateData.Data();
}

// The catalogue window's import: each chosen record read alone and stored under its path, a second record of
// one path and name passed over.
void PasteRecords(const QByteArray& bytes, const QList<TClipboardRecord>& records) {
    auto store = Fuzz::NewProject(Fuzz::FreshFolder());
    for (const TClipboardRecord& r : records) {
        for (const Category& c : kCategories) {
            std::unique_ptr<DBItem> item(CreateDBItem(c.category));
            bool read = false;
            {
                TClipboardStream record(true);
                record.PrivateData.Write(bytes.mid(r.DataPosition, r.End - r.DataPosition));
                record.PrivateData.Seek(0);
                Fuzz::Guarded([&] { read = item->PasteFromClipboard(record); });
            }
            if (!read || r.Name.isEmpty() || !TDataModuleForm::NameFits(r.Name)) continue;
            Fuzz::Guarded([&] {
                const int32_t group = store->CreateGroupPath(c.groupKind, r.GroupPath, QLatin1Char('\n'));
                if (store->FindTable(c.itemKind, group, r.Name)) return;
                const int32_t id = store->CreateTableItem(c.itemKind, group, r.Name);
                item->SetNameAndId(r.Name, id);
                if (store->FindTable(c.itemKind, group, r.Name)) item->SaveToProject(*store);
            });
        }
    }
}
}  // namespace

void FuzzSeeds(const SeedSink& seed) {
    auto store = Fuzz::OpenSeedProject(Fuzz::FreshFolder());
    THydraulicMakro second;
    StoreMakro(*store, QStringLiteral("M2"), second, [] { return true; });
    std::vector<TMakroSelection> chosen;
    for (const auto& e : Fuzz::EntriesOfKind(*store, TDataModuleForm::KindMakro))
        chosen.push_back({QString(), e.owner, e.name});
    MyMemoryStream one, both;
    WriteMakroExport(*store, {chosen.front()}, one);
    WriteMakroExport(*store, chosen, both);
    seed(QStringLiteral("one-macro"), one.Data());
    seed(QStringLiteral("macros"), both.Data());
    seed(QStringLiteral("sections"), ExportRecords(*store, TNormalSection::ItemKind));
    seed(QStringLiteral("points"), ExportRecords(*store, TPointName::ItemKind));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = Fuzz::Bytes(data, size);
    {
        TClipboardStream clipboard(false);
        clipboard.PrivateData = MyMemoryStream(bytes);
        QList<TClipboardRecord> records;
        Fuzz::Guarded([&] { records = clipboard.ReadRecordHeaders(); });
        if (!records.isEmpty()) PasteRecords(bytes, records);
    }
    std::vector<TMakroExportRecord> records;
    QString error;
    if (!ReadMakroExport(bytes, records, error)) return 0;
    Fuzz::Guarded([&] {
        auto store = Fuzz::NewProject(Fuzz::FreshFolder());
        ImportMakroExport(*store, bytes, records);
    });
    return 0;
}

// The seed project of the fuzz targets (see Seedproject.h).
#include "Seedproject.h"

#include "Fuzzsupport.h"
#include "foundation/Mymemorystream.h"
#include "project/Dbitem.h"
#include "project/Makro.h"
#include "project/Projektdata.h"
#include "project/Projektoptions.h"

namespace Fuzz {
std::unique_ptr<TDataModuleForm> OpenSeedProject(const QString& folder) {
    WriteFile(folder, QStringLiteral("Minta.kvo"), SourceFile(QStringLiteral("examples/Minta.kvo")));
    auto store = std::make_unique<TDataModuleForm>(folder, QStringLiteral("Minta.kvo"), false);
    THydraulicMakro makro;
    StoreMakro(*store, QStringLiteral("M1"), makro, [] { return true; });
    return store;
}

std::vector<TProjektDBTableItem> EntriesOfKind(const TDataModuleForm& store, int16_t kind) {
    std::vector<TProjektDBTableItem> out;
    for (const auto& e : store.Directory())
        if (!e.IsDeleted() && e.kind == kind) out.push_back(e);
    return out;
}

QByteArray BlobOf(TDataModuleForm& store, const TProjektDBTableItem& entry) {
    if (!store.FindTable(entry.kind, entry.owner, entry.name)) return QByteArray();
    MyMemoryStream s;
    store.ReadTable(s);
    return s.Data();
}

std::vector<std::unique_ptr<DBItem>> LoadItems(TDataModuleForm& store) {
    std::vector<std::unique_ptr<DBItem>> items;
    for (int16_t kind : {TDataModuleForm::KindSection, TDataModuleForm::KindPoint, TDataModuleForm::KindMakro}) {
        for (const auto& e : EntriesOfKind(store, kind)) {
            std::unique_ptr<DBItem> item(CreateDBItemOfKind(kind));
            if (!item || !store.FindTable(e.kind, e.owner, e.name)) continue;
            item->SetNameAndId(e.name, e.id);
            item->SetGroup(store.GetGroupPath(static_cast<int16_t>(kind - 1), e.owner, QStringLiteral("\\")), e.owner);
            if (item->LoadFromProject(store)) items.push_back(std::move(item));
        }
    }
    return items;
}

std::unique_ptr<TDataModuleForm> NewProject(const QString& folder) {
    return std::make_unique<TDataModuleForm>(folder, QStringLiteral("new.kvo"), true, [](TDataModuleForm& store) {
        if (store.FindFirstTable(TDataModuleForm::KindProjectType, 0)) {
            MyMemoryStream data(TProjektData().SaveToRecord());
            store.WriteTable(data);
            store.Post();
        }
        if (store.FindFirstTable(TDataModuleForm::KindOptions, 0)) {
            MyMemoryStream options(TProjektOptions(false).SaveToRecord());
            store.WriteTable(options);
            store.Post();
        }
    });
}
}  // namespace Fuzz

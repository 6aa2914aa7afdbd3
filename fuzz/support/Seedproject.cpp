// The seed project of the fuzz targets (see Seedproject.h).
#include "Seedproject.h"

#include "Fuzzsupport.h"
#include "foundation/Mymemorystream.h"
#include "project/Dbitem.h"
#include "project/Makro.h"
#include "project/Projektdata.h"
#include "project/Projektoptions.h"
#include "results/Grafviewinfo.h"

namespace Fuzz {
// Prepares project stores for fuzz targets and reads entries back out of them. OpenSeedProject
// copies the sample into the folder, opens it, stores a macro and then saves the graph views
// inside one session step. NewProject instead starts a fresh file and fills its two fixed records
// through a callback. The readers share the store's current entry: FindTable picks it and
// ReadTable takes no entry argument, so each read must directly follow its own successful
// FindTable.
std::unique_ptr<TDataModuleForm> OpenSeedProject(const QString& folder) {
    WriteFile(folder, QStringLiteral("Minta.kvo"), SourceFile(QStringLiteral("examples/Minta.kvo")));
    auto store = std::make_unique<TDataModuleForm>(folder, QStringLiteral("Minta.kvo"), false);
    THydraulicMakro makro;
    StoreMakro(*store, QStringLiteral("M1"), makro, [] { return true; });
    store->BeginSessionStep(QStringLiteral("graph views"));
    for (const TGrafViewInfo& view : SeedGraphViews()) {
        store->CreateTableItem(TGrafViewInfo::RecordKind, TGrafViewInfo::RootOwner, view.ViewName);
        if (store->FindTable(TGrafViewInfo::RecordKind, TGrafViewInfo::RootOwner, view.ViewName))
            view.SaveToProject(store.get());
    }
    store->EndSessionStep();
    return store;
}

std::vector<TGrafViewInfo> SeedGraphViews() {
    TGrafViewInfo full;
    full.ViewName = QStringLiteral("Földszint 1");
    full.MetafileName = QStringLiteral("rajz\\alap\trajz.wmf");
    full.WithDimension = 1;
    full.SetEnlargementIndex(3);
    full.FontSize = 14;
    full.WithFrame = 1;
    // Each category gets its own values, so a mixed-up index shows: category 1 has DataIndex 2 and
    // colour 0x204060. Category 2 alone is disabled, which covers both states of Enabled.
    for (int c = 0; c < GrafLabel::CategoryCount; ++c) {
        TPictItemViewOptions& o = full.GetViewOptions(c);
        o.Enabled = int16_t(c != 2);
        o.DataIndex = int16_t(c + 1);
        o.Color = 0x00102030 * (c + 1);
    }
    const int angles[] = {0, 90, 180, 270, 45};
    // Even i makes section labels and odd i point labels. The first label lies at x = -20, y =
    // 300, so a negative coordinate is covered; the last lies at x = 140, y = 200. Options runs 0,
    // 1, 2, 0, 1.
    for (int i = 0; i < 5; ++i) {
        TPictItem label;
        label.Type = i % 2 ? GrafLabel::Points : GrafLabel::Sections;
        label.x = 40 * i - 20;
        label.y = 300 - 25 * i;
        label.Angle = angles[i];
        label.ID = i % 2 ? QStringLiteral("P%1").arg(i) : QStringLiteral("s%1 # A%1 \u2014 B%1").arg(i);
        label.Options = int16_t(i % 3);
        full.AddLabel(label);
    }
    TGrafViewInfo plain;
    plain.ViewName = QStringLiteral("Üres");
    return {full, plain};
}

std::vector<TProjektDBTableItem> EntriesOfKind(const TDataModuleForm& store, int16_t kind) {
    std::vector<TProjektDBTableItem> out;
    for (const auto& e : store.Directory())
        if (!e.IsDeleted() && e.kind == kind) out.push_back(e);
    return out;
}

QByteArray BlobOf(TDataModuleForm& store, const TProjektDBTableItem& entry) {
    // A missing entry gives the same empty array as an entry with an empty blob, so callers cannot
    // tell the two apart.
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
            // An entry that has no item class, is not found or fails to load is left out, so the
            // result can be shorter than the directory.
            if (!item || !store.FindTable(e.kind, e.owner, e.name)) continue;
            item->SetNameAndId(e.name, e.id);
            // The group path is looked up under kind - 1, with the entry's owner as the group's
            // id.
            item->SetGroup(store.GetGroupPath(static_cast<int16_t>(kind - 1), e.owner, QStringLiteral("\\")), e.owner);
            if (item->LoadFromProject(store)) items.push_back(std::move(item));
        }
    }
    return items;
}

std::unique_ptr<TDataModuleForm> NewProject(const QString& folder) {
    return std::make_unique<TDataModuleForm>(folder, QStringLiteral("new.kvo"), true, [](TDataModuleForm& store) {
        // WriteTable and Post act on the entry that FindFirstTable has just selected, so a record
        // is written only when its fixed entry exists.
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

// The project file as the program opens it: the store reads the image (header, directory chain, blobs), then
// every record goes through its reader: project data, project options, the network settings and every
// section, point, hydraulic macro and graph view.
#include "Fuzzsupport.h"
#include "Seedproject.h"

#include "calc/Network.h"
#include "project/Dbitem.h"
#include "project/Projektdata.h"
#include "project/Projektoptions.h"
#include "results/Grafviewinfo.h"

#include <memory>

void FuzzSeeds(const SeedSink& seed) {
    const QString folder = Fuzz::FreshFolder();
    {
        auto store = Fuzz::OpenSeedProject(folder);
        // The working copy holds the step of the added macro as a delta block.
        seed(QStringLiteral("working-copy"), Fuzz::ReadFile(store->WorkingCopyName()));
        store->SaveProject();
    }
    seed(QStringLiteral("sample"), Fuzz::ReadFile(folder + QStringLiteral("/Minta.kvo")));
    { auto fresh = Fuzz::NewProject(folder); }
    seed(QStringLiteral("new"), Fuzz::ReadFile(folder + QStringLiteral("/new.kvo")));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString folder = Fuzz::FreshFolder();
    Fuzz::WriteFile(folder, QStringLiteral("p.kvo"), Fuzz::Bytes(data, size));
    Fuzz::Guarded([&] {
        TDataModuleForm store(folder, QStringLiteral("p.kvo"), false);
        store.CheckProjectType();
        Fuzz::Guarded([&] { TProjektData().LoadFromProject(&store); });
        Fuzz::Guarded([&] { TProjektOptions(false).LoadFromProject(&store); });
        Fuzz::Guarded([&] { TNetwork().LoadFromProject(&store); });
        const std::vector<TProjektDBTableItem> entries = store.Directory();
        for (const auto& e : entries) {
            if (e.IsDeleted() || !store.FindTable(e.kind, e.owner, e.name)) continue;
            if (e.kind == TGrafViewInfo::RecordKind) {
                TGrafViewInfo view;
                view.ViewName = e.name;
                Fuzz::Guarded([&] { view.LoadFromProject(&store); });
                continue;
            }
            std::unique_ptr<DBItem> item(CreateDBItemOfKind(e.kind));
            if (!item) continue;
            item->SetNameAndId(store.CurrentName(), store.CurrentId());
            Fuzz::Guarded([&] { item->LoadFromProject(store); });
        }
    });
    return 0;
}

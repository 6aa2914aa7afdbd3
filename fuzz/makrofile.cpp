// Macro XML files: every HydraulicMakro element imported into the top group of a new project.
#include "Fuzzsupport.h"
#include "Seedproject.h"

#include "project/Makro.h"

void FuzzSeeds(const SeedSink& seed) {
    auto store = Fuzz::OpenSeedProject(Fuzz::FreshFolder());
    std::vector<TMakroSelection> chosen;
    for (const auto& e : Fuzz::EntriesOfKind(*store, TDataModuleForm::KindMakro))
        chosen.push_back({QString(), e.owner, e.name});
    seed(QStringLiteral("macros"), MakroFileBytes(*store, chosen));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::Guarded([&] {
        auto store = Fuzz::NewProject(Fuzz::FreshFolder());
        ImportMakroFile(Fuzz::Bytes(data, size), *store, [](const QString&) { return true; });
    });
    return 0;
}

// Project XML documents imported into a new project, as the File menu's import does: every element is
// stored or named as failed, the import's store step is closed on every path, and the project then writes
// its own document again.
#include "Fuzzsupport.h"
#include "Seedproject.h"

#include "app/Projectxml.h"
#include "project/Projektdata.h"
#include "project/Projektoptions.h"

#include <cstdio>
#include <cstdlib>

void FuzzSeeds(const SeedSink& seed) {
    auto store = Fuzz::OpenSeedProject(Fuzz::FreshFolder());
    TProjektData data;
    TProjektOptions options(false);
    data.LoadFromProject(store.get());
    options.LoadFromProject(store.get());
    seed(QStringLiteral("sample"), ProjectXmlBytes(*store, data, options));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto store = Fuzz::NewProject(Fuzz::FreshFolder());
    TProjektData projectData;
    TProjektOptions options(false);
    projectData.LoadFromProject(store.get());
    options.LoadFromProject(store.get());
    Fuzz::Guarded([&] { ImportProjectXml(Fuzz::Bytes(data, size), *store, projectData, options); });
    if (store->IsStepOpen()) {
        std::fprintf(stderr, "the import left its store step open\n");
        std::abort();
    }
    Fuzz::Guarded([&] { ProjectXmlBytes(*store, projectData, options); });
    return 0;
}

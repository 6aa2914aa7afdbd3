// The project data on the clipboard ("XML_PROJEKT"): a Termaxo32Project document with ProjektData elements.
#include "Fuzzsupport.h"
#include "Seedproject.h"

#include "project/Projektdata.h"

void FuzzSeeds(const SeedSink& seed) {
    auto store = Fuzz::OpenSeedProject(Fuzz::FreshFolder());
    TProjektData data;
    data.LoadFromProject(store.get());
    seed(QStringLiteral("sample"), data.ClipboardXml());
    seed(QStringLiteral("new"), TProjektData().ClipboardXml());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::Guarded([&] { TProjektData().ReadClipboardXml(Fuzz::Bytes(data, size)); });
    return 0;
}

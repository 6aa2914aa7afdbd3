// Project settings files (.tqn): project options with their operating modes and temperature symbols.
#include "Fuzzsupport.h"
#include "Seedproject.h"

#include "project/Projektoptions.h"

void FuzzSeeds(const SeedSink& seed) {
    auto store = Fuzz::OpenSeedProject(Fuzz::FreshFolder());
    TProjektOptions options(false);
    options.LoadFromProject(store.get());
    seed(QStringLiteral("sample"), options.SettingsFileBytes());
    // A second seed from options that no project was loaded into, beside the sample project's
    // values.
    seed(QStringLiteral("defaults"), TProjektOptions(false).SettingsFileBytes());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // ReadSettingsFile takes a path, so the input goes through a real file; FreshFolder has
    // removed the previous input's file by then.
    const QString path = Fuzz::WriteFile(Fuzz::FreshFolder(), QStringLiteral("s.tqn"), Fuzz::Bytes(data, size));
    Fuzz::Guarded([&] { TProjektOptions(false).ReadSettingsFile(path); });
    return 0;
}

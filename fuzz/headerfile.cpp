// Column layout files (.hdr): the whole-file check of layout names, entry names and values.
#include "Fuzzsupport.h"

#include "app/Headerfiles.h"

void FuzzSeeds(const SeedSink& seed) {
    THeaderLayoutFile file;
    file.Set(QStringLiteral("NetworkSectionsTitle2"), QStringLiteral("Order"), QStringLiteral("0,30,22,28,29,2,11,31,32"));
    file.Set(QStringLiteral("NetworkSectionsTitle2"), QStringLiteral("30"), QStringLiteral("20lls@Megjegyzés@@1@0"));
    file.Set(QStringLiteral("ErrorList"), QStringLiteral("0"), QStringLiteral("-20lls"));
    seed(QStringLiteral("layouts"), WriteHeaderLayoutFile(file));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::Guarded([&] {
        const THeaderLayoutFile file = ParseHeaderLayoutFile(Fuzz::Bytes(data, size), QStringLiteral("fuzz.hdr"));
        WriteHeaderLayoutFile(file);
    });
    return 0;
}

// Packed language files (.xmc): one LZW code stream of the XML text, unpacked within its size limit.
#include "Fuzzsupport.h"
#include "Languagefile.h"

#include "foundation/Compressing.h"

void FuzzSeeds(const SeedSink& seed) {
    int n = 0;
    for (const QByteArray& xml : Fuzz::ShippedLanguageFiles())
        seed(QStringLiteral("shipped%1").arg(n++), Compressing::Pack(xml));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::LoadLanguageFile(QStringLiteral("L.xmc"), Fuzz::Bytes(data, size));
    return 0;
}

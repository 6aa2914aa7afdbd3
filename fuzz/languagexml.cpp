// Plain language files (.xml): the XML document and the reader of languages, strings, forms and titles.
#include "Fuzzsupport.h"
#include "Languagefile.h"

void FuzzSeeds(const SeedSink& seed) {
    int n = 0;
    for (const QByteArray& xml : Fuzz::ShippedLanguageFiles()) seed(QStringLiteral("shipped%1").arg(n++), xml);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::LoadLanguageFile(QStringLiteral("L.xml"), Fuzz::Bytes(data, size));
    return 0;
}

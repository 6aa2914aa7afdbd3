// Compiled language files (.xmd): the nested tagged records of a language.
#include "Fuzzsupport.h"
#include "Languagefile.h"

#include "foundation/Qzkmemstream.h"

void FuzzSeeds(const SeedSink& seed) {
    int n = 0;
    for (const TLanguage& language : Fuzz::ShippedLanguages()) {
        QZKMemoryStream stream;
        language.SaveCompiled(stream);
        seed(QStringLiteral("shipped%1").arg(n++), stream.Data());
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::LoadLanguageFile(QStringLiteral("L.xmd"), Fuzz::Bytes(data, size));
    return 0;
}

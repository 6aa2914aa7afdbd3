// Multi-item export records on the clipboard: the record headers as an import's first pass reads them, and
// the hydraulic-macro export ("PX Macro Export 1.0"), checked and then imported into a new project.
#include "Fuzzsupport.h"
#include "Seedproject.h"

#include "foundation/Clipboardstream.h"
#include "project/Makro.h"

void FuzzSeeds(const SeedSink& seed) {
    auto store = Fuzz::OpenSeedProject(Fuzz::FreshFolder());
    THydraulicMakro second;
    StoreMakro(*store, QStringLiteral("M2"), second, [] { return true; });
    std::vector<TMakroSelection> chosen;
    for (const auto& e : Fuzz::EntriesOfKind(*store, TDataModuleForm::KindMakro))
        chosen.push_back({QString(), e.owner, e.name});
    MyMemoryStream one, both;
    WriteMakroExport(*store, {chosen.front()}, one);
    WriteMakroExport(*store, chosen, both);
    seed(QStringLiteral("one-macro"), one.Data());
    seed(QStringLiteral("macros"), both.Data());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = Fuzz::Bytes(data, size);
    {
        TClipboardStream clipboard(false);
        clipboard.PrivateData = MyMemoryStream(bytes);
        Fuzz::Guarded([&] { clipboard.ReadRecordHeaders(); });
    }
    std::vector<TMakroExportRecord> records;
    QString error;
    if (!ReadMakroExport(bytes, records, error)) return 0;
    Fuzz::Guarded([&] {
        auto store = Fuzz::NewProject(Fuzz::FreshFolder());
        ImportMakroExport(*store, bytes, records);
    });
    return 0;
}

// The private clipboard data of sections and points (the first byte chooses the class): the item string of
// the name followed by the record, read by the item's paste.
#include "Fuzzsupport.h"
#include "Seedproject.h"

#include "foundation/Clipboardstream.h"
#include "project/Point.h"
#include "project/Section.h"

#include <memory>

namespace {
const int16_t kKinds[] = {TDataModuleForm::KindSection, TDataModuleForm::KindPoint};
}

void FuzzSeeds(const SeedSink& seed) {
    auto store = Fuzz::OpenSeedProject(Fuzz::FreshFolder());
    int n = 0;
    for (auto& item : Fuzz::LoadItems(*store)) {
        const int16_t kind = dynamic_cast<TNormalSection*>(item.get()) ? kKinds[0]
                             : dynamic_cast<TPointName*>(item.get()) ? kKinds[1] : int16_t(-1);
        if (kind < 0 || n >= 12) continue;
        // What the items' copy places as private data (the copy also works out pressure losses, which needs
        // the device database).
        MyMemoryStream data;
        WriteItemString(data, item->GetName());
        item->SaveToStream(data, false);
        seed(QStringLiteral("item%1").arg(n++), char(kind == kKinds[0] ? 0 : 1) + data.Data());
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::unique_ptr<DBItem> item(CreateDBItemOfKind(kKinds[data[0] % 2]));
    TClipboardStream clipboard(false);
    clipboard.PrivateData = MyMemoryStream(Fuzz::Bytes(data + 1, size - 1));
    Fuzz::Guarded([&] { item->PasteFromClipboard(clipboard); });
    return 0;
}

// The catalogue window's import of many items from the clipboard (the first byte chooses the window: sections
// or points; the rest is the multi-item private data): the record headers are read, the import dialog builds
// its tree from their group paths and names with every record ticked, and the chosen records are pasted into
// a project that already holds a group and an item of the seeds' names. Whatever the data, the import's store
// step is closed again and the window lists what was stored.
#include "Fuzzsupport.h"
#include "Seedproject.h"

#include "../tests/foundation/Clipboardtestsupport.h"
#include "foundation/Clipboardstream.h"
#include "project/Dbitem.h"
#include "project/Point.h"
#include "project/Section.h"
#include "windows/ChildWin.h"
#include "windows/Exportform.h"
#include "windows/Modalrun.h"

#include <QDialog>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
const int16_t kCategories[] = {10, 15};
const int16_t kItemKinds[] = {TDataModuleForm::KindSection, TDataModuleForm::KindPoint};

// The clipboard as another program leaves it: one format's payload.
TestClipboard& Clipboard() {
    static auto* clipboard = new TestClipboard();
    return *clipboard;
}

// The import dialog with the whole tree ticked (Shift and a double click on the root), then OK.
int TickAllAndImport(QDialog& dialog) {
    auto* form = dynamic_cast<TExportForm*>(&dialog);
    if (!form) return QDialog::Rejected;
    form->ItemViewDoubleClick(form->ItemView->topLevelItem(0), true);
    form->OKClick();
    return form->result();
}
}  // namespace

void FuzzSeeds(const SeedSink& seed) {
    auto store = Fuzz::OpenSeedProject(Fuzz::FreshFolder());
    for (int c = 0; c < 2; ++c) {
        // What the window's export writes: per item its group path, name and end offset, then the item's
        // single-item data (the copy also works out pressure losses, which needs the device database).
        TClipboardStream clipboard(true);
        int n = 0;
        for (auto& item : Fuzz::LoadItems(*store)) {
            const bool section = dynamic_cast<TNormalSection*>(item.get()) != nullptr;
            const bool point = dynamic_cast<TPointName*>(item.get()) != nullptr;
            if (!(c == 0 ? section : point) || n++ >= 8) continue;
            QString path = item->GetGroupPath();
            path.replace(QLatin1Char('\\'), QLatin1Char('\n'));
            clipboard.WriteRecordHeader(path, item->GetName());
            clipboard.BeginRecord();
            WriteItemString(clipboard.PrivateData, item->GetName());
            item->SaveToStream(clipboard.PrivateData, false);
            clipboard.EndRecord();
        }
        clipboard.WriteEndMarker();
        seed(QStringLiteral("category%1").arg(kCategories[c]), char(c) + clipboard.PrivateData.Data() + '\0');
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int c = data[0] % 2;
    static const bool runner = [] {
        SetModalRunner(&TickAllAndImport);
        return true;
    }();
    (void)runner;
    auto store = Fuzz::NewProject(Fuzz::FreshFolder());
    // A name taken in the top group and in a group, so that ticks and pastes meet names that exist.
    const int16_t itemKind = kItemKinds[c], groupKind = int16_t(itemKind - 1);
    store->CreateTableItem(itemKind, 0, QStringLiteral("s1"));
    store->CreateTableItem(itemKind, store->CreateGroupPath(groupKind, QStringLiteral("Pince"), QLatin1Char('\n')),
                           QStringLiteral("P1"));
    Fuzz::Guarded([&] {
        TChildWinForm window(nullptr, store.get(), kCategories[c]);
        Clipboard().PutFormat(window.MultiFormat(), Fuzz::Bytes(data + 1, size - 1));
        window.ImportExecute();
    });
    if (store->IsStepOpen()) {
        std::fprintf(stderr, "the import left its store step open\n");
        std::abort();
    }
    return 0;
}

// The catalogue window's import of many items from the clipboard (bit 0 of the first byte chooses the window:
// sections or points; the rest is the multi-item private data): the record headers are read, the import
// dialog builds its tree from their group paths and names with every record ticked, and the chosen records
// are pasted into a new project. With bit 1 set the project already holds an item of the first record's path
// and name, which the dialog must refuse to tick. Whatever the data, the import's store step is closed again
// and the window lists what was stored.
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

constexpr uint8_t kFirstTaken = 2;

// What the window's export writes: per item its group path, name and end offset, then the item's single-item
// data (the copy also works out pressure losses, which needs the device database), the end mark and the NUL
// of the clipboard.
QByteArray ExportStream(const std::vector<DBItem*>& items) {
    TClipboardStream clipboard(true);
    for (DBItem* item : items) {
        QString path = item->GetGroupPath();
        path.replace(QLatin1Char('\\'), QLatin1Char('\n'));
        clipboard.WriteRecordHeader(path, item->GetName());
        clipboard.BeginRecord();
        WriteItemString(clipboard.PrivateData, item->GetName());
        item->SaveToStream(clipboard.PrivateData, false);
        clipboard.EndRecord();
    }
    clipboard.WriteEndMarker();
    return clipboard.PrivateData.Data() + '\0';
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
    const std::vector<std::unique_ptr<DBItem>> items = Fuzz::LoadItems(*store);
    for (int c = 0; c < 2; ++c) {
        std::vector<DBItem*> chosen;
        for (const auto& item : items) {
            const bool section = dynamic_cast<TNormalSection*>(item.get()) != nullptr;
            const bool point = dynamic_cast<TPointName*>(item.get()) != nullptr;
            if ((c == 0 ? section : point) && chosen.size() < 8) chosen.push_back(item.get());
        }
        const QString name = QStringLiteral("category%1").arg(kCategories[c]);
        seed(name, char(c) + ExportStream(chosen));
        seed(name + QStringLiteral("-taken"), char(c | kFirstTaken) + ExportStream(chosen));
        // The first item twice: the second is left out and named.
        chosen.push_back(chosen.front());
        seed(name + QStringLiteral("-twice"), char(c) + ExportStream(chosen));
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
    const QByteArray stream = Fuzz::Bytes(data + 1, size - 1);
    auto store = Fuzz::NewProject(Fuzz::FreshFolder());
    Fuzz::Guarded([&] {
        if (!(data[0] & kFirstTaken)) return;
        TClipboardStream clipboard(true);
        clipboard.PrivateData = MyMemoryStream(stream);
        const QList<TClipboardRecord> records = clipboard.ReadRecordHeaders();
        if (records.isEmpty() || !TDataModuleForm::NameFits(records.front().Name)) return;
        const int16_t itemKind = kItemKinds[c], groupKind = int16_t(itemKind - 1);
        const int32_t group = store->CreateGroupPath(groupKind, records.front().GroupPath, QLatin1Char('\n'));
        store->CreateTableItem(itemKind, group, records.front().Name);
    });
    Fuzz::Guarded([&] {
        TChildWinForm window(nullptr, store.get(), kCategories[c]);
        Clipboard().PutFormat(window.MultiFormat(), stream);
        window.ImportExecute();
    });
    if (store->IsStepOpen()) {
        std::fprintf(stderr, "the import left its store step open\n");
        std::abort();
    }
    return 0;
}

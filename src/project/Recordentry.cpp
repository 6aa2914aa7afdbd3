// Writing a fixed entry's record (see Recordentry.h).
#include "project/Recordentry.h"

#include "project/Myprojektdb.h"

#include <optional>

// Puts a record into the store's first entry of a kind, creating that entry and looking it up
// again when there is none. The optional store step opens before the lookup, so creation and
// writing both fall within it.
bool WriteRecordEntry(TDataModuleForm& store, int16_t kind, const QString& nameWhenCreated, const QByteArray& record,
                      bool ownStep, const QString& caption) {
    std::optional<TStoreStep> step;
    if (ownStep) step.emplace(store, caption);
    if (!store.FindFirstTable(kind, 0)) {
        TProjektDBTableItem entry;
        entry.kind = kind;
        entry.owner = 0;
        entry.name = nameWhenCreated;
        entry.id = 0;
        store.PutEntry(entry);
        store.FindFirstTable(kind, 0);
    }
    MyMemoryStream s(record);
    store.Edit();
    store.WriteTable(s);
    store.Post();
    return true;
}

// Selection set files (.set) read into a set over a device database: a file is taken over or refused whole,
// and a selection that was taken over is written and read back unchanged.
#include "Fuzzsupport.h"
#include "Seeddevicedb.h"

#include "devicedb/Devicedbset.h"
#include "devicedb/Mydevicedb.h"

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
struct Selected {
    QString name, path;
    int type;
    bool operator==(const Selected&) const = default;
};

std::vector<Selected> SelectedItems(DeviceDBSet& set) {
    std::vector<Selected> out;
    Selected s;
    while (set.NextSelectedItem(s.name, s.path, s.type)) out.push_back(s);
    return out;
}

// The device database of the seeds, opened once in a folder of its own, and a set with check boxes over it.
DeviceDBSet& Set() {
    static QTemporaryDir folder;
    static std::unique_ptr<TDeviceDataModuleForm> store;
    static std::unique_ptr<DeviceDBSet> set;
    if (!set) {
        Fuzz::SeedDeviceDatabase(folder.path());
        store = std::make_unique<TDeviceDataModuleForm>(folder.path(), QString::fromLatin1(kDeviceDatabaseFileName));
        DeviceStore = store.get();
        set = std::make_unique<DeviceDBSet>(true);
    }
    return *set;
}

// Selects every count-th item of every catalogue from the first-th on (count 0: none).
void SelectEvery(DeviceDBSet& set, int first, int count) {
    for (int type = 0; type < DeviceDBSet::kTypes; ++type) {
        DeviceDBHierarchy* c = set.GetHierarchy(type);
        c->ClearSelection();
        for (int i = first; count > 0 && i < c->Count(); i += count) c->SetSelected(i, true);
    }
}
}  // namespace

void FuzzSeeds(const SeedSink& seed) {
    DeviceDBSet& set = Set();
    const QString folder = Fuzz::FreshFolder();
    const struct {
        const char* name;
        int first, count;
    } selections[] = {{"none", 0, 0}, {"all", 0, 1}, {"some", 1, 2}};
    for (const auto& s : selections) {
        SelectEvery(set, s.first, s.count);
        const QString file = folder + QStringLiteral("/s.set");
        set.SaveSetFile(file);
        seed(QString::fromLatin1(s.name), Fuzz::ReadFile(file));
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DeviceDBSet& set = Set();
    const QString folder = Fuzz::FreshFolder();
    const QString file = Fuzz::WriteFile(folder, QStringLiteral("in.set"), Fuzz::Bytes(data, size));
    SelectEvery(set, 0, 3);
    const std::vector<Selected> before = SelectedItems(set);
    bool taken = false;
    Fuzz::Guarded([&] { taken = set.LoadSetFile(file); });
    const std::vector<Selected> loaded = SelectedItems(set);
    if (!taken && loaded != before) {
        std::fprintf(stderr, "a refused set file changed the selection\n");
        std::abort();
    }
    if (taken) {
        const QString again = folder + QStringLiteral("/again.set");
        set.SaveSetFile(again);
        SelectEvery(set, 0, 0);
        if (!set.LoadSetFile(again) || SelectedItems(set) != loaded) {
            std::fprintf(stderr, "a selection read from a set file does not read back\n");
            std::abort();
        }
    }
    return 0;
}

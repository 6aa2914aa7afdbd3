// The records of the project store on their own (the first byte chooses the reader, the rest is a record as
// an entry's blob holds it, version word first): sections, points, hydraulic macros, project options,
// project data, the network settings and the graph views. The project-file target reaches the same readers
// through the directory; here every mutation lands in a record. Section records are also read as the
// network check reads them, and must end as the full reader leaves them.
#include "Fuzzsupport.h"
#include "Seedproject.h"

#include "calc/Network.h"
#include "foundation/Mymemorystream.h"
#include "project/Dbitem.h"
#include "project/Makro.h"
#include "project/Point.h"
#include "project/Projektdata.h"
#include "project/Projektoptions.h"
#include "project/Section.h"
#include "results/Grafviewinfo.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
const int16_t kKinds[] = {TNormalSection::ItemKind, TDataModuleForm::KindPoint, THydraulicMakro::ItemKind,
                          TDataModuleForm::KindOptions, TDataModuleForm::KindProjectType, TNetwork::RecordKind,
                          TGrafViewInfo::RecordKind};
constexpr int kReaders = sizeof(kKinds) / sizeof(kKinds[0]);

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "projectrecords: %s\n", what);
    std::abort();
}

QByteArray RecordOf(const DBItem& item) {
    MyMemoryStream s;
    item.SaveToStream(s, true);
    return s.Data();
}

// A section read as the network check reads it (into a new section, in place, its texts from a pool) ends
// as the full reader leaves a new section: the same record when both take it, a new section's when both
// refuse it.
void CompareCheckRead(const QByteArray& record) {
    auto read = [&](TNormalSection& section, ItemStringPool* pool) {
        MyMemoryStream stream(record);
        stream.SetStringPool(pool);
        try {
            int16_t version = 0;
            ReadShort(stream, version);
            return pool ? section.LoadNewFromStream(stream, version) : section.LoadFromStream(stream, version);
        } catch (const Exception&) {
            return false;
        }
    };
    TNormalSection full, lean;
    ItemStringPool pool;
    const bool fullRead = read(full, nullptr), leanRead = read(lean, &pool);
    Check(fullRead == leanRead, "the check's reader and the full reader disagree on a section record");
    Check(RecordOf(full) == RecordOf(lean), "the check's reader left another section than the full reader");
}

void ReadRecord(int16_t kind, const QByteArray& record) {
    if (kind == TDataModuleForm::KindOptions) {
        TProjektOptions(false).LoadFromRecord(record);
        return;
    }
    if (kind == TDataModuleForm::KindProjectType) {
        TProjektData().LoadFromRecord(record);
        return;
    }
    MyMemoryStream stream(record);
    int16_t version = 0;
    ReadShort(stream, version);
    if (kind == TNetwork::RecordKind) {
        TNetwork().LoadFromStream(stream, version);
        return;
    }
    if (kind == TGrafViewInfo::RecordKind) {
        TGrafViewInfo().ReadBody(stream, version);
        return;
    }
    if (kind == TNormalSection::ItemKind) CompareCheckRead(record);
    std::unique_ptr<DBItem> item(CreateDBItemOfKind(kind));
    item->LoadFromStream(stream, version);
}
}  // namespace

void FuzzSeeds(const SeedSink& seed) {
    auto store = Fuzz::OpenSeedProject(Fuzz::FreshFolder());
    for (int r = 0; r < kReaders; ++r) {
        int n = 0;
        for (const auto& e : Fuzz::EntriesOfKind(*store, kKinds[r])) {
            const QByteArray blob = Fuzz::BlobOf(*store, e);
            if (blob.isEmpty() || n >= 8) continue;
            const QString name = QStringLiteral("kind%1-%2").arg(kKinds[r]).arg(n++);
            seed(name, char(r) + blob);
            // A graph view of the older body version, whose texts are read as code page 1250.
            if (kKinds[r] == TGrafViewInfo::RecordKind)
                seed(name + QStringLiteral("-old"), char(r) + QByteArray("\x64\x00", 2) + blob.mid(2));
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int16_t kind = kKinds[data[0] % kReaders];
    const QByteArray record = Fuzz::Bytes(data + 1, size - 1);
    Fuzz::Guarded([&] { ReadRecord(kind, record); });
    return 0;
}

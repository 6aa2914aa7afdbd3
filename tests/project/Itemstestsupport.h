// Shared pieces of the item tests: a new project store in a folder of its own with real options and data
// records, the texts of the item keys, a scripted message box, the live project options, and helpers to
// build, store and read items.
#pragma once
#include "foundation/Mymemorystream.h"
#include "foundation/Vqlanguages.h"
#include "platform/Messagebox.h"
#include "project/Airdensity.h"
#include "project/Dbitem.h"
#include "project/Myprojektdb.h"
#include "project/Projecthost.h"
#include "project/Projektoptions.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// The texts the item code asks for, in a short test form.
inline void SetItemTexts(TVQLanguages& lang) {
    const std::pair<const char*, const char*> texts[] = {
        {"IDS_VERSIONERR", "version %d"},
        {"IDS_DATAREADERROR", "read error"},
        {"IDS_CLIPBOARDDATAERROR", "foreign data"},
        {"IDS_XMLFORMATERROR", "bad xml"},
        {"IDS_SSCREATE", "Create "},
        {"IDS_SSMODIFY", "Modify "},
        {"IDS_SSCREATEOPERATINGMODE", "Create mode "},
        {"IDS_SSRENAMEOPERATINGMODE", "Rename mode "},
        {"IDS_SSDELETEOPERATINGMODE", "Delete mode "},
        {"IDS_SSSETOPERATINGMODE", "Set mode "},
        {"IDS_SSIMPORT", "Import"},
        {"IDS_SSIMPORTFROMFILE", "Import file"},
        {"IDS_PATHMACROID", "$P"},
        {"IDS_PARTPATHMACROID", "$R"},
        {"IDS_ITEMNAMEMACROID", "$N"},
        {"IDS_ROOMMACROID", "$H"},
        {"IDS_STANDARDTEMPERATURESYMBOL+0", "tk"},
        {"IDS_STANDARDTEMPERATURESYMBOL+1", "tf"},
        {"IDS_STANDARDTEMPERATURESYMBOL+2", "tn"},
        {"IDS_STANDARDTEMPERATURESYMBOL+3", "tl"},
        {"IDS_STANDARDTEMPERATURESYMBOL+4", "tc"},
        {"IDS_STANDARDTEMPERATURESYMBOL+5", "ta"},
        {"IDS_BRIVOLATYPES+0", "Opening"},
        {"IDS_BRIVOLATYPES+1", "Fan"},
        {"IDS_BRIVOLATYPES+2", "Chimney"},
        {"IDS_HYDRAULICCALCERRORS+0", "error 0"},
        {"IDS_HYDRAULICCALCERRORS+1", "error 1"},
        {"ID_BV_HYDRAULIC1", "Points"},
        {"ID_CONNECTIONS", "Node"},
    };
    for (const auto& [k, v] : texts) lang.SetTextForTest(QString::fromLatin1(k), QString::fromUtf8(v));
}

// The bytes of an item's store record (with its version word).
inline QByteArray RecordOf(const DBItem& item) {
    MyMemoryStream s;
    item.SaveToStream(s, true);
    return s.Data();
}

// The item's clipboard record (without the version word).
inline QByteArray ClipboardRecordOf(const DBItem& item) {
    MyMemoryStream s;
    item.SaveToStream(s, false);
    return s.Data();
}

// Reads a store record (version word first) into item.
inline bool ReadRecord(DBItem& item, const QByteArray& bytes) {
    MyMemoryStream s(bytes);
    int16_t version = 0;
    ReadShort(s, version);
    return item.LoadFromStream(s, version);
}

inline void WriteItemTestRecords(TDataModuleForm& store) {
    ASSERT_TRUE(store.FindFirstTable(TDataModuleForm::KindProjectType, 0));
    MyMemoryStream data(QByteArray("DATA"));
    store.WriteTable(data);
    store.Post();
    ASSERT_TRUE(store.FindFirstTable(TDataModuleForm::KindOptions, 0));
    MyMemoryStream options(TProjektOptions(false).SaveToRecord());
    store.WriteTable(options);
    store.Post();
}

// Project options whose air density does not need the device database: 1.2 kg/m³ at every temperature.
class FixedDensityOptions : public TProjektOptions {
public:
    FixedDensityOptions() : TProjektOptions(false) {}
    double AirDensity(double) const override { return 1.2; }
};

class ItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        SetItemTexts(lang);
        store = NewProject();
        previousOptions = CurrentProjektOptions;
        CurrentProjektOptions = &options;
    }
    void TearDown() override { CurrentProjektOptions = previousOptions; }

    std::unique_ptr<TDataModuleForm> NewProject(const QString& name = QStringLiteral("p.kvo")) {
        return std::make_unique<TDataModuleForm>(dir.path(), name, true, &WriteItemTestRecords);
    }

    // Stores item under kind and owner as a new entry (one undo step of its own).
    int32_t Store(DBItem& item, int16_t kind, int32_t owner = 0) {
        const int32_t id = store->CreateTableItem(kind, owner, item.GetName());
        item.SetNameAndId(item.GetName(), id);
        item.SetGroup(QString(), owner);
        EXPECT_TRUE(item.SaveToProject(*store));
        return id;
    }
    // Finds and loads the stored item into item.
    bool Load(DBItem& item, int16_t kind, const QString& name, int32_t owner = 0) {
        if (!store->FindTable(kind, owner, name)) return false;
        item.SetNameAndId(store->CurrentName(), store->CurrentId());
        return item.LoadFromProject(*store);
    }
    QByteArray Blob(int16_t kind, const QString& name, int32_t owner = 0) {
        if (!store->FindTable(kind, owner, name)) return QByteArray();
        MyMemoryStream s;
        store->ReadTable(s);
        return s.Data();
    }
    void PutBlob(int16_t kind, const QString& name, const QByteArray& bytes, int32_t owner = 0) {
        if (!store->FindTable(kind, owner, name)) store->CreateTableItem(kind, owner, name);
        MyMemoryStream s(bytes);
        store->Edit();
        store->WriteTable(s);
        store->Post();
    }

    QTemporaryDir dir;
    TVQLanguages lang;
    ScriptedMessageBoxes boxes;
    FixedDensityOptions options;
    TProjektOptions* previousOptions = nullptr;
    std::unique_ptr<TDataModuleForm> store;
};

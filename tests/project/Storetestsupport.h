// Shared pieces of the project-store tests: a folder per test, test texts for the store's keys, a scripted
// message box, a recording host, and small helpers to write and read entry blobs.
#pragma once
#include "foundation/Mymemorystream.h"
#include "foundation/Vqlanguages.h"
#include "platform/Messagebox.h"
#include "project/Myprojektdb.h"
#include "project/Projecthost.h"
#include "project/Projektfile.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <tuple>

// Gives store tests a temporary folder, fixed texts, a scripted message box and a host that counts
// its calls, plus helpers that turn a store or a raw file image into maps that compare with ==.
// StoreTest installs these in SetUp and puts the shared state back in TearDown. NewProject creates
// a project filled by WriteTestRecords, and Open reads an existing one. ContentOf goes through the
// store's current entry, while ContentAt cuts the blobs straight out of the image, so one can
// check the other.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class RecordingHost : public TProjectHost {
public:
    bool networkMode = false;
    int resets = 0, refreshes = 0;
    // Keeps the values in call order, so a test can check the whole sequence and not just the last
    // state.
    std::vector<bool> saveStates;
    bool IsNetworkMode() const override { return networkMode; }
    void SetSaveEnabled(bool enabled) override { saveStates.push_back(enabled); }
    void ResetChildWindows() override { ++resets; }
    void RefreshChildWindows() override { ++refreshes; }
};

// The contents of a store: (kind, owner, name) -> (id, blob) of every live entry.
using StoreContent = std::map<std::tuple<int, int, QString>, std::pair<int, QByteArray>>;

// Reads the entry the store stands on, so the caller must have selected one first, as ContentOf
// does with FindTable.
inline QByteArray CurrentBlob(const TDataModuleForm& store) {
    MyMemoryStream s;
    store.ReadTable(s);
    return s.Data();
}

inline void WriteBlob(TDataModuleForm& store, const QByteArray& bytes) {
    MyMemoryStream s(bytes);
    store.Edit();
    store.WriteTable(s);
    store.Post();
}

inline StoreContent ContentOf(TDataModuleForm& store) {
    StoreContent out;
    store.SaveCurrent();
    // The loop runs over a copy of the directory, so it stays valid whatever FindTable and the
    // reads do to the store meanwhile.
    for (const auto& e : std::vector<TProjektDBTableItem>(store.Directory())) {
        if (e.IsDeleted()) continue;
        EXPECT_TRUE(store.FindTable(e.kind, e.owner, e.name));
        out[{e.kind, e.owner, e.name}] = {e.id, CurrentBlob(store)};
    }
    // FindTable moved the current entry; this puts the caller's one back, so looking at the
    // content doesn't disturb a test in progress.
    store.RestoreCurrent();
    return out;
}

// The live entries of the directory at a block of an image, with their blobs.
inline StoreContent ContentAt(const QByteArray& image, int32_t block) {
    StoreContent out;
    // mid returns fewer bytes when an entry reaches past the end of the image, so a cut image
    // shows up as a different blob.
    for (const auto& e : ProjektFile::ReadDirectory(image, block).entries)
        if (!e.IsDeleted()) out[{e.kind, e.owner, e.name}] = {e.id, image.mid(e.offset, e.size)};
    return out;
}

// Writes small records into the two fixed entries of a new project.
inline void WriteTestRecords(TDataModuleForm& store) {
    // ASSERT leaves only this helper: if the first entry is missing, neither record is written,
    // but the constructor that called it goes on.
    ASSERT_TRUE(store.FindFirstTable(TDataModuleForm::KindProjectType, 0));
    WriteBlob(store, QByteArray("DATA"));
    ASSERT_TRUE(store.FindFirstTable(TDataModuleForm::KindOptions, 0));
    WriteBlob(store, QByteArray("OPTS"));
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const std::pair<const char*, const char*> texts[] = {
            {"IDS_SSCREATE", "Create "},   {"IDS_SSDELETEITEM", "Delete "}, {"IDS_SSDELETEGROUP", "Delete group "},
            {"IDS_SSRENAME", "Rename "},   {"IDS_SSMOVE", "Move "},         {"IDS_SSMODIFY", "Modify "},
            {"IDS_RENAMEERROR", "name too long"}, {"IDS_UNKNOWEDPROJEKT", "unknown type %s"},
            {"IDS_PROJEKTTYPEERROR", "not a project: %s"}, {"IDS_DATAREADERROR", "read error"},
            {"IDS_PROJEKTDAMAGED", "damaged %s: %s"}, {"IDS_FILECREATEERROR", "create %s: %s"},
            {"IDS_FILEWRITEERROR", "write %s: %s"}, {"IDS_FILEBACKUPERROR", "backup %s: %s"},
            {"IDS_FILEREPLACEERROR", "replace %s: %s"},
            {"IDS_PROJEKTSAVEERROR", "cannot save %s: %s"}, {"IDS_SAVEASONLY", "save as only"},
            {"IDS_WORKCOPYERROR", "no working copy %s: %s"}, {"IDS_WORKCOPYWRITEERROR", "working copy failed: %s"},
            {"IDS_RECOVERQUERY", "recover %s from %s?"}, {"IDS_PROJEKTTOOLARGE", "too large"},
        };
        for (const auto& [k, v] : texts) lang.SetTextForTest(QString::fromLatin1(k), QString::fromUtf8(v));
        // The host is a member of this fixture, so the earlier pointer is kept and put back in
        // TearDown; otherwise the shared pointer would outlive the object.
        previousHost = SetProjectHost(&host);
    }
    void TearDown() override {
        // The hook is static, so one left set by a test would carry over into the next test.
        StoreFiles::SetFaultHook({});
        SetProjectHost(previousHost);
    }

    QString Path(const QString& name = QStringLiteral("p.bpr")) const { return dir.filePath(name); }
    // A file that is missing or can't be opened gives the same empty array as an empty file.
    QByteArray FileBytes(const QString& name = QStringLiteral("p.bpr")) const {
        QFile f(Path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void PutFile(const QString& name, const QByteArray& bytes) const {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    std::unique_ptr<TDataModuleForm> NewProject(const QString& name = QStringLiteral("p.bpr")) {
        return std::make_unique<TDataModuleForm>(dir.path(), name, true, &WriteTestRecords);
    }
    std::unique_ptr<TDataModuleForm> Open(const QString& name = QStringLiteral("p.bpr")) {
        return std::make_unique<TDataModuleForm>(dir.path(), name, false);
    }
    // Counts messages, not occurrences: a message that holds the text twice counts once.
    int MessagesWith(const QString& text) const {
        int n = 0;
        for (const auto& m : boxes.Messages()) n += m.text.contains(text) ? 1 : 0;
        return n;
    }

    // Members are destroyed in reverse order, so the folder is removed after the host, the message
    // boxes and the texts are gone.
    QTemporaryDir dir;
    TVQLanguages lang;
    ScriptedMessageBoxes boxes;
    RecordingHost host;
    TProjectHost* previousHost = nullptr;
};

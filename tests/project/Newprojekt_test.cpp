// A new project file with its project data and options, byte for byte; the options and data records through
// the project store: a missing entry is created, a record refused for its version is never overwritten.
#include "Storetestsupport.h"
#include "project/Calcservices.h"
#include "project/Hydraulic.h"
#include "project/Newprojekt.h"
#include "project/Programsettings.h"
#include "project/Projektdata.h"
#include "project/Projektoptions.h"

#include <QDate>
#include <QLocale>

namespace {
// Writes the value lowest byte first whatever the host's byte order: 324 is 0x144 and becomes 44
// 01 00 00. The cast to unsigned keeps the shift well defined for negative values.
QByteArray Int32(int32_t v) {
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i) b[i] = char((uint32_t(v) >> (8 * i)) & 0xFF);
    return b;
}

// Builds one directory entry by hand, independently of the store's own writer: 1 + 2 + 4 + 130 + 4
// + 4 + 4 = 149 bytes.
QByteArray Entry(int16_t kind, const QString& name, int32_t offset, int32_t size) {
    QByteArray e;
    e += 'A';
    e += char(kind & 0xFF);
    e += char(kind >> 8);
    e += Int32(0);  // owner: root
    // The name is UTF-16, low byte first, in a fixed field padded with zeros; it holds at most 65
    // code units.
    QByteArray field(130, 0);
    for (int i = 0; i < name.size(); ++i) {
        field[2 * i] = char(name[i].unicode() & 0xFF);
        field[2 * i + 1] = char(name[i].unicode() >> 8);
    }
    e += field;
    e += Int32(0);  // id
    e += Int32(offset);
    e += Int32(size);
    return e;
}

// Runs each test with default program settings and restores the global ones afterwards, so a test
// that sets a planner or a settings file does not affect the next.
class NewProjectTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        saved = ProjectProgramSettings();
        ProjectProgramSettings() = TProjectProgramSettings();
        // With the date on, the project data record would change from day to day and could not be
        // compared with a default one.
        ProjectProgramSettings().InitDate = false;
        lang.SetTextForTest("IDS_VERSIONERR", "version %d");
        lang.SetTextForTest("IDS_OPTIONSNOTSAVED", "options kept");
    }
    void TearDown() override {
        ProjectProgramSettings() = saved;
        StoreTest::TearDown();
    }
    // The callback fills the new file with the program's real project data and options records,
    // where NewProject() of the base fixture puts in test records.
    std::unique_ptr<TDataModuleForm> NewRealProject() {
        return std::make_unique<TDataModuleForm>(dir.path(), QStringLiteral("p.bpr"), true, &WriteNewProjectRecords);
    }
    TProjectProgramSettings saved;
};
}  // namespace

TEST_F(NewProjectTest, TheNewFileIsByteExact) {
    auto store = NewRealProject();
    const QByteArray data = TProjektData().SaveToRecord();
    const QByteArray options = TProjektOptions(false).SaveToRecord();
    ASSERT_EQ(data.size(), 23);
    ASSERT_EQ(options.size(), 36);
    // The length 16 takes in the string's terminating zero. The header has 16 + 4 + 1 + 4 = 25
    // bytes, two entries of 149 bring it to 323 and the end mark to 324: there the data record
    // starts, and the options follow at 324 + 23 = 347.
    const QByteArray expected = QByteArray("Brivola_Projekt", 16) + Int32(20) + QByteArray("f") + Int32(0) +
                                Entry(0, "Brivola 2.0", 324, 23) + Entry(1, QString(), 347, 36) + QByteArray("e") +
                                data + options;
    EXPECT_EQ(FileBytes().toHex(), expected.toHex());
    // The backup holds the directory without entries, thus the end mark follows the header
    // directly.
    EXPECT_EQ(FileBytes("p.bpr.bak"), QByteArray("Brivola_Projekt", 16) + Int32(20) + QByteArray("f") + Int32(0) + "e");
    EXPECT_TRUE(store->CheckProjectType());
    QString caption;
    // The first records are part of creating the project: they cannot be undone and do not count
    // as a change.
    EXPECT_FALSE(store->GetUndoCaption(caption));
    EXPECT_FALSE(store->IsModified());

    TProjektOptions o(false);
    EXPECT_TRUE(o.LoadFromProject(store.get()));
    TProjektData d;
    EXPECT_TRUE(d.LoadFromProject(store.get()));
    EXPECT_EQ(d, TProjektData());
}

TEST_F(NewProjectTest, PlannerLinesDateAndDefaultSettingsFile) {
    ProjectProgramSettings().Planer = {"Planner Ltd", "Budapest"};
    ProjectProgramSettings().InitDate = true;
    TProjektOptions preset(false);
    preset.NormalSectionStruct.ConnectionName0 = "$P-0";
    TOperatingMode winter;
    winter.Name = "Winter";
    winter.ID = 4;
    preset.OperatingModes.push_back(winter);
    preset.WriteSettingsFile(dir.filePath("default.tqn"));
    ProjectProgramSettings().DefaultOptionsFile = dir.filePath("default.tqn");

    auto store = NewRealProject();
    TProjektData d;
    ASSERT_TRUE(d.LoadFromProject(store.get()));
    EXPECT_EQ(d.Lists[TProjektData::Planer], ProjectProgramSettings().Planer);
    EXPECT_EQ(d.Date, QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    TProjektOptions o(false);
    ASSERT_TRUE(o.LoadFromProject(store.get()));
    ASSERT_EQ(o.OperatingModes.size(), 1u);
    // The options come from the settings file with the mode's id kept, not renumbered from 1.
    EXPECT_EQ(o.OperatingModes[0].Name, "Winter");
    EXPECT_EQ(o.OperatingModes[0].ID, 4);
}

TEST_F(NewProjectTest, SavingCreatesAMissingEntry) {
    auto store = NewProject();  // the store's own test records
    ASSERT_TRUE(store->FindFirstTable(TDataModuleForm::KindOptions, 0));
    store->MarkCurrentDeleted();
    ASSERT_TRUE(store->FindFirstTable(TDataModuleForm::KindProjectType, 0));
    store->MarkCurrentDeleted();
    store->CommitSessionStep();
    ASSERT_FALSE(store->FindFirstTable(TDataModuleForm::KindOptions, 0));

    // Loading without an entry changes nothing.
    TProjektOptions o(false);
    o.tOut = -20;
    // A missing entry is no refusal: the load returns true, and the save below may create the
    // entry.
    EXPECT_TRUE(o.LoadFromProject(store.get()));
    EXPECT_FLOAT_EQ(o.tOut, -20);
    TProjektData d;
    d.Date = "kept";
    EXPECT_TRUE(d.LoadFromProject(store.get()));
    EXPECT_EQ(d.Date, "kept");

    EXPECT_TRUE(o.SaveToProject(store.get(), true));
    EXPECT_TRUE(d.SaveToProject(store.get(), true));
    ASSERT_TRUE(store->FindFirstTable(TDataModuleForm::KindOptions, 0));
    EXPECT_EQ(CurrentBlob(*store), o.SaveToRecord());
    ASSERT_TRUE(store->FindFirstTable(TDataModuleForm::KindProjectType, 0));
    EXPECT_EQ(store->CurrentName(), "Brivola 2.0");
    EXPECT_EQ(CurrentBlob(*store), d.SaveToRecord());
    EXPECT_TRUE(store->CheckProjectType());
    QString caption;
    ASSERT_TRUE(store->GetUndoCaption(caption));
}

TEST_F(NewProjectTest, ARefusedRecordIsNeverOverwritten) {
    auto store = NewRealProject();
    const QByteArray newer = Hex("1000 0800 0400 0000C842 0000");  // version 16
    ASSERT_TRUE(store->FindFirstTable(TDataModuleForm::KindOptions, 0));
    WriteBlob(*store, newer);
    TProjektOptions o(false);
    o.tOut = -20;
    // The refused load leaves the values alone and is remembered by the object: the save that
    // follows returns false, shows its own message and leaves the newer record in the store.
    EXPECT_FALSE(o.LoadFromProject(store.get()));
    EXPECT_FLOAT_EQ(o.tOut, -20);
    EXPECT_FALSE(o.SaveToProject(store.get(), true));
    EXPECT_EQ(MessagesWith("version 16"), 1);
    EXPECT_EQ(MessagesWith("options kept"), 1);
    ASSERT_TRUE(store->FindFirstTable(TDataModuleForm::KindOptions, 0));
    EXPECT_EQ(CurrentBlob(*store), newer);
    // Once a record is read, saving works again.
    ASSERT_TRUE(o.LoadFromRecord(TProjektOptions(false).SaveToRecord()));
    EXPECT_TRUE(o.SaveToProject(store.get(), true));
}

TEST_F(NewProjectTest, ErrorMessagesCarryTheGroupPath) {
    auto store = NewRealProject();
    // The id returned is that of the innermost group; the message path is rebuilt from it up to
    // the root and ends with a separator.
    const int32_t group = store->CreateGroupPath(TDataModuleForm::KindSectionGroup, "House\\Floor 1", QChar('\\'));
    class Sink : public CalcMessageSink {
    public:
        QStringList paths;
        void AddError(int code, int16_t, int32_t, const QString&, const QString& path, const QString&, int16_t,
                      void*) override {
            paths << QString::number(code) + ":" + path;
        }
    } sink;
    THydraulic e;
    e.CalcErrors = THydraulic::ErrorPiece;
    e.AddCalcErrors(TDataModuleForm::KindSection, group, "S1", 0, "d", nullptr, store.get(), &sink);
    EXPECT_EQ(sink.paths, QStringList{"9:House\\Floor 1\\"});
}

// Operating modes: created, copied, renamed, deleted and applied across the sections of a project, each in
// one named store step that undoes as a whole; reused mode ids; the two tables of the mode editor.
#include "Itemstestsupport.h"
#include "platform/Exception.h"
#include "project/Operatingmode.h"
#include "project/Section.h"
#include "project/Stringgrid.h"

namespace {

// Holds one project with three stored sections next to live options. The mode functions change
// both the live options and the store, so the tests check each side: the options object directly,
// the stored records by loading them afresh or comparing their bytes.
class OperatingModeTest : public ItemsTest {
protected:
    void SetUp() override {
        ItemsTest::SetUp();
        // Three sections: a closed window with its opening open, an open window, a fan; one of them in a group.
        const int32_t group = store->CreateGroupPath(TNormalSection::GroupKind, "G", QLatin1Char('\n'));
        // The arguments give Closed and IsOpened: (1, 1), (0, 1) and (0, 0). Three different pairs
        // show a state that lands in the wrong section or field.
        AddSection("W1", THydraulic::Opening, 1, 1, 0);
        AddSection("W2", THydraulic::Opening, 0, 1, group);
        AddSection("F", THydraulic::Fan, 0, 0, 0);
        ASSERT_TRUE(options.SaveToProject(store.get(), false));
    }

    // Remembers the owner under the section's name, because entries are found by kind, owner and
    // name; the names must therefore differ even between groups.
    void AddSection(const QString& name, int16_t type, int16_t closed, int16_t opened, int32_t owner) {
        TNormalSection s;
        s.SetName(name);
        s.Hydraulic.Type = type;
        s.Hydraulic.Closed = closed;
        s.Hydraulic.IsOpened = opened;
        owners[name] = owner;
        Store(s, TNormalSection::ItemKind, owner);
    }

    // A name without an entry in owners is looked up in the root, as value() then gives 0. A
    // failed load is recorded as a test failure, but the test goes on.
    TNormalSection Section(const QString& name) {
        TNormalSection s;
        EXPECT_TRUE(Load(s, TNormalSection::ItemKind, name, owners.value(name)));
        return s;
    }

    // Returns the raw bytes, not the parsed options, so that any difference in the stored record
    // shows; empty when the project has no options entry.
    QByteArray OptionsRecord() {
        if (!store->FindFirstTable(TDataModuleForm::KindOptions, 0)) return QByteArray();
        MyMemoryStream s;
        store->ReadTable(s);
        return s.Data();
    }

    QString LastCaption() {
        QString caption;
        store->GetUndoCaption(caption);
        return caption;
    }

    QHash<QString, int32_t> owners;
};

}  // namespace

TEST_F(OperatingModeTest, NewModeTakesEachSectionsStateInOneStepThatUndoes) {
    const QByteArray optionsBefore = OptionsRecord();
    const size_t steps = store->UndoList().size();
    // With an empty source name, each section's present state becomes its state in the new mode.
    ASSERT_TRUE(CreateOperatingMode(options, *store, QString(), "Winter"));
    EXPECT_FALSE(store->IsStepOpen());
    EXPECT_EQ(store->UndoList().size(), steps + 1);
    EXPECT_EQ(LastCaption(), "Create mode Winter");
    ASSERT_EQ(options.OperatingModes.size(), 1u);
    EXPECT_EQ(options.OperatingModes[0].ID, 1);
    EXPECT_TRUE(options.OperatingModes[0].Temperatures.empty());

    // A state reads {mode id, Closed, IsOpened}: W1 with closed 1 and opened 1 gets {1, 1, 1}, W2
    // gets {1, 0, 1}.
    EXPECT_EQ(Section("W1").OperatingModes, (std::vector<TSectionOperatingMode>{{1, 1, 1}}));
    EXPECT_EQ(Section("W2").OperatingModes, (std::vector<TSectionOperatingMode>{{1, 0, 1}}));
    EXPECT_EQ(Section("F").OperatingModes, (std::vector<TSectionOperatingMode>{{1, 0, 0}}));
    TProjektOptions stored(false);
    ASSERT_TRUE(stored.LoadFromProject(store.get()));
    ASSERT_EQ(stored.OperatingModes.size(), 1u);
    EXPECT_EQ(stored.OperatingModes[0].Name, "Winter");

    // One undo must bring back the options record and all three sections together, as they were
    // written in one step.
    ASSERT_TRUE(store->UndoStep());
    EXPECT_EQ(OptionsRecord(), optionsBefore);
    for (const char* name : {"W1", "W2", "F"}) EXPECT_TRUE(Section(name).OperatingModes.empty()) << name;
}

TEST_F(OperatingModeTest, CopyGivesStatesOnlyWhereTheSourceHasOne) {
    ASSERT_TRUE(CreateOperatingMode(options, *store, QString(), "A"));
    TNormalSection f = Section("F");
    // The save is given no owner, so the section's entry is made current first.
    ASSERT_TRUE(store->FindTable(TNormalSection::ItemKind, 0, "F"));
    f.OperatingModes.clear();
    ASSERT_TRUE(f.SaveToProject(*store));

    ASSERT_TRUE(CreateOperatingMode(options, *store, "A", "B"));
    EXPECT_EQ(options.OperatingModes.back().ID, 2);
    // B gets id 2 and copies each state of A: {1, 1, 1} is joined by {2, 1, 1}. F has none for A
    // and stays empty.
    EXPECT_EQ(Section("W1").OperatingModes, (std::vector<TSectionOperatingMode>{{1, 1, 1}, {2, 1, 1}}));
    EXPECT_TRUE(Section("F").OperatingModes.empty());

    // A source name of no mode: the mode is made, no section gets a state.
    ASSERT_TRUE(CreateOperatingMode(options, *store, "nothing", "C"));
    // Two states, from A and B; C added none.
    EXPECT_EQ(Section("W2").OperatingModes.size(), 2u);
}

TEST_F(OperatingModeTest, RenameWritesOnlyTheOptions) {
    ASSERT_TRUE(CreateOperatingMode(options, *store, QString(), "A"));
    // Sections refer to a mode by its id, which a rename keeps, so their records need not be
    // written.
    const QByteArray w1 = Blob(TNormalSection::ItemKind, "W1");
    EXPECT_FALSE(RenameOperatingMode(options, *store, "none", "B"));
    ASSERT_TRUE(RenameOperatingMode(options, *store, "A", "B"));
    EXPECT_EQ(LastCaption(), "Rename mode A->B");
    EXPECT_EQ(options.FindOperatingModeId("B"), 1);
    TProjektOptions stored(false);
    ASSERT_TRUE(stored.LoadFromProject(store.get()));
    EXPECT_EQ(stored.OperatingModes.at(0).Name, "B");
    EXPECT_EQ(Blob(TNormalSection::ItemKind, "W1"), w1);
}

TEST_F(OperatingModeTest, DeleteRemovesStatesAndAReusedIdStartsClean) {
    ASSERT_TRUE(CreateOperatingMode(options, *store, QString(), "A"));
    ASSERT_TRUE(CreateOperatingMode(options, *store, QString(), "B"));
    EXPECT_FALSE(DeleteOperatingMode(options, *store, "none"));
    const size_t steps = store->UndoList().size();
    ASSERT_TRUE(DeleteOperatingMode(options, *store, "B"));
    EXPECT_EQ(store->UndoList().size(), steps + 1);
    EXPECT_EQ(LastCaption(), "Delete mode B");
    EXPECT_EQ(Section("W1").FindOperatingMode(2), nullptr);

    // A section that still holds a state of id 2 (pasted from another project): the next new mode gets
    // id 2 again and must not inherit that state.
    TNormalSection pasted;
    pasted.SetName("P");
    pasted.Hydraulic.Type = THydraulic::Fan;
    pasted.OperatingModes = {{2, 1, 0}};
    owners["P"] = 0;
    Store(pasted, TNormalSection::ItemKind);
    // P has no state for A, so nothing is copied over its old {2, 1, 0}; that state has to be
    // removed, or P would have one in C that nobody set.
    ASSERT_TRUE(CreateOperatingMode(options, *store, "A", "C"));
    EXPECT_EQ(options.FindOperatingModeId("C"), 2);
    EXPECT_EQ(Section("P").FindOperatingMode(2), nullptr);
    ASSERT_TRUE(CreateOperatingMode(options, *store, "nothing", "D"));  // a source of no mode drops them too
    EXPECT_EQ(Section("W1").FindOperatingMode(3), nullptr);
}

TEST_F(OperatingModeTest, ApplyingSetsTemperaturesAndStatesAndStoresTheOptions) {
    ASSERT_TRUE(CreateOperatingMode(options, *store, QString(), "Summer"));
    options.TemperatureSymbols.push_back(TTemperatureSymbol("Attic", 5));
    // The pointer leads into the options' list of modes, so it is used before another mode is
    // added.
    TOperatingMode* mode = options.FindOperatingMode(1);
    mode->AddTemperature(TTemperatureSymbol(TProjektOptions::StandardTemperatureModeName(0), 25));
    // Each section's state in the mode differs from its present state.
    for (const char* name : {"W1", "W2"}) {
        TNormalSection s = Section(name);
        s.OperatingModes = {{1, 0, 0}};
        ASSERT_TRUE(store->FindTable(TNormalSection::ItemKind, owners.value(name), name));
        ASSERT_TRUE(s.SaveToProject(*store));
    }
    const float heated = options.tHeatedRoom;

    const size_t steps = store->UndoList().size();
    ASSERT_TRUE(SetOperatingMode(options, *store, "Summer"));
    EXPECT_EQ(store->UndoList().size(), steps + 1);
    EXPECT_EQ(LastCaption(), "Set mode Summer");
    // Standard name 0 stands for tOut, so the mode's 25 goes there. The heated room and Attic have
    // no value in the mode and keep theirs.
    EXPECT_FLOAT_EQ(options.tOut, 25);
    EXPECT_FLOAT_EQ(options.tHeatedRoom, heated);
    EXPECT_FLOAT_EQ(options.TemperatureSymbols[0].Value, 5);
    TNormalSection w1 = Section("W1");
    EXPECT_EQ(w1.Hydraulic.Closed, 0);
    EXPECT_EQ(w1.Hydraulic.IsOpened, 0);
    // The applied temperatures are in the options record of the same step.
    TProjektOptions stored(false);
    ASSERT_TRUE(stored.LoadFromProject(store.get()));
    EXPECT_FLOAT_EQ(stored.tOut, 25);
    ASSERT_TRUE(store->UndoStep());
    ASSERT_TRUE(stored.LoadFromProject(store.get()));
    // The undo acts on the stored records, hence the options are loaded again: tOut is back at -15
    // and W1 is closed again.
    EXPECT_FLOAT_EQ(stored.tOut, -15);
    EXPECT_EQ(Section("W1").Hydraulic.Closed, 1);

    // A mode that no section knows changes the temperatures and writes no section.
    ASSERT_TRUE(CreateOperatingMode(options, *store, "nothing", "Empty"));
    const QByteArray w2 = Blob(TNormalSection::ItemKind, "W2", owners.value("W2"));
    EXPECT_TRUE(SetOperatingMode(options, *store, "Empty"));
    EXPECT_EQ(Blob(TNormalSection::ItemKind, "W2", owners.value("W2")), w2);
    EXPECT_FALSE(SetOperatingMode(options, *store, "none"));
    EXPECT_FALSE(store->IsStepOpen());
}

TEST_F(OperatingModeTest, UnreadableSectionsAreLeftAsStoredAndExceptionsCloseTheStep) {
    const QByteArray newer = Hex("3800 0000");  // version 56, from a newer program
    PutBlob(TNormalSection::ItemKind, "N", newer);
    // A section that cannot be read is skipped, while the others still get their state and the
    // call succeeds.
    ASSERT_TRUE(CreateOperatingMode(options, *store, QString(), "A"));
    EXPECT_EQ(Blob(TNormalSection::ItemKind, "N"), newer);
    EXPECT_EQ(Section("W1").OperatingModes.size(), 1u);

    // The message about the unreadable section fails: the exception ends the operation, never the step.
    MessageBoxHandler previous = SetMessageBoxHandler([](const QString&, const QString&, int) -> int {
        throw Exception("message failed");
    });
    // EXPECT_THROW lets the test go on after a failure, so the previous handler is put back in any
    // case.
    EXPECT_THROW(DeleteOperatingMode(options, *store, "A"), Exception);
    SetMessageBoxHandler(previous);
    EXPECT_FALSE(store->IsStepOpen());
    EXPECT_EQ(Blob(TNormalSection::ItemKind, "N"), newer);
}

TEST_F(OperatingModeTest, EditorTables) {
    ASSERT_TRUE(CreateOperatingMode(options, *store, QString(), "A"));
    options.TemperatureSymbols.push_back(TTemperatureSymbol("Attic", 5.5f));
    options.FindOperatingMode(1)->AddTemperature(TTemperatureSymbol("Attic", 7.25f));

    TStringGrid temps(2, 0);
    ModeTemperatureRows(options, 1, temps, ModeRows::Show);
    // One title row, six standard temperatures and Attic make 8 rows, so row r belongs to
    // Temperatures[r - 1] after the table is taken back.
    ASSERT_EQ(temps.RowCount(), 8);
    EXPECT_EQ(temps.Cell(0, 1), "tk");
    // The mode has no value for this row, so the options' tOut is shown; Attic has one, so its
    // 7.25 goes before the options' 5.5.
    EXPECT_EQ(temps.Cell(1, 1), "-15");
    EXPECT_EQ(temps.Cell(0, 7), "Attic");
    EXPECT_EQ(temps.Cell(1, 7), "7.25");

    temps.SetCell(1, 1, "2,5");
    temps.SetCell(1, 2, "abc");  // not a number: the current value stands
    ModeTemperatureRows(options, 1, temps, ModeRows::TakeBack);
    const TOperatingMode* mode = options.FindOperatingMode(1);
    // Taking back gives the mode a value for every row, 7 in all, where it held only Attic before.
    ASSERT_EQ(mode->Temperatures.size(), 7u);
    EXPECT_FLOAT_EQ(mode->Temperatures[0].Value, 2.5f);
    EXPECT_EQ(mode->Temperatures[1].Name, TProjektOptions::StandardTemperatureModeName(1));
    EXPECT_FLOAT_EQ(mode->Temperatures[1].Value, options.tHeatedRoom);
    EXPECT_FLOAT_EQ(mode->Temperatures[6].Value, 7.25f);

    TStringGrid sections(4, 0);
    SectionModeRows(*store, 1, sections, 50, 51, ModeRows::Show);
    ASSERT_EQ(sections.RowCount(), 4);
    int w2Row = -1;
    for (int r = 1; r < 4; ++r)
        if (sections.Cell(1, r) == "W2") w2Row = r;
    ASSERT_GT(w2Row, 0);
    EXPECT_EQ(sections.Cell(0, w2Row), "G");
    EXPECT_EQ(sections.Cell(3, w2Row), "1");
    // Column 2 is Closed and column 3 IsOpened; just W2's Closed changes, from 0 to 1.
    sections.SetCell(2, w2Row, "1");
    const QByteArray w1 = Blob(TNormalSection::ItemKind, "W1");
    SectionModeRows(*store, 1, sections, 50, 51, ModeRows::TakeBack);
    EXPECT_EQ(Section("W2").FindOperatingMode(1)->Closed, 1);
    EXPECT_EQ(Blob(TNormalSection::ItemKind, "W1"), w1);  // unchanged rows are not stored again
}

TEST_F(OperatingModeTest, OptionsOfANewerProgramAreNeitherOverwrittenNorLeftBehind) {
    ASSERT_TRUE(CreateOperatingMode(options, *store, QString(), "A"));
    // The live options were read from a record this program refuses: it must not be overwritten.
    const QByteArray stored = OptionsRecord();
    EXPECT_FALSE(options.LoadFromRecord(Hex("1000 0000")));
    ASSERT_TRUE(options.RecordRefused());
    // The list is set by hand so that the calls below find mode A and fail only because the
    // options cannot be saved.
    options.OperatingModes = {TOperatingMode{"A", 1, {}}};

    EXPECT_FALSE(CreateOperatingMode(options, *store, QString(), "B"));
    // After the failure the live list holds no B, in step with the stored record.
    EXPECT_EQ(options.OperatingModes.size(), 1u);
    EXPECT_FALSE(RenameOperatingMode(options, *store, "A", "C"));
    EXPECT_EQ(options.OperatingModes[0].Name, "A");
    EXPECT_FALSE(DeleteOperatingMode(options, *store, "A"));
    EXPECT_EQ(options.OperatingModes.size(), 1u);
    // Deleting had to take this state out as well; with the options not stored, it stays.
    EXPECT_EQ(Section("W1").OperatingModes.size(), 1u);
    // Applying cannot write the options either: the temperatures are set back and no section changes.
    options.OperatingModes[0].AddTemperature(TTemperatureSymbol(TProjektOptions::StandardTemperatureModeName(0), 30));
    TNormalSection w1 = Section("W1");
    // The state now differs from the section's own Closed of 1, so applying the mode by mistake
    // would change W1's record.
    w1.OperatingModes[0].Closed = 0;
    ASSERT_TRUE(store->FindTable(TNormalSection::ItemKind, 0, "W1"));
    ASSERT_TRUE(w1.SaveToProject(*store));
    const QByteArray w1Blob = Blob(TNormalSection::ItemKind, "W1");
    EXPECT_FALSE(SetOperatingMode(options, *store, "A"));
    EXPECT_FLOAT_EQ(options.tOut, -15);
    EXPECT_EQ(Blob(TNormalSection::ItemKind, "W1"), w1Blob);
    EXPECT_EQ(OptionsRecord(), stored);
    EXPECT_FALSE(store->IsStepOpen());
}

TEST_F(OperatingModeTest, NamesInUseAndEmptyNamesAreRefused) {
    ASSERT_TRUE(CreateOperatingMode(options, *store, QString(), "A"));
    ASSERT_TRUE(CreateOperatingMode(options, *store, QString(), "B"));
    const QByteArray stored = OptionsRecord();
    const size_t steps = store->UndoList().size();
    // A refused name adds no undo step and leaves list and record as they were: duplicates and
    // empty names, for create and rename alike.
    EXPECT_FALSE(CreateOperatingMode(options, *store, QString(), "A"));
    EXPECT_FALSE(CreateOperatingMode(options, *store, "A", ""));
    EXPECT_FALSE(RenameOperatingMode(options, *store, "B", "A"));
    EXPECT_FALSE(RenameOperatingMode(options, *store, "B", ""));
    EXPECT_EQ(options.OperatingModes.size(), 2u);
    EXPECT_EQ(options.OperatingModes[1].Name, "B");
    EXPECT_EQ(OptionsRecord(), stored);
    EXPECT_EQ(store->UndoList().size(), steps);
    EXPECT_TRUE(RenameOperatingMode(options, *store, "B", "b"));  // names compare case-sensitively
}

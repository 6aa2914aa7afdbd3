// The main window: start-up with given command lines and settings, the state table of menus and tool bar,
// project commands on temporary files with scripted answers and file choices, shut-down.
#include "app/Main.h"

#include "app/Apptest.h"
#include "foundation/Mymemorystream.h"
#include "testsupport.h"
#include "app/Debugflags.h"
#include "app/Globals.h"
#include "results/ui/Report.h"
#include "app/Programfiles.h"
#include "app/Programoptions.h"
#include "app/Projectsession.h"
#include "app/Splash.h"
#include "app/Startup.h"
#include "calc/Networklog.h"
#include "devicedb/Devicedbset.h"
#include "devicedb/Mydevicedb.h"
#include "devicedb/ui/Devicedatabase.h"
#include "foundation/Listheaderformat.h"
#include "foundation/ui/Listheader.h"
#include "windows/ChildWin.h"
#include "foundation/Vqlanguages.h"
#include "foundation/ui/Baseui.h"
#include "foundation/ui/Helpwindow.h"
#include "platform/Exception.h"
#include "platform/Messagebox.h"
#include "project/Myprojektdb.h"
#include "project/Projektdata.h"
#include "project/Projektoptions.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QDesktopServices>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QStandardPaths>
#include <QTemporaryDir>
#include "testsupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// A clock that moves only when the wait pauses; every 3 s of its time it ticks the splash's slide show.
class FakeClock : public TStartupClock {
public:
    // Sets the time back but not the pause count, which goes on adding up over several starts.
    void Start() override { now = 0; }
    qint64 ElapsedMs() const override { return now; }
    void Pause(int ms) override {
        now += ms;
        ++pauses;
        // The hook runs before the tick, and SplashForm is looked at only afterwards, so a hook
        // can click the splash at a chosen time.
        if (onPause) onPause(now);
        // The tick needs the time to land exactly on a multiple of 3000. Steps of 100 ms do so
        // after 30 pauses; steps of 70 ms would first do so at 21000.
        if (SplashForm && now % 3000 == 0) SplashForm->TimerBeep();
    }
    qint64 now = 0;
    int pauses = 0;
    std::function<void(qint64)> onPause;
};

// The language files lie in the build tree. The macro has to be a string literal, since it is
// joined with the text after it at compile time.
QString BinaryDirLanguage(const char* name) { return QStringLiteral(VISTREL_BINARY_DIR "/languages/") + name; }

// Gives empty bytes when the file cannot be opened, so a file that does not exist and an empty one
// look the same to the caller.
QByteArray Bytes(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs a real main window against a cleared registry, an emptied per-user folder, a fake clock and
// scripted message boxes. A test usually makes its projects first, then calls Start, and checks
// the window, the recorded messages and the files. Globals that SetUp does not reset, such as
// DebugFlagText and the program folder, must be put back by the test that changes them.
class MainFormTest : public ::testing::Test {
protected:
    // The registry and data folder are cleared here as well as in TearDown, so that remains of an
    // aborted run cannot change a start-up. The language object has to exist before a window is
    // made, because the window takes its texts from it.
    void SetUp() override {
        ClearRegistry();
        QDir(DataFolder()).removeRecursively();
        languages = std::make_unique<TVQLanguages>();
        TMainForm::OnlineCheck = nullptr;
    }
    void TearDown() override {
        // The window goes first, while the languages, the clock and the scripted boxes are still
        // there. Its destructor still writes settings such as Maximized, so the registry can be
        // cleared only after it.
        form.reset();
        // A window that ran its start-up wait has already deleted the splash and cleared the
        // pointer; deleting null does nothing. This catches a test that stopped in between.
        delete SplashForm;
        SplashForm = nullptr;
        TMainForm::OnlineCheck = nullptr;
        languages.reset();
        QDir(DataFolder()).removeRecursively();
        ClearRegistry();
    }
    static QString DataFolder() {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Tarvoni";
    }
    // The new window is constructed before the old one in the pointer is destroyed. A test that
    // starts a second window must therefore call form.reset() first, or two main windows would
    // exist at once and share the globals.
    TMainForm& Start(const QStringList& args = {}) {
        form = std::make_unique<TMainForm>(TMainFormStart{args, &clock});
        return *form;
    }
    // A new project file made through the store, as the new-project command makes one.
    QString MakeProject(const QString& name) {
        const QString file = dir.filePath(name);
        {
            // The inner block ends the store before the path is returned. A store that is still
            // alive holds its project, as the delete test shows with "held.kvo".
            TDataModuleForm store(dir.path(), name, true);
        }
        EXPECT_TRUE(QFileInfo::exists(file));
        return file;
    }
    static void Change(const QString& itemName) {
        // A failed ASSERT leaves this helper only, not the test that called it. Creating one
        // section item is the smallest change that makes the project modified.
        ASSERT_NE(OpenProjectStore(), nullptr);
        OpenProjectStore()->CreateTableItem(TDataModuleForm::KindSection, 0, itemName);
    }
    static QStringList Texts(const ScriptedMessageBoxes& boxes) {
        QStringList out;
        for (const auto& m : boxes.Messages()) out << m.text;
        return out;
    }

    std::unique_ptr<TVQLanguages> languages;
    std::unique_ptr<TMainForm> form;
    FakeClock clock;
    // Takes the place of real message boxes for the whole test: it records each message and gives
    // the queued answers in order. Without it a message would wait for a user.
    ScriptedMessageBoxes boxes;
    // Holds the project files and the redirected program folder; it is removed with the fixture
    // object, after TearDown has destroyed the window.
    QTemporaryDir dir;
};

struct Visible {
    bool open;
    bool net;
};
}  // namespace

// The base state: no arguments but the switch that leaves out the online check. No project, no
// debug window, no test commands, an empty device database and no message.
TEST_F(MainFormTest, PlainStartIsTheNoProjectState) {
    TMainForm& f = Start({"-N"});
    EXPECT_EQ(TMainForm::Instance(), &f);
    EXPECT_EQ(f.windowTitle(), LangText("IDS_PRGTITLEBrivola"));
    EXPECT_EQ(ProgramTitle, QStringLiteral("Vistrel"));
    EXPECT_FALSE(f.ProjectOpen);
    EXPECT_EQ(f.Project(), nullptr);
    EXPECT_EQ(f.DebugForm, nullptr);
    EXPECT_FALSE(f.TestMenuItem->isVisible());
    EXPECT_FALSE(f.PointGenerateMenuItem->isVisible());
    // Of the low five bits the first four must be set and the fifth clear; the mask leaves higher
    // bits out of the check.
    EXPECT_EQ(ReportPrintOptions & 0x1F, 0x0Fu);
    // Device database created empty in the per-user folder.
    EXPECT_EQ(f.DatabaseFolder, DataFolder() + "/Pelmarindax/");
    ASSERT_NE(DeviceStore, nullptr);
    EXPECT_TRUE(QFileInfo::exists(f.DatabaseFolder + "Pelmarindax.wyx"));
    EXPECT_EQ(f.OpenDialog.filter, LangText("Pelmarindax.wyxPROJEKTFILTERS"));
    EXPECT_TRUE(boxes.Messages().empty());
    // Translated captions from the language file.
    EXPECT_EQ(f.NewProjekt->text(), QStringLiteral("Ú&j projekt..."));
    EXPECT_EQ(f.FileGroup->title(), QStringLiteral("&Fájl"));
}

// With two project paths on the command line the second one ends up open, and its path is the last
// debug message; the first leaves no message. The registry was cleared, so the text of the -D
// switch takes effect.
TEST_F(MainFormTest, DebugSwitchWithStartFlagAndTwoProjects) {
    MakeProject("first.kvo");
    const QString second = MakeProject("second.kvo");
    TMainForm& f = Start({"-DStart=1", dir.filePath("first.kvo"), second, "-N"});
    ASSERT_NE(f.DebugForm, nullptr);
    QListWidget* flags = f.DebugForm->FlagsList();
    ASSERT_GE(flags->count(), 1);
    EXPECT_EQ(flags->item(0)->text(), QStringLiteral("Start"));
    EXPECT_EQ(flags->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(f.DebugForm->MessagesText(),
              QStringList({"Before User Init", "After User Init", "Befor DeviceDB open", "After DeviceDB open", second})
                  .join('\n'));
    // The first lookup of TestMenuItem added it, switched off, and stored the text.
    EXPECT_EQ(DebugFlagText, QStringLiteral("Start=1;TestMenuItem=0"));
    Registry reg;
    OpenProgramKey(reg);
    // The stored text and the global must agree, including the entry that a lookup added.
    EXPECT_EQ(reg.ReadString("DebugFlags"), DebugFlagText);
    EXPECT_TRUE(f.ProjectOpen);
    EXPECT_EQ(f.ProjectFileName(), second);
    EXPECT_EQ(f.windowTitle(), ProgramTitle + " - " + second);
    // The calculation reads its log switches through the main window.
    EXPECT_TRUE(CalcDebugFlagIsSet("Start"));
    // Asking for an unknown flag answers false and also adds it: the text grows by ";Matrix=0",
    // which the next check looks for.
    EXPECT_FALSE(CalcDebugFlagIsSet("Matrix"));
    EXPECT_TRUE(DebugFlagText.endsWith(";Matrix=0"));
    // Without a main window the calculation's lookup must answer false and not reach into the
    // destroyed one.
    form.reset();
    EXPECT_FALSE(CalcDebugFlagIsSet("Start"));
    // SetUp does not reset this global, so the flags would reach the next test's window.
    DebugFlagText.clear();
}

// A stored value, even an empty one, wins over the -D switch. That is the difference from the test
// before, where no value existed and the same kind of switch opened the debug window.
TEST_F(MainFormTest, AnEmptyRegistryValueSwitchesDebuggingOff) {
    {
        Registry reg;
        OpenProgramKey(reg);
        reg.WriteString("DebugFlags", "");
    }
    TMainForm& f = Start({"-DStart=1;TestMenuItem=1", "-N"});
    EXPECT_EQ(f.DebugForm, nullptr);
    EXPECT_TRUE(DebugFlagText.isEmpty());
    EXPECT_FALSE(f.DebugFlagIsSet("Start"));
    EXPECT_FALSE(f.TestMenuItem->isVisible());
    Registry reg;
    OpenProgramKey(reg);
    EXPECT_EQ(reg.ReadString("DebugFlags"), QString());  // nothing written
}

TEST_F(MainFormTest, TickingAFlagInTheWindowTakesEffectAndIsStored) {
    {
        Registry reg;
        OpenProgramKey(reg);
        // Start stands twice on purpose, with different values, to show which entry is read and
        // which is changed.
        reg.WriteString("DebugFlags", "Start=0;TestMenuItem=1;Start=1");
    }
    TMainForm& f = Start({"-N"});
    ASSERT_NE(f.DebugForm, nullptr);
    EXPECT_TRUE(f.TestMenuItem->isVisible());
    EXPECT_FALSE(f.DebugFlagIsSet("Start"));  // the first entry decides
    // Setting the check state by code raises the same signal as a click. The first Start goes from
    // 0 to 1 and the second stays as it was, so three entries are stored again, now each with its
    // ";".
    f.DebugForm->FlagsList()->item(0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(f.DebugFlagIsSet("Start"));
    Registry reg;
    OpenProgramKey(reg);
    EXPECT_EQ(reg.ReadString("DebugFlags"), QStringLiteral("Start=1;TestMenuItem=1;Start=1;"));
    // Hiding the window ends its messages; lookups go on.
    f.DebugForm->hide();
    EXPECT_EQ(f.DebugForm, nullptr);
    // DebugForm is null by now, so the call has to return quietly.
    f.DebugMessage("after", "Start");
    EXPECT_TRUE(f.DebugFlagIsSet("Start"));
    DebugFlagText.clear();
}

// The hidden test command is made visible through its flag and then triggered. Each of the seven
// files must be well-formed XML with a Titles root that has content.
TEST_F(MainFormTest, TestCommandWritesTheSevenColumnTemplates) {
    {
        Registry reg;
        OpenProgramKey(reg);
        reg.WriteString("DebugFlags", "TestMenuItem=1;");
    }
    TMainForm& f = Start({"-N"});
    ASSERT_TRUE(f.TestMenuItem->isVisible());
    const QString previous = QDir::currentPath();
    // The command writes into the current folder. It is pointed at the temporary folder for the
    // one call and put back at once, so that no other test runs in a folder that is later removed.
    QDir::setCurrent(dir.path());
    f.TestMenuItem->trigger();
    QDir::setCurrent(previous);
    EXPECT_TRUE(boxes.Messages().empty());
    for (const char* name : {"usedmate.xml", "resistit.xml", "ErrorTitle.xml", "SECTLIST.xml", "BV_SectionItem.xml",
                             "BV_NetworkSections.xml", "BV_NetworkPoints.xml"}) {
        QDomDocument doc;
        // The explicit cast works both for a plain bool and for a result type whose conversion to
        // bool is explicit.
        ASSERT_TRUE(bool(doc.setContent(Bytes(dir.filePath(name))))) << name;
        EXPECT_EQ(doc.documentElement().tagName(), QStringLiteral("Titles")) << name;
        EXPECT_TRUE(doc.documentElement().hasChildNodes()) << name;
    }
    DebugFlagText.clear();
}

// OnlineCheck is a static hook, so it outlives the window. It refers to a local counter here, and
// TearDown clears it before another test can call it.
TEST_F(MainFormTest, OnlineCheckRunsUnlessSwitchedOff) {
    int checks = 0;
    TMainForm::OnlineCheck = [&](TMainForm&) { ++checks; };
    // The switch counts in either letter case; each window is destroyed before the next is made.
    for (const char* sw : {"-N", "-n"}) {
        Start({sw});
        form.reset();
    }
    EXPECT_EQ(checks, 0);
    Start({"/N"});  // an absolute path here, not a switch: the check runs (and the "project" is missing)
    EXPECT_EQ(checks, 1);
    EXPECT_FALSE(form->ProjectOpen);
    EXPECT_EQ(boxes.Messages().size(), 1u);
    // A failing check is reported; start-up goes on.
    form.reset();
    // The hook throws during start-up. The exception must not leave the constructor but become one
    // message with its text.
    TMainForm::OnlineCheck = [](TMainForm&) { throw Exception("offline"); };
    boxes.Clear();
    Start({});
    EXPECT_EQ(Texts(boxes), QStringList{"offline"});
}

// Two ways to fail: a path that does not exist, and a file that is no project. Either gives
// exactly one message and leaves the window without a project.
TEST_F(MainFormTest, AProjectThatCannotBeOpenedIsReportedAndStartUpGoesOn) {
    const QString missing = dir.filePath("missing.kvo");
    TMainForm& f = Start({missing, "-N"});
    EXPECT_FALSE(f.ProjectOpen);
    ASSERT_EQ(boxes.Messages().size(), 1u);
    form.reset();
    boxes.Clear();
    const QString text = dir.filePath("text.kvo");
    {
        QFile t(text);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write("just some text, no project");
    }
    Start({text, "-N"});
    EXPECT_FALSE(form->ProjectOpen);
    EXPECT_EQ(boxes.Messages().size(), 1u) << Texts(boxes).join(" | ").toStdString();
    // The failed open must not have written to the file.
    EXPECT_EQ(Bytes(text), QByteArray("just some text, no project"));
}

TEST_F(MainFormTest, ADamagedDeviceDatabaseIsReportedAndTheProgramGoesOn) {
    // The same folder that the plain start creates. It is filled before the window exists, so
    // start-up finds a database it cannot read.
    const QString folder = DataFolder() + "/Pelmarindax/";
    QDir().mkpath(folder);
    {
        QFile db(folder + "Pelmarindax.wyx");
        ASSERT_TRUE(db.open(QIODevice::WriteOnly));
        db.write("garbage instead of a device database");
    }
    TMainForm& f = Start({"-N"});
    EXPECT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].flags, MessageBoxFlags::IconWarning);
    ASSERT_NE(DeviceStore, nullptr);
    // The store object still exists, so code that uses it must ask IsUsable and not only test for
    // null. Commands that need no devices, such as a new project, stay enabled.
    EXPECT_FALSE(DeviceStore->IsUsable());
    EXPECT_TRUE(f.NewProjekt->isEnabled());
}

TEST_F(MainFormTest, ADamagedLanguageFileIsReportedOnceAndTheOthersAreUsed) {
    // The program folder is redirected before Start, since the language files are read during
    // start-up. One good file is copied in beside the broken one, so a usable language remains.
    SetProgramFilesForTest(dir.path(), "vistrel");
    QDir(dir.path()).mkpath("languages");
    ASSERT_TRUE(QFile::copy(BinaryDirLanguage("Magyar.xml"), dir.filePath("languages/Magyar.xml")));
    {
        QFile broken(dir.filePath("languages/Broken.xml"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        // The text stops inside a tag, so it cannot be parsed as XML.
        broken.write("<Language id=\"Broken\"><strings><item id=");
    }
    TMainForm& f = Start({"-N"});
    // Put back before the first ASSERT, because a failing ASSERT would leave the test and TearDown
    // does not reset the folder.
    SetProgramFilesForTest(QString(), QString());
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_TRUE(boxes.Messages()[0].text.contains("Broken.xml"));
    EXPECT_EQ(TVQLanguages::Instance->GetLanguage(), QStringLiteral("Magyar"));
    EXPECT_EQ(f.NewProjekt->text(), QStringLiteral("Ú&j projekt..."));
}

// Checks both directions: a window set back to normal stores false, and one that starts maximized
// and is left alone stores true. The value is written when the window is destroyed, hence the
// form.reset() before each reading.
TEST_F(MainFormTest, MaximizedIsRestoredAndWrittenAtTheEnd) {
    {
        Registry reg;
        OpenProgramKey(reg);
        reg.WriteBool("Maximized", true);
    }
    Start({"-N"});
    EXPECT_TRUE(form->windowState().testFlag(Qt::WindowMaximized));
    form->setWindowState(Qt::WindowNoState);
    form.reset();
    Registry reg;
    OpenProgramKey(reg);
    EXPECT_FALSE(reg.ReadBool("Maximized"));
    reg.WriteBool("Maximized", true);
    // The key is closed while the next window reads and writes the registry, and opened again for
    // the check.
    reg.CloseKey();
    Start({"-N"});
    form.reset();
    OpenProgramKey(reg);
    EXPECT_TRUE(reg.ReadBool("Maximized"));
    // Destroying the window must also clear the global pointers to what it set up, so later code
    // sees null and not a dead object.
    EXPECT_EQ(DeviceStore, nullptr);
    EXPECT_EQ(TheProgramOptions, nullptr);
}

// The wait belongs to start-up: it runs inside Start and is over when Start returns. The splash is
// made by the test, but the main window deletes it and clears the pointer.
TEST_F(MainFormTest, SplashWaitWithoutSlidesEndsAfterThreeSecondsOrAtAClick) {
    SetProgramFilesForTest(dir.path(), "vistrel");
    ASSERT_TRUE(WritePicture(ProgramPictureFile(), 100, 60));
    SplashForm = new TLogoPictureForm();
    ASSERT_TRUE(SplashForm->Valid());
    Start({"-N"});
    EXPECT_EQ(SplashForm, nullptr);
    EXPECT_EQ(clock.now, 3000);
    form.reset();
    SplashForm = new TLogoPictureForm();
    clock.onPause = [](qint64 now) {
        // The hook compares with ==, so the steps of the wait must land exactly on 500. The clock
        // is set back to 0 by each start, which is why 500 comes round again after the first wait
        // ended at 3000.
        if (now == 500) SplashForm->OnClick();
    };
    Start({"-N"});
    EXPECT_EQ(clock.now, 500);
    form.reset();
    // Construction that took longer than 3 s: no wait at all.
    SplashForm = new TLogoPictureForm();
    clock.onPause = nullptr;
    clock.pauses = 0;
    // Reports 5000 ms at once, as if building the window had been slow. Start always passes the
    // fixture's own clock, so this window is made directly.
    struct SlowClock : FakeClock {
        qint64 ElapsedMs() const override { return 5000; }
    } slow;
    form = std::make_unique<TMainForm>(TMainFormStart{{"-N"}, &slow});
    EXPECT_EQ(slow.pauses, 0);
    EXPECT_EQ(SplashForm, nullptr);
    SetProgramFilesForTest(QString(), QString());
}

// The slide folder is named relative to the program folder. The clock ticks the show at 3, 6, 9
// and 12 s for the four slides, and the tick at 15 s ends the pass, which gives 15000.
TEST_F(MainFormTest, SplashWaitWithSlidesEndsAfterOnePass) {
    SetProgramFilesForTest(dir.path(), "vistrel");
    ASSERT_TRUE(WritePicture(ProgramPictureFile(), 100, 60));
    QDir(dir.path()).mkpath("show");
    for (const char* n : {"1.jpg", "2.jpg", "3.jpg", "4.jpg"})
        ASSERT_TRUE(WritePicture(dir.filePath(QStringLiteral("show/") + n), 50, 30));
    {
        Registry reg;
        OpenProgramSubKey(reg, "ProgramOptions");
        // Stored before the splash and the window are made, so both find it.
        reg.WriteString("SlideShowDir", "show");
    }
    SplashForm = new TLogoPictureForm();
    Start({"-N"});
    // Four slides 3 s apart, and the wait ends at the next tick after the last one.
    EXPECT_EQ(clock.now, 15000);
    EXPECT_EQ(SplashForm, nullptr);
    SetProgramFilesForTest(QString(), QString());
}

// Each row gives an action's visibility and enabling in three states, and one check function goes
// through all rows after each change of state. The commands are wired to empty handlers before the
// first check, so the wiring does not influence the result.
TEST_F(MainFormTest, StateTableInTheThreeStates) {
    const QString file = MakeProject("state.kvo");
    TMainForm& f = Start({"-N"});
    // Wire the commands of later parts so that only the state rules decide.
    for (QAction* a : {f.ProjektData, f.ProjektOptions, f.ListSection, f.CalculateAction, f.ErrorAction,
                       f.NetworkGraf, f.NetworkTable, f.RecalcEnabled, f.dpAction, f.DatabaseAction})
        f.WireCommand(a, [] {});
    // Both arrays are indexed by the state number handed to check: 0 no project, 1 project open, 2
    // network mode.
    struct Row {
        const char* what;
        QAction* action;
        bool visible[3];  // no project, open, network
        bool enabled[3];
    };
    // An enabled value beside a false visible one is not tested. ProjektData, for example, is
    // listed as enabled in state 0 but hidden there, so that true has no effect.
    const QList<Row> rows = {
        {"ProjektData", f.ProjektData, {false, true, true}, {true, true, true}},
        {"ProjektDataItem", f.ProjektDataItem, {false, true, true}, {false, true, false}},
        {"SaveAsProjekt", f.SaveAsProjekt, {false, true, true}, {false, true, true}},
        {"DeleteProjekt", f.DeleteProjekt, {true, false, false}, {true, false, false}},
        {"CloseProjekt", f.CloseProjekt, {true, true, true}, {false, true, true}},
        {"SaveProjekt", f.SaveProjekt, {true, true, true}, {false, false, false}},
        {"ListSection", f.ListSection, {true, true, false}, {false, true, false}},
        {"ListPoint", f.ListPoint, {false, false, false}, {false, false, false}},
        {"ListProducer", f.ListProducer, {false, false, false}, {false, false, false}},
        {"SummaAction", f.SummaAction, {false, false, false}, {false, false, false}},
        {"ErrorAction", f.ErrorAction, {true, true, true}, {false, true, true}},
        {"CalculateAction", f.CalculateAction, {true, true, true}, {false, true, true}},
        {"NetworkGraf", f.NetworkGraf, {false, false, true}, {false, false, true}},
        {"dpAction", f.dpAction, {false, false, true}, {false, false, true}},
        {"N7", f.N7, {true, true, false}, {true, true, true}},
        {"DatabaseAction", f.DatabaseAction, {true, false, false}, {true, false, false}},
        {"UsedMaterialsItem", f.UsedMaterialsItem->menuAction(), {false, false, false}, {true, true, true}},
        {"ToolsMenuGroup", f.ToolsMenuGroup->menuAction(), {false, true, false}, {false, true, false}},
        {"NetworkToolsMenuGroup", f.NetworkToolsMenuGroup->menuAction(), {false, false, true}, {true, true, true}},
        {"ProjektOptions", f.ProjektOptions, {false, true, true}, {false, true, false}},
        {"ChangeHydraulicElementsMenuItem", f.ChangeHydraulicElementsMenuItem, {false, false, false}, {false, false, false}},
    };
    auto check = [&](int state) {
        for (const Row& r : rows) {
            EXPECT_EQ(r.action->isVisible(), r.visible[state]) << r.what << " visible in state " << state;
            // A hidden action counts as disabled in Qt; only the visible ones are asked.
            if (r.visible[state]) {
                EXPECT_EQ(r.action->isEnabled(), r.enabled[state]) << r.what << " enabled in state " << state;
            }
        }
    };
    check(0);
    // OpenProject(true) takes its path from OpenDialog.fileName, so setting the name first opens a
    // project without a file dialog. OpenProject(false) closes it.
    f.OpenDialog.fileName = file;
    f.OpenProject(true);
    check(1);
    // The flag alone changes no action; UpdateActions has to follow it to bring menus and tool bar
    // in line.
    f.NetworkMode = true;
    f.UpdateActions();
    check(2);
    EXPECT_TRUE(f.CalculateAction->isChecked());
    f.OpenProject(false);  // closing leaves network mode
    EXPECT_FALSE(f.NetworkMode);
    check(0);
    // A change enables Save; the store reports it.
    f.OpenProject(true);
    Change("A");
    EXPECT_TRUE(f.SaveProjekt->isEnabled());
    // Saving takes the modified state away, and Save is disabled again without a call to
    // UpdateActions here.
    f.SaveProjektExecute();
    EXPECT_FALSE(f.SaveProjekt->isEnabled());
}

// A longer caption or one more button can push commands off the bar. This fails as soon as that
// happens in one of the languages or modes, with a project open so that the full set of commands
// shows.
TEST_F(MainFormTest, EveryToolBarCommandFitsTheDefaultWidthInBothLanguages) {
    const QString file = MakeProject("bar.kvo");
    TMainForm& f = Start({"-N"});
    // Button positions exist only once the window is shown and laid out.
    f.show();
    f.OpenDialog.fileName = file;
    f.OpenProject(true);
    for (const char* language : {"Magyar", "English"}) {
        TVQLanguages::Instance->SetLanguage(language);
        f.ApplyProgramOptions();
        // The third pass comes back from network mode, so buttons or separators left behind by it
        // would be found.
        for (const bool net : {false, true, false}) {
            f.NetworkMode = net;
            f.UpdateActions();
            // Lets the tool bar do its pending layout before its geometry is read.
            QApplication::processEvents();
            // No overflow button: every visible command has its own button, whole inside the bar.
            auto* overflow = f.ToolBar1->findChild<QToolButton*>("qt_toolbar_ext_button");
            EXPECT_FALSE(overflow && overflow->isVisible()) << language << " network mode " << net;
            // No empty group: never two separators side by side.
            bool lastWasSeparator = true;
            // The flag starts as true, so a separator at the very front counts as an empty group
            // too. Hidden actions are passed over: two separators with only hidden buttons between
            // them stand side by side for the user.
            for (QAction* a : f.ToolBar1->actions()) {
                if (!a->isVisible()) continue;
                EXPECT_FALSE(a->isSeparator() && lastWasSeparator) << "network mode " << net;
                lastWasSeparator = a->isSeparator();
            }
            for (QAction* a : f.ToolBar1->actions()) {
                if (a->isSeparator() || !a->isVisible()) continue;
                QWidget* button = f.ToolBar1->widgetForAction(a);
                ASSERT_NE(button, nullptr);
                EXPECT_TRUE(button->isVisible()) << language << " " << a->objectName().toStdString();
                // A button's geometry is relative to the bar, so it can be compared with the bar's
                // own rectangle.
                EXPECT_TRUE(f.ToolBar1->rect().contains(button->geometry()))
                    << language << " " << a->objectName().toStdString();
                EXPECT_FALSE(a->iconText().isEmpty()) << a->objectName().toStdString();
            }
        }
        // The calculate command also stands in the tools menu of either mode.
        EXPECT_TRUE(f.ToolsMenuGroup->actions().contains(f.CalculateAction));
        EXPECT_TRUE(f.NetworkToolsMenuGroup->actions().contains(f.CalculateAction));
    }
    // English was the last language of the loop, so these are the English texts; the caption on
    // the button is shorter than the tool tip.
    EXPECT_EQ(f.CalculateAction->iconText(), QStringLiteral("Calculate"));
    EXPECT_EQ(f.CalculateAction->toolTip(), QStringLiteral("Network calculation"));
    f.OpenProject(false);
}

// Setting the language alone does not change the window. ApplyProgramOptions renews the captions
// and writes the options, where false is stored as the text "0".
TEST_F(MainFormTest, ChangedProgramOptionsRetranslateAndAreSaved) {
    TMainForm& f = Start({"-N"});
    ASSERT_EQ(f.OpenProjekt->text(), QStringLiteral("&Projekt megnyitás..."));
    TVQLanguages::Instance->SetLanguage("English");
    TheProgramOptions->InitDate = false;
    f.ApplyProgramOptions();
    EXPECT_EQ(f.OpenProjekt->text(), QStringLiteral("&Open project..."));
    EXPECT_EQ(f.FileGroup->title(), QStringLiteral("&File"));
    Registry reg;
    OpenProgramSubKey(reg, "ProgramOptions");
    EXPECT_EQ(reg.ReadString("LanguageID"), QStringLiteral("English"));
    EXPECT_EQ(reg.ReadString("InitDate"), QStringLiteral("0"));
}

// Follows a language switch through three windows: the main one, an open catalogue and the open
// help page. The catalogue's texts are taken before and after the switch and then compared with a
// freshly made window.
TEST_F(MainFormTest, ALanguageSwitchReachesTheOpenCatalogueWindow) {
    const QString file = MakeProject("switch.kvo");
    TMainForm& f = Start({"-N"});
    f.OpenDialog.fileName = file;
    f.OpenProject(true);
    Change("W1");
    f.ListSection->trigger();
    ASSERT_EQ(f.MdiArea->subWindowList().size(), 1);
    auto* window = qobject_cast<TChildWinForm*>(f.MdiArea->subWindowList()[0]->widget());
    ASSERT_NE(window, nullptr);
    // Gathers the window title, the tree's root and every column title in one list. It reads the
    // live widgets on each call, so calling it twice gives the state before and after.
    const auto texts = [window] {
        QStringList out{window->windowTitle(), window->TreeView->topLevelItem(0)->text(0)};
        const TListHeaderFormat* format = window->ListHeader1->Format();
        for (short p = 0; p < format->ColumnCount; ++p) out << format->GetColumn(p)->TitleText(0);
        return out;
    };
    const QStringList hungarian = texts();
    ASSERT_EQ(window->RowCount(), 1);
    // Opens page 186 before the switch, so that there is an open page to be changed.
    ASSERT_TRUE(ShowHelp(186));
    TVQLanguages::Instance->SetLanguage("English");
    f.ApplyProgramOptions();
    const QStringList english = texts();
    EXPECT_EQ(english[0], QStringLiteral("Sections"));
    // Without this a window that was made with English texts from the start would pass as well.
    EXPECT_NE(english, hungarian);
    {
        // The same texts as a window opened in the new language.
        TChildWinForm fresh(nullptr, OpenProjectStore(), 10);
        QStringList expected{fresh.windowTitle(), fresh.TreeView->topLevelItem(0)->text(0)};
        for (short p = 0; p < fresh.ListHeader1->Format()->ColumnCount; ++p)
            expected << fresh.ListHeader1->Format()->GetColumn(p)->TitleText(0);
        EXPECT_EQ(english, expected);
    }
    EXPECT_EQ(window->RowCount(), 1);  // the rows are filled again under the new titles
    // The open help window shows the same page in the new language.
    ASSERT_NE(THelpWindow::Current(), nullptr);
    EXPECT_TRUE(THelpWindow::Current()->PageFile().endsWith("/help/en/186.html"))
        << THelpWindow::Current()->PageFile().toStdString();
    EXPECT_EQ(THelpWindow::Current()->BackButton->text(), QStringLiteral("Back"));
    // The help window is shared through Current(), and the F1 test reads the same pointer, so it
    // must not be left open.
    delete THelpWindow::Current();
    f.OpenProject(false);
}

TEST_F(MainFormTest, ChildWindowsOpenAtTheirSizeWhereTheyWereLeftAndInsideTheWorkspace) {
    TMainForm& f = Start({"-N"});
    f.show();
    QApplication::processEvents();
    const QRect area = f.MdiArea->viewport()->rect();
    // Each call makes a new widget with the same object name and size, so the second and third
    // count as the same kind of window and take over the place of the one before.
    auto open = [&f] {
        auto* child = new QWidget;
        child->setObjectName("PlacedChild");
        child->resize(420, 260);
        return f.AddChildWindow(child);
    };
    QMdiSubWindow* first = open();
    EXPECT_EQ(first->widget()->size(), QSize(420, 260));  // the size it was made with, not a shrunk one
    first->setGeometry(30, 20, 500, 300);
    first->close();
    // Lets the closing finish, deferred deletion included, before the next window of that kind is
    // opened.
    QApplication::processEvents();
    QMdiSubWindow* second = open();
    EXPECT_EQ(second->geometry(), QRect(30, 20, 500, 300));
    // A frame that would reach past the workspace is moved inside it.
    second->setGeometry(area.width() - 100, 10, 500, 300);
    second->close();
    QApplication::processEvents();
    QMdiSubWindow* third = open();
    // The frame was left 100 pixels from the right edge with a width of 500, so 400 pixels hung
    // outside. It must be shifted left by at least that much, and the next check makes sure it was
    // not made narrower instead.
    EXPECT_TRUE(area.contains(third->geometry())) << third->geometry().x() << "," << third->geometry().width();
    EXPECT_EQ(third->size(), QSize(500, 300));
}

// With a project open these two commands are still disabled, while the listed others are usable.
// Printing is enabled once a child window that can print is active, as the menu merging test
// shows.
TEST_F(MainFormTest, CommandsWithoutTheirCodeStayDisabled) {
    const QString file = MakeProject("later.kvo");
    TMainForm& f = Start({"-N"});
    f.OpenDialog.fileName = file;
    f.OpenProject(true);
    for (QAction* a : {f.ImportTermaxoAction, f.Printing})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    for (QAction* a : {f.SaveAsProjekt, f.CloseProjekt, f.HelpAbout, f.ExitApplication, f.NewProjekt, f.OpenProjekt,
                       f.ProgramOptions, f.CalculateAction, f.ErrorAction, f.ListSection, f.XMLExport, f.XMLImport,
                       f.HelpContent})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
}

// A round trip: an item is created, exported, deleted and brought back by the import, so finding
// it at the end proves that it came from the file.
TEST_F(MainFormTest, XmlExportAndImportThroughTheFileMenuImportRefusedInNetworkMode) {
    const QString file = MakeProject("xml.kvo");
    TMainForm& f = Start({"-N"});
    f.OpenDialog.fileName = file;
    f.OpenProject(true);
    OpenProjectStore()->CreateTableItem(77, 0, QStringLiteral("P"));
    const QString xml = QFileInfo(file).absolutePath() + QStringLiteral("/xml.xml");
    ScriptedFileChooser files;
    files.Answer(xml);
    f.XMLExport->trigger();
    ASSERT_TRUE(QFileInfo::exists(xml));
    OpenProjectStore()->DeleteTableItem(77, 0, QStringLiteral("P"));

    // The flag is set without UpdateActions, so the menu entry keeps its state and the command
    // itself has to refuse. The request count stays at 1, the one from the export.
    f.NetworkMode = true;
    f.XMLImport->trigger();
    ASSERT_EQ(boxes.Messages().size(), 1u);  // refused before any file is asked for
    EXPECT_EQ(files.Requests().size(), 1u);
    f.NetworkMode = false;

    files.Answer(xml);
    f.XMLImport->trigger();
    EXPECT_TRUE(OpenProjectStore()->FindTable(77, 0, QStringLiteral("P")));
    EXPECT_EQ(boxes.Messages().size(), 1u);  // nothing failed, nothing said
}

// Four names are given in turn to one save dialog. Each refusal keeps the dialog open and takes
// the next name, and the message boxes take their answers from a queue of their own in the same
// order.
TEST_F(MainFormTest, XmlExportNeverReplacesTheProjectAndAsksBeforeReplacingAFile) {
    const QString file = MakeProject("own.kvo");
    TMainForm& f = Start({"-N"});
    f.OpenDialog.fileName = file;
    f.OpenProject(true);
    const QByteArray project = Bytes(file);
    const QString workingCopy = OpenProjectStore()->WorkingCopyName();
    ASSERT_FALSE(workingCopy.isEmpty());
    const QString xml = dir.filePath("own.xml");
    {
        QFile old(xml);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    ScriptedFileChooser files;
    files.Answer(file);         // the open project: refused
    files.Answer(workingCopy);  // its working copy: refused
    files.Answer(xml);          // an existing file: asked, No
    files.Answer(xml);          // asked again, Yes
    for (int answer : {MessageBoxResult::Ok, MessageBoxResult::Ok, MessageBoxResult::No, MessageBoxResult::Yes})
        boxes.Answer(answer);
    f.XMLExport->trigger();
    // The own name, the working copy and the answer No make three refusals; the fourth name is
    // accepted.
    EXPECT_EQ(files.Refused(), 3);
    EXPECT_EQ(Texts(boxes), (QStringList{QStringLiteral("Ez a megnyitott projekt saját neve, adjon meg másikat."),
                                         QStringLiteral("Ez a megnyitott projekt munkapéldánya, adjon meg más nevet."),
                                         QDir::toNativeSeparators(xml) + QStringLiteral(" már létezik. Felülírja?"),
                                         QDir::toNativeSeparators(xml) + QStringLiteral(" már létezik. Felülírja?")}));
    // The project file must be unchanged byte for byte after its name was offered as a target.
    EXPECT_EQ(Bytes(file), project);
    EXPECT_TRUE(Bytes(xml).contains("Vistrel32Project"));
}

// WireCommand replaces a command's handler. Whatever the handler throws, the program's own
// Exception or a standard one, ends as one message and does not leave trigger().
TEST_F(MainFormTest, AFailingHandlerIsAMessageNotTheEnd) {
    TMainForm& f = Start({"-N"});
    f.WireCommand(f.ProgramOptions, [] { throw Exception("Nem sikerült."); });
    ASSERT_TRUE(f.ProgramOptions->isEnabled());
    f.ProgramOptions->trigger();
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, QStringLiteral("Nem sikerült."));
    EXPECT_EQ(boxes.Messages()[0].flags, MessageBoxFlags::IconError);
    f.WireCommand(f.ProgramOptions, [] { throw std::runtime_error("std failure"); });
    f.ProgramOptions->trigger();
    EXPECT_EQ(boxes.Messages().size(), 2u);
}

// Two refused names and one accepted one within a single dialog, so there is one request but two
// refusals. The database name is refused in capitals too, and "fresh" becomes "fresh.kvo".
TEST_F(MainFormTest, NewProjectRefusesExistingNamesAndTheDatabaseName) {
    const QString existing = MakeProject("old.kvo");
    TMainForm& f = Start({"-N"});
    ScriptedFileChooser files;
    files.Answer(existing);
    files.Answer(dir.filePath("PELMARINDAX.WYX"));
    files.Answer(dir.filePath("fresh"));  // the default extension is added
    boxes.Clear();
    // The new project's data dialog comes up (program option ViewProjektData); it is left with Cancel.
    WhenModal([](QWidget* w) {
        if (auto* cancel = w->findChild<QPushButton*>("Cancel")) cancel->click();
    });
    // The action for the modal dialog was set up just before, because trigger() does not return
    // until that dialog is closed.
    f.NewProjekt->trigger();
    EXPECT_EQ(files.Refused(), 2);
    EXPECT_EQ(Texts(boxes), (QStringList{LangFormat("IDS_PROJEKTEXISTERROR", {existing}),
                                         LangText("Pelmarindax.wyxPROHIBITEDPROJEKTNAMES")}));
    for (const auto& m : boxes.Messages()) EXPECT_EQ(m.flags, MessageBoxFlags::IconWarning);
    ASSERT_EQ(files.Requests().size(), 1u);
    EXPECT_EQ(files.Requests()[0].title, LangText("IDS_NEWPROJEKTTITLE"));
    EXPECT_FALSE(files.Requests()[0].mustExist);
    EXPECT_TRUE(f.ProjectOpen);
    EXPECT_EQ(f.ProjectFileName(), dir.filePath("fresh.kvo"));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("fresh.kvo")));
    // The flag marks a creation in progress and must be down again afterwards. The options and
    // data objects exist as soon as the project is open, and the new project counts as unmodified.
    EXPECT_FALSE(f.CreateNewProject);
    ASSERT_NE(CurrentProjektOptions, nullptr);
    ASSERT_NE(CurrentProjektData, nullptr);
    EXPECT_FALSE(f.Project()->IsModified());
}

TEST_F(MainFormTest, NewProjectOpensProjectDataOnlyForAnOpenProject) {
    TMainForm& f = Start({"-N"});
    int dataDialogs = 0;
    // Replaces the project-data dialog by a handler that counts its calls and stores a date, so no
    // modal window appears.
    f.WireCommand(f.ProjektData, [&] {
        ++dataDialogs;
        CurrentProjektData->Date = "2026. 01. 02.";
        CurrentProjektData->SaveToProject(OpenProjectStore(), true);
    });
    ScriptedFileChooser files;
    files.Cancel();
    f.NewProjekt->trigger();
    EXPECT_EQ(dataDialogs, 0);  // no project was made
    EXPECT_TRUE(boxes.Messages().empty());
    files.Answer(dir.filePath("withdata.kvo"));
    f.NewProjekt->trigger();
    EXPECT_EQ(dataDialogs, 1);
    EXPECT_FALSE(f.Project()->IsModified());  // the data were saved after the dialog
    // The window must let go of the project before a second store opens the same file to read the
    // date back.
    f.OpenProject(false);
    TProjektData back;
    TDataModuleForm store(dir.path(), "withdata.kvo", false);
    back.LoadFromProject(&store);
    EXPECT_EQ(back.Date, QStringLiteral("2026. 01. 02."));
}

// One project goes through the three answers. "A" is added before Cancel and dropped by No; "B" is
// added after reopening and saved by Yes. In the file read at the end B must be there and A must
// not.
TEST_F(MainFormTest, CloseWithYesSavesWithBackupNoDiscardsCancelKeeps) {
    const QString file = MakeProject("work.kvo");
    const QByteArray original = Bytes(file);
    TMainForm& f = Start({file, "-N"});
    ASSERT_TRUE(f.ProjectOpen);
    // Cancel: nothing changes and the window stays open.
    Change("A");
    boxes.Answer(MessageBoxResult::Cancel);
    // close() returns false when the close is refused, so Cancel keeps both the window and the
    // project.
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.ProjectOpen);
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, LangText("IDS_SAVEQUERY"));
    EXPECT_EQ(boxes.Messages()[0].flags, 51);
    EXPECT_EQ(Bytes(file), original);
    // No: the changes are dropped and the file stays byte for byte.
    boxes.Answer(MessageBoxResult::No);
    f.CloseProjekt->trigger();
    EXPECT_FALSE(f.ProjectOpen);
    EXPECT_EQ(Bytes(file), original);
    // Yes: the file changes and the backup holds the old bytes.
    f.OpenDialog.fileName = file;
    f.OpenProject(true);
    Change("B");
    boxes.Answer(MessageBoxResult::Yes);
    EXPECT_TRUE(f.close());
    EXPECT_FALSE(f.ProjectOpen);
    EXPECT_NE(Bytes(file), original);
    // The backup must hold the bytes from before the save, not a copy of the new file.
    EXPECT_EQ(Bytes(file + ".bak"), original);
    TDataModuleForm store(dir.path(), "work.kvo", false);
    EXPECT_TRUE(store.FindTable(TDataModuleForm::KindSection, 0, "B"));
    EXPECT_FALSE(store.FindTable(TDataModuleForm::KindSection, 0, "A"));
}

// Undo has to refresh the live options object in place. The pointer is compared afterwards,
// because code that kept it would otherwise work on a dead object.
TEST_F(MainFormTest, UndoAndRedoReloadTheLiveProjectOptions) {
    const QString file = MakeProject("undo.kvo");
    TMainForm& f = Start({file, "-N"});
    ASSERT_NE(CurrentProjektOptions, nullptr);
    TProjektOptions* live = CurrentProjektOptions;
    const float before = live->pOut;
    // Element defaults live in memory only (the default settings file gives them): undo keeps them.
    live->NormalSectionStruct.ConnectionName0 = "$P-a";
    live->pOut = 95.5f;
    // Storing the options makes the step that UndoStep takes back. The connection name set above
    // must survive both undo and redo, although pOut changes each time.
    live->SaveToProject(OpenProjectStore(), true);
    ASSERT_TRUE(OpenProjectStore()->UndoStep());
    EXPECT_EQ(CurrentProjektOptions, live);
    EXPECT_FLOAT_EQ(live->pOut, before);
    EXPECT_EQ(live->NormalSectionStruct.ConnectionName0, "$P-a");
    ASSERT_TRUE(OpenProjectStore()->RedoStep());
    EXPECT_FLOAT_EQ(live->pOut, 95.5f);
    EXPECT_EQ(live->NormalSectionStruct.ConnectionName0, "$P-a");
    // After the redo the project counts as modified, so closing asks; No leaves the file alone.
    boxes.Answer(MessageBoxResult::No);
    EXPECT_TRUE(f.close());
}

// The source project is given a list entry, an option value and a group, exported and closed. The
// target then imports the file with a catalogue window open, and data, options and tree are
// checked after the import, its undo and its redo.
TEST_F(MainFormTest, AnXmlImportShowsItsGroupsAndItsUndoTakesBackTheLiveDataAndOptions) {
    const QString source = MakeProject("source.kvo");
    const QString target = MakeProject("target.kvo");
    const QString xml = dir.filePath("source.xml");
    TMainForm& f = Start({source, "-N"});
    ASSERT_TRUE(f.ProjectOpen);
    // The list and pOut are changed in the live objects and not saved to the store, yet they must
    // arrive in the target, so the export has to include the live state.
    CurrentProjektData->Lists[TProjektData::Building] = QStringList{"Iskola"};
    CurrentProjektOptions->pOut = 95.5f;
    TDataModuleForm* store = OpenProjectStore();
    const int32_t group = store->CreateGroupPath(TDataModuleForm::KindSectionGroup, "Emelet", QLatin1Char('\\'));
    store->CreateTableItem(TDataModuleForm::KindSection, group, "S1");
    ScriptedFileChooser files;
    files.Answer(xml);
    f.XMLExport->trigger();
    ASSERT_TRUE(QFileInfo::exists(xml));
    // Queued for the question that closing the changed source project asks.
    boxes.Answer(MessageBoxResult::No);
    f.OpenProject(false);

    f.OpenDialog.fileName = target;
    f.OpenProject(true);
    ASSERT_TRUE(f.ProjectOpen);
    // A copy by value, since the import and the undo change the live object itself.
    const TProjektData dataBefore = *CurrentProjektData;
    const float pOutBefore = CurrentProjektOptions->pOut;
    // If the target already had 95.5, the check after the import would prove nothing.
    ASSERT_NE(pOutBefore, 95.5f);
    f.ListSection->trigger();
    ASSERT_EQ(f.MdiArea->subWindowList().size(), 1);
    auto* tree = f.MdiArea->subWindowList().first()->widget()->findChild<QTreeWidget*>("TreeView");
    ASSERT_NE(tree, nullptr);
    // Searches all levels of the tree by exact text, so it does not matter under which node the
    // group appears.
    const auto groupShown = [tree] { return !tree->findItems("Emelet", Qt::MatchExactly | Qt::MatchRecursive).isEmpty(); };
    EXPECT_FALSE(groupShown());

    files.Answer(xml);
    f.XMLImport->trigger();
    EXPECT_EQ(CurrentProjektData->Lists[TProjektData::Building], QStringList{"Iskola"});
    EXPECT_FLOAT_EQ(CurrentProjektOptions->pOut, 95.5f);
    EXPECT_TRUE(groupShown());  // the open catalogue window shows the group the import made

    // Undo takes back what reports and the project-data dialog show, not only the stored records.
    ASSERT_TRUE(OpenProjectStore()->UndoStep());
    EXPECT_EQ(*CurrentProjektData, dataBefore);
    EXPECT_FLOAT_EQ(CurrentProjektOptions->pOut, pOutBefore);
    EXPECT_FALSE(groupShown());
    // Redo must bring the imported data back into the live object too, not only into the stored
    // records.
    ASSERT_TRUE(OpenProjectStore()->RedoStep());
    EXPECT_EQ(CurrentProjektData->Lists[TProjektData::Building], QStringList{"Iskola"});
    boxes.Answer(MessageBoxResult::No);
    EXPECT_TRUE(f.close());
}

// A record that this program cannot read must survive a save of the rest of the project. Opening
// reports it once and leaves the project unmodified, and saving the project data is refused
// instead of overwriting the record.
TEST_F(MainFormTest, AProjectDataRecordOfANewerProgramIsKeptAndItsRefusalShownOnce) {
    const QString file = MakeProject("newer.kvo");
    const QByteArray newer = Hex("0E00 0100 0000 FF00");  // version 14
    {
        TDataModuleForm store(dir.path(), "newer.kvo", false);
        // Finding the table comes first, since WriteTable names no record of its own; the new
        // bytes are then posted and the project is saved to its file.
        ASSERT_TRUE(store.FindFirstTable(TDataModuleForm::KindProjectType, 0));
        MyMemoryStream s(newer);
        store.WriteTable(s);
        store.Post();
        ASSERT_TRUE(store.SaveProject());
    }
    TMainForm& f = Start({file, "-N"});
    ASSERT_TRUE(f.ProjectOpen);
    ASSERT_EQ(boxes.Messages().size(), 1u);  // the version message of the refused record
    EXPECT_FALSE(f.Project()->IsModified());
    boxes.Clear();
    CurrentProjektData->Date = "changed";
    // Both attempts return false, but the message must come only once for the two.
    EXPECT_FALSE(CurrentProjektData->SaveToProject(OpenProjectStore(), true));
    EXPECT_FALSE(CurrentProjektData->SaveToProject(OpenProjectStore(), true));
    EXPECT_EQ(Texts(boxes), QStringList{LangText("IDS_DATANOTSAVED")});
    // An unrelated change, so that Save has something to write and really goes through the file.
    Change("S");
    ASSERT_TRUE(f.Project()->Save());
    f.OpenProject(false);
    TDataModuleForm store(dir.path(), "newer.kvo", false);
    ASSERT_TRUE(store.FindFirstTable(TDataModuleForm::KindProjectType, 0));
    MyMemoryStream s;
    store.ReadTable(s);
    // Byte for byte the same, including the version number in front.
    EXPECT_EQ(s.Data(), newer);
}

// Each dialog is handled by a WhenModal action set up before the command, because the command
// blocks until its dialog is closed. The widgets are found by object name, so renaming one in a
// dialog breaks this test.
TEST_F(MainFormTest, ProjectDialogsOpenFromTheirCommandsAndOkIsOneStepThatUndoes) {
    const QString file = MakeProject("dialogs.kvo");
    TMainForm& f = Start({file, "-N"});
    for (QAction* a : {f.ProjektData, f.ProjektOptions, f.OperationsModeAction})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    TProjektOptions* live = CurrentProjektOptions;
    const float pOut = live->pOut;
    WhenModal([](QWidget* w) {
        w->findChild<QLineEdit*>("pOut")->setText("95");
        w->findChild<QPushButton*>("OK")->click();
    });
    f.ProjektOptions->trigger();
    EXPECT_FLOAT_EQ(live->pOut, 95);
    QString caption;
    ASSERT_TRUE(OpenProjectStore()->GetUndoCaption(caption));
    EXPECT_EQ(caption, LangText("IDS_SSSAVEPROJEKTOPTIONS"));
    // A single undo takes back everything that OK stored, and the live value follows.
    ASSERT_TRUE(OpenProjectStore()->UndoStep());
    EXPECT_FLOAT_EQ(live->pOut, pOut);

    // Cancel drops a symbol added in the dialog and keeps the element defaults that only memory holds.
    live->NormalSectionStruct.ConnectionName0 = "$P-a";
    WhenModal([](QWidget* w) {
        w->findChild<QLineEdit*>("SymbolName")->setText("Padlás");
        w->findChild<QLineEdit*>("SymbolValue")->setText("4");
        // The symbol is added inside the dialog before Cancel is pressed. If the dialog worked on
        // the live options, the symbol would still be there afterwards.
        w->findChild<QPushButton*>("NewSymbol")->click();
        w->findChild<QPushButton*>("Cancel")->click();
    });
    f.ProjektOptions->trigger();
    EXPECT_TRUE(live->TemperatureSymbols.empty());
    EXPECT_EQ(live->NormalSectionStruct.ConnectionName0, "$P-a");

    WhenModal([](QWidget* w) {
        w->findChild<QLineEdit*>("Date")->setText("ma");
        w->findChild<QPushButton*>("OK")->click();
    });
    f.ProjektData->trigger();
    EXPECT_EQ(CurrentProjektData->Date, "ma");
    ASSERT_TRUE(OpenProjectStore()->GetUndoCaption(caption));
    EXPECT_EQ(caption, LangText("IDS_SSSAVEPROJEKTDATA"));

    WhenModal([](QWidget* w) { w->findChild<QPushButton*>("Button1")->click(); });
    f.OperationsModeAction->trigger();
    EXPECT_TRUE(boxes.Messages().empty());
    // The stored project data leave the project modified, so closing asks one question.
    boxes.Answer(MessageBoxResult::No);
    EXPECT_TRUE(f.close());
}

// Opening alone must not mark the project as modified. Exit then closes it without asking and
// without touching the file.
TEST_F(MainFormTest, AnUnmodifiedProjectClosesWithoutAQuestion) {
    const QString file = MakeProject("quiet.kvo");
    const QByteArray original = Bytes(file);
    TMainForm& f = Start({file, "-N"});
    f.ExitApplication->trigger();
    EXPECT_TRUE(boxes.Messages().empty());
    EXPECT_FALSE(f.ProjectOpen);
    EXPECT_EQ(Bytes(file), original);
}

// The five names are tried in one dialog. The first four give one message each, in the order of
// the list below, and the fifth is taken. After that the program works on the copy: file name,
// open dialog and title all name it.
TEST_F(MainFormTest, SaveAsRefusesItsOwnNameOtherExtensionsAndExistingFiles) {
    const QString file = MakeProject("src.kvo");
    const QString other = MakeProject("other.kvo");
    TMainForm& f = Start({file, "-N"});
    ScriptedFileChooser files;
    files.Answer(file);
    files.Answer(dir.filePath("copy.txt"));
    files.Answer(other);
    files.Answer(dir.filePath("pelmarindax.wyx"));
    files.Answer(dir.filePath("copy.kvo"));
    boxes.Clear();
    f.SaveAsProjekt->trigger();
    EXPECT_EQ(Texts(boxes),
              (QStringList{LangText("IDS_PROJEKTNAMEERROR"), LangText("IDS_PROJEKTEXTERROR"),
                           LangFormat("IDS_PROJEKTEXISTERROR", {other}), LangText("Pelmarindax.wyxPROHIBITEDPROJEKTNAMES")}));
    EXPECT_EQ(files.Requests()[0].title, LangText("IDS_COPYPROJEKTTITLE"));
    EXPECT_EQ(f.ProjectFileName(), dir.filePath("copy.kvo"));
    EXPECT_EQ(f.OpenDialog.fileName, dir.filePath("copy.kvo"));
    EXPECT_TRUE(f.windowTitle().endsWith(dir.filePath("copy.kvo")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("copy.kvo")));
}

TEST_F(MainFormTest, OpenRefusesTheDatabaseFileInAnyLetterCase) {
    // A real project is made under the database's name, so the open can be refused only for its
    // name and not for its content.
    const QString file = MakeProject("Pelmarindax.WYX");
    TMainForm& f = Start({"-N"});
    ScriptedFileChooser files;
    files.Answer(file);
    boxes.Clear();
    f.OpenProjekt->trigger();
    EXPECT_FALSE(f.ProjectOpen);
    EXPECT_EQ(Texts(boxes), QStringList{LangText("Pelmarindax.wyxPROHIBITEDPROJEKTNAMES")});
    EXPECT_TRUE(files.Requests()[0].mustExist);
    EXPECT_EQ(files.Requests()[0].title, LangText("IDS_OPENPROJEKTTITLE"));
}

// Deleting asks first, and without a queued answer the scripted box gives the default, No. The
// file must then still be there.
TEST_F(MainFormTest, DeleteAsksWithNoAsDefaultAndDeletesOnYes) {
    const QString file = MakeProject("gone.kvo");
    TMainForm& f = Start({"-N"});
    ScriptedFileChooser files;
    files.Answer(file);
    boxes.Clear();
    f.DeleteProjekt->trigger();  // the default answer (No) keeps the file
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, LangFormat("IDS_PROJEKTDELETEQUESTION", {file}));
    EXPECT_EQ(boxes.Messages()[0].flags, 292);
    EXPECT_TRUE(QFileInfo::exists(file));
    files.Answer(file);
    boxes.Answer(MessageBoxResult::Yes);
    f.DeleteProjekt->trigger();
    EXPECT_FALSE(QFileInfo::exists(file));
    files.Answer(file);  // a missing file does nothing
    boxes.Answer(MessageBoxResult::Yes);
    f.DeleteProjekt->trigger();
    // Three triggers gave three messages, so the one for the file that is already gone also
    // brought just one and no error besides.
    EXPECT_EQ(boxes.Messages().size(), 3u);

    // A project that another instance holds is not deleted: that instance would write it again.
    const QString held = MakeProject("held.kvo");
    // Keeps the project open outside the main window, standing in for a second running program.
    auto other = std::make_unique<TDataModuleForm>(dir.path(), "held.kvo", false);
    boxes.Clear();
    files.Answer(held);
    boxes.Answer(MessageBoxResult::Yes);
    f.DeleteProjekt->trigger();
    // Only the in-use message appears, not the delete question, so the project is refused before
    // the user is asked. Once the other store is gone the same command deletes the file.
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, LangFormat("IDS_PROJEKTDELETEINUSE", {held}));
    EXPECT_TRUE(QFileInfo::exists(held));
    other.reset();
    files.Answer(held);
    boxes.Answer(MessageBoxResult::Yes);
    f.DeleteProjekt->trigger();
    EXPECT_FALSE(QFileInfo::exists(held));
}

// Five projects are opened and closed in turn, so the list holds the fifth, fourth, third and
// second, newest first, and the first has dropped out.
TEST_F(MainFormTest, RecentProjectsHoldTheLastFourAndOpenByTheirName) {
    QStringList files;
    for (const char* n : {"p1.kvo", "p2.kvo", "p & 3.kvo", "p4.kvo", "p5.kvo"}) files << MakeProject(n);
    TMainForm& f = Start({"-N"});
    for (const QString& file : files) {
        f.OpenDialog.fileName = file;
        f.OpenProject(true);
        EXPECT_FALSE(f.LastProjektAction1->isVisible());  // hidden while a project is open
        f.OpenProject(false);
    }
    QAction* recent[] = {f.LastProjektAction1, f.LastProjektAction2, f.LastProjektAction3, f.LastProjektAction4};
    const QStringList expected = {files[4], files[3], files[2], files[1]};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(recent[i]->isVisible());
        EXPECT_EQ(recent[i]->data().toString(), expected[i]);
    }
    // In a Qt menu text a single "&" marks the shortcut letter. The one before the 3 is meant so;
    // the one in the file name has to be doubled to be seen.
    EXPECT_EQ(f.LastProjektAction3->text(), QStringLiteral("&3 ") + QString(files[2]).replace("&", "&&"));
    // Stands for opening the File menu, which is when the visibility of N9 and the XML export
    // entry is brought up to date.
    f.FileGroupClick();
    EXPECT_TRUE(f.N9->isVisible());
    EXPECT_FALSE(f.XMLExportItem->isVisible());
    f.LastProjektAction3->trigger();
    EXPECT_TRUE(f.ProjectOpen);
    EXPECT_EQ(f.ProjectFileName(), files[2]);
    f.FileGroupClick();
    EXPECT_FALSE(f.N9->isVisible());
    EXPECT_TRUE(f.XMLExportItem->isVisible());

    // An entry whose file is gone is dropped once its open has failed; the others stay in their order.
    f.OpenProject(false);
    ASSERT_TRUE(QFile::remove(files[4]));
    boxes.Clear();
    // Opening the third project moved it to the front, which made the order third, fifth, fourth,
    // second. The fifth, whose file was just removed, is therefore entry 2.
    ASSERT_EQ(f.LastProjektAction2->data().toString(), files[4]);
    f.LastProjektAction2->trigger();
    EXPECT_FALSE(f.ProjectOpen);
    EXPECT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(ReadLastProjects(), (QStringList{files[2], files[3], files[1]}));
    EXPECT_EQ(f.LastProjektAction3->data().toString(), files[1]);
    EXPECT_FALSE(f.LastProjektAction4->isVisible());
}

namespace {
// A child window that takes part in the main window's services.
class Child : public QWidget {
    Q_OBJECT
public:
    // The log belongs to the test and is only pointed to, so it must outlive the child windows
    // that write to it.
    Child(QStringList* log, const QString& name) : log_(log) { setObjectName(name); }
    // Q_INVOKABLE makes these three methods callable by name through Qt's meta-object system, so a
    // child window needs no common base class beyond QWidget.
    Q_INVOKABLE void RefreshChildWindow() { *log_ << "refresh " + objectName(); }
    Q_INVOKABLE void ResetChildWindow() { *log_ << "reset " + objectName(); }
    Q_INVOKABLE void PrintWindow() { *log_ << "print " + objectName(); }

private:
    QStringList* log_;
};
}  // namespace

// The three children are a graph, a plain widget without the service methods, and a list with two
// menus. Refresh and reset must pass over the plain one without an error and reach the others in
// the order they were added.
TEST_F(MainFormTest, ChildWindowsAreRefreshedInOrderAndTheirMenusMerged) {
    TMainForm& f = Start({"-N"});
    QStringList log;
    f.RefreshChildWindows();
    EXPECT_TRUE(log.isEmpty());
    auto* graph = new Child(&log, "graph");
    auto* plain = new QWidget();
    auto* list = new Child(&log, "list");
    auto* menu = new QMenu("Szerkesztés", list);
    menu->setProperty("GroupIndex", 2);  // replaces the lists menu
    auto* extra = new QMenu("Nézet", list);
    extra->setProperty("GroupIndex", 5);  // goes between the lists and the tools menus
    f.AddChildWindow(graph);
    f.AddChildWindow(plain);
    QMdiSubWindow* listWindow = f.AddChildWindow(list);
    f.RefreshChildWindows();
    f.ResetChildWindows();
    EXPECT_EQ(log, (QStringList{"refresh graph", "refresh list", "reset graph", "reset list"}));
    // The active child decides which menus are merged and whether Printing is enabled, so the list
    // has to be activated before the menu bar is read.
    f.MdiArea->setActiveSubWindow(listWindow);
    QStringList titles;
    for (QAction* a : f.menuBar()->actions()) titles << a->text();
    EXPECT_EQ(titles.mid(0, 3), (QStringList{"&Fájl", "Szerkesztés", "Nézet"}));
    EXPECT_FALSE(titles.contains("&Jegyzékek"));
    EXPECT_TRUE(f.Printing->isEnabled());
    f.Printing->trigger();
    // Printing goes to the active window, so the graph, which could print as well, is not called.
    EXPECT_EQ(log.last(), QStringLiteral("print list"));
    // Closing the project closes every child window.
    f.OpenProject(false);
    EXPECT_TRUE(f.MdiArea->subWindowList().isEmpty());
    titles.clear();
    for (QAction* a : f.menuBar()->actions()) titles << a->text();
    // With no child left, the main window's own lists menu must be back in its place.
    EXPECT_TRUE(titles.contains("&Jegyzékek"));
}


TEST_F(MainFormTest, AShownWindowWithChildWindowsIsDestroyedCleanly) {
    TMainForm& f = Start({"-N"});
    f.show();
    QStringList log;
    // Both children bring a menu of the same group and are activated in turn, so the window is
    // destroyed while a child's menu is merged into its menu bar.
    for (const char* name : {"first", "second"}) {
        auto* child = new Child(&log, name);
        auto* menu = new QMenu("Szerkesztés", child);
        menu->setProperty("GroupIndex", 2);
        f.MdiArea->setActiveSubWindow(f.AddChildWindow(child));
    }
    ASSERT_EQ(f.MdiArea->subWindowList().size(), 2);
    form.reset();  // the children go while the main window's own parts are already gone
    SUCCEED();
}

TEST_F(MainFormTest, F1OpensThePageOfTheActiveWindowInTheInterfaceLanguage) {
    TMainForm& f = Start({"-N"});
    // No browser: the desktop is never asked, the pages show in the program's help window.
    UrlRecorder recorder;
    // Qt passes file URLs for the desktop to this handler, which records them. It is removed below
    // before the recorder goes out of scope; the empty record proves that no page went to the
    // desktop.
    QDesktopServices::setUrlHandler("file", &recorder, "Open");
    QStringList pages;
    // Adds nothing when no help window is open, so the later count of two pages also proves that
    // each key press opened one.
    auto shownPage = [&pages] {
        if (THelpWindow::Current()) pages << THelpWindow::Current()->PageFile();
    };
    // sendEvent delivers the key at once, so the event may live on the stack and the page can be
    // read straight after.
    auto pressF1 = [](QWidget* target) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    };
    pressF1(&f);  // no window: the contents
    shownPage();
    auto* child = new QWidget;
    // The window names its page by this property: 186 leads to "186.html" in the folder of the
    // interface language.
    child->setProperty("HelpContext", 186);
    QMdiSubWindow* frame = f.AddChildWindow(child);
    f.MdiArea->setActiveSubWindow(frame);
    pressF1(child);
    shownPage();
    // A dialog's own Help button answers F1.
    QDialog dialog(&f);
    auto* help = new QPushButton("Help", &dialog);
    help->setObjectName("Help");
    int helpClicks = 0;
    QObject::connect(help, &QPushButton::clicked, [&] { ++helpClicks; });
    // Runs from a timer while exec() below is waiting, and closes the dialog so that exec() can
    // return.
    WhenModal([&](QWidget* w) {
        pressF1(w);
        w->close();
    });
    dialog.exec();
    QDesktopServices::unsetUrlHandler("file");

    // The dialog's key press clicked its own button once and added no page to the list.
    EXPECT_EQ(helpClicks, 1);
    EXPECT_TRUE(recorder.urls.isEmpty());
    EXPECT_TRUE(boxes.Messages().empty());
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].endsWith("/help/hu/index.html")) << pages[0].toStdString();
    EXPECT_TRUE(pages[1].endsWith("/help/hu/186.html")) << pages[1].toStdString();
    delete THelpWindow::Current();
}

#include "Main_test.moc"

// The database dialog changes the device store while the program is running. The medium it loads
// must then be found in the selection set without a restart, and closing the dialog must save the
// store.
TEST_F(MainFormTest, TheDatabaseCommandRunsTheDialogAndTheSelectionSetSeesItsChanges) {
    Start({"-N"});
    ASSERT_NE(DeviceStore, nullptr);
    ASSERT_NE(DeviceSet, nullptr);
    ASSERT_TRUE(form->DatabaseAction->isVisible() && form->DatabaseAction->isEnabled());
    const QString source = dir.filePath("more.xml");
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<TermaxoDB><TermaxoDBMedium Type=\"air\"><ItemHeader><Date><Year>2024</Year><Month>1</Month><Day>1</Day>"
                "</Date><ItemPath>G</ItemPath><ItemName>NewMedium</ItemName></ItemHeader></TermaxoDBMedium></TermaxoDB>");
    }
    bool shown = false;
    WhenModal([&](QWidget* w) {
        // The window is closed whatever its type, since otherwise the command would not return;
        // shown tells afterwards whether it was the right dialog.
        if (auto* dialog = qobject_cast<TDeviceDatabaseForm*>(w)) {
            shown = true;
            dialog->LoadFiles({source});
        }
        w->close();
    });
    form->DatabaseAction->trigger();
    EXPECT_TRUE(shown);
    // Only the load's count, no problem.
    EXPECT_EQ(Texts(boxes).size(), 1) << Texts(boxes).join('\n').toStdString();
    int at = -1;
    // FindName takes a variable for its result; the test needs only the answer whether the name is
    // there.
    EXPECT_TRUE(DeviceSet->GetHierarchy(10)->FindName("NewMedium", at));
    EXPECT_FALSE(DeviceStore->IsModified());  // saved when the dialog closed
}

// Command line, database folder and the recent-project list.
#include "app/Startup.h"

#include "app/Apptest.h"
#include "app/Programfiles.h"
#include "devicedb/Mydevicedb.h"
#include "foundation/Vqlanguages.h"
#include "platform/Exception.h"
#include "project/Projektoptions.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// The shell's test executables sit beside the build's starter database: the search beside the program stays
// off for them, so that no test opens (or writes) the build's database by accident.
class NoStarterBesideTests : public ::testing::Environment {
public:
    void SetUp() override { SetStarterSearchBesideProgram(false); }
};
[[maybe_unused]] const auto* const kNoStarterBesideTests = ::testing::AddGlobalTestEnvironment(new NoStarterBesideTests);
}  // namespace

TEST(CommandLine, SwitchesBeginWithAMinusAndPathsWithASlashAreProjects) {
    struct Case {
        QStringList args;
        bool debugGiven;
        QString flags;
        bool online;
        QString project;
    };
    const Case cases[] = {
        {{}, false, "", true, ""},
        {{"-DStart=1;", "a.kvo", "b.kvo"}, true, "Start=1;", true, "b.kvo"},
        {{"-dStart=1"}, true, "Start=1", true, ""},
        {{"-D"}, true, "", true, ""},
        {{"-N"}, false, "", false, ""},
        {{"-n", "/home/u/p.kvo"}, false, "", false, "/home/u/p.kvo"},
        {{"/N"}, false, "", true, "/N"},                   // an absolute path, not a switch
        {{"/home/u/D.kvo"}, false, "", true, "/home/u/D.kvo"},
        {{"-", "-X", "--", "p.kvo"}, false, "", true, "p.kvo"},  // a bare "-" and unknown switches are ignored
        {{"p.kvo", "-DA=1", "-DB=1"}, true, "B=1", true, "p.kvo"},
    };
    for (const Case& c : cases) {
        const TCommandLine cl = ParseCommandLine(c.args);
        EXPECT_EQ(cl.debugGiven, c.debugGiven) << c.args.join(' ').toStdString();
        EXPECT_EQ(cl.debugFlags, c.flags) << c.args.join(' ').toStdString();
        EXPECT_EQ(cl.onlineCheck, c.online) << c.args.join(' ').toStdString();
        EXPECT_EQ(cl.projectName, c.project) << c.args.join(' ').toStdString();
    }
}

namespace {
class StartupFolders : public ::testing::Test {
protected:
    void SetUp() override {
        ClearRegistry();
        user = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Tarvoni/Pelmarindax/";
        system = qEnvironmentVariable("XDG_DATA_DIRS").split(':').first() + "/Tarvoni/Pelmarindax/";
        QDir(user).removeRecursively();
        QDir(system).removeRecursively();
    }
    void TearDown() override {
        QDir(user).removeRecursively();
        QDir(system).removeRecursively();
        ClearRegistry();
    }
    static void Touch(const QString& file) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QString user, system;
};
}  // namespace

TEST_F(StartupFolders, DatabaseFolderChoice) {
    // Nothing anywhere: the per-user folder, created so that the database can be made there.
    EXPECT_EQ(ChooseDatabaseFolder("Pelmarindax.wyx"), user);
    EXPECT_TRUE(QDir(user).exists());
    // Only the all-users folder holds the database: it is used.
    QDir(user).removeRecursively();
    Touch(system + "Pelmarindax.wyx");
    EXPECT_EQ(ChooseDatabaseFolder("Pelmarindax.wyx"), system);
    // Both hold one: the user's wins.
    Touch(user + "Pelmarindax.wyx");
    EXPECT_EQ(ChooseDatabaseFolder("Pelmarindax.wyx"), user);
    // The registry value is used unchanged; an empty one leaves the choice to the defaults.
    {
        Registry reg;
        OpenProgramKey(reg);
        reg.WriteString("DatabaseDir", "");
    }
    EXPECT_EQ(ChooseDatabaseFolder("Pelmarindax.wyx"), user);
    {
        Registry reg;
        OpenProgramKey(reg);
        reg.WriteString("DatabaseDir", "/srv/db");
    }
    EXPECT_EQ(ChooseDatabaseFolder("Pelmarindax.wyx"), QStringLiteral("/srv/db"));
    EXPECT_EQ(JoinFolderAndFile("/srv/db", "Pelmarindax.wyx"), QStringLiteral("/srv/db/Pelmarindax.wyx"));
    EXPECT_EQ(JoinFolderAndFile("/srv/db/", "Pelmarindax.wyx"), QStringLiteral("/srv/db/Pelmarindax.wyx"));
}

TEST_F(StartupFolders, TheStarterDatabaseIsFoundBesideTheProgramWithoutSystemDataFolders) {
    const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS");
    qunsetenv("XDG_DATA_DIRS");
    struct Case {
        const char* program;  // the executable's folder below the temporary root
        const char* starter;  // where the starter database lies
    };
    const Case cases[] = {
        {"build", "build/share/Tarvoni/Pelmarindax/"},  // started from the build tree
        {"prefix/bin", "prefix/share/Tarvoni/Pelmarindax/"},  // an installed program
    };
    for (const Case& c : cases) {
        QTemporaryDir root;
        SetProgramFilesForTest(root.filePath(c.program), "vistrel");
        Touch(root.filePath(c.starter) + "Pelmarindax.wyx");
        EXPECT_EQ(ChooseDatabaseFolder("Pelmarindax.wyx"), root.filePath(c.starter)) << c.program;
        // Nothing was made in the per-user folder, so a later start finds the starter database again.
        EXPECT_FALSE(QDir(user).exists()) << c.program;
        EXPECT_TRUE(StarterDatabaseFolders().contains(root.filePath(c.starter))) << c.program;
    }
    SetProgramFilesForTest(QString(), QString());
    qputenv("XDG_DATA_DIRS", dataDirs);
}

TEST_F(StartupFolders, TheMissingAirMediumNamesTheDatabaseAndWhereTheStarterIsLookedFor) {
    TVQLanguages languages;
    QDomDocument doc;
    languages.PackedOnlyForInterface = false;
    languages.LoadLanguages(doc, QStringLiteral(VISTREL_BINARY_DIR "/languages/*.xm?"));
    languages.SetLanguage("Magyar");
    QTemporaryDir db;
    SetStarterDatabaseFolders({"/opt/a/", "/opt/b/"});
    TDeviceDataModuleForm store(db.path() + "/", "Pelmarindax.wyx");  // an empty database
    DeviceStore = &store;
    QString text;
    try {
        const double rho = TProjektOptions(false).AirDensity(20);
        ADD_FAILURE() << "no error, density " << rho;
    } catch (const Exception& e) {
        text = e.Message();
    }
    DeviceStore = nullptr;
    EXPECT_TRUE(text.contains(db.path() + "/Pelmarindax.wyx")) << text.toStdString();
    EXPECT_TRUE(text.contains("/opt/a/, /opt/b/")) << text.toStdString();
    EXPECT_FALSE(text.contains("%")) << text.toStdString();
    EXPECT_TRUE(text.startsWith(QString::fromUtf8("Az eszköz-adatbázisban"))) << text.toStdString();
}

TEST_F(StartupFolders, RecentProjectsKeepFourMostRecentFirstEachOnce) {
    QTemporaryDir dir;
    const QStringList names = {"a.kvo", "b.kvo", "c & d.kvo", "e.kvo", "f.kvo"};
    for (const QString& n : names) UpdateLastProjects(dir.filePath(n));
    QStringList expected = {dir.filePath("f.kvo"), dir.filePath("e.kvo"), dir.filePath("c & d.kvo"),
                            dir.filePath("b.kvo")};
    EXPECT_EQ(ReadLastProjects(), expected);
    // Reopening one moves it to the front; a relative spelling of the same file is the same entry.
    QDir::setCurrent(dir.path());
    UpdateLastProjects("c & d.kvo");
    expected = {dir.filePath("c & d.kvo"), dir.filePath("f.kvo"), dir.filePath("e.kvo"), dir.filePath("b.kvo")};
    EXPECT_EQ(ReadLastProjects(), expected);
    // Names differing only in letter case are different files here.
    UpdateLastProjects(dir.filePath("F.kvo"));
    EXPECT_EQ(ReadLastProjects().first(), dir.filePath("F.kvo"));
    EXPECT_EQ(ReadLastProjects().at(2), dir.filePath("f.kvo"));
    // Without a project the list is only read.
    EXPECT_EQ(UpdateLastProjects(QString()).size(), 4);
}

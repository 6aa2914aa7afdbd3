// Command line, database folder and the recent-project list.
#include "app/Startup.h"

#include "app/Apptest.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

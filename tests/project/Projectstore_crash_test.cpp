// The crash test: a child process (this test program again, running StoreCrashChild.Work) edits a project in
// named steps and saves it now and then, logging each operation before and after; the parent kills it with
// SIGKILL at a random moment. After every kill the project file must open and hold the state of the last save
// or of the save that was interrupted, its backup must be a whole older state, and the working copy must give
// back the state of the last commit or of the interrupted one — never a damaged file, never lost work.
//
// VISTREL_STORE_CRASH_KILLS sets the number of kills (default 20, a few seconds; 200 for a longer run).
#include "Storetestsupport.h"
#include "platform/Exception.h"
#include "project/Projektfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace {
const char* const kChildFolder = "VISTREL_STORE_CRASH_CHILD";
const QString kFile = QStringLiteral("c.bpr");
constexpr int kBaseEntries = 40;

// The content of a project without ids (they differ between reopenings): (kind, owner is G, name) -> blob.
using Plain = std::map<std::tuple<int, bool, QString>, QByteArray>;

QByteArray ItemBlob(int c) { return QByteArray("v") + QByteArray::number(c) + QByteArray(200 + c % 17, 'x'); }

// The edits of commit number c, applied to the store or to the plain model by the same rules.
struct Edits {
    virtual ~Edits() = default;
    virtual bool Exists(bool inG, const QString& name) = 0;
    virtual void Put(int kind, bool inG, const QString& name, const QByteArray& blob) = 0;  // creates when missing
    virtual void Delete(bool inG, const QString& name) = 0;
    virtual void Rename(const QString& from, const QString& to) = 0;  // in the root
    virtual void MoveToG(const QString& name) = 0;
};

void ApplyCommit(int c, Edits& e) {
    e.Put(60, false, QStringLiteral("Network"), QByteArray("n") + QByteArray::number(c));
    const QString item = QStringLiteral("I%1").arg(c % 40);
    const bool inG = (c / 40) % 2 == 1;
    if (c % 6 == 5)
        e.Delete(inG, item);
    else
        e.Put(51, inG, item, ItemBlob(c));
    const QString renamed = QStringLiteral("I%1").arg((c * 7) % 40), target = QStringLiteral("J%1").arg((c * 7) % 40);
    if (c % 9 == 4 && e.Exists(false, renamed) && !e.Exists(false, target)) e.Rename(renamed, target);
    const QString moved = QStringLiteral("J%1").arg((c * 3) % 40);
    if (c % 11 == 7 && e.Exists(false, moved) && !e.Exists(true, moved)) e.MoveToG(moved);
}

struct ModelEdits : Edits {
    Plain p;
    bool Exists(bool inG, const QString& name) override { return p.count({51, inG, name}) > 0; }
    void Put(int kind, bool inG, const QString& name, const QByteArray& blob) override { p[{kind, inG, name}] = blob; }
    void Delete(bool inG, const QString& name) override { p.erase({51, inG, name}); }
    void Rename(const QString& from, const QString& to) override {
        p[{51, false, to}] = p[{51, false, from}];
        p.erase({51, false, from});
    }
    void MoveToG(const QString& name) override {
        p[{51, true, name}] = p[{51, false, name}];
        p.erase({51, false, name});
    }
};

struct StoreEdits : Edits {
    TDataModuleForm& s;
    int32_t g;
    StoreEdits(TDataModuleForm& store, int32_t group) : s(store), g(group) {}
    bool Exists(bool inG, const QString& name) override { return s.FindTable(51, inG ? g : 0, name); }
    void Put(int kind, bool inG, const QString& name, const QByteArray& blob) override {
        if (!s.FindTable(int16_t(kind), inG ? g : 0, name)) s.CreateTableItem(int16_t(kind), inG ? g : 0, name);
        WriteBlob(s, blob);
    }
    void Delete(bool inG, const QString& name) override { s.DeleteTableItem(51, inG ? g : 0, name); }
    void Rename(const QString& from, const QString& to) override { s.RenameTableItem(51, 0, from, to); }
    void MoveToG(const QString& name) override { s.MoveTableItem(51, 0, name, g); }
};

Plain BaseState() {
    ModelEdits m;
    for (int i = 0; i < kBaseEntries; ++i) m.Put(51, false, QStringLiteral("B%1").arg(i), QByteArray(2000, char('a' + i % 26)));
    m.Put(60, false, QStringLiteral("Network"), QByteArray("n0"));
    return m.p;
}

Plain ModelAt(int c) {
    ModelEdits m;
    m.p = BaseState();
    for (int i = 1; i <= c; ++i) ApplyCommit(i, m);
    return m.p;
}

// The plain content of an image, or nothing when it is damaged; counter receives the commit number it holds.
std::optional<Plain> PlainOf(const QByteArray& image, int& counter) {
    if (!ProjektFile::HasMagic(image)) return std::nullopt;
    try {
        const auto d = ProjektFile::ReadDirectory(image, ProjektFile::BlockOffsetOf(image));
        int32_t g = -1;
        for (const auto& e : d.entries)
            if (!e.IsDeleted() && e.kind == 50) g = e.id;
        Plain p;
        counter = -1;
        for (const auto& e : d.entries) {
            if (e.IsDeleted() || (e.kind != 51 && e.kind != 60)) continue;
            const QByteArray blob = image.mid(e.offset, e.size);
            p[{e.kind, e.owner == g && g > 0, e.name}] = blob;
            if (e.kind == 60) counter = blob.mid(1).toInt();
        }
        return p;
    } catch (const Exception&) {
        return std::nullopt;
    }
}

QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Log {
    int start = -1, lastCommitted = -1, pendingCommit = -1, lastSaved = -1, pendingSave = -1;
    bool opened = false;
    int Committed() const { return lastCommitted >= 0 ? lastCommitted : start; }
    int Saved() const { return lastSaved >= 0 ? lastSaved : start; }
};

Log ParseLog(const QByteArray& text) {
    Log log;
    for (const QByteArray& line : text.split('\n')) {
        if (line.size() < 2) continue;
        const int c = line.mid(2).toInt();
        switch (line.at(0)) {
        case 'O': log.opened = true; log.start = c; break;
        case 'C': log.pendingCommit = c; break;
        case 'c': log.lastCommitted = c; log.pendingCommit = -1; break;
        case 'S': log.pendingSave = c; break;
        case 's': log.lastSaved = c; log.pendingSave = -1; break;
        default: break;
        }
    }
    return log;
}
}  // namespace

// The child: continues the project of the folder named by the environment until it is killed.
TEST(StoreCrashChild, Work) {
    const QByteArray folder = qgetenv(kChildFolder);
    if (folder.isEmpty()) GTEST_SKIP() << "runs only as the child of the crash test";
    const QString dir = QString::fromLocal8Bit(folder);
    const int logFd = ::open(qPrintable(dir + QStringLiteral("/log")), O_WRONLY | O_CREAT | O_APPEND, 0644);
    ASSERT_GE(logFd, 0);
    const auto log = [&](char what, int c) {
        const QByteArray line = QByteArray(1, what) + ' ' + QByteArray::number(c) + '\n';
        ASSERT_EQ(::write(logFd, line.constData(), size_t(line.size())), line.size());
    };
    ScriptedMessageBoxes boxes;  // no recovery is expected: the parent cleans up after every kill
    TDataModuleForm store(dir, kFile, false);
    ASSERT_TRUE(store.FindTable(50, 0, QStringLiteral("G")));
    const int32_t g = store.CurrentId();
    ASSERT_TRUE(store.FindTable(60, 0, QStringLiteral("Network")));
    int c = CurrentBlob(store).mid(1).toInt();
    log('O', c);
    StoreEdits edits(store, g);
    for (;;) {
        ++c;
        log('C', c);
        {
            TStoreStep step(store, QStringLiteral("commit %1").arg(c));
            ApplyCommit(c, edits);
        }
        log('c', c);
        // Saves come now and then; one stretch of 55 commits between two saves passes the undo limit and
        // so also runs the history-keeping compaction of the working copy.
        if (c % 90 == 10 || c % 90 == 20 || c % 90 == 30 || c % 90 == 85) {
            log('S', c);
            ASSERT_TRUE(store.SaveProject());
            log('s', c);
        }
        ASSERT_TRUE(boxes.Messages().empty()) << qPrintable(boxes.Messages()[0].text);
    }
}

TEST_F(StoreTest, KilledDuringCommitsAndSavesNeverLosesOrDamagesTheProject) {
    const int kills = qEnvironmentVariableIsSet("VISTREL_STORE_CRASH_KILLS")
                          ? qEnvironmentVariableIntValue("VISTREL_STORE_CRASH_KILLS")
                          : 20;
    {
        auto store = NewProject(kFile);
        store->BeginSessionStep(QStringLiteral("base"));
        const int32_t g = store->CreateTableItem(50, 0, QStringLiteral("G"));
        ASSERT_GT(g, 0);
        for (const auto& [key, blob] : BaseState()) {
            store->CreateTableItem(int16_t(std::get<0>(key)), 0, std::get<2>(key));
            WriteBlob(*store, blob);
        }
        store->EndSessionStep();
        ASSERT_TRUE(store->SaveProject());
    }
    const QString program = QCoreApplication::applicationFilePath();
    QRandomGenerator rng(4711);
    int inCommit = 0, inSave = 0, total = 0;
    for (int round = 0; round < kills; ++round) {
        SCOPED_TRACE(round);
        QFile::remove(Path(QStringLiteral("log")));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildFolder), dir.path());
        child.setProcessEnvironment(env);
        child.setProgram(program);
        child.setArguments({QStringLiteral("--gtest_filter=StoreCrashChild.Work")});
        child.setStandardOutputFile(QProcess::nullDevice());
        child.setStandardErrorFile(QProcess::nullDevice());
        child.start();
        ASSERT_TRUE(child.waitForStarted());
        // Wait until the child has opened the project, then let it work for a random while.
        QElapsedTimer t;
        t.start();
        while (!ParseLog(Read(Path(QStringLiteral("log")))).opened && t.elapsed() < 10000) QThread::msleep(1);
        ASSERT_EQ(child.state(), QProcess::Running) << "the child ended on its own";
        QThread::usleep(rng.bounded(1000, 120000));
        ASSERT_EQ(child.state(), QProcess::Running) << "the child ended on its own";
        child.kill();
        ASSERT_TRUE(child.waitForFinished());
        const Log log = ParseLog(Read(Path(QStringLiteral("log"))));
        ASSERT_TRUE(log.opened);
        inCommit += log.pendingCommit >= 0 ? 1 : 0;
        inSave += log.pendingSave >= 0 ? 1 : 0;

        // The project file: whole, and the state of the last save or of the interrupted one.
        int fileCounter = -1;
        const auto file = PlainOf(FileBytes(kFile), fileCounter);
        ASSERT_TRUE(file.has_value()) << "damaged project file";
        EXPECT_TRUE(fileCounter == log.Saved() || fileCounter == log.pendingSave) << fileCounter;
        EXPECT_EQ(*file, ModelAt(fileCounter));
        // Its backup: whole, and an older saved state.
        if (QFileInfo::exists(Path(kFile + QStringLiteral(".bak")))) {
            int backupCounter = -1;
            const auto backup = PlainOf(FileBytes(kFile + QStringLiteral(".bak")), backupCounter);
            ASSERT_TRUE(backup.has_value()) << "damaged backup";
            EXPECT_LE(backupCounter, fileCounter);
            if (backupCounter >= 0) {
                EXPECT_EQ(*backup, ModelAt(backupCounter));
            }
        }
        // The working copy: the last commit, or the interrupted one.
        int wcCounter = -1;
        const auto wc = PlainOf(FileBytes(kFile + QStringLiteral(".tmp")), wcCounter);
        ASSERT_TRUE(wc.has_value()) << "damaged working copy";
        EXPECT_TRUE(wcCounter == log.Committed() || wcCounter == log.pendingCommit) << wcCounter;
        EXPECT_EQ(*wc, ModelAt(wcCounter));

        // Opening offers the work back whenever the file lacks it; saving then makes it the project file.
        boxes.Clear();
        boxes.Answer(MessageBoxResult::Yes);
        {
            auto store = Open(kFile);
            ASSERT_TRUE(store->CheckProjectType());
            EXPECT_EQ(boxes.Messages().size(), wcCounter != fileCounter ? 1u : 0u);
            ASSERT_TRUE(store->FindTable(60, 0, QStringLiteral("Network")));
            EXPECT_EQ(CurrentBlob(*store).mid(1).toInt(), wcCounter);
            ASSERT_TRUE(store->SaveProject());
        }
        // Left are the project, its backup, the temporary files of an interrupted write and, when it was not
        // recovered (it held nothing new), the child's working copy; all but the first two go.
        const bool recovered = wcCounter != fileCounter;
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files)) {
            if (name == kFile || name == kFile + QStringLiteral(".bak") || name == QStringLiteral("log")) continue;
            const bool leftover = name == kFile + QStringLiteral(".tmp") || name == kFile + QStringLiteral(".tmp.bak");
            EXPECT_TRUE(name.contains(QStringLiteral(".new-")) || (leftover && !recovered)) << qPrintable(name);
            QFile::remove(Path(name));
        }
        ++total;
    }
    std::printf("crash test: %d kills, %d during a commit, %d during a save\n", total, inCommit, inSave);
    RecordProperty("kills", total);
    RecordProperty("during_commit", inCommit);
    RecordProperty("during_save", inSave);
    if (kills >= 100) {
        EXPECT_GT(inCommit, kills / 4);
        EXPECT_GT(inSave, 0);
    }
}

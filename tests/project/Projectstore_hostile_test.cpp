// Project files that are no project: special files, huge files and write-protected files, made by the test
// (a FIFO, a link to /dev/zero, a sparse file) so that nothing large is stored.
#include "Storetestsupport.h"
#include "platform/Exception.h"
#include "project/Projektfile.h"

#include <QFileInfo>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

TEST_F(StoreTest, SpecialAndHugeFilesAreRefusedByNameBeforeTheyAreRead) {
    const QByteArray fifo = QFile::encodeName(Path(QStringLiteral("fifo.kvo")));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(Path(QStringLiteral("zero.kvo"))).constData()), 0);
    {
        QFile huge(Path(QStringLiteral("huge.kvo")));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(ProjektFile::MaxImageSize + 1));  // sparse: no disk space is used
    }
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {{"fifo.kvo", "not a regular file"}, {"zero.kvo", "not a regular file"}, {"huge.kvo", "too large (2147483648 bytes"}};
    lang.SetTextForTest(QStringLiteral("IDS_FILENOTREGULAR"), QStringLiteral("%s is not a regular file"));
    lang.SetTextForTest(QStringLiteral("IDS_FILETOOLARGE"), QStringLiteral("%s is too large (%s; at most %s)"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Open(QString::fromLatin1(c.name));
            ADD_FAILURE() << "opened";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(Path(QString::fromLatin1(c.name)))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.reason))) << e.Message().toStdString();
        }
    }
    // No working copy was left beside any of them.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System).size(), 3);
}

TEST_F(StoreTest, WriteProtectedProjectOpensWithAWarningAndSaveReplacesNothing) {
    lang.SetTextForTest(QStringLiteral("IDS_PROJEKTREADONLY"), QStringLiteral("write-protected %s"));
    NewProject().reset();
    {
        auto store = Open();
        store->CreateTableItem(51, 0, QStringLiteral("S"));
        ASSERT_TRUE(store->SaveProject());  // makes p.bpr.bak
    }
    const QByteArray file = FileBytes(), backup = FileBytes(QStringLiteral("p.bpr.bak"));
    // Root may write any file; the program looks at the mode itself.
    ASSERT_EQ(::chmod(QFile::encodeName(Path()).constData(), 0444), 0);
    boxes.Clear();
    auto store = Open();
    EXPECT_EQ(MessagesWith(QStringLiteral("write-protected ") + Path()), 1);
    EXPECT_TRUE(store->IsWriteProtected());
    store->CreateTableItem(51, 0, QStringLiteral("T"));  // edited on the working copy
    for (int save = 0; save < 2; ++save) {
        EXPECT_FALSE(store->SaveProject());
        EXPECT_EQ(FileBytes(), file);
        EXPECT_EQ(FileBytes(QStringLiteral("p.bpr.bak")), backup);
        EXPECT_TRUE(store->IsModified());
    }
    ASSERT_TRUE(store->SaveProjectAs(Path(QStringLiteral("copy.bpr"))));
    EXPECT_FALSE(store->IsWriteProtected());
    store.reset();
    auto copy = Open(QStringLiteral("copy.bpr"));
    EXPECT_TRUE(copy->FindTable(51, 0, QStringLiteral("T")));
    EXPECT_FALSE(copy->IsWriteProtected());
    EXPECT_EQ(Bytes(Path()), file);
}

TEST_F(StoreTest, AFullDiskIsSaidOnceUntilAWriteGoesThroughAgain) {
    NewProject().reset();
    auto store = Open();
    bool full = true;
    // A full disk fails every write: appending to the working copy and rewriting it whole.
    StoreFiles::SetFaultHook([&](const char* step) {
        return full && (std::string_view(step) == "wc-write" || std::string_view(step) == "temp-write");
    });
    for (int edit = 0; edit < 5; ++edit) store->CreateTableItem(51, 0, QStringLiteral("S%1").arg(edit));
    EXPECT_EQ(MessagesWith(QStringLiteral("working copy failed")), 1);
    full = false;
    store->CreateTableItem(51, 0, QStringLiteral("written"));
    EXPECT_EQ(FileBytes(QStringLiteral("p.bpr.tmp")), store->Image());
    full = true;
    store->CreateTableItem(51, 0, QStringLiteral("full again"));
    EXPECT_EQ(MessagesWith(QStringLiteral("working copy failed")), 2);
}

TEST_F(StoreTest, LeftoversOfInterruptedSavesGoUnlessARunningInstanceHoldsThem) {
    NewProject().reset();
    const char* leftovers[] = {"p.bpr.new-0123abcd", "p.bpr.bak.new-89abcdef", "p.bpr.tmp.new-00000000",
                               "p.bpr.tmp2.bak.new-ffffffff"};
    const char* kept[] = {"p.bpr.new-notes.txt", "other.bpr.new-0123abcd", "p.bpr.new-0123ABCD", "p.bpr.new-held0000"};
    for (const char* name : leftovers) PutFile(QString::fromLatin1(name), QByteArray(1000, 'x'));
    for (const char* name : kept) PutFile(QString::fromLatin1(name), "keep");
    // A temporary file that a running save holds (locked) is not touched, whatever its name.
    PutFile(QStringLiteral("p.bpr.new-1234abcd"), "being written");
    QFile held(Path(QStringLiteral("p.bpr.new-1234abcd")));
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    ASSERT_EQ(::flock(held.handle(), LOCK_EX | LOCK_NB), 0);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "open" : "save");
        auto store = Open();  // the first round's opening removes them, the second round's save
        if (round == 1) {
            for (const char* name : leftovers) PutFile(QString::fromLatin1(name), QByteArray(1000, 'x'));
            ASSERT_TRUE(store->SaveProject());
        }
        for (const char* name : leftovers) EXPECT_FALSE(QFileInfo::exists(Path(QString::fromLatin1(name)))) << name;
        for (const char* name : kept) EXPECT_TRUE(QFileInfo::exists(Path(QString::fromLatin1(name)))) << name;
        EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("p.bpr.new-1234abcd"))));
    }
}

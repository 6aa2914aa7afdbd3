// The device database file: layout byte for byte, directory rules, compaction, and the damaged, locked and
// shared files.
#include "devicedb/Mydevicedb.h"
#include "platform/Codepage.h"
#include "platform/Exception.h"
#include "testsupport.h"

#include <QFile>
#include <QLockFile>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A missing file and an empty one both give an empty array, so a comparison with expected bytes
// fails on either without a crash.
QByteArray FileBytes(const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE leaves just this helper when the file cannot be opened; the calling test runs on.
// The QFile is closed at the end of the function, so the bytes are on disk before a database
// object opens the name.
void WriteBytes(const QString& name, const QByteArray& bytes) {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Writes the low byte first, as the directory stores its numbers: 399 (0x18F) becomes 8F 01 00 00.
// The cast to unsigned keeps the shifts free of sign extension for negative values.
QByteArray Int32(int32_t v) {
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return b;
}

QByteArray Int16(int16_t v) { return QByteArray(1, char(v & 0xFF)) + QByteArray(1, char((v >> 8) & 0xFF)); }

// The image of a database without entries, 26 bytes: 16 bytes of magic, the offset of the first
// block (20), then that block with its flag 'f', a link of 0 and the end mark 'e'. Tests cut it at
// 16, 20 or 25 to put their own offset, block or entries in place of the rest.
const QByteArray kEmpty = Hex("427269766F6C614465764442312E3000 14000000 66 00000000 65");

// Goes through the full edit cycle on the current entry. FindTable makes an existing entry
// current, so the same kind and name is rewritten, and a new entry is created just when the search
// fails. Nothing here saves the directory; that takes SaveDatabase.
void Store(TDeviceDataModuleForm& db, int16_t kind, const QString& name, const QByteArray& data, QDate date = {2020, 5, 17}) {
    if (!db.FindTable(kind, name)) db.CreateTableItem(kind, name);
    db.Edit();
    db.WriteTable(MemoryStream(data));
    db.SetCurrentDate(date);
    db.Post();
}

// An entry that is not found gives an empty array, the same as an entry without data, so tests
// that need the difference ask FindTable. A successful search also changes the current entry.
QByteArray Read(TDeviceDataModuleForm& db, int16_t kind, const QString& name) {
    MemoryStream s;
    if (db.FindTable(kind, name)) db.ReadTable(s);
    return s.Data();
}

// Makes writes beyond limit bytes fail with EFBIG (instead of killing the process) while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) {
        // The signal has to be ignored before the limit is set, because its default action ends
        // the process at the first write that is too long.
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit r = old_;
        // Just the soft limit is lowered. The hard limit stays, so an unprivileged process can
        // raise the soft one again in the destructor.
        r.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FileSizeLimit() {
        // Undone in reverse order: the limit is lifted while the signal is still ignored. Both
        // settings hold for the whole process, so checks that write files belong after the end of
        // the scope.
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }

private:
    rlimit old_;
    void (*old_handler_)(int);
};

// Googletest builds a new fixture for each test, so each one starts in its own empty folder, which
// QTemporaryDir removes at the end.
class DeviceDbFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString Name() const { return dir.path() + "/Pelmarindax.wyx"; }
};
}  // namespace

TEST_F(DeviceDbFile, MissingFileIsCreatedEmptyAndTheFolderIsJoinedWithASeparator) {
    TDeviceDataModuleForm db(dir.path() + "/sub", "Pelmarindax.wyx");  // no trailing separator, missing folder
    EXPECT_EQ(db.GetFileName(), dir.path() + "/sub/Pelmarindax.wyx");
    EXPECT_EQ(FileBytes(db.GetFileName()), kEmpty);
    EXPECT_TRUE(db.Directory().empty());
    EXPECT_FALSE(db.IsModified());
    EXPECT_TRUE(db.OpenMessage().isEmpty());
    // With no current entry the date falls back to 1 January 1901. Its day number 367 puts day 0
    // at 30 December 1899.
    EXPECT_EQ(db.CurrentDate(), QDate(1901, 1, 1));
    EXPECT_EQ(DeviceDBDaysFromDate(db.CurrentDate()), 367);
    TDeviceDataModuleForm trailing(dir.path() + "/sub/", "Pelmarindax.wyx");
    EXPECT_EQ(trailing.GetFileName(), db.GetFileName());
}

TEST_F(DeviceDbFile, SavedImageIsByteExact) {
    {
        TDeviceDataModuleForm db(dir.path(), "Pelmarindax.wyx");
        Store(db, 10, "IDS_AIR", "abcd", QDate(1901, 2, 2));
        Store(db, 14, QString::fromUtf8("Ablak ő"), "xyz");
        Store(db, 0x4000 + 10, "Hierarchy", "HH");  // catalogue: kept in memory until the save
        // Before the save the two ordinary records are already appended behind the 26 bytes of the
        // empty image, while the directory on disk still lists nothing. "HH" is absent because its
        // kind has 0x4000 added.
        EXPECT_EQ(FileBytes(Name()), kEmpty + "abcdxyz");
        db.SaveDatabase();
        EXPECT_FALSE(db.IsModified());
        EXPECT_EQ(db.CurrentEntry(), nullptr);
    }
    const QByteArray bytes = FileBytes(Name());
    // The data starts behind the 25 bytes of header and block head, three entries of 145 bytes and
    // the end mark: 435 + 26 = 461. With 4 + 3 + 2 bytes of data the file is 470 bytes long.
    const int first = 145 * 3 + 26;
    ASSERT_EQ(bytes.size(), first + 9);
    EXPECT_EQ(bytes.left(25), kEmpty.left(25));
    // The name field has a fixed 130 bytes of UTF-16, low byte first, filled up with zeros. The
    // seven characters of "IDS_AIR" take 14 of them.
    QByteArray name(130, 0);
    name.replace(0, 14, Hex("490044005300 5F00 410049005200"));
    // State, kind, name, date, offset and size: 1 + 2 + 130 + 4 + 4 + 4 = 145 bytes. The date is
    // 399 because 2 February lies 32 days after 1 January 1901, which is 367. The offset counts
    // from the start of the file.
    const QByteArray entry0 = "A" + Int16(10) + name + Int32(399) + Int32(first) + Int32(4);
    EXPECT_EQ(bytes.mid(25, 145).toHex(), entry0.toHex());
    // Offset and size sit 137 bytes into an entry, behind state, kind, name and date. The second
    // block follows the first without a gap, at 461 + 4 = 465.
    EXPECT_EQ(bytes.mid(25 + 145 + 137, 8), Int32(first + 4) + Int32(3));
    EXPECT_EQ(bytes.mid(25 + 290 + 137, 8), Int32(first + 7) + Int32(2));
    EXPECT_EQ(bytes.at(25 + 435), 'e');
    EXPECT_EQ(bytes.mid(first), QByteArray("abcdxyzHH"));
    // The backup is the file as it stood just before the save: the old empty directory with the
    // appended data behind it.
    EXPECT_EQ(FileBytes(Name() + ".bak"), kEmpty + "abcdxyz");

    TDeviceDataModuleForm again(dir.path(), "Pelmarindax.wyx");
    ASSERT_EQ(again.Directory().size(), 3u);
    EXPECT_EQ(again.Directory()[1].Name, QString::fromUtf8("Ablak ő"));
    EXPECT_EQ(Read(again, 0x400A, "Hierarchy"), QByteArray("HH"));
    // Read left "Hierarchy" as the current entry, so this search is needed before CurrentDate can
    // give the date of "IDS_AIR".
    EXPECT_TRUE(again.FindTable(10, "IDS_AIR"));
    EXPECT_EQ(again.CurrentDate(), QDate(1901, 2, 2));
}

TEST_F(DeviceDbFile, RewritingAnEntryAppendsAndTheSaveKeepsTheLastBlock) {
    TDeviceDataModuleForm db(dir.path(), "Pelmarindax.wyx");
    Store(db, 1, "list", "old-data");
    Store(db, 1, "list", "new");
    EXPECT_EQ(db.Directory().size(), 1u);
    EXPECT_EQ(FileBytes(Name()), kEmpty + "old-datanew");
    EXPECT_EQ(Read(db, 1, "list"), QByteArray("new"));
    db.SaveDatabase();
    // One entry puts the data at 145 + 26 = 171. The save copies just the block the entry points
    // to, so "old-data" is gone, and the following Read shows that the entry's offset was moved
    // along with the block.
    EXPECT_EQ(FileBytes(Name()).mid(145 + 26), QByteArray("new"));
    EXPECT_EQ(Read(db, 1, "list"), QByteArray("new"));
}

TEST_F(DeviceDbFile, DeletedEntriesAndLongNames) {
    TDeviceDataModuleForm db(dir.path(), "Pelmarindax.wyx");
    Store(db, 14, "A", "data");
    db.MarkCurrentDeleted();
    EXPECT_FALSE(db.FindTable(14, "A"));
    ASSERT_NE(db.CurrentEntry(), nullptr);  // the deleted entry is current
    // Creating a name that was marked deleted takes over the old entry instead of adding a second
    // one. Its size goes back to 0, so the former "data" cannot be read through it.
    db.CreateTableItem(14, "A");
    EXPECT_EQ(db.Directory().size(), 1u);
    EXPECT_EQ(db.CurrentEntry()->Size, 0);
    EXPECT_EQ(db.CurrentEntry()->State, 'C');
    EXPECT_TRUE(db.FindTable(14, "A"));

    const QString longName = QString(70, QChar('n'));
    Store(db, 14, longName, "long");
    // Names are cut to 64 characters, which leaves room for a terminator in the 130-byte field. A
    // search cuts its argument too, so the next line finds the entry although its text differs
    // after the 64th character.
    EXPECT_EQ(db.CurrentEntry()->Name.size(), 64);
    EXPECT_EQ(Read(db, 14, longName.left(64) + "other"), QByteArray("long"));
    EXPECT_FALSE(db.FindTable(14, "a"));  // names compare exactly

    // The reset empties the directory in memory and leaves the file as it is. That is why the
    // backup made by the save still holds "datalong" while the new image is empty.
    db.ResetDatabase();
    EXPECT_FALSE(db.FindTable(14, "A"));
    db.SaveDatabase();
    EXPECT_EQ(FileBytes(Name()), kEmpty);
    EXPECT_EQ(FileBytes(Name() + ".bak"), kEmpty + "datalong");
    EXPECT_TRUE(db.Directory().empty());
}

TEST_F(DeviceDbFile, LegacyEntriesAndLinkedBlocksAreRead) {
    // Block at 20 (flag 'x', link to the block at 'second'): its linked block is read first, so the entry
    // "same" of the first block wins over the one of the linked block.
    QByteArray legacyName = ToCp1250(QString::fromUtf8("Légbeszívó"));
    legacyName.append(QByteArray(65 - legacyName.size(), 0));
    QByteArray file = kEmpty.left(20);
    // The short form of an entry: state 'c', kind, a name of 65 single bytes in code page 1250,
    // then date, offset and size, 1 + 2 + 65 + 12 = 80 bytes. It is listed with the state 'C'.
    const QByteArray legacy = "c" + Int16(14) + legacyName + Int32(400) + Int32(0) + Int32(0);
    ASSERT_EQ(legacy.size(), 80);
    auto entry = [](const QString& n, int32_t off, int32_t size) {
        TDeviceDBTableItem e;
        e.Kind = 1;
        e.Name = n;
        e.Offset = off;
        e.Size = size;
        return e.Encoded();
    };
    // Position behind the first block: 20 bytes of header, 5 of flag and link, the short entry,
    // one full entry and the end mark, 251 in all. The link must hit this byte exactly, which the
    // assertion on the file size checks.
    const int second = 20 + 5 + 80 + 145 + 1;
    file += "x" + Int32(second) + legacy + entry("same", 0, 1) + "e";
    ASSERT_EQ(file.size(), second);
    file += "f" + Int32(0) + entry("same", 1, 2) + entry("linked", 0, 3) + "e";
    WriteBytes(Name(), file);

    TDeviceDataModuleForm db(dir.path(), "Pelmarindax.wyx");
    EXPECT_TRUE(db.OpenMessage().isEmpty()) << db.OpenMessage().toStdString();
    ASSERT_EQ(db.Directory().size(), 3u);
    EXPECT_EQ(db.Directory()[0].Name, "same");
    EXPECT_EQ(db.Directory()[0].Size, 1);  // the first block's entry replaced the linked block's in place
    EXPECT_EQ(db.Directory()[1].Name, "linked");
    EXPECT_EQ(db.Directory()[2].Name, QString::fromUtf8("Légbeszívó"));
    EXPECT_EQ(db.Directory()[2].State, 'C');
    EXPECT_EQ(db.Directory()[2].Date, DeviceDBDateFromDays(400));
}

TEST_F(DeviceDbFile, DamagedDirectoriesAreRefusedWithAMessage) {
    struct Case {
        const char* what;
        QByteArray file;
        size_t entries;
    };
    TDeviceDBTableItem good;
    good.Kind = 1;
    good.Name = "good";
    // Offset 20 plus 5000 bytes reaches far behind the end of a file of 316 bytes. Just this entry
    // is dropped; the good one before it stays.
    TDeviceDBTableItem beyond = good;
    beyond.Name = "beyond";
    beyond.Offset = 20;
    beyond.Size = 5000;
    const Case cases[] = {
        // A block that links to itself.
        {"cycle", kEmpty.left(20) + "x" + Int32(20) + good.Encoded() + "e", 1},
        {"beyond", kEmpty.left(25) + good.Encoded() + beyond.Encoded() + "e", 1},
        {"first block beyond", kEmpty.left(16) + Int32(9999) + "f" + Int32(0) + "e", 0},
        {"unknown state", kEmpty.left(25) + good.Encoded() + "Z" + QByteArray(200, 'Z'), 1},
    };
    // The count is what could be read before the damage was met. In "unknown state" the 200 bytes
    // are longer than an entry of 145, so the refusal comes from the state and not from a file
    // that ends too early.
    for (const auto& c : cases) {
        WriteBytes(Name(), c.file);
        TDeviceDataModuleForm db(dir.path(), "Pelmarindax.wyx");
        EXPECT_EQ(db.Directory().size(), c.entries) << c.what;
        EXPECT_FALSE(db.OpenMessage().isEmpty()) << c.what;
        EXPECT_TRUE(db.IsUsable()) << c.what;
    }
    // A truncated directory simply ends: what was read stays, without a message.
    WriteBytes(Name(), kEmpty.left(25) + good.Encoded() + good.Encoded().left(50));
    TDeviceDataModuleForm db(dir.path(), "Pelmarindax.wyx");
    EXPECT_EQ(db.Directory().size(), 1u);
    EXPECT_TRUE(db.OpenMessage().isEmpty());
}

TEST_F(DeviceDbFile, AFileWithoutTheMagicIsNeverWritten) {
    // A foreign file, an empty one (not taken for a new database), a pipe and a link to a device.
    enum Make { Text, Fifo, DevZero };
    const struct {
        const char* what;
        Make make;
        QByteArray bytes;
    } cases[] = {{"foreign", Text, "This is somebody's letter, not a database."},
                 {"empty", Text, QByteArray()},
                 {"fifo", Fifo, {}},
                 {"link to /dev/zero", DevZero, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Needed before each case: mkfifo and symlink fail on an existing name, and WriteBytes
        // would otherwise open what the last case left. Removing a link does not touch its target.
        QFile::remove(Name());
        if (c.make == Text) WriteBytes(Name(), c.bytes);
        if (c.make == Fifo) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(Name()).constData(), 0600), 0);
        }
        if (c.make == DevZero) {
            ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(Name()).constData()), 0);
        }
        TDeviceDataModuleForm db(dir.path(), "Pelmarindax.wyx");  // returns: a pipe is not waited on
        EXPECT_FALSE(db.IsUsable());
        EXPECT_TRUE(db.OpenMessage().contains("Pelmarindax.wyx")) << db.OpenMessage().toStdString();
        EXPECT_THROW(db.CreateTableItem(10, "x"), Exception);
        // Even an emptied directory must not make the save possible, since it would replace a file
        // that is no database.
        db.ResetDatabase();
        EXPECT_THROW(db.SaveDatabase(), Exception);
        // Just ordinary files are compared. Reading the pipe back would wait for a writer, and the
        // link to /dev/zero has no end.
        if (c.make == Text) {
            EXPECT_EQ(FileBytes(Name()), c.bytes);
        }
        EXPECT_FALSE(QFile::exists(Name() + ".bak"));
    }
}

TEST_F(DeviceDbFile, AFailedAppendKeepsTheOldData) {
    TDeviceDataModuleForm db(dir.path(), "Pelmarindax.wyx");
    Store(db, 10, "m", "first");
    const qint64 size = QFileInfo(Name()).size();
    {
        // The file has 26 + 5 = 31 bytes and the limit is 41, so about 10 of the 100 new bytes
        // fit. The write thus breaks off in the middle of the block and not at its start.
        FileSizeLimit limit(size + 10);
        EXPECT_THROW(Store(db, 10, "m", QByteArray(100, 'x')), Exception);
    }
    EXPECT_EQ(QFileInfo(Name()).size(), size);  // the partly written block is cut off again
    EXPECT_EQ(db.CurrentEntry()->Size, 5);
    EXPECT_EQ(Read(db, 10, "m"), QByteArray("first"));
}

TEST_F(DeviceDbFile, AFailedCompactionKeepsTheFileAndTheBackup) {
    TDeviceDataModuleForm db(dir.path(), "Pelmarindax.wyx");
    Store(db, 10, "m", QByteArray(300, 'a'));
    db.SaveDatabase();
    const QByteArray backup = FileBytes(Name() + ".bak");
    Store(db, 10, "n", QByteArray(300, 'b'));
    const QByteArray before = FileBytes(Name());
    {
        // The file holds 26 + 145 + 300 + 300 = 771 bytes, which makes the limit 871. An image
        // with two entries needs 26 + 290 + 600 = 916.
        FileSizeLimit limit(before.size() + 100);  // the new image (about 750 bytes) cannot be written
        EXPECT_THROW(db.SaveDatabase(), Exception);
    }
    EXPECT_EQ(FileBytes(Name()), before);
    EXPECT_EQ(FileBytes(Name() + ".bak"), backup);
    EXPECT_TRUE(db.IsModified());
    // The two files are the database and its backup, so the lock file is gone as well.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);  // no temporary file left behind
    EXPECT_EQ(Read(db, 10, "n"), QByteArray(300, 'b'));
    db.SaveDatabase();  // and it still works afterwards
    EXPECT_EQ(FileBytes(Name() + ".bak"), before);
    EXPECT_EQ(Read(db, 10, "m"), QByteArray(300, 'a'));
}

TEST_F(DeviceDbFile, TheLockFileKeepsTwoInstancesFromWritingAtOnce) {
    TDeviceDataModuleForm db(dir.path(), "Pelmarindax.wyx");
    // Shortens the wait for a lock held elsewhere to 50 ms, as the refused calls below wait that
    // long before they throw.
    db.SetLockTimeout(50);
    Store(db, 10, "m", "first");
    {
        QLockFile other(Name() + ".lock");
        ASSERT_TRUE(other.tryLock(0));
        try {
            Store(db, 10, "m", "second");
            FAIL() << "written while locked";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains("another instance")) << e.Message().toStdString();
        }
        // Reading works while the other object holds the lock, and the entry still points to its
        // old block because the refused write did not change it.
        EXPECT_EQ(Read(db, 10, "m"), QByteArray("first"));
        EXPECT_THROW(db.SaveDatabase(), Exception);
        EXPECT_EQ(FileBytes(Name()), kEmpty + "first");
    }
    Store(db, 10, "m", "second");
    EXPECT_EQ(Read(db, 10, "m"), QByteArray("second"));
    // A write session holds the lock across its writes, so another instance waits for its end.
    {
        TDeviceDBWriteSession session(db);
        Store(db, 10, "m", "third");
        QLockFile other(Name() + ".lock");
        EXPECT_FALSE(other.tryLock(0));
        // The store and the save inside the session go through although the lock is already taken,
        // so they share the session's hold and do not wait for it.
        db.SaveDatabase();
    }
    QLockFile other(Name() + ".lock");
    EXPECT_TRUE(other.tryLock(0));
}

TEST_F(DeviceDbFile, AFileRewrittenByAnotherInstanceIsFollowedOrRefused) {
    TDeviceDataModuleForm a(dir.path(), "Pelmarindax.wyx");
    Store(a, 10, "m", "aaaa");
    a.SaveDatabase();
    TDeviceDataModuleForm b(dir.path(), "Pelmarindax.wyx");
    Store(b, 10, "other", "bb");
    b.ResetDatabase();
    // The reset and this save give the file a new directory with a longer "m", so the offset and
    // size that a remembers no longer fit.
    Store(b, 10, "m", "mmmmmm");
    b.SaveDatabase();
    // a has nothing unsaved: it takes the new directory instead of reading at its stale offset.
    EXPECT_EQ(Read(a, 10, "m"), QByteArray("mmmmmm"));
    EXPECT_FALSE(a.FindTable(10, "other"));
    // With unsaved changes it refuses, and b's file stays whole.
    Store(a, 10, "x", "xx");
    // An append by a does not stop b: b still writes and saves. It is this save that makes a's
    // unsaved "x" impossible to keep, so both saving and reading through a must throw.
    Store(b, 10, "m", "again");
    b.SaveDatabase();
    EXPECT_THROW(a.SaveDatabase(), Exception);
    EXPECT_THROW(Read(a, 10, "m"), Exception);
    TDeviceDataModuleForm c(dir.path(), "Pelmarindax.wyx");
    EXPECT_EQ(Read(c, 10, "m"), QByteArray("again"));
}

TEST_F(DeviceDbFile, CatalogueRecordsStayInMemoryAcrossManyResets) {
    TDeviceDataModuleForm db(dir.path(), "Pelmarindax.wyx");
    for (int i = 0; i < 40; ++i) {
        db.ResetDatabase();
        // Kind 0x400E is 14 with 0x4000 added, so the record waits in memory for a save. The
        // letter changes with each round; the last one is 39 % 26 = 13, an 'n', and shows that no
        // older content survives a reset.
        Store(db, 0x400E, "Hierarchy", QByteArray(100, char('a' + i % 26)));
    }
    EXPECT_EQ(FileBytes(Name()), kEmpty);  // never appended to the file
    EXPECT_EQ(Read(db, 0x400E, "Hierarchy"), QByteArray(100, char('a' + 39 % 26)));
}

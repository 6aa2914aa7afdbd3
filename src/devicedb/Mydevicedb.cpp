// The device database store; the file layout and the order of writes are described in Mydevicedb.h.
#include "devicedb/Mydevicedb.h"

#include "devicedb/Dbcachemap.h"
#include "devicedb/Devicedbtext.h"
#include "foundation/Vqlanguages.h"
#include "platform/Codepage.h"
#include "platform/Exception.h"
#include "platform/Safefile.h"
#include "platform/Systemtext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Null while no store is open, so users test it first. The destructor of the store it points to
// sets it back to null.
TDeviceDataModuleForm* DeviceStore = nullptr;

namespace {
QStringList& StarterFolders() {
    // A local static is built on first use, so the folders can be set from any initialisation
    // code.
    static QStringList folders;
    return folders;
}
}  // namespace

void SetStarterDatabaseFolders(const QStringList& folders) { StarterFolders() = folders; }
const QStringList& StarterDatabaseFolders() { return StarterFolders(); }

QString NoAirMediumMessage() {
    const QString file = DeviceStore ? QDir::toNativeSeparators(DeviceStore->GetFileName()) : QString();
    QStringList folders;
    for (const QString& f : StarterFolders()) folders << QDir::toNativeSeparators(f);
    return LangFormat(QStringLiteral("IDS_NOAIRMEDIUM"), {file, folders.join(QStringLiteral(", "))});
}

namespace {
const char kMagic[] = "BrivolaDevDB1.0";  // 15 characters; the NUL makes the 16 stored bytes
// Dates are stored as days from here: 0 is 30 December 1899 and 2 is 1 January 1900.
const QDate kDayZero(1899, 12, 30);

void PutInt16(QByteArray& out, int16_t v) {
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>((v >> 8) & 0xFF));
}

void PutInt32(QByteArray& out, int32_t v) {
    // The bytes are taken from the unsigned form, lowest first, so the file is the same on any
    // machine: 20 becomes 14 00 00 00 in hexadecimal.
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.append(static_cast<char>((u >> (8 * i)) & 0xFF));
}

int16_t GetInt16(const char* p) {
    // Each byte passes through uint8_t because char may be signed; a low byte of 0x80 would
    // otherwise be extended with ones and overwrite the high byte.
    return static_cast<int16_t>(static_cast<uint8_t>(p[0]) | (static_cast<uint8_t>(p[1]) << 8));
}

int32_t GetInt32(const char* p) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(static_cast<uint8_t>(p[i])) << (8 * i);
    return static_cast<int32_t>(u);
}

// The first bytes of every device database file: magic, directory offset 20, the empty directory block.
QByteArray FileHeader() {
    // 16 bytes of magic, 4 of offset, the flag and 4 of link make 25. The offset 20 points at the
    // flag, and the entries start at 25, right behind the block head.
    QByteArray out(kMagic, 16);
    PutInt32(out, 20);
    out.append('f');
    PutInt32(out, 0);
    return out;
}

bool ReadExactly(QFile& file, char* data, qint64 n) { return file.read(data, n) == n; }

bool RenameFile(const QString& from, const QString& to) {
    // The system call replaces an existing target in one step, which QFile::rename refuses to do.
    // SaveDatabase depends on this to swap in the new file.
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Writes bytes to fileName, syncs it and reads it back for comparison.
bool WriteAndVerify(const QString& fileName, const QByteArray& bytes) {
    {
        QFile f(fileName);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        // flush hands Qt's buffer to the system and fsync then forces it to the disk; in the other
        // order the buffered bytes would miss the sync. The inner scope closes the file before it
        // is read back.
        if (f.write(bytes) != bytes.size() || !f.flush() || ::fsync(f.handle()) != 0) return false;
    }
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return false;
    return f.readAll() == bytes;
}

}  // namespace

std::unique_ptr<QLockFile> TDeviceDataModuleForm::LockForWriting() {
    if (sessionLock_) return nullptr;  // a write session holds it already
    // The lock is a file of its own because saving replaces the database file by renaming, and a
    // lock on the database itself would stay with the replaced file.
    auto lock = std::make_unique<QLockFile>(fileName_ + QStringLiteral(".lock"));
    // In milliseconds. QLockFile may take over a lock file older than 30 seconds, such as one left
    // by a crashed instance.
    lock->setStaleLockTime(30000);
    if (lock->tryLock(lockTimeout_)) return lock;
    // Only this error means that another instance holds the lock. Any other, such as a folder
    // without write permission, is reported as a write error with the path of the lock file.
    if (lock->error() == QLockFile::LockFailedError)
        RaiseFileError(QStringLiteral("IDS_DEVICEDBLOCKED"),
                       QStringLiteral("The device database %s is being written by another instance of the program; try again later."));
    RaiseFileError(QStringLiteral("IDS_DEVICEDBWRITEERROR"), QStringLiteral("The device database %s cannot be written."),
                   QDir::toNativeSeparators(lock->fileName()));
}

void TDeviceDataModuleForm::BeginWriteSession() {
    // Sessions nest, and only the outermost takes the lock. If that raises, the depth is still 0
    // and no EndWriteSession is owed.
    if (sessionDepth_ == 0) sessionLock_ = LockForWriting();
    ++sessionDepth_;
}

void TDeviceDataModuleForm::EndWriteSession() {
    // The lock goes with the last matching call; a call without an open session does nothing.
    if (sessionDepth_ > 0 && --sessionDepth_ == 0) sessionLock_.reset();
}

QDate DeviceDBDateFromDays(int32_t days) { return kDayZero.addDays(days); }

int32_t DeviceDBDaysFromDate(const QDate& date) {
    // An invalid date is stored as 0 and so reads back as 30 December 1899, not as an invalid
    // date.
    if (!date.isValid()) return 0;
    const qint64 days = kDayZero.daysTo(date);
    return days < INT32_MIN ? INT32_MIN : days > INT32_MAX ? INT32_MAX : static_cast<int32_t>(days);
}

QByteArray TDeviceDBTableItem::Encoded() const {
    // The fields add up to 1 + 2 + 130 + 4 + 4 + 4 = 145 bytes. ReadEntry takes the state byte
    // separately and so finds the date at 132, the offset at 136 and the size at 140 of the rest.
    QByteArray out;
    out.reserve(TDeviceDataModuleForm::kEntrySize);
    out.append(State);
    PutInt16(out, Kind);
    const QString name = TDeviceDataModuleForm::CutName(Name);
    // Room for 65 UTF-16 units, filled with zeros, so a shorter name is ended by a zero unit,
    // where ReadEntry stops.
    QByteArray nameBytes(130, '\0');
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        nameBytes[2 * i] = static_cast<char>(c & 0xFF);
        nameBytes[2 * i + 1] = static_cast<char>(c >> 8);
    }
    out.append(nameBytes);
    PutInt32(out, DeviceDBDaysFromDate(Date));
    PutInt32(out, Offset);
    PutInt32(out, Size);
    return out;
}

TDeviceDataModuleForm::TDeviceDataModuleForm(const QString& folder, const QString& fileName) {
    // The folder may or may not end with a separator (a default folder does, one from the settings may not).
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        fileName_ = folder + fileName;
    else
        fileName_ = folder + QLatin1Char('/') + fileName;
    // Open records what is wrong with the file in usable_ and openMessage_ instead of raising it,
    // so a damaged file still gives a store; the writing methods raise the message later.
    Open();
}

TDeviceDataModuleForm::~TDeviceDataModuleForm() {
    // Only the lock is given up here. Changes not stored by SaveDatabase are lost with the object.
    sessionLock_.reset();
    if (DeviceStore == this) DeviceStore = nullptr;
}

QString TDeviceDataModuleForm::CutName(const QString& name) {
    // Names are cut the same way when stored and when looked up, so a long name still finds its
    // shortened entry.
    if (name.size() <= kNameLength) return name;
    QString cut = name.left(kNameLength);
    // Never keep half of a surrogate pair.
    if (cut.at(kNameLength - 1).isHighSurrogate()) cut.chop(1);
    return cut;
}

std::optional<TDeviceDataModuleForm::FileIdentity> TDeviceDataModuleForm::IdentityOf(const QString& fileName) {
    struct stat st;
    if (::stat(QFile::encodeName(fileName).constData(), &st) != 0) return std::nullopt;
    // Device and inode identify the file itself, not its path. A save puts a new file under the
    // name and so changes them, while a block appended by WriteTable does not.
    return FileIdentity{static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino)};
}

namespace {
std::optional<std::pair<quint64, quint64>> HandleIdentity(QFile& file) {
    struct stat st;
    // Asks the open handle, not the path, so the answer belongs to the file being read even when
    // the name has meanwhile passed to another one.
    if (::fstat(file.handle(), &st) != 0) return std::nullopt;
    return std::make_pair(static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino));
}
}  // namespace

void TDeviceDataModuleForm::AddProblem(const QString& text) {
    if (!openMessage_.isEmpty()) openMessage_ += QLatin1Char('\n');
    openMessage_ += text;
}

void TDeviceDataModuleForm::Open(bool haveLock) {
    // Everything taken from a file is dropped, memory slots included, because FollowRewrittenFile
    // calls this again on a store already in use.
    directory_.clear();
    index_.clear();
    current_ = -1;
    usable_ = true;
    openMessage_.clear();
    identity_.reset();
    for (auto& slot : slots_) slot.reset();

    QFileInfo info(fileName_);
    // A link whose target is missing does not count as a new database, as the rename below would
    // replace the link itself.
    if (!info.exists() && !info.isSymLink()) {
        // A new database: the magic and an empty directory. A failure here only leaves the store empty; the
        // first write then reports it. An empty file is not new: it is refused below like any damaged one.
        try {
            QDir().mkpath(info.absolutePath());
            // A caller that already holds the lock says so, since a second attempt on the same
            // lock file would fail against its own lock.
            const auto lock = haveLock ? nullptr : LockForWriting();
            // Looked at again under the lock, because another instance may have created the
            // database while this one waited.
            QFileInfo again(fileName_);
            if (!again.exists() && !again.isSymLink()) {
                QByteArray empty = FileHeader();
                // The end mark directly behind the 25 header bytes makes an empty directory; the
                // new file has 26 bytes.
                empty.append('e');
                const QString tmp = fileName_ + QStringLiteral(".tmp%1").arg(::getpid());
                if (WriteAndVerify(tmp, empty) && RenameFile(tmp, fileName_))
                    SyncFolderOf(fileName_);
                else
                    QFile::remove(tmp);
            }
        } catch (const Exception&) {
        }
    }

    // Only a regular file is read: a pipe would wait for a writer before the program's window appears, a
    // device would never end.
    const int fd = ::open(QFile::encodeName(fileName_).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // A file that cannot be opened gives an empty store that still counts as usable, without an
    // identity.
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        usable_ = false;
        openMessage_ = PlatformText(QStringLiteral("IDS_FILENOTREGULAR"), QStringLiteral("%s is not a regular file; it is not read."),
                                    {QDir::toNativeSeparators(fileName_)});
        return;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    QFile file;
    // From here the QFile closes the descriptor; only when this fails is it closed by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return;
    }
    const auto id = HandleIdentity(file);
    if (id) identity_ = FileIdentity{id->first, id->second};
    const qint64 fileSize = file.size();
    char head[20];
    const qint64 got = file.read(head, 20);
    // The magic compares as a NUL-terminated 8-bit string.
    if (got < 16 || std::strncmp(head, kMagic, 16) != 0) {
        usable_ = false;
        openMessage_ = DeviceDBMessage(QStringLiteral("IDS_DEVICEDBNOMAGIC"),
                                       QStringLiteral("The file %s is not a device database; it is neither read nor written."),
                                       {QDir::toNativeSeparators(fileName_)});
        return;
    }
    // The magic without a directory offset counts as a database with no entries.
    if (got < 20) return;
    ReadDirectory(file, GetInt32(head + 16), fileSize);
    // ReadDirectory files its entries through PutEntry, which sets modified_ and current_. Both
    // are put back, as a directory just read holds no changes.
    modified_ = false;
    current_ = -1;
}

void TDeviceDataModuleForm::ReadDirectory(QFile& file, qint64 offset, qint64 fileSize) {
    const QString name = QDir::toNativeSeparators(fileName_);
    // The chain of linked blocks: a block whose flag is not 'f' and whose link is not 0 has its linked block
    // read before its own entries. Followed iteratively, so a long or circular chain cannot exhaust the stack.
    QList<qint64> chain;
    qint64 block = offset;
    while (true) {
        // A block head is 5 bytes, the flag and a 4-byte link, and must lie wholly within the
        // file. The blocks collected before a bad one are still read.
        if (block < 0 || block + 5 > fileSize) {
            AddProblem(DeviceDBMessage(QStringLiteral("IDS_DEVICEDBBADOFFSET"),
                                       QStringLiteral("The device database %s refers to a directory block beyond its end (offset %s); the block is not read."),
                                       {name, QString::number(block)}));
            break;
        }
        if (chain.contains(block)) {
            AddProblem(DeviceDBMessage(QStringLiteral("IDS_DEVICEDBCYCLE"),
                                       QStringLiteral("The directory blocks of the device database %s refer to each other in a cycle (offset %s); the cycle is not followed."),
                                       {name, QString::number(block)}));
            break;
        }
        chain.append(block);
        char head[5];
        if (!file.seek(block) || !ReadExactly(file, head, 5)) break;
        const int32_t link = GetInt32(head + 1);
        if (head[0] == 'f' || link == 0) break;
        block = link;
    }
    // The deepest block is read first. With a chain from 20 to 500, the entries at 500 come first
    // and those at 20 after them, so PutEntry lets the block nearer the header win for the same
    // kind and name.
    for (qsizetype i = chain.size() - 1; i >= 0; --i) {
        const qint64 first = chain[i] + 5;
        if (first > fileSize || !file.seek(first)) continue;
        TDeviceDBTableItem entry;
        bool keep = true;
        while (ReadEntry(file, fileSize, entry, keep)) {
            // An entry pointing outside the file is left out, but the ones behind it are still
            // read.
            if (keep) PutEntry(entry);
            entry = TDeviceDBTableItem();
            keep = true;
        }
    }
}

bool TDeviceDataModuleForm::ReadEntry(QFile& file, qint64 fileSize, TDeviceDBTableItem& entry, bool& keep) {
    char state;
    if (!ReadExactly(file, &state, 1) || state == 'e') return false;  // a truncated directory ends here
    const qint64 at = file.pos() - 1;
    char buf[kEntrySize];
    // Capital letters mark entries with 16-bit names. The buffer starts behind the state byte, so
    // the kind is at 0 and the name at 2.
    if (state == 'A' || state == 'C' || state == 'D') {
        if (!ReadExactly(file, buf, kEntrySize - 1)) return false;
        entry.State = state;
        entry.Kind = GetInt16(buf);
        QString name;
        for (int i = 0; i < 65; ++i) {
            const char16_t c = static_cast<char16_t>(static_cast<uint8_t>(buf[2 + 2 * i]) |
                                                     (static_cast<uint8_t>(buf[3 + 2 * i]) << 8));
            if (c == 0) break;
            name.append(QChar(c));
        }
        entry.Name = CutName(name);
        entry.Date = DeviceDBDateFromDays(GetInt32(buf + 132));
        entry.Offset = GetInt32(buf + 136);
        // Small letters mark the shorter form with 65 bytes of 8-bit name: the date is at 2 + 65 =
        // 67, the offset at 71 and the size at 75. The state becomes a capital, so the rest of the
        // code knows one form only.
        entry.Size = GetInt32(buf + 140);
    } else if (state == 'a' || state == 'c' || state == 'd') {
        if (!ReadExactly(file, buf, kLegacyEntrySize - 1)) return false;
        entry.State = static_cast<char>(state - 'a' + 'A');
        entry.Kind = GetInt16(buf);
        entry.Name = CutName(FromCp1250(buf + 2, qstrnlen(buf + 2, 65)));
        entry.Date = DeviceDBDateFromDays(GetInt32(buf + 67));
        entry.Offset = GetInt32(buf + 71);
        entry.Size = GetInt32(buf + 75);
    } else {
        // The state decides the length of an entry, so behind an unknown one the start of the next
        // cannot be found and the block ends here.
        AddProblem(DeviceDBMessage(QStringLiteral("IDS_DEVICEDBBADENTRY"),
                                   QStringLiteral("The directory of the device database %s is damaged at offset %s; the entries after it are not read."),
                                   {QDir::toNativeSeparators(fileName_), QString::number(at)}));
        return false;
    }
    entry.Slot = -1;
    // The sum is formed in 64 bits: offset 2147483000 plus size 1000 would overflow an int32 and
    // seem to fit. An entry of size 0 has no block, so its offset is not looked at.
    if (entry.Size < 0 || (entry.Size > 0 && (entry.Offset < 0 || qint64(entry.Offset) + entry.Size > fileSize))) {
        AddProblem(DeviceDBMessage(QStringLiteral("IDS_DEVICEDBBADBLOCK"),
                                   QStringLiteral("The entry \"%s\" of the device database %s points beyond the end of the file (offset %s, size %s); it is left out."),
                                   {entry.Name, QDir::toNativeSeparators(fileName_), QString::number(entry.Offset),
                                    QString::number(entry.Size)}));
        keep = false;
    }
    return true;
}

void TDeviceDataModuleForm::PutEntry(const TDeviceDBTableItem& entry) {
    const auto key = qMakePair(entry.Kind, entry.Name);
    const auto it = index_.constFind(key);
    // An entry of the same kind and name is replaced in place, so the positions held in index_
    // stay valid. Callers pass a name already cut, as FindTable looks up the cut form.
    if (it != index_.constEnd()) {
        directory_[*it] = entry;
        current_ = *it;
    } else {
        directory_.push_back(entry);
        current_ = static_cast<int>(directory_.size()) - 1;
        index_.insert(key, current_);
    }
    modified_ = true;
}

void TDeviceDataModuleForm::RebuildIndex() {
    index_.clear();
    for (int i = 0; i < static_cast<int>(directory_.size()); ++i)
        index_.insert(qMakePair(directory_[i].Kind, directory_[i].Name), i);
}

bool TDeviceDataModuleForm::FindTable(int16_t kind, const QString& name) {
    const auto it = index_.constFind(qMakePair(kind, CutName(name)));
    if (it == index_.constEnd()) {
        current_ = -1;
        return false;
    }
    // A deleted entry becomes the current one although the answer is false, so Post or WriteTable
    // can bring it back.
    current_ = *it;
    return !directory_[current_].IsDeleted();
}

void TDeviceDataModuleForm::CreateTableItem(int16_t kind, const QString& name) {
    // Raises the reason found when the file was opened, so nothing is prepared for a file that
    // must not be written.
    if (!usable_) throw Exception(openMessage_);
    TDeviceDBTableItem entry;
    entry.State = 'C';
    entry.Kind = kind;
    entry.Name = CutName(name);
    // The replaced entry's memory slot is given back, so that repeated resets cannot use up the slots.
    const auto it = index_.constFind(qMakePair(kind, entry.Name));
    if (it != index_.constEnd() && directory_[*it].Slot >= 0) slots_[directory_[*it].Slot].reset();
    PutEntry(entry);
}

void TDeviceDataModuleForm::MarkCurrentDeleted() {
    // Deleting only marks the entry. SaveDatabase leaves it and its data block out of the new
    // file.
    if (current_ >= 0) directory_[current_].State = 'D';
    modified_ = true;
}

void TDeviceDataModuleForm::ResetDatabase() {
    for (auto& e : directory_) e.State = 'D';
    modified_ = true;
}

void TDeviceDataModuleForm::Post() {
    if (current_ >= 0) directory_[current_].State = 'C';
}

QDate TDeviceDataModuleForm::CurrentDate() const { return current_ >= 0 ? directory_[current_].Date : QDate(1901, 1, 1); }

void TDeviceDataModuleForm::SetCurrentDate(const QDate& date) {
    if (current_ >= 0) directory_[current_].Date = date;
}

void TDeviceDataModuleForm::RaiseFileError(const QString& key, const QString& fallback, const QString& detail) const {
    QString text = DeviceDBMessage(key, fallback, {QDir::toNativeSeparators(fileName_)});
    if (!detail.isEmpty()) text += QStringLiteral(" (") + detail + QStringLiteral(")");
    throw Exception(text);
}

void TDeviceDataModuleForm::FollowRewrittenFile(bool haveLock) {
    const auto now = IdentityOf(fileName_);
    // Two missing files also compare equal, so a database that could not be created yet is no
    // reason to read again.
    if (now == identity_) return;
    if (modified_)
        RaiseFileError(QStringLiteral("IDS_DEVICEDBREPLACED"),
                       QStringLiteral("The device database %s was rewritten by another instance of the program; the changes made here cannot be stored. Close the device database and open it again."));
    // Nothing unsaved here: take the directory the other instance wrote, keeping the current entry by name.
    const TDeviceDBTableItem* cur = CurrentEntry();
    // Kind and name are copied because cur points into directory_, which Open empties.
    const std::optional<QPair<int16_t, QString>> key =
        cur ? std::optional(qMakePair(cur->Kind, cur->Name)) : std::nullopt;
    Open(haveLock);
    if (key) FindTable(key->first, key->second);
    // The other instance's file may lack the entry. An empty one takes its place, so that the
    // caller's pending write still has a target; PutEntry marks the store modified for it.
    if (key && current_ < 0) {
        TDeviceDBTableItem entry;
        entry.State = 'C';
        entry.Kind = key->first;
        entry.Name = key->second;
        PutEntry(entry);
    }
}

void TDeviceDataModuleForm::CheckWritable() {
    if (!usable_) throw Exception(openMessage_);
    // The caller must hold the write lock already, as true tells Open not to take it. usable_ is
    // tested again because the file read in its place may be refused.
    FollowRewrittenFile(true);
    if (!usable_) throw Exception(openMessage_);
}

QByteArray TDeviceDataModuleForm::ReadFileBlock(int32_t offset, int32_t size) {
    QFile file(fileName_);
    if (!file.open(QIODevice::ReadOnly))
        RaiseFileError(QStringLiteral("IDS_DEVICEDBREADERROR"), QStringLiteral("The device database %s cannot be read."),
                       file.errorString());
    const auto id = HandleIdentity(file);
    // Offsets are valid only for the file whose directory was read; in another file the same range
    // would hold other data. The check is on the open handle, so a replacement after it does no
    // harm.
    if (!id || !identity_ || id->first != identity_->device || id->second != identity_->inode)
        RaiseFileError(QStringLiteral("IDS_DEVICEDBREPLACED"),
                       QStringLiteral("The device database %s was rewritten by another instance of the program; the changes made here cannot be stored. Close the device database and open it again."));
    if (offset < 0 || size < 0 || qint64(offset) + size > file.size() || !file.seek(offset))
        RaiseFileError(QStringLiteral("IDS_DEVICEDBREADERROR"), QStringLiteral("The device database %s cannot be read."),
                       QStringLiteral("offset %1, size %2").arg(offset).arg(size));
    QByteArray data(size, Qt::Uninitialized);
    if (!ReadExactly(file, data.data(), size))
        RaiseFileError(QStringLiteral("IDS_DEVICEDBREADERROR"), QStringLiteral("The device database %s cannot be read."),
                       file.errorString());
    return data;
}

QByteArray TDeviceDataModuleForm::ReadTableData() {
    if (current_ < 0 || directory_[current_].Size <= 0) return QByteArray();
    // Data in a memory slot is not in the file yet, so it is answered from there without touching
    // the file.
    if (directory_[current_].Slot >= 0) {
        const auto& slot = slots_[directory_[current_].Slot];
        return slot ? slot->left(directory_[current_].Size) : QByteArray();
    }
    FollowRewrittenFile();
    // Tested again because following a rewritten file may have changed the current entry or left
    // it empty.
    if (current_ < 0 || directory_[current_].Size <= 0) return QByteArray();
    return ReadFileBlock(directory_[current_].Offset, directory_[current_].Size);
}

void TDeviceDataModuleForm::ReadTable(MemoryStream& stream) {
    const QByteArray data = ReadTableData();
    if (data.isEmpty()) return;
    // The data is added behind what the stream already holds. An entry without data leaves both
    // content and position alone.
    stream.Seek(stream.Size());
    stream.Write(data);
}

void TDeviceDataModuleForm::WriteTable(const MemoryStream& stream) {
    if (current_ < 0) return;
    if (!usable_) throw Exception(openMessage_);
    const QByteArray& data = stream.Data();
    TDeviceDBTableItem& e0 = directory_[current_];
    // Catalogue kinds stay in memory until SaveDatabase. When all slots are taken, Slot remains
    // negative and the data goes to the file like that of other kinds.
    if (IsCatalogueKind(e0.Kind) && e0.Slot < 0) {
        for (int i = 0; i < kMemorySlots; ++i)
            if (!slots_[i]) {
                // An empty array marks the slot as taken; only a slot without a value is free.
                slots_[i] = QByteArray();
                e0.Slot = static_cast<int16_t>(i);
                break;
            }
    }
    if (e0.Slot >= 0) {
        slots_[e0.Slot] = data;
        e0.Offset = 0;
        e0.Size = static_cast<int32_t>(data.size());
        e0.State = 'C';
        modified_ = true;
        return;
    }
    // Nothing needs to be appended for empty data, so the entry is settled without the lock or the
    // file.
    if (data.isEmpty()) {
        e0.Size = 0;
        e0.State = 'C';
        modified_ = true;
        return;
    }

    const auto lock = LockForWriting();
    CheckWritable();  // may re-read the directory; the current entry is then found again by name
    if (current_ < 0) return;
    QFile file(fileName_);
    if (!file.open(QIODevice::ReadWrite))
        RaiseFileError(QStringLiteral("IDS_DEVICEDBWRITEERROR"), QStringLiteral("The device database %s cannot be written."),
                       file.errorString());
    // The block goes to the end and the directory in the file is not touched, so until
    // SaveDatabase the file still describes its previous state. In a file of 1000 bytes, a block
    // of 200 gets offset 1000 and size 200.
    const qint64 end = file.size();
    if (end + data.size() > INT32_MAX)
        RaiseFileError(QStringLiteral("IDS_DEVICEDBFULL"), QStringLiteral("The device database %s cannot grow any further; save it to compact it."));
    const bool ok = file.seek(end) && file.write(data) == data.size() && file.flush();
    if (!ok) {
        const QString why = file.errorString();
        file.resize(end);  // drop a partly written block; the entry keeps its previous data
        RaiseFileError(QStringLiteral("IDS_DEVICEDBWRITEERROR"), QStringLiteral("The device database %s cannot be written."), why);
    }
    // Looked up afresh, as CheckWritable may have rebuilt directory_ and e0 would then refer to an
    // element that is gone.
    TDeviceDBTableItem& e = directory_[current_];
    e.Offset = static_cast<int32_t>(end);
    e.Size = static_cast<int32_t>(data.size());
    e.State = 'C';
    modified_ = true;
}

void TDeviceDataModuleForm::SaveDatabase() {
    if (!modified_) return;
    if (!usable_) throw Exception(openMessage_);
    const auto lock = LockForWriting();
    // Compared only once the lock is held, so no other instance using the lock can replace the
    // file between this test and the rename.
    if (IdentityOf(fileName_) != identity_)
        RaiseFileError(QStringLiteral("IDS_DEVICEDBREPLACED"),
                       QStringLiteral("The device database %s was rewritten by another instance of the program; the changes made here cannot be stored. Close the device database and open it again."));

    // The blocks kept in the file are copied from the current file, read once and bounds-checked.
    QByteArray old;
    bool needOld = false;
    for (const auto& e : directory_)
        if (!e.IsDeleted() && e.Size > 0 && e.Slot < 0) needOld = true;
    if (needOld) {
        QFile file(fileName_);
        if (!file.open(QIODevice::ReadOnly))
            RaiseFileError(QStringLiteral("IDS_DEVICEDBSAVEERROR"),
                           QStringLiteral("The device database %s could not be saved; the previous file is kept."), file.errorString());
        old = file.readAll();
        // readAll returns what it got before an error, so a failed read shows only here.
        if (file.error() != QFileDevice::NoError)
            RaiseFileError(QStringLiteral("IDS_DEVICEDBSAVEERROR"),
                           QStringLiteral("The device database %s could not be saved; the previous file is kept."), file.errorString());
    }

    std::vector<TDeviceDBTableItem> kept;
    for (const auto& e : directory_)
        if (!e.IsDeleted()) kept.push_back(e);
    // The position of the first block: the 25 header bytes, the entries and the end mark. Two
    // entries of 145 bytes give 290 + 26 = 316.
    qint64 running = qint64(kEntrySize) * qint64(kept.size()) + 26;
    QByteArray blocks;
    for (auto& e : kept) {
        // The old position is kept aside because Offset is overwritten before the block is
        // fetched.
        const int32_t from = e.Offset;
        e.State = 'A';
        e.Offset = static_cast<int32_t>(running);
        if (e.Size <= 0) continue;
        QByteArray block;
        if (e.Slot >= 0)
            block = slots_[e.Slot] ? *slots_[e.Slot] : QByteArray();
        else if (from >= 0 && qint64(from) + e.Size <= old.size())
            block = old.mid(from, e.Size);
        // A block that cannot be had in full stops the save while nothing has been written yet.
        if (block.size() != e.Size)
            RaiseFileError(QStringLiteral("IDS_DEVICEDBSAVEERROR"),
                           QStringLiteral("The device database %s could not be saved; the previous file is kept."),
                           QStringLiteral("\"%1\"").arg(e.Name));
        blocks.append(block);
        running += e.Size;
        // Tested after each block, so the offset given to the next entry fits into an int32.
        if (running > INT32_MAX)
            RaiseFileError(QStringLiteral("IDS_DEVICEDBFULL"), QStringLiteral("The device database %s cannot grow any further; save it to compact it."));
    }
    QByteArray image = FileHeader();
    image.reserve(running);
    // Header, entries, end mark and blocks must follow in exactly this order, as the offsets above
    // were counted for it.
    for (const auto& e : kept) image.append(e.Encoded());
    image.append('e');
    image.append(blocks);

    // New file beside the old one, synced and read back; then the previous backup steps aside, the current
    // file becomes the backup and the new file takes its name. Each failure undoes the steps before it.
    const QString tmp = fileName_ + QStringLiteral(".tmp%1").arg(::getpid());
    const QString bak = fileName_ + QStringLiteral(".bak");
    const QString oldBak = bak + QStringLiteral(".old%1").arg(::getpid());
    // Does not return: it removes the new file and raises. Steps that have already moved the
    // backup call restoreBak first.
    auto fail = [&](const QString& detail) {
        QFile::remove(tmp);
        RaiseFileError(QStringLiteral("IDS_DEVICEDBSAVEERROR"),
                       QStringLiteral("The device database %s could not be saved; the previous file is kept."), detail);
    };
    if (!WriteAndVerify(tmp, image)) fail(QDir::toNativeSeparators(tmp));
    const bool hadBak = QFileInfo::exists(bak);
    const bool hadFile = QFileInfo::exists(fileName_);
    if (hadBak && !RenameFile(bak, oldBak)) fail(QDir::toNativeSeparators(bak));
    auto restoreBak = [&] {
        QFile::remove(bak);
        if (hadBak) RenameFile(oldBak, bak);
    };
    if (hadFile) {
        // A hard link gives the current file its backup name while it keeps its own, so the
        // database is never without a file. It needs a free name, hence the old backup moved
        // first. Where links are not possible, a copy is made.
        const bool linked = ::link(QFile::encodeName(fileName_).constData(), QFile::encodeName(bak).constData()) == 0;
        if (!linked && !QFile::copy(fileName_, bak)) {
            restoreBak();
            fail(QDir::toNativeSeparators(bak));
        }
    }
    if (!RenameFile(tmp, fileName_)) {
        restoreBak();
        fail(QDir::toNativeSeparators(fileName_));
    }
    // The older backup goes only after the new file has its name, since until then restoreBak
    // needs it.
    if (hadBak) QFile::remove(oldBak);
    SyncFolderOf(fileName_);

    directory_ = std::move(kept);
    // Deleted entries are gone and the positions have moved, so the old index would point at wrong
    // entries.
    RebuildIndex();
    // The new file has another inode; without this the next FollowRewrittenFile would take this
    // save for one by another instance.
    identity_ = IdentityOf(fileName_);
    modified_ = false;
    // No entry is current after a save, so callers must use FindTable again before reading or
    // writing.
    current_ = -1;
}

void TDeviceDataModuleForm::ClearCaches() { TDBCacheBase::ClearAll(); }

// Safe replacement of the project file and the working copy (the order of writes is in Storefiles.h).
#include "project/Storefiles.h"

#include "foundation/Vqlanguages.h"
#include "platform/Exception.h"
#include "platform/Safefile.h"
#include "platform/Systemtext.h"
#include "project/Projektfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace StoreFiles {
namespace {
FaultHook& Hook() {
    static FaultHook hook;
    return hook;
}

// A step that the test seam may fail.
bool Fails(const char* step) {
    if (Hook() && Hook()(step)) {
        errno = EIO;
        return true;
    }
    return false;
}

QByteArray Native(const QString& name) { return QFile::encodeName(name); }

QString ErrnoText(int err) { return SystemErrorText(err); }

// The failed step as a sentence of the user-interface language, naming the file, with the system's reason in it.
// text keys: IDS_FILECREATEERROR IDS_FILEWRITEERROR IDS_FILEBACKUPERROR IDS_FILEREPLACEERROR
[[noreturn]] void Fail(const char* key, const QString& name, int err) {
    const QStringList args = {QDir::toNativeSeparators(name), ErrnoText(err)};
    QString text = LangFormat(QLatin1String(key), args);
    if (text.isEmpty()) text = args.join(QStringLiteral(": "));
    throw Exception(text);
}

bool WriteAll(int fd, const char* data, qint64 size, qint64 at) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, static_cast<size_t>(size), at);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= n;
        at += n;
    }
    return true;
}

// Creates a new file beside base, named base ".new-" and random hex digits; returns its descriptor.
int CreateTemporary(const QString& base, QString& tempName, int mode) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempName = base + QStringLiteral(".new-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        if (Fails("temp-create")) Fail("IDS_FILECREATEERROR", tempName, errno);
        const int fd = ::open(Native(tempName).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // Held while it is written and installed, so that another instance cleaning up leftovers of
            // interrupted saves leaves it alone.
            ::flock(fd, LOCK_EX | LOCK_NB);
            if (mode >= 0) ::fchmod(fd, static_cast<mode_t>(mode));
            return fd;
        }
        if (errno != EEXIST) Fail("IDS_FILECREATEERROR", tempName, errno);
    }
    Fail("IDS_FILECREATEERROR", tempName, EEXIST);
}

// The permission bits of an existing file, or -1.
int ModeOf(const QString& name) {
    struct stat st {};
    if (::stat(Native(name).constData(), &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 07777);
}

// Writes bytes into a new temporary file beside target and syncs it; returns the open descriptor.
int WriteTemporary(const QString& target, const QByteArray& bytes, QString& tempName) {
    const int fd = CreateTemporary(target, tempName, ModeOf(target));
    int err = 0;
    if (Fails("temp-write") || !WriteAll(fd, bytes.constData(), bytes.size(), 0))
        err = errno;
    else if (Fails("temp-sync") || ::fsync(fd) != 0)
        err = errno;
    if (err != 0) {
        ::close(fd);
        ::unlink(Native(tempName).constData());
        Fail("IDS_FILEWRITEERROR", tempName, err);
    }
    return fd;
}

// Gives target a second name beside backupName (hard link, else a copy); returns that name.
QString MakeBackupCopy(const QString& target, const QString& backupName) {
    QString name;
    // Reserve a free name exclusively, then put the link in its place.
    const int fd = CreateTemporary(backupName, name, -1);
    ::close(fd);
    if (Fails("backup")) {
        const int err = errno;
        ::unlink(Native(name).constData());
        Fail("IDS_FILEBACKUPERROR", backupName, err);
    }
    ::unlink(Native(name).constData());
    if (::link(Native(target).constData(), Native(name).constData()) == 0) return name;
    // No hard links here (some network and FAT file systems): copy the old file instead.
    QFile::remove(name);
    QString copyName;
    int err = 0;
    const int out = CreateTemporary(backupName, copyName, ModeOf(target));
    QFile in(target);
    if (!in.open(QIODevice::ReadOnly)) {
        err = EIO;
    } else {
        const QByteArray old = in.readAll();
        if (in.error() != QFileDevice::NoError || !WriteAll(out, old.constData(), old.size(), 0) || ::fsync(out) != 0)
            err = errno ? errno : EIO;
    }
    ::close(out);
    if (err != 0) {
        ::unlink(Native(copyName).constData());
        Fail("IDS_FILEBACKUPERROR", backupName, err);
    }
    return copyName;
}

// Moves the synced temporary file over target, the previous target becoming backupName (when given).
void InstallTemporary(const QString& tempName, const QString& target, const QString& backupName) {
    QString backupTemp;
    if (!backupName.isEmpty() && Exists(target)) {
        try {
            backupTemp = MakeBackupCopy(target, backupName);
        } catch (...) {
            ::unlink(Native(tempName).constData());
            throw;
        }
    }
    if (Fails("rename") || ::rename(Native(tempName).constData(), Native(target).constData()) != 0) {
        const int err = errno;
        ::unlink(Native(tempName).constData());
        if (!backupTemp.isEmpty()) ::unlink(Native(backupTemp).constData());
        Fail("IDS_FILEREPLACEERROR", target, err);
    }
    // The new file is in place; the old one now becomes the backup (a failure here only leaves the older backup).
    if (!backupTemp.isEmpty() && ::rename(Native(backupTemp).constData(), Native(backupName).constData()) != 0)
        ::unlink(Native(backupTemp).constData());
    SyncFolderOf(target);
}
}  // namespace

void SetFaultHook(FaultHook hook) { Hook() = std::move(hook); }

bool FaultInjected(const char* step) { return Fails(step); }

bool Exists(const QString& name) {
    struct stat st {};
    return ::lstat(Native(name).constData(), &st) == 0;
}

qint64 ModificationTimeNs(const QString& name) {
    struct stat st {};
    if (::stat(Native(name).constData(), &st) != 0) return 0;
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

void WriteFileSafely(const QString& target, const QByteArray& bytes, const QString& backupName) {
    QString tempName;
    const int fd = WriteTemporary(target, bytes, tempName);
    try {
        InstallTemporary(tempName, target, backupName);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
}

int RemoveLeftoverTemporaries(const QString& projectFile) {
    const QFileInfo info(projectFile);
    // F ".new-" and 8 hex digits, and the same for F ".bak", the working copies F ".tmp", F ".tmp"N and their
    // ".bak": the temporary files of interrupted writes of this project's files.
    const QRegularExpression leftover(QStringLiteral("^") + QRegularExpression::escape(info.fileName()) +
                                      QStringLiteral("(\\.bak|\\.tmp[0-9]*(\\.bak)?)?\\.new-[0-9a-f]{8}$"));
    const QDir folder = info.absoluteDir();
    int removed = 0;
    for (const QString& name : folder.entryList({info.fileName() + QStringLiteral(".*new-*")}, QDir::Files | QDir::Hidden | QDir::System)) {
        if (!leftover.match(name).hasMatch()) continue;
        const QByteArray path = Native(folder.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        // Only a regular file that no running instance holds; it stays locked while it is removed.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::unlink(path.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

Leftover ReadLeftover(const QString& name) {
    Leftover result;
    const int fd = ::open(Native(name).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return result;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > ProjektFile::MaxImageSize ||
        ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);  // not a regular file, or the working copy of a running instance
        return result;
    }
    QFile f;
    if (f.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        result.bytes = f.readAll();
        result.usable = f.error() == QFileDevice::NoError;
    }
    result.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    ::close(fd);
    return result;
}
bool HeldByRunningInstance(const QString& name) {
    const int fd = ::open(Native(name).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    const bool held = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_SH | LOCK_NB) != 0 &&
                      errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}
}  // namespace StoreFiles

using namespace StoreFiles;

TWorkingCopy::~TWorkingCopy() { Close(); }

TWorkingCopy::CreateResult TWorkingCopy::Create(const QString& name, const QByteArray& bytes, int fileMode,
                                                QString* error) {
    Close();
    if (Fails("wc-create")) {
        if (error) *error = ErrnoText(errno);
        return CreateResult::Failed;
    }
    const int fd = ::open(Native(name).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST) return CreateResult::NameTaken;
        if (error) *error = ErrnoText(errno);
        return CreateResult::Failed;
    }
    if (fileMode >= 0) ::fchmod(fd, static_cast<mode_t>(fileMode));
    ::flock(fd, LOCK_EX | LOCK_NB);
    if (Fails("wc-write") || !WriteAll(fd, bytes.constData(), bytes.size(), 0)) {
        if (error) *error = ErrnoText(errno);
        ::close(fd);
        ::unlink(Native(name).constData());
        return CreateResult::Failed;
    }
    name_ = name;
    fd_ = fd;
    mirrored_ = bytes.size();
    needsRewrite_ = false;
    return CreateResult::Created;
}

void TWorkingCopy::Commit(const QByteArray& image) {
    if (fd_ < 0) return;
    if (needsRewrite_ || image.size() < mirrored_) {
        Replace(image, false);
        return;
    }
    int err = 0;
    if (Fails("wc-write") || !WriteAll(fd_, image.constData() + mirrored_, image.size() - mirrored_, mirrored_))
        err = errno;
    else if (Fails("wc-sync") || ::fdatasync(fd_) != 0)
        err = errno;
    else if (Fails("wc-header") || !WriteAll(fd_, image.constData() + 16, 4, 16))
        err = errno;
    if (err != 0) {
        needsRewrite_ = true;
        Fail("IDS_FILEWRITEERROR", name_, err);
    }
    mirrored_ = image.size();
}

void TWorkingCopy::Replace(const QByteArray& image, bool keepBackup) {
    if (fd_ < 0) return;
    try {
        QString tempName;
        const int fd = WriteTemporary(name_, image, tempName);
        ::flock(fd, LOCK_EX | LOCK_NB);
        try {
            InstallTemporary(tempName, name_, keepBackup ? BackupName() : QString());
        } catch (...) {
            ::close(fd);
            throw;
        }
        ::close(fd_);
        fd_ = fd;
        mirrored_ = image.size();
        needsRewrite_ = false;
    } catch (...) {
        needsRewrite_ = true;
        throw;
    }
}

void TWorkingCopy::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void TWorkingCopy::Remove(const std::function<void(const QString&)>& waitGone) {
    if (fd_ >= 0) {
        struct stat mine {}, named {};
        const bool same = ::fstat(fd_, &mine) == 0 && ::lstat(Native(name_).constData(), &named) == 0 &&
                          mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
        if (same && ::unlink(Native(name_).constData()) == 0 && waitGone) waitGone(name_);
        Close();
    }
    if (!name_.isEmpty() && Exists(BackupName()) && ::unlink(Native(BackupName()).constData()) == 0 && waitGone)
        waitGone(BackupName());
}

// Temporary file, fsync, rename: an interrupted write never leaves a half-written file under the real name.
#include "platform/Safefile.h"

#include "platform/Exception.h"
#include "platform/Systemtext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

namespace {
[[noreturn]] void WriteFailed(const QString& fileName, int err) {
    throw Exception(PlatformText(QStringLiteral("IDS_FILESAVEFAILED"), QStringLiteral("The file %s cannot be written: %s"),
                                 {QDir::toNativeSeparators(fileName), SystemErrorText(err ? err : EIO)}));
}

// Writes bytes under a temporary name beside fileName; returns that name.
QString WriteTemporary(const QString& fileName, const QByteArray& bytes) {
    const QString tmp = fileName + QStringLiteral(".tmp%1").arg(::getpid());
    QFile f(tmp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) WriteFailed(fileName, errno);
    const bool ok = f.write(bytes) == bytes.size() && f.flush() && ::fsync(f.handle()) == 0;
    const int err = errno;
    f.close();
    if (!ok) {
        QFile::remove(tmp);
        WriteFailed(fileName, err);
    }
    return tmp;
}

void RenameOver(const QString& from, const QString& to) {
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        const int err = errno;
        QFile::remove(from);
        WriteFailed(to, err);
    }
}
}  // namespace

void SafeWriteFile(const QString& fileName, const QByteArray& bytes) {
    const QString tmp = WriteTemporary(fileName, bytes);
    RenameOver(tmp, fileName);
    SyncFolderOf(fileName);
}

void SafeWriteFileWithBackup(const QString& fileName, const QByteArray& bytes, const QString& backupName) {
    const QString tmp = WriteTemporary(fileName, bytes);
    if (QFileInfo::exists(fileName)) {
        // A hard link keeps the old file under its name until the new one is renamed over it, so at every
        // moment the real name holds a whole file.
        QFile::remove(backupName);
        if (::link(QFile::encodeName(fileName).constData(), QFile::encodeName(backupName).constData()) != 0) {
            QFile::remove(backupName);
            if (!QFile::copy(fileName, backupName)) {
                QFile::remove(tmp);
                WriteFailed(backupName, errno);
            }
        }
    }
    RenameOver(tmp, fileName);
    SyncFolderOf(fileName);
}

void SyncFolderOf(const QString& fileName) {
    const QByteArray dir = QFile::encodeName(QFileInfo(fileName).absolutePath());
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

namespace {
// Opens a file for reading without waiting (a FIFO would wait for a writer) and checks it is a regular file of
// at most maxBytes; returns the descriptor and the size.
int OpenBounded(const QString& fileName, qint64 maxBytes, qint64& size) {
    const QString shown = QDir::toNativeSeparators(fileName);
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        throw Exception(PlatformText(QStringLiteral("IDS_FILEOPENFAILED"), QStringLiteral("The file %s cannot be opened: %s"),
                                     {shown, SystemErrorText(err)}));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw Exception(PlatformText(QStringLiteral("IDS_FILENOTREGULAR"),
                                     QStringLiteral("%s is not a regular file; it is not read."), {shown}));
    }
    if (st.st_size > maxBytes) {
        ::close(fd);
        // Sizes just over the cap would read the same when rounded: then the bytes are given.
        QString size = SizeText(st.st_size), cap = SizeText(maxBytes);
        if (size == cap) {
            const QString bytes = PlatformText(QStringLiteral("IDS_BYTES"), QStringLiteral("bytes"));
            size = QString::number(st.st_size) + QLatin1Char(' ') + bytes;
            cap = QString::number(maxBytes) + QLatin1Char(' ') + bytes;
        }
        throw Exception(PlatformText(QStringLiteral("IDS_FILETOOLARGE"),
                                     QStringLiteral("The file %s is too large (%s; at most %s can be read)."),
                                     {shown, size, cap}));
    }
    // Reads from here on must not return early for want of data.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    size = st.st_size;
    return fd;
}

// Reads up to count bytes at the current position; raises on a read error.
QByteArray ReadUpTo(int fd, qint64 count, const QString& fileName) {
    QByteArray out;
    out.resize(count);
    qint64 got = 0;
    while (got < count) {
        const ssize_t n = ::read(fd, out.data() + got, size_t(count - got));
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            throw Exception(PlatformText(QStringLiteral("IDS_FILEREADFAILED"), QStringLiteral("The file %s cannot be read: %s"),
                                         {QDir::toNativeSeparators(fileName), SystemErrorText(err)}));
        }
        if (n == 0) break;  // the file shrank meanwhile: what is there is read
        got += n;
    }
    out.truncate(got);
    return out;
}
}  // namespace

void CheckReadableFile(const QString& fileName, qint64 maxBytes) {
    qint64 size = 0;
    ::close(OpenBounded(fileName, maxBytes, size));
}

QByteArray ReadWholeFile(const QString& fileName, qint64 maxBytes) { return ReadWholeFile(fileName, maxBytes, 0, {}); }

QByteArray ReadWholeFile(const QString& fileName, qint64 maxBytes, qint64 headSize,
                         const std::function<bool(const QByteArray& head)>& headOk) {
    qint64 size = 0;
    const int fd = OpenBounded(fileName, maxBytes, size);
    QByteArray data;
    if (headOk && headSize > 0) {
        data = ReadUpTo(fd, std::min(headSize, size), fileName);
        if (!headOk(data)) {
            ::close(fd);
            return data;
        }
    }
    // A file that grew since it was measured is read only up to its measured size.
    data += ReadUpTo(fd, size - data.size(), fileName);
    ::close(fd);
    return data;
}

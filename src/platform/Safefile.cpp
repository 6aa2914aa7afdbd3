// Temporary file, fsync, rename: an interrupted write never leaves a half-written file under the real name.
#include "platform/Safefile.h"

#include "platform/Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {
// Writes bytes under a temporary name beside fileName; returns that name.
QString WriteTemporary(const QString& fileName, const QByteArray& bytes) {
    const QString tmp = fileName + QStringLiteral(".tmp%1").arg(::getpid());
    QFile f(tmp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("Cannot write the file %1: %2").arg(QDir::toNativeSeparators(fileName), f.errorString()));
    const bool ok = f.write(bytes) == bytes.size() && f.flush() && ::fsync(f.handle()) == 0;
    f.close();
    if (!ok) {
        QFile::remove(tmp);
        throw Exception(QStringLiteral("Cannot write the file %1: %2").arg(QDir::toNativeSeparators(fileName), f.errorString()));
    }
    return tmp;
}

void RenameOver(const QString& from, const QString& to) {
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        QFile::remove(from);
        throw Exception(QStringLiteral("Cannot replace the file %1.").arg(QDir::toNativeSeparators(to)));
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
                throw Exception(QStringLiteral("Cannot create the backup file %1.").arg(QDir::toNativeSeparators(backupName)));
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

QByteArray ReadWholeFile(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open the file %1: %2").arg(QDir::toNativeSeparators(fileName), f.errorString()));
    QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw Exception(QStringLiteral("Cannot read the file %1: %2").arg(QDir::toNativeSeparators(fileName), f.errorString()));
    return data;
}

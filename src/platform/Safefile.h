// Safe writes of files that hold the user's work: the bytes go to a temporary file in the same folder, are
// synced, and only then replace the old file by a rename. A failed write keeps the old file and raises
// Exception with a message naming the file.
#pragma once
#include <QByteArray>
#include <QString>
#include <functional>

void SafeWriteFile(const QString& fileName, const QByteArray& bytes);
// As SafeWriteFile, but the previous file (when there is one) is kept as backupName first. The old backup is
// replaced only after the new file was written and synced.
void SafeWriteFileWithBackup(const QString& fileName, const QByteArray& bytes, const QString& backupName);
// Readers of a kind without a cap of its own read at most this much.
constexpr qint64 DefaultReadLimit = 256ll << 20;

// Reads a whole file of at most maxBytes. Only a regular file is read (a pipe, a device or a link to one is
// refused before anything is read, and opening never waits for a writer); its size is checked before the first
// byte is read. Raises Exception naming the file when it is no regular file, larger than maxBytes, or cannot be
// opened or read.
QByteArray ReadWholeFile(const QString& fileName, qint64 maxBytes = DefaultReadLimit);
// As ReadWholeFile, but reads the first headSize bytes first and stops there, returning only them, when
// headOk refuses them: a file that is not of its kind costs no more than its header.
QByteArray ReadWholeFile(const QString& fileName, qint64 maxBytes, qint64 headSize,
                         const std::function<bool(const QByteArray& head)>& headOk);
// Raises what ReadWholeFile would raise before reading: no regular file, too large, cannot be opened.
void CheckReadableFile(const QString& fileName, qint64 maxBytes);
// Syncs the folder that holds fileName, so that a rename or creation in it survives a crash of the machine.
// Best effort: a folder that cannot be opened is passed over.
void SyncFolderOf(const QString& fileName);

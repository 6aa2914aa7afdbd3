// Safe writes of files that hold the user's work: the bytes go to a temporary file in the same folder, are
// synced, and only then replace the old file by a rename. A failed write keeps the old file and raises
// Exception with a message naming the file.
#pragma once
#include <QByteArray>
#include <QString>

void SafeWriteFile(const QString& fileName, const QByteArray& bytes);
// As SafeWriteFile, but the previous file (when there is one) is kept as backupName first. The old backup is
// replaced only after the new file was written and synced.
void SafeWriteFileWithBackup(const QString& fileName, const QByteArray& bytes, const QString& backupName);
// Reads a whole file; raises Exception when it cannot be opened or read.
QByteArray ReadWholeFile(const QString& fileName);
// Syncs the folder that holds fileName, so that a rename or creation in it survives a crash of the machine.
// Best effort: a folder that cannot be opened is passed over.
void SyncFolderOf(const QString& fileName);

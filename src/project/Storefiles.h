// The files of an open project on disk: safe replacement of the project file and the working copy.
//
// Project file F: written only by Save (and a new project). The new image goes to a temporary file beside F
// (created exclusively), is synced, and only then replaces F by a rename; the previous F is first given a second
// name by a hard link (or a copy where links are not possible), which becomes F ".bak" once F was replaced.
// Order of writes:  temp written + synced -> link F to a temporary backup name -> rename temp over F ->
// rename the temporary backup over F ".bak" -> sync the folder. Killed at any point, F holds the old or the new
// image whole and F ".bak" an older whole image; on an error before the rename over F nothing visible changed.
//
// Working copy W: created exclusively (O_EXCL never goes through an existing name or link) and held open with an
// advisory lock, so that another instance can tell a working copy in use from one left by a crash. A commit
// appends the new blobs and the directory block behind what W already holds, syncs, and only then patches the
// 4-byte block offset of the header: an interrupted commit leaves W pointing at the previous directory.
// Compactions replace W like F (temporary file, sync, rename), the previous W becoming W ".bak". After any failed
// write W is marked for a full rewrite, so a half-written tail is never built upon.
#pragma once
#include <QByteArray>
#include <QString>
#include <functional>

namespace StoreFiles {
// Test seam: when a hook is set, each named step of a file write asks it and fails (as an I/O error) when it
// answers true. Steps: "temp-create", "temp-write", "temp-sync", "backup", "rename", "wc-create", "wc-write",
// "wc-sync", "wc-header"; and "read-directory" for the store's re-reading of a directory by undo and redo.
using FaultHook = std::function<bool(const char* step)>;
void SetFaultHook(FaultHook hook);
// True when the hook asks this step to fail.
bool FaultInjected(const char* step);

// Replaces target by bytes as described above; keeps the previous target as backupName when that is not empty.
// Raises Exception with the reason on failure, target and backup then being as they were.
void WriteFileSafely(const QString& target, const QByteArray& bytes, const QString& backupName);

// Removes the temporary files that interrupted writes of projectFile's files left beside it (F ".new-" and
// eight hex digits; the same beside F ".bak" and the working copies), unless a running instance holds them.
// Returns how many were removed.
int RemoveLeftoverTemporaries(const QString& projectFile);

// A file left by another run: its bytes and whether it is newer than a reference file.
struct Leftover {
    bool usable = false;  // a regular file, readable, not locked by a running instance
    QByteArray bytes;
    qint64 mtimeNs = 0;
};
Leftover ReadLeftover(const QString& name);
// True when name is a working copy held (locked) by a running instance of the program.
bool HeldByRunningInstance(const QString& name);
// Modification time in nanoseconds since the epoch; 0 when the file does not exist.
qint64 ModificationTimeNs(const QString& name);
bool Exists(const QString& name);
}  // namespace StoreFiles

class TWorkingCopy {
public:
    enum class CreateResult { Created, NameTaken, Failed };
    TWorkingCopy() = default;
    ~TWorkingCopy();
    TWorkingCopy(const TWorkingCopy&) = delete;
    TWorkingCopy& operator=(const TWorkingCopy&) = delete;

    // Creates name exclusively, locks it and writes bytes; error receives the reason of a failure.
    CreateResult Create(const QString& name, const QByteArray& bytes, int fileMode, QString* error);
    bool IsOpen() const { return fd_ >= 0; }
    const QString& Name() const { return name_; }
    QString BackupName() const { return name_ + QStringLiteral(".bak"); }

    // Brings W up to the image after a commit: appends what W lacks, syncs, then writes the header's block
    // offset. Raises Exception on failure (W is then rewritten whole next time).
    void Commit(const QByteArray& image);
    // Replaces W by image (temporary file, sync, rename), keeping the previous W as W ".bak" when asked.
    void Replace(const QByteArray& image, bool keepBackup);
    bool NeedsRewrite() const { return needsRewrite_; }

    // Closes W, leaving the files on disk.
    void Close();
    // Closes W and deletes it and W ".bak" (W only when the name still is the file this object created).
    void Remove(const std::function<void(const QString&)>& waitGone);

private:
    QString name_;
    int fd_ = -1;
    qint64 mirrored_ = 0;  // bytes of the image that W holds
    bool needsRewrite_ = false;
};

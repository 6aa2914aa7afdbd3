// TDeviceDataModuleForm: the store of the device database, one file (Pelmarindax.wyx) that holds every device
// item and the per-type catalogue records, each as a named entry of a directory with its data block.
//
// File layout (little-endian, offsets from the start of the file):
//   0    16        magic "BrivolaDevDB1.0" + NUL
//   16   4         int32 offset of the first directory block (written as 20)
//   20   1         directory block flag 'f'
//   21   4         int32 link to another directory block (written as 0)
//   25   145 x n   directory entries
//   ...  1         end byte 'e'
//   ...            the data blocks, in directory order, back to back
// Directory entry (145 bytes): state 'A'/'C'/'D' (1) | kind int16 (2) | name, at most 64 UTF-16LE characters,
// zero-filled to 130 bytes | date int32, whole days since 30 Dec 1899 | data offset int32 | data size int32.
// The older 80-byte entry, told by a lower-case state letter: state (1) | kind (2) | name as 65 bytes of code
// page 1250 text ended by NUL | date (4) | offset (4) | size (4). A block whose flag is not 'f' and whose link
// is not 0 has its linked block read first, so the entries of the block nearer the file start win.
//
// Writing: a data block is appended to the file at once and the directory in memory then points at it; the
// old copy stays behind as dead space. Catalogue records (kind = type code + 0x4000), rewritten after every
// stored item, live in memory slots until the next save. Directory changes exist only in memory until
// SaveDatabase, which writes a compact image to a temporary file beside the database, syncs it, reads it back
// and compares it, and only then keeps the previous file as ".bak" and renames the new one into place; a
// failure at any step keeps the previous file and the previous ".bak" and is reported.
//
// Several instances of the program may open one file: a lock file ("<file>.lock") is held while a block is
// appended or the file is rewritten, and a file that another instance has rewritten since it was read is
// noticed (its identity changes): a store without unsaved changes reads the new directory, one with unsaved
// changes refuses to write.
//
// Reading is bounds-checked: directory links that form a cycle and entries whose data lie beyond the end of
// the file are refused (the entry is left out, OpenMessage() tells why); a directory without its end byte ends
// at the end of the file. A file without the magic is never written, appended to or rotated into the backup.
#pragma once
#include "foundation/Mymemorystream.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QFile;
class QLockFile;

// The day count of the stored dates and back (day 0 = 30 December 1899).
QDate DeviceDBDateFromDays(int32_t days);
int32_t DeviceDBDaysFromDate(const QDate& date);

class TDeviceDBTableItem {
public:
    char State = 'A';
    int16_t Kind = 0;
    QString Name;
    QDate Date{1901, 1, 1};
    int32_t Offset = 0;
    int32_t Size = 0;
    int16_t Slot = -1;  // memory slot of a catalogue record, -1 = the block lies in the file

    bool IsDeleted() const { return State == 'D' || State == 'd'; }
    // The 145 bytes of the entry as the writer stores it.
    QByteArray Encoded() const;
};

class TDeviceDataModuleForm {
public:
    static constexpr int kEntrySize = 145;
    static constexpr int kLegacyEntrySize = 80;
    static constexpr int kNameLength = 64;
    static constexpr int kMemorySlots = 32;
    static constexpr int16_t kCatalogueKind = 0x4000;

    // Opens (or creates, with its folder) the file folder/fileName and reads its directory.
    TDeviceDataModuleForm(const QString& folder, const QString& fileName);
    ~TDeviceDataModuleForm();
    TDeviceDataModuleForm(const TDeviceDataModuleForm&) = delete;
    TDeviceDataModuleForm& operator=(const TDeviceDataModuleForm&) = delete;

    bool FindTable(int16_t kind, const QString& name);
    void CreateTableItem(int16_t kind, const QString& name);
    void MarkCurrentDeleted();
    void ResetDatabase();
    void Edit() {}
    void Post();
    void Cancel() {}
    // Appends the current entry's data block to the stream. Raises Exception when the block cannot be read.
    void ReadTable(MemoryStream& stream);
    // The current entry's data block itself (a catalogue record in memory is shared, not copied).
    QByteArray ReadTableData();
    // Stores the whole stream as the current entry's data block. Raises Exception when the block cannot be
    // written; the entry then keeps its previous data.
    void WriteTable(const MemoryStream& stream);
    QDate CurrentDate() const;
    void SetCurrentDate(const QDate& date);
    QString GetFileName() const { return fileName_; }
    // Rewrites the file compactly when something changed. Raises Exception on failure; the previous file, the
    // previous backup and the directory in memory then stay as they were.
    void SaveDatabase();
    // Empties the device item caches (media and air-path elements).
    void ClearCaches();

    // Why the file was refused or which of its parts were left out at opening; empty for a sound file.
    const QString& OpenMessage() const { return openMessage_; }
    // False for a file without the magic: the store then reads nothing and writes nothing.
    bool IsUsable() const { return usable_; }
    bool IsModified() const { return modified_; }
    const std::vector<TDeviceDBTableItem>& Directory() const { return directory_; }
    const TDeviceDBTableItem* CurrentEntry() const { return current_ >= 0 ? &directory_[current_] : nullptr; }
    // Milliseconds to wait for another instance's lock before giving up.
    void SetLockTimeout(int ms) { lockTimeout_ = ms; }
    // A run of writes (an import) holds the lock file from Begin to End instead of taking it for every
    // block; sessions nest. Begin raises when another instance holds the lock.
    void BeginWriteSession();
    void EndWriteSession();

    static QString CutName(const QString& name);
    static bool IsCatalogueKind(int16_t kind) { return (kind & 0xF000) == kCatalogueKind; }

private:
    struct FileIdentity {
        quint64 device = 0, inode = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    static std::optional<FileIdentity> IdentityOf(const QString& fileName);

    // Reads the file (creating it when missing; haveLock: the caller holds the lock file).
    void Open(bool haveLock = false);
    void ReadDirectory(QFile& file, qint64 offset, qint64 fileSize);
    // False at the end byte, the end of the file or a damaged entry; keep is cleared for a refused entry.
    bool ReadEntry(QFile& file, qint64 fileSize, TDeviceDBTableItem& entry, bool& keep);
    void PutEntry(const TDeviceDBTableItem& entry);
    void RebuildIndex();
    void AddProblem(const QString& text);
    // Raises when the file may not be written; re-reads the directory when another instance rewrote the file
    // and this store has nothing unsaved.
    void CheckWritable();
    void FollowRewrittenFile(bool haveLock = false);
    [[noreturn]] void RaiseFileError(const QString& key, const QString& fallback, const QString& detail = {}) const;
    QByteArray ReadFileBlock(int32_t offset, int32_t size);
    // The lock file, taken (null while a write session holds it); raises when it cannot be had.
    std::unique_ptr<QLockFile> LockForWriting();

    QString fileName_;
    std::vector<TDeviceDBTableItem> directory_;
    QHash<QPair<int16_t, QString>, int> index_;
    int current_ = -1;
    bool modified_ = false;
    bool usable_ = true;
    QString openMessage_;
    std::optional<FileIdentity> identity_;
    std::array<std::optional<QByteArray>, kMemorySlots> slots_;
    int lockTimeout_ = 10000;
    std::unique_ptr<QLockFile> sessionLock_;
    int sessionDepth_ = 0;
};

// Holds a write session of a store for its lifetime.
class TDeviceDBWriteSession {
public:
    explicit TDeviceDBWriteSession(TDeviceDataModuleForm& store) : store_(store) { store_.BeginWriteSession(); }
    ~TDeviceDBWriteSession() { store_.EndWriteSession(); }
    TDeviceDBWriteSession(const TDeviceDBWriteSession&) = delete;
    TDeviceDBWriteSession& operator=(const TDeviceDBWriteSession&) = delete;

private:
    TDeviceDataModuleForm& store_;
};

// The program's one device database store (created by the main window at start-up); null without one.
extern TDeviceDataModuleForm* DeviceStore;
// The name of the device database file in the database folder.
inline constexpr const char* kDeviceDatabaseFileName = "Pelmarindax.wyx";
// The folders where the program looks for its shipped starter database (set at start-up), named by the
// messages that find the database without the items a calculation needs.
void SetStarterDatabaseFolders(const QStringList& folders);
const QStringList& StarterDatabaseFolders();
// The device database file in use (empty without a store) and where the starter database is looked for, as
// the text the "IDS_NOAIRMEDIUM" message shows: the two placeholders %1 and %2 filled.
QString NoAirMediumMessage();

// TZipArchive: a zip archive read from a byte buffer in memory (the downloaded device database archive), through
// minizip with file callbacks over the buffer; nothing is written to disk.
//
// The archive is listed when it is opened: per entry its name (components separated by "/"; UTF-8 when the
// entry says so, else taken byte for byte as Latin-1), whether it is a folder, its modification time (the
// archive's local date and time) and its sizes. Entry names are for showing only; they never name a file.
//
// Reading is bounded: an archive with more than Limits.MaxEntries entries is refused at opening; an entry
// whose stated size exceeds Limits.MaxEntrySize is refused before it is extracted, and extraction stops at the
// stated size (an entry that inflates to more is refused as damaged), so a crafted entry cannot fill the
// memory. The CRC of every extracted entry is checked. Every refusal raises Exception with a clear message.
#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>
#include <cstdint>

class TZipArchive {
public:
    struct Limits {
        int MaxEntries = 10000;
        qint64 MaxEntrySize = 32ll << 20;  // bytes an entry may inflate to
    };
    struct Entry {
        QString Name;
        bool IsFolder = false;
        QDateTime Modified;  // local time as stored
        qint64 Size = 0;     // uncompressed
        qint64 PackedSize = 0;
        uint32_t Crc = 0;
    };

    // Opens and lists the archive held in data (which must outlive the archive). Raises Exception when the
    // bytes are not a zip archive or break a limit.
    explicit TZipArchive(const QByteArray& data, Limits limits);
    explicit TZipArchive(const QByteArray& data) : TZipArchive(data, Limits{}) {}
    ~TZipArchive();
    TZipArchive(const TZipArchive&) = delete;
    TZipArchive& operator=(const TZipArchive&) = delete;

    int Count() const { return static_cast<int>(entries_.size()); }
    const Entry& EntryAt(int index) const { return entries_[index]; }
    // The bytes of entry index, checked against its size and CRC. Raises Exception when it is a folder, too
    // large, damaged or encrypted.
    QByteArray Extract(int index);

    struct Buffer;  // the read position over data_ (used by the file callbacks)

private:
    QByteArray data_;
    Limits limits_;
    Buffer* buffer_ = nullptr;
    void* zip_ = nullptr;  // unzFile
    QVector<Entry> entries_;
    struct Position {
        uint64_t Directory = 0;  // the entry's place in the central directory
        uint64_t Number = 0;     // its number in the listing
    };
    QVector<Position> positions_;  // Extract goes straight to an entry instead of walking from the first
};

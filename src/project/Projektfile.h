// The project file format: one image that holds a header, the entries' blobs and directory blocks.
//
// All integers are little-endian; offsets are int32 byte positions from the start of the image.
//
//   header (20 bytes)   0: magic "Brivola_Projekt" + 0x00 (16 bytes) | 16: int32 offset of the current block
//   directory block     0: type 'f' (full) or any other byte (delta) | 1: int32 offset of the preceding block
//                       (0 in a full block) | 5: n entries | 5 + 149 n: 'e'
//   entry (149 bytes)   0: state 'A' stored, 'C' changed, 'D' deleted | 1: int16 kind | 3: int32 owner (group id,
//                       0 = root) | 7: name, UTF-16LE, at most 64 characters, zero-filled to 130 bytes |
//                       137: int32 id | 141: int32 blob offset (0 when empty) | 145: int32 blob size
//   old entry (84 b.)   state in lower case ('a', 'c', 'd') | kind | owner | name as 65 bytes of code page 1250
//                       ending at the first 0x00 | id | offset | size. Read only; both forms may share a block.
//
// Blobs and blocks lie after the header in the order they were appended; a blob is addressed only by the offset
// and size of an entry, and several blocks (undo steps) may point to the same blob.
//
// A full block lists the whole directory. A delta block lists only the entries that changed since its preceding
// block (deleted ones with state 'D'); the reader applies the chain oldest first, an entry replacing the one of
// the same kind, owner and name. The store writes deltas only into its working copy and only while the chain
// stays short; the project file written by Save always holds a single full block.
//
// Reading checks every offset and size against the image: a block or blob outside it, a block cut short, a
// negative size or a chain of deltas that loops is a damaged image and raises the data-read error; nothing is
// taken from a damaged image.
#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

// One directory entry in memory.
struct TProjektDBTableItem {
    char state = 'A';
    int16_t kind = 0;
    int32_t owner = 0;
    QString name;
    int32_t id = 0;
    int32_t offset = 0;
    int32_t size = 0;
    // Changed since the directory was last read or committed (kept in memory only; the next delta lists it).
    bool dirty = false;

    bool IsDeleted() const { return state == 'D' || state == 'd'; }
};

namespace ProjektFile {
constexpr int MagicSize = 16;
constexpr int HeaderSize = 20;
constexpr int EntrySize = 149;
constexpr int OldEntrySize = 84;
constexpr int MaxNameLength = 64;
constexpr int NameFieldBytes = 130;
constexpr int BlockOverhead = 6;  // type, preceding offset, end byte
constexpr char FullBlock = 'f';
constexpr char DeltaBlock = 'd';
constexpr char BlockEnd = 'e';
// The largest image the int32 offsets can address.
constexpr qint64 MaxImageSize = 0x7FFFFFFF;

// The name as the store keeps it: at most MaxNameLength UTF-16 code units, cut at the last whole character
// (never half of a surrogate pair).
QString CutName(const QString& name);

// Directory order: kind, then owner, then name (UTF-16 code units).
bool KeyLess(const TProjektDBTableItem& a, const TProjektDBTableItem& b);
bool KeyLess(const TProjektDBTableItem& a, int16_t kind, int32_t owner, const QString& name);
bool SameKey(const TProjektDBTableItem& a, int16_t kind, int32_t owner, const QString& name);
inline bool SameKey(const TProjektDBTableItem& a, const TProjektDBTableItem& b) {
    return SameKey(a, b.kind, b.owner, b.name);
}

// True when the first 16 bytes, read as a zero-terminated string, are the magic.
bool HasMagic(const QByteArray& image);
// Header with the magic and the given block offset.
QByteArray Header(int32_t blockOffset);
int32_t BlockOffsetOf(const QByteArray& image);
void SetBlockOffset(QByteArray& image, int32_t blockOffset);

// Appends one 149-byte entry with the given state character.
void AppendEntry(QByteArray& out, const TProjektDBTableItem& e, char state);
// Appends a full block of the live entries, all with state 'A'.
void AppendFullBlock(QByteArray& out, const std::vector<TProjektDBTableItem>& entries);
// Appends a delta block; live entries are written with 'A', deleted ones with 'D'.
void AppendDeltaBlock(QByteArray& out, int32_t precedingOffset, const std::vector<TProjektDBTableItem>& entries);

// The directory read from the block at an offset, with the shape of its chain.
struct Directory {
    std::vector<TProjektDBTableItem> entries;  // sorted, one per key, deleted ones included
    int deltaDepth = 0;                        // delta blocks applied on top of the chain's first block
    int deltaEntries = 0;                      // entries listed by those delta blocks
};
// Reads the directory of the block at offset; raises Exception (the data-read error) for a damaged image.
Directory ReadDirectory(const QByteArray& image, qint64 offset);
// One block on its own: its type, its preceding offset and the entries it lists, in block order.
struct Block {
    char type = FullBlock;
    int32_t preceding = 0;
    std::vector<TProjektDBTableItem> entries;
    bool IsDelta() const { return type != FullBlock && preceding != 0; }
};
Block ReadBlock(const QByteArray& image, qint64 offset);
// The empty store: header pointing at offset 20 and one empty full block (26 bytes).
QByteArray EmptyImage();
}  // namespace ProjektFile

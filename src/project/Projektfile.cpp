// Writing and bounds-checked reading of the project file's header, directory blocks and entries
// (layout in Projektfile.h).
#include "project/Projektfile.h"

#include "foundation/Mymemorystream.h"
#include "platform/Codepage.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace ProjektFile {
namespace {
// Builds and reads the byte image of a project file. Writing appends: entries go field by field
// into a block at the end of the buffer, and the header's offset field says where the current
// block begins. Reading runs the other way: the offset from the header leads to a block, its links
// lead back to the first block of the chain, and the entry lists are then merged by key. The
// caller ties the steps together, since appending a block does not update the header; that takes a
// separate call with the new block's offset.
const char kMagic[MagicSize] = {'B', 'r', 'i', 'v', 'o', 'l', 'a', '_', 'P', 'r', 'o', 'j', 'e', 'k', 't', 0};

void PutInt16(QByteArray& out, int16_t v) {
    const auto u = static_cast<uint16_t>(v);
    out.append(static_cast<char>(u & 0xFF));
    out.append(static_cast<char>(u >> 8));
}

void PutInt32(QByteArray& out, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.append(static_cast<char>((u >> (8 * i)) & 0xFF));
}

// The bytes are read as unsigned because a plain char may be signed: 0x95 0x00 must give 149,
// while a sign-extended 0x95 would turn the result negative.
int16_t GetInt16(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<int16_t>(b[0] | (b[1] << 8));
}

int32_t GetInt32(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                                (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24));
}

// Makes room for extra bytes at the end of out, growing geometrically: the image is appended to by every
// commit, and an exact reservation would copy all of it each time.
void Grow(QByteArray& out, qsizetype extra) {
    // With 990 bytes in a capacity of 1000 and 155 more to come, 1145 are needed and 1500 are
    // reserved, so the next few appends need no copy.
    const qsizetype needed = out.size() + extra;
    if (out.capacity() < needed) out.reserve(std::max(needed, out.capacity() + out.capacity() / 2));
}

// Checks the blob reference of an entry read from an image of the given size.
void CheckBlob(const TProjektDBTableItem& e, qint64 imageSize) {
    // An empty blob passes with any offset, as nothing is read through it. The sum is taken in 64
    // bits because two large int32 values would overflow. In an image of 100 bytes, offset 60 with
    // size 40 passes and size 41 raises.
    if (e.size < 0) RaiseDataReadError();
    if (e.size > 0 && (e.offset < HeaderSize || qint64(e.offset) + e.size > imageSize)) RaiseDataReadError();
}

// Reads the entries of one block from pos up to its end byte, appending them to out; returns their number.
int ReadBlockEntries(const QByteArray& image, qint64 pos, std::vector<TProjektDBTableItem>& out) {
    const qint64 size = image.size();
    const char* data = image.constData();
    int count = 0;
    for (;;) {
        if (pos >= size) RaiseDataReadError();  // the block is cut short before its end byte
        const char state = data[pos];
        // This test must come before the one for old entries: the end byte 'e' is itself a
        // lower-case letter and would otherwise be taken for the state of an old entry.
        if (state == BlockEnd) return count;
        TProjektDBTableItem e;
        if (state >= 'a' && state <= 'z') {
            if (pos + OldEntrySize > size) RaiseDataReadError();
            const char* p = data + pos;
            // Old states are raised to upper case, 'd' to 'D', so that later code sees one set of
            // state letters whichever form the entry had.
            e.state = static_cast<char>(state - 'a' + 'A');
            e.kind = GetInt16(p + 1);
            e.owner = GetInt32(p + 3);
            const char* name = p + 7;
            const auto len = static_cast<qsizetype>(strnlen(name, 65));
            e.name = FromCp1250(name, len);
            e.id = GetInt32(p + 72);
            e.offset = GetInt32(p + 76);
            e.size = GetInt32(p + 80);
            pos += OldEntrySize;
        } else {
            if (pos + EntrySize > size) RaiseDataReadError();
            const char* p = data + pos;
            e.state = state;
            e.kind = GetInt16(p + 1);
            e.owner = GetInt32(p + 3);
            QString name;
            name.reserve(MaxNameLength);
            // The loop may take all 65 units of the field when no zero ends the name, so a name
            // read here can be one longer than MaxNameLength.
            for (int i = 0; i < NameFieldBytes / 2; ++i) {
                const auto unit = static_cast<char16_t>(static_cast<uint16_t>(GetInt16(p + 7 + 2 * i)));
                if (unit == 0) break;
                name.append(QChar(unit));
            }
            e.name = name;
            e.id = GetInt32(p + 137);
            e.offset = GetInt32(p + 141);
            e.size = GetInt32(p + 145);
            pos += EntrySize;
        }
        CheckBlob(e, size);
        out.push_back(std::move(e));
        ++count;
    }
}
}  // namespace

QString CutName(const QString& name) {
    if (name.size() <= MaxNameLength) return name;
    QString cut = name.left(MaxNameLength);
    // If unit 64 is the first half of a surrogate pair, its second half was just cut off, so the
    // result has 63 units.
    if (cut.back().isHighSurrogate()) cut.chop(1);
    return cut;
}

// This order and SameKey must compare the same three fields in the same way: ReadDirectory finds
// duplicates by looking at neighbours after sorting with it.
bool KeyLess(const TProjektDBTableItem& a, const TProjektDBTableItem& b) {
    if (a.kind != b.kind) return a.kind < b.kind;
    if (a.owner != b.owner) return a.owner < b.owner;
    return QString::compare(a.name, b.name, Qt::CaseSensitive) < 0;
}

bool KeyLess(const TProjektDBTableItem& a, int16_t kind, int32_t owner, const QString& name) {
    if (a.kind != kind) return a.kind < kind;
    if (a.owner != owner) return a.owner < owner;
    return QString::compare(a.name, name, Qt::CaseSensitive) < 0;
}

bool SameKey(const TProjektDBTableItem& a, int16_t kind, int32_t owner, const QString& name) {
    return a.kind == kind && a.owner == owner && a.name == name;
}

bool HasMagic(const QByteArray& image) {
    if (image.size() < MagicSize) return false;
    return std::memcmp(image.constData(), kMagic, MagicSize) == 0;
}

QByteArray Header(int32_t blockOffset) {
    QByteArray h(kMagic, MagicSize);
    PutInt32(h, blockOffset);
    return h;
}

int32_t BlockOffsetOf(const QByteArray& image) {
    // The 0 returned for a short image lies below HeaderSize, so ReadDirectory and ReadBlock both
    // reject it as an offset.
    if (image.size() < HeaderSize) return 0;
    return GetInt32(image.constData() + MagicSize);
}

void SetBlockOffset(QByteArray& image, int32_t blockOffset) {
    // A short image is padded with zeros up to the header's length, but the magic is not written
    // here; Header does that.
    if (image.size() < HeaderSize) image.resize(HeaderSize, '\0');
    const auto u = static_cast<uint32_t>(blockOffset);
    char* p = image.data() + MagicSize;
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

void AppendEntry(QByteArray& out, const TProjektDBTableItem& e, char state) {
    out.append(state);
    PutInt16(out, e.kind);
    PutInt32(out, e.owner);
    // The store keeps names to 64 characters; a name read without its terminator (65 characters) still fits.
    const qsizetype chars = std::min<qsizetype>(e.name.size(), NameFieldBytes / 2);
    for (qsizetype i = 0; i < chars; ++i) PutInt16(out, static_cast<int16_t>(e.name.at(i).unicode()));
    // The padding keeps the entry at its fixed length: a name of 10 characters takes 20 bytes and
    // gets 110 zeros, which puts the id at byte 137.
    out.append(QByteArray(NameFieldBytes - 2 * chars, '\0'));
    PutInt32(out, e.id);
    PutInt32(out, e.size > 0 ? e.offset : 0);
    PutInt32(out, e.size > 0 ? e.size : 0);
}

void AppendFullBlock(QByteArray& out, const std::vector<TProjektDBTableItem>& entries) {
    // Live entries are counted first so that room is made once: three of them need 6 + 3 * 149 =
    // 453 bytes. Deleted ones are dropped, as a full block has no older block whose entries they
    // would have to cancel.
    qsizetype live = 0;
    for (const auto& e : entries)
        if (!e.IsDeleted()) ++live;
    Grow(out, BlockOverhead + EntrySize * live);
    out.append(FullBlock);
    PutInt32(out, 0);
    for (const auto& e : entries)
        if (!e.IsDeleted()) AppendEntry(out, e, 'A');
    out.append(BlockEnd);
}

void AppendDeltaBlock(QByteArray& out, int32_t precedingOffset, const std::vector<TProjektDBTableItem>& entries) {
    Grow(out, BlockOverhead + EntrySize * qsizetype(entries.size()));
    out.append(DeltaBlock);
    // The offset must not be 0 if older entries are to count, because ReadDirectory ends its walk
    // at a block whose preceding offset is 0.
    PutInt32(out, precedingOffset);
    for (const auto& e : entries) AppendEntry(out, e, e.IsDeleted() ? 'D' : 'A');
    out.append(BlockEnd);
}

Directory ReadDirectory(const QByteArray& image, qint64 offset) {
    const qint64 size = image.size();
    // Walk the chain back to its first block; a delta's predecessor lies before it, and a loop is damage.
    std::vector<qint64> chain;
    std::set<qint64> seen;
    for (qint64 at = offset;;) {
        // The five bytes are the type and the preceding offset, both read just below. A failed
        // insert means this offset was visited already, which would otherwise keep the walk going
        // forever.
        if (at < HeaderSize || at + 5 > size || !seen.insert(at).second) RaiseDataReadError();
        chain.push_back(at);
        const char type = image.at(at);
        const int32_t preceding = GetInt32(image.constData() + at + 1);
        if (type == FullBlock || preceding == 0) break;
        at = preceding;
    }
    Directory dir;
    std::vector<TProjektDBTableItem> all;
    // The chain was collected newest first, so it is read backwards; the oldest entries then stand
    // first in the list, which the stable sort relies on.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const int n = ReadBlockEntries(image, *it + 5, all);
        if (it != chain.rbegin()) {
            ++dir.deltaDepth;
            dir.deltaEntries += n;
        }
    }
    // Later entries replace earlier ones of the same key: keep the last of each run after a stable sort.
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return KeyLess(a, b); });
    dir.entries.reserve(all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        // If the full block lists a key as 'A' and a later delta lists it as 'D', the 'A' entry is
        // skipped and the deleted one stays in the result, so callers have to test IsDeleted.
        if (i + 1 < all.size() && SameKey(all[i], all[i + 1])) continue;
        dir.entries.push_back(std::move(all[i]));
    }
    return dir;
}

Block ReadBlock(const QByteArray& image, qint64 offset) {
    // Unlike ReadDirectory, this follows no link and merges nothing, so duplicate keys within the
    // block stay as they are listed.
    if (offset < HeaderSize || offset + 5 > image.size()) RaiseDataReadError();
    Block b;
    b.type = image.at(offset);
    b.preceding = GetInt32(image.constData() + offset + 1);
    ReadBlockEntries(image, offset + 5, b.entries);
    return b;
}

QByteArray EmptyImage() {
    QByteArray image = Header(HeaderSize);
    AppendFullBlock(image, {});
    return image;
}
}  // namespace ProjektFile

// Per-type catalogues of the device database (record layout in the header).
#include "devicedb/Devicedbhierarchy.h"

#include "devicedb/Devicedbitem.h"
#include "devicedb/Devicedbtext.h"
#include "devicedb/Mydevicedb.h"
#include "platform/Exception.h"

namespace {
const QString kRecordName = QStringLiteral("Hierarchy");
// The offset keeps a catalogue record apart from the items of its type, which are stored under the
// plain type code. Type 10 has its items under kind 10 and its catalogue under 0x400A, so an item
// named "Hierarchy" cannot collide with the record.
int16_t CatalogueKind(int16_t type) { return static_cast<int16_t>(type + TDeviceDataModuleForm::kCatalogueKind); }

// Low byte first, whatever the machine's byte order: 300 (0x012C) becomes 2C 01. RegisterItem
// relies on this fixed two-byte width to replace the count at the front of a record in place.
QByteArray Int16Bytes(int16_t v) {
    QByteArray b(2, '\0');
    b[0] = static_cast<char>(v & 0xFF);
    b[1] = static_cast<char>((v >> 8) & 0xFF);
    return b;
}

[[noreturn]] void RaiseTooMany(const QString& caption, int16_t type) {
    throw Exception(DeviceDBMessage(QStringLiteral("IDS_DEVICEDBTOOMANYITEMS"),
                                    QStringLiteral("The catalogue \"%s\" cannot hold more than 32767 items."),
                                    {caption.isEmpty() ? QString::number(type) : caption}));
}

// Stores a record under the catalogue's entry, dated by its form (February 1901, day 2 with masks).
void WriteRecord(TDeviceDataModuleForm& store, int16_t kind, const QByteArray& record, bool withMasks) {
    // Edit, SetCurrentDate, WriteTable and Post name no entry; they act on the one that is
    // current, so the catalogue's entry must be found or created first.
    if (!store.FindTable(kind, kRecordName)) store.CreateTableItem(kind, kRecordName);
    try {
        store.Edit();
        // ParseRecord has only this date to tell whether masks follow the paths, so withMasks must
        // be the value the record was encoded with.
        store.SetCurrentDate(QDate(1901, 2, withMasks ? 2 : 1));
        store.WriteTable(MemoryStream(record));
        store.Post();
    } catch (...) {
        store.Post();
        throw;
    }
}
}  // namespace

void DeviceDBHierarchy::SetType(int16_t typeCode) {
    type_ = typeCode;
}

QString DeviceDBHierarchy::Caption() const { return DeviceTypeCaption(type_); }

// Runs from const lookups, hence the mutable index. ParseRecord does not reject repeated names;
// the first position wins, so the names A, B, A map A to 0.
void DeviceDBHierarchy::RebuildIndex() const {
    index_.clear();
    for (int i = 0; i < names_.size(); ++i)
        if (!index_.contains(names_[i])) index_.insert(names_[i], i);
    indexValid_ = true;
}

// On failure index keeps the caller's value.
bool DeviceDBHierarchy::FindName(const QString& name, int& index) const {
    if (!indexValid_) RebuildIndex();
    const auto it = index_.constFind(name);
    if (it == index_.constEnd()) return false;
    index = *it;
    return true;
}

// A known name keeps its position, mask and selection flag and gets only the new path. A new name
// goes to the end, which RegisterItem needs to extend a stored record without encoding it again.
void DeviceDBHierarchy::SetItem(const QString& name, const QString& path) {
    int i;
    if (FindName(name, i)) {
        paths_[i] = path;
        return;
    }
    names_.append(name);
    paths_.append(path);
    if (!masks_.isEmpty()) masks_.append(0);  // keeps one mask per item
    if (flags_) flags_->resize(names_.size(), '\0');  // and one flag per item
    // FindName has just brought the index up to date, so adding the one new name spares the next
    // lookup a rebuild.
    if (indexValid_) index_.insert(name, names_.size() - 1);
}

void DeviceDBHierarchy::SetItemWithMask(const QString& name, const QString& path, int16_t mask) {
    // A catalogue read without masks gets masks for all its items (0 for those it had).
    if (masks_.size() < names_.size()) masks_.resize(names_.size(), 0);
    // With three items and no masks, the list is now 0, 0, 0; SetItem appends a fourth 0 for a new
    // name, and the mask then replaces it. In an empty catalogue SetItem appends no mask, which is
    // why the size is tested again below.
    SetItem(name, path);
    int i;
    FindName(name, i);
    if (masks_.size() <= i) masks_.resize(i + 1, 0);
    masks_[i] = mask;
}

void DeviceDBHierarchy::Clear() {
    names_.clear();
    paths_.clear();
    masks_.clear();
    indexValid_ = false;
}

// An index out of range is ignored. Masks and flags are tested against their own sizes because
// either list may be absent.
void DeviceDBHierarchy::RemoveAt(int index) {
    if (index < 0 || index >= names_.size()) return;
    names_.removeAt(index);
    paths_.removeAt(index);
    if (index < masks_.size()) masks_.removeAt(index);
    if (flags_ && index < flags_->size()) flags_->remove(index, 1);
    // The items behind the removed one move down by one, so their indexed positions are stale
    // until the next FindName rebuilds them.
    indexValid_ = false;
}

void DeviceDBHierarchy::RemoveByName(const QString& name) {
    int i;
    if (FindName(name, i)) RemoveAt(i);
}

// An index out of range gives two empty strings.
void DeviceDBHierarchy::GetItem(int index, QString& name, QString& path) const {
    name = names_.value(index);
    path = paths_.value(index);
}

// Appends to the lists and does not touch indexValid_, so it needs an empty catalogue whose index
// is stale, as Clear or a new object provides.
void DeviceDBHierarchy::ParseRecord(const QByteArray& record, const QDate& date) {
    MyMemoryStream s(record);
    const bool withMasks = date.day() == 2;
    // Must come before the first string is read, since it decides how the bytes of names and paths
    // are decoded.
    if (date.month() == 1) s.SetAnsiStrings(true);
    int16_t count = 0;
    ReadShort(s, count);
    if (count < 0) RaiseDataReadError();
    for (int i = 0; i < count; ++i) {
        QString name, path;
        ReadItemString(s, name);
        ReadItemString(s, path);
        names_.append(name);
        paths_.append(path);
        if (withMasks) {
            int16_t mask = 0;
            ReadShort(s, mask);
            masks_.append(mask);
        }
    }
}

void DeviceDBHierarchy::LoadHierarchy() {
    // Done before the tests below, so a closed database or a missing record gives an empty
    // catalogue and not the previous items.
    Clear();
    if (!DeviceStore || !DeviceStore->FindTable(CatalogueKind(type_), kRecordName)) return;
    const QDate date = DeviceStore->CurrentDate();
    ParseRecord(DeviceStore->ReadTableData(), date);
    // A selection made before the reload no longer matches the items; it is carried over by name elsewhere.
    if (flags_) flags_ = QByteArray(names_.size(), '\0');
}

// The order name, path, mask is the one ParseRecord reads. An item without a mask of its own is
// written with 0.
QByteArray DeviceDBHierarchy::EncodedEntry(int i, bool withMasks) const {
    MyMemoryStream s;
    WriteItemString(s, names_[i]);
    WriteItemString(s, paths_[i]);
    if (withMasks) WriteShort(s, masks_.value(i, 0));
    return s.Data();
}

void DeviceDBHierarchy::SaveHierarchy(TDeviceDataModuleForm& store) {
    // Checked before the count is narrowed to 16 bits: 32768 would be stored as -32768, which
    // ParseRecord refuses as damaged.
    if (names_.size() > kMaxItems) RaiseTooMany(Caption(), type_);
    // One form holds for the whole record; as soon as the catalogue has a mask list, every entry
    // carries a mask.
    const bool withMasks = !masks_.isEmpty();
    QByteArray record = Int16Bytes(static_cast<int16_t>(names_.size()));
    for (int i = 0; i < names_.size(); ++i) record += EncodedEntry(i, withMasks);
    WriteRecord(store, CatalogueKind(type_), record, withMasks);
}

namespace {
// The catalogue that RegisterItem wrote last for each type: the record as stored, its date, the parsed
// catalogue and its encoded entries.
struct CachedCatalogue {
    QByteArray record;
    QDate date;
    DeviceDBHierarchy catalogue;
    QList<QByteArray> entries;
    bool withMasks = false;
};
// The key is the type alone, not the store. RegisterItem compares date and bytes with what the
// store holds, so a record from another store or a changed one is noticed there.
QHash<int16_t, CachedCatalogue>& Cache() {
    static QHash<int16_t, CachedCatalogue> cache;
    return cache;
}
}  // namespace

// Works on the cached catalogue of the type: it is refreshed if the stored record differs, changed
// by one item, and written back with as little encoding as the change allows.
void DeviceDBHierarchy::RegisterItem(TDeviceDataModuleForm& store, int16_t type, const QString& name,
                                     const QString& path, std::optional<int16_t> mask) {
    const int16_t kind = CatalogueKind(type);
    QByteArray stored;
    QDate date;
    const bool exists = store.FindTable(kind, kRecordName);
    if (exists) {
        date = store.CurrentDate();
        stored = store.ReadTableData();
    }
    auto it = Cache().find(type);
    // A missing record has a null date and no bytes, so it cannot match a catalogue written
    // earlier. An entry that exists but is empty goes through ParseRecord each time and is never
    // taken as a match.
    if (it == Cache().end() || it->date != date || it->record != stored || (exists && stored.isEmpty())) {
        CachedCatalogue fresh;
        fresh.catalogue.SetType(type);
        fresh.date = date;
        fresh.record = stored;
        if (exists) fresh.catalogue.ParseRecord(stored, date);
        fresh.withMasks = !fresh.catalogue.masks_.isEmpty();
        for (int i = 0; i < fresh.catalogue.Count(); ++i) fresh.entries.append(fresh.catalogue.EncodedEntry(i, fresh.withMasks));
        it = Cache().insert(type, std::move(fresh));
    }
    CachedCatalogue& c = *it;
    DeviceDBHierarchy& h = c.catalogue;
    int at = -1;
    // Must be asked before the item is set, because afterwards the name is found in either case.
    const bool known = h.FindName(name, at);
    // Only a new name can exceed the limit; replacing an item in a full catalogue is allowed.
    // Raising here leaves the cached catalogue unchanged.
    if (!known && h.Count() >= kMaxItems) RaiseTooMany(h.Caption(), type);
    // False only when a mask arrives for a catalogue that has none. An item without a mask does
    // not take the masks away from a catalogue that has them.
    const bool sameForm = c.withMasks == (mask.has_value() || c.withMasks);
    if (mask)
        h.SetItemWithMask(name, path, *mask);
    else
        h.SetItem(name, path);
    if (!known) h.FindName(name, at);
    QByteArray record;
    if (!sameForm || c.date != QDate(1901, 2, c.withMasks ? 2 : 1)) {
        // Another form than the one stored (masks added, or an older record): every entry anew.
        c.withMasks = !h.masks_.isEmpty();
        c.entries.clear();
        for (int i = 0; i < h.Count(); ++i) c.entries.append(h.EncodedEntry(i, c.withMasks));
        record = Int16Bytes(static_cast<int16_t>(h.Count())) + c.entries.join();
    } else if (known) {
        // The new path may differ in length, so the record is joined again, but only this one
        // entry is encoded.
        c.entries[at] = h.EncodedEntry(at, c.withMasks);
        record = Int16Bytes(static_cast<int16_t>(h.Count())) + c.entries.join();
    } else {
        c.entries.append(h.EncodedEntry(at, c.withMasks));
        // The stored bytes stay as they are, the new entry goes behind them and the count in front
        // is replaced: going from 299 to 300 items changes 2B 01 to 2C 01.
        record = c.record.isEmpty() ? Int16Bytes(0) : c.record;
        record.append(c.entries.last());
        const QByteArray count = Int16Bytes(static_cast<int16_t>(h.Count()));
        record[0] = count[0];
        record[1] = count[1];
    }
    // The cached catalogue already holds the change. If the write fails it no longer mirrors the
    // store, so it is dropped and the next call reads the record afresh.
    try {
        WriteRecord(store, kind, record, c.withMasks);
    } catch (...) {
        Cache().remove(type);
        throw;
    }
    // Both must equal what WriteRecord stored, or the next call would find a difference and parse
    // everything again.
    c.record = record;
    c.date = QDate(1901, 2, c.withMasks ? 2 : 1);
}

void DeviceDBHierarchy::Save() {
    if (!DeviceStore)
        throw Exception(DeviceDBText(QStringLiteral("IDS_DEVICEDBNOTOPEN"), QStringLiteral("No device database is open.")));
    SaveHierarchy(*DeviceStore);
}

void DeviceDBHierarchy::DeleteItems(const QString& path) {
    // The separator keeps sibling groups apart: for "A" the paths "A" and "A\B" match, "AB" does
    // not.
    const QString prefix = path + QLatin1Char('\\');
    // Backwards, because RemoveAt shifts the items behind i, which have been handled by then.
    for (int i = names_.size() - 1; i >= 0; --i) {
        if (!path.isEmpty() && paths_[i] != path && !paths_[i].startsWith(prefix)) continue;
        // The item's own entry is looked up under the plain type code. An item without one still
        // leaves the catalogue.
        if (DeviceStore && DeviceStore->FindTable(type_, names_[i])) DeviceStore->MarkCurrentDeleted();
        RemoveAt(i);
    }
}

QStringList DeviceDBHierarchy::ComboBoxNames(bool all) const {
    if (all || CountSelected() == 0) return names_;
    QStringList out;
    for (int i = 0; i < names_.size(); ++i)
        if (IsSelected(i)) out.append(names_[i]);
    return out;
}

int DeviceDBHierarchy::CountSelected() const {
    if (!flags_) return 0;
    int n = 0;
    for (char f : *flags_) n += f ? 1 : 0;
    return n;
}

// An empty catalogue gets no flags, so HasSelection stays as it was.
void DeviceDBHierarchy::CreateSelectionFlags() {
    if (names_.isEmpty()) return;
    flags_ = QByteArray(names_.size(), '\0');
}

void DeviceDBHierarchy::ClearSelection() {
    if (flags_) flags_->fill('\0');
}

void DeviceDBHierarchy::SetSelected(int index, bool selected) {
    if (flags_ && index >= 0 && index < flags_->size()) (*flags_)[index] = selected ? 1 : 0;
}

// The search includes index itself, so the caller adds one to go on. With flags 0, 1, 0, 1 a start
// at 0 gives 1, a start at 2 gives 3, and a start at 4 gives false with index unchanged.
bool DeviceDBHierarchy::NextSelected(int& index) const {
    if (!flags_) return false;
    for (int i = index < 0 ? 0 : index; i < flags_->size(); ++i)
        if (flags_->at(i)) {
            index = i;
            return true;
        }
    return false;
}

void DeviceDBHierarchy::ReloadKeepingSelection() {
    std::optional<QByteArray> oldFlags = std::move(flags_);
    // Moving from an optional leaves it engaged, so it is reset explicitly; otherwise
    // LoadHierarchy would create flags even where there was no selection before.
    flags_.reset();
    const QStringList oldNames = names_;
    try {
        LoadHierarchy();
        if (!oldFlags) return;
        CreateSelectionFlags();
        for (int i = 0; i < oldNames.size() && i < oldFlags->size(); ++i) {
            int at;
            // Matched by name because positions may have changed. A selected item that is gone
            // after the reload simply drops out.
            if (oldFlags->at(i) && FindName(oldNames[i], at)) SetSelected(at, true);
        }
    } catch (const Exception&) {
        // A failed load is not passed on to the caller; the catalogue is left without selection
        // flags.
        flags_.reset();
    }
}

void DeviceDBHierarchy::WriteSelection(MyMemoryStream& stream) const {
    WriteLong(stream, static_cast<int32_t>(CountSelected()));
    for (int i = 0; i < names_.size(); ++i)
        if (IsSelected(i)) WriteItemString(stream, names_[i]);
}

void DeviceDBHierarchy::ReadSelection(MyMemoryStream& stream) {
    int32_t count = 0;
    ReadLong(stream, count);
    // Every name takes at least three bytes (the empty item string), so a count the rest cannot hold is damage.
    if (count < 0 || count > stream.Remaining() / 3) RaiseDataReadError();
    // The names are collected before the selection is touched, so a damaged stream raises with the
    // old selection intact. They are read even without flags, which leaves the stream behind this
    // part.
    QStringList read;
    for (int32_t i = 0; i < count; ++i) {
        QString name;
        ReadItemString(stream, name);
        read.append(name);
    }
    SelectNames(read);
}

void DeviceDBHierarchy::SelectNames(const QStringList& names) {
    if (!flags_) return;
    ClearSelection();
    for (const QString& name : names) {
        int at;
        if (FindName(name, at)) SetSelected(at, true);
    }
}

QString DeviceDBHierarchy::SetFileSection() const {
    switch (type_) {
        case 1: return QStringLiteral("[ITEMLISTS]");
        case 10: return QStringLiteral("[MEDIUMS]");
        case 14: return QStringLiteral("[BRIVOLA]");
        default: return QString();
    }
}

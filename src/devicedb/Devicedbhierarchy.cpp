// Per-type catalogues of the device database (record layout in the header).
#include "devicedb/Devicedbhierarchy.h"

#include "devicedb/Devicedbitem.h"
#include "devicedb/Devicedbtext.h"
#include "devicedb/Mydevicedb.h"
#include "platform/Exception.h"

namespace {
const QString kRecordName = QStringLiteral("Hierarchy");
int16_t CatalogueKind(int16_t type) { return static_cast<int16_t>(type + TDeviceDataModuleForm::kCatalogueKind); }
}  // namespace

void DeviceDBHierarchy::SetType(int16_t typeCode) {
    type_ = typeCode;
    caption_ = DeviceTypeCaption(typeCode);
}

void DeviceDBHierarchy::RebuildIndex() const {
    index_.clear();
    for (int i = 0; i < names_.size(); ++i)
        if (!index_.contains(names_[i])) index_.insert(names_[i], i);
    indexValid_ = true;
}

bool DeviceDBHierarchy::FindName(const QString& name, int& index) const {
    if (!indexValid_) RebuildIndex();
    const auto it = index_.constFind(name);
    if (it == index_.constEnd()) return false;
    index = *it;
    return true;
}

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
    if (indexValid_) index_.insert(name, names_.size() - 1);
}

void DeviceDBHierarchy::SetItemWithMask(const QString& name, const QString& path, int16_t mask) {
    // A catalogue read without masks gets masks for all its items (0 for those it had).
    if (masks_.size() < names_.size()) masks_.resize(names_.size(), 0);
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

void DeviceDBHierarchy::RemoveAt(int index) {
    if (index < 0 || index >= names_.size()) return;
    names_.removeAt(index);
    paths_.removeAt(index);
    if (index < masks_.size()) masks_.removeAt(index);
    if (flags_ && index < flags_->size()) flags_->remove(index, 1);
    indexValid_ = false;
}

void DeviceDBHierarchy::RemoveByName(const QString& name) {
    int i;
    if (FindName(name, i)) RemoveAt(i);
}

void DeviceDBHierarchy::GetItem(int index, QString& name, QString& path) const {
    name = names_.value(index);
    path = paths_.value(index);
}

void DeviceDBHierarchy::LoadHierarchy() {
    Clear();
    if (!DeviceStore || !DeviceStore->FindTable(CatalogueKind(type_), kRecordName)) return;
    MyMemoryStream s;
    DeviceStore->ReadTable(s);
    s.Seek(0);
    const QDate date = DeviceStore->CurrentDate();
    const bool withMasks = date.day() == 2;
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
    // A selection made before the reload no longer matches the items; it is carried over by name elsewhere.
    if (flags_) flags_ = QByteArray(names_.size(), '\0');
}

void DeviceDBHierarchy::SaveHierarchy(TDeviceDataModuleForm& store) {
    if (names_.size() > kMaxItems)
        throw Exception(DeviceDBMessage(QStringLiteral("IDS_DEVICEDBTOOMANYITEMS"),
                                        QStringLiteral("The catalogue \"%s\" cannot hold more than 32767 items."),
                                        {caption_.isEmpty() ? QString::number(type_) : caption_}));
    const bool withMasks = !masks_.isEmpty();
    MyMemoryStream s;
    WriteShort(s, static_cast<int16_t>(names_.size()));
    for (int i = 0; i < names_.size(); ++i) {
        WriteItemString(s, names_[i]);
        WriteItemString(s, paths_[i]);
        if (withMasks) WriteShort(s, masks_.value(i, 0));
    }
    const int16_t kind = CatalogueKind(type_);
    if (!store.FindTable(kind, kRecordName)) store.CreateTableItem(kind, kRecordName);
    try {
        store.Edit();
        store.SetCurrentDate(QDate(1901, 2, withMasks ? 2 : 1));
        store.WriteTable(s);
        store.Post();
    } catch (...) {
        store.Post();
        throw;
    }
}

void DeviceDBHierarchy::Save() {
    if (!DeviceStore)
        throw Exception(DeviceDBText(QStringLiteral("IDS_DEVICEDBNOTOPEN"), QStringLiteral("No device database is open.")));
    SaveHierarchy(*DeviceStore);
}

void DeviceDBHierarchy::DeleteItems(const QString& path) {
    const QString prefix = path + QLatin1Char('\\');
    for (int i = names_.size() - 1; i >= 0; --i) {
        if (!path.isEmpty() && paths_[i] != path && !paths_[i].startsWith(prefix)) continue;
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
    flags_.reset();
    const QStringList oldNames = names_;
    try {
        LoadHierarchy();
        if (!oldFlags) return;
        CreateSelectionFlags();
        for (int i = 0; i < oldNames.size() && i < oldFlags->size(); ++i) {
            int at;
            if (oldFlags->at(i) && FindName(oldNames[i], at)) SetSelected(at, true);
        }
    } catch (const Exception&) {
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
    if (count < 0) RaiseDataReadError();
    QStringList read;
    for (int32_t i = 0; i < count; ++i) {
        QString name;
        ReadItemString(stream, name);
        read.append(name);
    }
    if (!flags_) return;
    ClearSelection();
    for (const QString& name : read) {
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

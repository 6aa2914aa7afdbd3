// Selection sets over the device catalogues and their set files (format in the header).
#include "devicedb/Devicedbset.h"

#include "devicedb/Devicedbitem.h"
#include "devicedb/Devicedbtext.h"
#include "devicedb/Mydevicedb.h"
#include "platform/Exception.h"
#include "platform/Messagebox.h"
#include "platform/Registry.h"

#include <QFile>
#include <QSaveFile>
#include <vector>

// Runs one catalogue per device type code, the code being the index into catalogues_, and the
// user's selection over them. Loading a set file goes in two stages: ReadSections parses the whole
// file into SetSection records, and only a sound result reaches the catalogues. Saving builds the
// file in memory before touching the disk. NextSelectedItem keeps its place in the object, so one
// walk over the selection can run at a time.
DeviceDBSet* DeviceSet = nullptr;

namespace {
const QString kLastSetFile = QStringLiteral("LastSetFile");
// The smallest item string (the empty text) takes three bytes.
constexpr qint64 kMinItemString = 3;

// An item string that must lie whole within the file.
void ReadWholeString(MyMemoryStream& s, QString& text) {
    // The count is read here to be checked and again by ReadItemString, hence the seek back. It
    // includes the NUL, so "[MEDIUMS]" has 10 and a count below 1 cannot be valid.
    const qint64 at = s.Position();
    int16_t count = 0;
    ReadShort(s, count);
    if (count < 1 || count > s.Remaining()) RaiseDataReadError();
    s.Seek(at);
    ReadItemString(s, text);
}

// One parsed section, kept apart from the catalogues until the whole file has proved sound.
struct SetSection {
    QString name;
    QStringList items;
};

// Reads the sections of a set file after its header; raises on damaged data.
std::vector<SetSection> ReadSections(MyMemoryStream& s) {
    std::vector<SetSection> sections;
    while (!s.AtEnd()) {
        SetSection section;
        ReadWholeString(s, section.name);
        bool known = false;
        // The section name depends on the type, so a throwaway catalogue is asked for each code in
        // turn until one knows the name.
        for (int type = 0; type < DeviceDBSet::kTypes && !known; ++type) {
            DeviceDBHierarchy probe;
            probe.SetType(static_cast<int16_t>(type));
            known = probe.SetFileSection() == section.name;
        }
        if (!known) {
            QString dropped;
            ReadWholeString(s, dropped);
            continue;
        }
        int32_t count = 0;
        ReadLong(s, count);
        // Refuses an impossible count before any name is read: with 30 bytes left, at most 10
        // names of three bytes fit.
        if (count < 0 || count > s.Remaining() / kMinItemString) RaiseDataReadError();
        for (int32_t i = 0; i < count; ++i) {
            QString name;
            ReadWholeString(s, name);
            section.items.append(name);
        }
        sections.push_back(std::move(section));
    }
    return sections;
}
}  // namespace

DeviceDBSet::DeviceDBSet(bool withCheckBoxes) : withCheckBoxes_(withCheckBoxes) {
    for (int type = 0; type < kTypes; ++type) {
        DeviceDBHierarchy& c = catalogues_[type];
        c.SetType(static_cast<int16_t>(type));
        try {
            c.LoadHierarchy();
        } catch (const Exception&) {
            c.Clear();  // a damaged catalogue record shows as an empty catalogue
        }
        if (withCheckBoxes_) c.CreateSelectionFlags();
    }
}

void DeviceDBSet::ReloadHierarchies() {
    for (DeviceDBHierarchy& c : catalogues_) c.ReloadKeepingSelection();
}

void DeviceDBSet::ReloadWithoutSelection() {
    QSet<int> types;
    DefinedTypeCodes(types);
    for (int type : types) {
        DeviceDBHierarchy* c = GetHierarchy(type);
        if (!c) continue;
        c->Clear();
        try {
            c->LoadHierarchy();
        } catch (const Exception&) {
            c->Clear();
        }
    }
}

DeviceDBHierarchy* DeviceDBSet::GetHierarchy(int typeCode) {
    return typeCode >= 0 && typeCode < kTypes ? &catalogues_[typeCode] : nullptr;
}

const DeviceDBHierarchy* DeviceDBSet::GetHierarchy(int typeCode) const {
    return typeCode >= 0 && typeCode < kTypes ? &catalogues_[typeCode] : nullptr;
}

int DeviceDBSet::FindCaption(const QString& text) const {
    for (int type = 0; type < kTypes; ++type)
        if (catalogues_[type].Caption() == text) return type;
    // 15 is outside the range GetHierarchy accepts, so passing this result on yields null.
    return kTypes;
}

void DeviceDBSet::SaveSetFile(const QString& fileName) {
    if (!withCheckBoxes_) return;
    setName_ = fileName;
    MyMemoryStream s;
    WriteItemString(s, kSetFileHeader);
    for (const DeviceDBHierarchy& c : catalogues_) {
        WriteItemString(s, c.SetFileSection());
        c.WriteSelection(s);
    }
    QSaveFile file(fileName);
    // The order matters: commit, which puts the finished temporary file in place of the old one,
    // is reached only after a complete write.
    if (!file.open(QIODevice::WriteOnly) || file.write(s.Data()) != s.Size() || !file.commit())
        throw Exception(DeviceDBMessage(QStringLiteral("IDS_SETFILEWRITEERROR"), QStringLiteral("The set file %s cannot be written."),
                                        {fileName}));
}

bool DeviceDBSet::LoadSetFile(const QString& fileName) {
    if (!withCheckBoxes_) return false;
    setName_ = fileName;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(DeviceDBMessage(QStringLiteral("IDS_SETFILEREADERROR"), QStringLiteral("The set file %s cannot be read."),
                                        {fileName}));
    std::vector<SetSection> sections;
    // Tested before readAll, so that an oversized file is not taken into memory.
    bool sound = file.size() <= kMaxSetFileSize;
    if (sound) {
        MyMemoryStream s(file.readAll());
        try {
            QString header;
            ReadWholeString(s, header);
            sound = header == kSetFileHeader;
            if (sound) sections = ReadSections(s);
        } catch (const Exception&) {
            sound = false;
        }
    }
    if (!sound) {
        ShowMessageBox(DeviceDBText(QStringLiteral("IDS_SETFILEERROR"), QStringLiteral("This is not a set file, or it is damaged.")) +
                           QStringLiteral(" [") + fileName + QLatin1Char(']'),
                       MessageBoxFlags::IconWarning);
        return false;
    }
    // Reached only when every section was read without error. Matching by name lets the sections
    // stand in any order.
    for (const SetSection& section : sections)
        for (DeviceDBHierarchy& c : catalogues_)
            if (c.SetFileSection() == section.name) {
                c.SelectNames(section.items);
                break;
            }
    return true;
}

void DeviceDBSet::LoadLastSetFile() {
    Registry reg;
    if (!OpenProgramKey(reg)) return;
    const QString name = reg.ReadString(kLastSetFile);
    if (name.isEmpty()) return;
    try {
        // The all-selected choice gives way only to a file that was taken over. A file that cannot
        // be opened is passed over silently, while a damaged one has already been reported by
        // LoadSetFile.
        if (LoadSetFile(name)) allSelected_ = false;
    } catch (const Exception&) {
    }
}

void DeviceDBSet::SaveLastSetFile() const {
    Registry reg;
    if (!OpenProgramKey(reg)) return;
    // The empty string overwrites an older name, and LoadLastSetFile then returns without loading.
    reg.WriteString(kLastSetFile, allSelected_ || setName_.isEmpty() ? QString() : setName_);
}

bool DeviceDBSet::NextSelectedItem(QString& name, QString& path, int& typeCode) {
    if (!withCheckBoxes_) return false;
    if (restart_) {
        restart_ = false;
        iterCatalogue_ = 0;
        iterItem_ = 0;
    } else {
        // Steps past the item returned last. After item 4 of catalogue 1 the search goes on at
        // item 5 and, with none left there, at item 0 of catalogue 2. A caller that stops early
        // leaves the place as it is, and the next call continues from it.
        ++iterItem_;
    }
    for (; iterCatalogue_ < kTypes; ++iterCatalogue_, iterItem_ = 0) {
        const DeviceDBHierarchy& c = catalogues_[iterCatalogue_];
        if (c.NextSelected(iterItem_)) {
            c.GetItem(iterItem_, name, path);
            typeCode = c.GetType();
            return true;
        }
    }
    restart_ = true;
    return false;
}

bool DeviceDBSet::IsAllSelected() { return !DeviceSet || DeviceSet->AllSelected(); }

void DeviceDBSet::DeleteItem(int typeCode, const QString& name) {
    DeviceDBHierarchy* c = GetHierarchy(typeCode);
    // FindTable has to come first, as it makes the found entry the current one that is then
    // marked. An item the store does not find stays in the catalogue too.
    if (!c || !DeviceStore || !DeviceStore->FindTable(static_cast<int16_t>(typeCode), name)) return;
    DeviceStore->MarkCurrentDeleted();
    c->RemoveByName(name);
    c->Save();
}

void DeviceDBSet::DeleteItemsOfPath(int typeCode, const QString& path) {
    DeviceDBHierarchy* c = GetHierarchy(typeCode);
    if (!c) return;
    c->DeleteItems(path);
    c->Save();
}

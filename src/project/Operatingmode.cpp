// Operating modes: the mode operations of the project options and the section sweeps (see Operatingmode.h).
#include "project/Operatingmode.h"

#include "foundation/Arithmetic.h"
#include "foundation/Vqlanguages.h"
#include "platform/Exception.h"
#include "platform/Numberformat.h"
#include "project/Myprojektdb.h"
#include "project/Projektoptions.h"
#include "project/Section.h"
#include "project/Stringgrid.h"

#include <QHash>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The current value of symbol k of the mode tables: standard temperature k for k up to 5 (under its mode
// name), user symbol k - 6 above.
TTemperatureSymbol CurrentSymbol(const TProjektOptions& options, int k) {
    if (k < TProjektOptions::StandardTemperatureCount)
        return TTemperatureSymbol(TProjektOptions::StandardTemperatureModeName(k), options.StandardTemperature(k));
    return options.TemperatureSymbols.at(size_t(k - TProjektOptions::StandardTemperatureCount));
}

void StoreSymbol(TProjektOptions& options, int k, const TTemperatureSymbol& symbol) {
    if (k < TProjektOptions::StandardTemperatureCount) options.StandardTemperature(k) = symbol.Value;
    else options.TemperatureSymbols.at(size_t(k - TProjektOptions::StandardTemperatureCount)).Value = symbol.Value;
}

int SymbolCount(const TProjektOptions& options) {
    return TProjektOptions::StandardTemperatureCount + int(options.TemperatureSymbols.size());
}

// The names of the groups of a kind by id.
QHash<int32_t, QString> GroupNames(const TDataModuleForm& store, int16_t groupKind) {
    std::vector<Reference> groups;
    store.ListTables(groupKind, groups);
    QHash<int32_t, QString> names;
    for (const Reference& g : groups)
        if (!names.contains(g.key2)) names.insert(g.key2, g.name);
    return names;
}

// Finds, constructs, names, groups and reads the item of a listed entry; null when the entry is gone, the
// kind has no item class here or the record cannot be read (such an item must not be written back).
std::unique_ptr<DBItem> LoadListedItem(TDataModuleForm& store, const ReferenceAndIndex& ref, int16_t itemKind,
                                       const QHash<int32_t, QString>& groupNames) {
    if (!store.FindTable(int16_t(ref.type), ref.key, ref.name)) return nullptr;
    if (itemKind != TNormalSection::ItemKind) return nullptr;
    auto item = std::make_unique<TNormalSection>();
    item->SetNameAndId(store.CurrentName(), store.CurrentId());
    item->SetGroup(groupNames.value(ref.key), ref.key);
    if (!item->LoadFromProject(store)) return nullptr;
    return item;
}

// Writes the options record inside the open step; false when it could not be written or may not be
// overwritten (a record of a newer program).
bool SaveOptions(TProjektOptions& options, TDataModuleForm& store) {
    try {
        return options.SaveToProject(&store, false);
    } catch (const Exception&) {
        return false;
    }
}

// True when another mode than except already carries the name: two modes of one name could not be told
// apart by the dialogs and operations that address modes by name.
bool NameInUse(const TProjektOptions& options, const QString& name, const TOperatingMode* except = nullptr) {
    return std::any_of(options.OperatingModes.begin(), options.OperatingModes.end(),
                       [&](const TOperatingMode& m) { return &m != except && m.Name == name; });
}

}  // namespace

void ApplyToSections(TDataModuleForm& store, int16_t groupKind, int16_t itemKind, int16_t action, int16_t id,
                     int16_t secondId) {
    const QHash<int32_t, QString> groupNames = GroupNames(store, groupKind);
    std::vector<Reference> refs;
    store.ListTables(itemKind, refs);
    for (const Reference& r : refs) {
        const ReferenceAndIndex ref(r);
        std::unique_ptr<DBItem> item = LoadListedItem(store, ref, itemKind, groupNames);
        if (!item) continue;
        bool changed = false;
        switch (action) {
        case ModeAction::Copy: changed = item->CopyOperatingMode(id, secondId); break;
        case ModeAction::Delete: changed = item->DeleteOperatingMode(id); break;
        case ModeAction::Set: changed = item->SetOperatingMode(id); break;
        default: break;
        }
        if (changed) item->SaveToProject(store);
    }
}

QString AppliedOperatingMode(const TProjektOptions& options, TDataModuleForm& store) {
    std::vector<const TOperatingMode*> fitting;
    for (const TOperatingMode& mode : options.OperatingModes) {
        bool same = true;
        for (int k = 0; same && k < SymbolCount(options); ++k) {
            const TTemperatureSymbol current = CurrentSymbol(options, k);
            TTemperatureSymbol applied = current;
            mode.GetTemperature(applied);
            same = applied.Value == current.Value;
        }
        if (same) fitting.push_back(&mode);
    }
    if (fitting.empty()) return QString();
    const QHash<int32_t, QString> groupNames = GroupNames(store, 50);
    std::vector<Reference> refs;
    store.ListTables(TNormalSection::ItemKind, refs);
    for (const Reference& r : refs) {
        if (fitting.empty()) break;
        const std::unique_ptr<DBItem> item = LoadListedItem(store, ReferenceAndIndex(r), TNormalSection::ItemKind, groupNames);
        const auto* section = dynamic_cast<const TNormalSection*>(item.get());
        if (!section) continue;
        std::erase_if(fitting, [section](const TOperatingMode* mode) {
            const TSectionOperatingMode* state = section->FindOperatingMode(mode->ID);
            if (!state) return false;
            const THydraulic& h = section->Hydraulic;
            return (state->Closed != 0) != (h.Closed != 0) ||
                   (h.Type == THydraulic::Opening && (state->OpenedWindow != 0) != (h.IsOpened != 0));
        });
    }
    return fitting.size() == 1 ? fitting.front()->Name : QString();
}

bool CreateOperatingMode(TProjektOptions& options, TDataModuleForm& store, const QString& sourceName,
                         const QString& newName) {
    if (newName.isEmpty() || NameInUse(options, newName)) return false;
    TOperatingMode mode;
    mode.Name = newName;
    mode.ID = options.NewOperatingModeId();
    const int16_t sourceId = sourceName.isEmpty() ? int16_t(0) : options.FindOperatingModeId(sourceName);

    TStoreStep step(store, LangText(QStringLiteral("IDS_SSCREATEOPERATINGMODE")) + newName);
    options.OperatingModes.push_back(mode);
    if (!SaveOptions(options, store)) {
        // The options record could not be written (or may not be overwritten): the mode is not made.
        options.OperatingModes.pop_back();
        return false;
    }
    // A copy of a mode of no name still drops stale states of the new id (see the file comment).
    if (sourceId >= 0) ApplyToSections(store, 50, 51, ModeAction::Copy, sourceId, mode.ID);
    else ApplyToSections(store, 50, 51, ModeAction::Delete, mode.ID, 0);
    return true;
}

bool RenameOperatingMode(TProjektOptions& options, TDataModuleForm& store, const QString& oldName,
                         const QString& newName) {
    auto it = std::find_if(options.OperatingModes.begin(), options.OperatingModes.end(),
                           [&](const TOperatingMode& m) { return m.Name == oldName; });
    if (it == options.OperatingModes.end()) return false;
    if (newName.isEmpty() || NameInUse(options, newName, &*it)) return false;
    it->Name = newName;
    TStoreStep step(store, LangText(QStringLiteral("IDS_SSRENAMEOPERATINGMODE")) + oldName + QStringLiteral("->") +
                               newName);
    if (!SaveOptions(options, store)) {
        it->Name = oldName;  // the stored options keep the old name, and so does the project
        return false;
    }
    return true;
}

bool DeleteOperatingMode(TProjektOptions& options, TDataModuleForm& store, const QString& name) {
    auto it = std::find_if(options.OperatingModes.begin(), options.OperatingModes.end(),
                           [&](const TOperatingMode& m) { return m.Name == name; });
    if (it == options.OperatingModes.end()) return false;
    const TOperatingMode removed = *it;
    const auto position = it - options.OperatingModes.begin();
    options.OperatingModes.erase(it);
    TStoreStep step(store, LangText(QStringLiteral("IDS_SSDELETEOPERATINGMODE")) + name);
    if (!SaveOptions(options, store)) {
        // The stored options still hold the mode: its section states must stay with it.
        options.OperatingModes.insert(options.OperatingModes.begin() + position, removed);
        return false;
    }
    ApplyToSections(store, 50, 51, ModeAction::Delete, removed.ID, 0);
    return true;
}

bool SetOperatingMode(TProjektOptions& options, TDataModuleForm& store, const QString& name) {
    TStoreStep step(store, LangText(QStringLiteral("IDS_SSSETOPERATINGMODE")) + name);
    const TOperatingMode* mode = nullptr;
    for (const TOperatingMode& m : options.OperatingModes)
        if (m.Name == name) {
            mode = &m;
            break;
        }
    if (!mode) return false;
    const int16_t id = mode->ID;
    std::vector<TTemperatureSymbol> before;
    for (int k = 0; k < SymbolCount(options); ++k) {
        TTemperatureSymbol symbol = CurrentSymbol(options, k);
        before.push_back(symbol);
        mode->GetTemperature(symbol);
        StoreSymbol(options, k, symbol);
    }
    // The applied temperatures belong to the step: reopening the project or undoing the step must find the
    // temperatures that go with the section states. When they cannot be written, no section may take the
    // mode's state either, or options and sections would describe two different modes.
    if (!SaveOptions(options, store)) {
        for (int k = 0; k < int(before.size()); ++k) StoreSymbol(options, k, before[size_t(k)]);
        return false;
    }
    if (id > 0) ApplyToSections(store, 50, 51, ModeAction::Set, id, 0);
    return true;
}

void ModeTemperatureRows(TProjektOptions& options, int16_t modeId, TStringGrid& grid, int16_t action) {
    const int n = SymbolCount(options);
    grid.SetRowCount(n + 1);
    TOperatingMode* mode = options.FindOperatingMode(modeId);
    if (!mode) return;
    if (action == ModeRows::TakeBack) mode->ClearTemperatures();
    for (int k = 0; k < n; ++k) {
        TTemperatureSymbol symbol = CurrentSymbol(options, k);
        if (action == ModeRows::Show) {
            mode->GetTemperature(symbol);
            const QString name = k < TProjektOptions::StandardTemperatureCount
                                     ? TProjektOptions::StandardTemperatureName(k)
                                     : symbol.Name;
            grid.SetCell(0, k + 1, name);
            grid.SetCell(1, k + 1, FormatGeneral(symbol.Value, 6));
        } else if (action == ModeRows::TakeBack) {
            try {
                symbol.Value = StrToValue(grid.Cell(1, k + 1), 0, false);
            } catch (const Exception&) {
                // Not a number: the current value stands.
            }
            mode->AddTemperature(symbol);
        }
    }
}

void SectionModeRows(TDataModuleForm& store, int16_t modeId, TStringGrid& grid, int groupKind, int16_t itemKind,
                     int16_t action) {
    const QHash<int32_t, QString> groupNames = GroupNames(store, int16_t(groupKind));
    std::vector<Reference> refs;
    store.ListTables(itemKind, refs);
    grid.SetRowCount(int(refs.size()) + 1);
    for (size_t i = 0; i < refs.size(); ++i) {
        ReferenceAndIndex ref(refs[i]);
        ref.Index = int(i);
        std::unique_ptr<DBItem> item = LoadListedItem(store, ref, itemKind, groupNames);
        if (!item) continue;
        const int row = int(i) + 1;
        if (action == ModeRows::Show) {
            item->ShowOperatingModeRow(modeId, grid, row);
        } else if (action == ModeRows::TakeBack) {
            item->ReadOperatingModeRow(modeId, grid, row);
            item->SaveToProject(store);
        }
    }
}

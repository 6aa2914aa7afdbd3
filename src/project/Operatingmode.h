// Operating modes: creating, copying, renaming, deleting and applying the named modes of the project
// options, the sweep that carries each of them into every section item, and the two tables of the mode
// editor (temperatures of one mode, the state of every section in one mode).
//
// Every operation that changes the project runs inside one named store step (TStoreStep), so that it
// undoes as a whole and an exception never leaves the step open:
//   create   IDS_SSCREATEOPERATINGMODE + name            options record, sections that took a state
//   rename   IDS_SSRENAMEOPERATINGMODE + old "->" new     options record
//   delete   IDS_SSDELETEOPERATINGMODE + name            options record, sections that held a state
//   set      IDS_SSSETOPERATINGMODE + name               options record (the applied temperatures), sections
// Applying a mode writes the options record in its step as well, so that the temperatures it set are
// those found again when the project is reopened or the step is undone.
//
// Mode ids: 1 + the largest id in use, so the id of a deleted mode can come back. A section may still hold
// a state for such an id (a section that could not be read during the delete sweep, or one pasted or
// imported from another project): creating a mode therefore drops every section state of the new id
// before the new mode's states are given, so a new mode never inherits the states of an old one.
#pragma once
#include "project/Reference.h"

#include <QString>
#include <cstdint>

class TDataModuleForm;
class TProjektOptions;
class TStringGrid;

// A Reference with an index, as the section sweeps hand the entries on.
class ReferenceAndIndex : public Reference {
public:
    ReferenceAndIndex() = default;
    explicit ReferenceAndIndex(const Reference& r) : Reference(r) {}
    int Index = 0;
};

// Actions of ApplyToSections.
namespace ModeAction {
constexpr int16_t Copy = 0;    // state of the source id (or the current state for ids below 1) to the new id
constexpr int16_t Delete = 1;  // remove the state of the id
constexpr int16_t Set = 2;     // make the state of the id the current state
}  // namespace ModeAction

// Actions of the grid tables.
namespace ModeRows {
constexpr int16_t Show = 0;
constexpr int16_t TakeBack = 1;
}  // namespace ModeRows

// A new mode named newName with a new id. An empty source name gives every section a state taken from its
// current state; the name of a mode copies that mode's section states; a name of no mode gives no section
// a state. The new mode's temperature list is empty. False (and the mode not added) when the new name is
// empty or already a mode's name, or when the options record could not be written.
bool CreateOperatingMode(TProjektOptions& options, TDataModuleForm& store, const QString& sourceName,
                         const QString& newName);
// False when no mode has the old name or the new name is empty or another mode's (nothing happens then), or
// when the options record could not be written (the name then stays as it was).
bool RenameOperatingMode(TProjektOptions& options, TDataModuleForm& store, const QString& oldName,
                         const QString& newName);
// Removes the first mode of that name and every section state of its id; false (no step) when none, and
// false (mode and states kept) when the options record could not be written.
bool DeleteOperatingMode(TProjektOptions& options, TDataModuleForm& store, const QString& name);
// Applies the first mode of that name: its temperatures become the current ones (symbols without an entry
// keep their value) and every section that has a state for it takes that state. False when no mode has the
// name (the step is still formed, and nothing changes), and false when the options record could not be
// written: the temperatures are then set back and no section is changed.
bool SetOperatingMode(TProjektOptions& options, TDataModuleForm& store, const QString& name);

// The name of the mode the project stands in: the one mode whose temperatures are the current ones and
// whose state every section that has one for it holds now. Empty when no mode, or more than one, fits.
QString AppliedOperatingMode(const TProjektOptions& options, TDataModuleForm& store);

// Runs the action on every readable item of the item kind (sections: 51 in groups of kind 50) and stores
// each item that changed. Items whose record cannot be read are left as they are stored.
void ApplyToSections(TDataModuleForm& store, int16_t groupKind, int16_t itemKind, int16_t action, int16_t id,
                     int16_t secondId);
// The section table of the mode editor: row i + 1 shows (Show) or takes back and stores (TakeBack) the
// state of the i-th section of the store for the mode. The grid's row count becomes the number of
// sections + 1 (row 0 holds the titles).
void SectionModeRows(TDataModuleForm& store, int16_t modeId, TStringGrid& grid, int groupKind, int16_t itemKind,
                     int16_t action);
// The temperature table of the mode editor: row k + 1 holds standard temperature k (k = 0..5), then the
// user symbols; column 0 the name, column 1 the value. TakeBack replaces the mode's list by one entry per
// row; a cell that is not a valid number takes the current value.
void ModeTemperatureRows(TProjektOptions& options, int16_t modeId, TStringGrid& grid, int16_t action);

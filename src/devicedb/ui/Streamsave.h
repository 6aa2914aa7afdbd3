// TStreamSave: saved copies of filled tree views, so that a dialog can show a large device tree again
// without rebuilding it. Up to 16 slots; a slot is handed out once and its number is the caller's handle.
// Each state is saved under the current generation stamp and restores only while the stamp is unchanged:
// NextGeneration (after the device database or the shown selection changed) makes every state stale.
//
// Saved form (in memory only): the tree's text form, one line per node in tree order, the depth as leading
// tabs and then the node's first-column text (backslash, tab and line feed escaped as \\, \t, \n); and one
// int32 (host order) per node with its Qt::UserRole data. Check marks, icons and selection are not kept.
#pragma once
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

class QTreeWidget;

class TStreamSaveItem {
public:
    int32_t Key = -1;  // the generation the state was saved under; -1 while never saved
    QByteArray TreeText;
    QByteArray NodeData;

    void Save(const QTreeWidget* tree, int32_t generation);
    // False (the tree untouched) when the state belongs to another generation.
    bool Restore(QTreeWidget* tree, int32_t generation) const;
};

class TStreamSave {
public:
    static constexpr int kSlots = 16;

    // Saves the tree into slot (a new slot when slot < 0); the slot, or -1 when all are handed out.
    int Save(const QTreeWidget* tree, int slot);
    // False for a slot outside 0..15 or a stale or never saved state.
    bool Restore(QTreeWidget* tree, int slot) const;
    void NextGeneration() { ++generation_; }
    int32_t Generation() const { return generation_; }

private:
    int32_t generation_ = 0;
    int used_ = 0;
    std::array<TStreamSaveItem, kSlots> slots_;
};

// The program's saved tree states.
TStreamSave& StreamSave();

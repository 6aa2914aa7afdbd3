// TDataModuleForm: the project store, one object per open project. It holds the project file's image in memory
// (format in Projektfile.h) and gives table-like access to its entries: an entry is addressed by kind, owner
// (the id of the group entry that contains it, 0 for the root) and name; items sit in trees of group entries.
// Every change becomes a named step that can be undone and redone; the file itself changes only on Save.
//
// This is core code (Qt Core only), not a widget: what it needs of the main window goes through TProjectHost
// (Projecthost.h), its messages through ShowMessageBox, and tree views through TGroupTreeView (Grouptree.h).
//
// Files beside the project file F (names are F with a suffix):
//   F ".tmp", or F ".tmp" + 1, 2, ...   the working copy: the first free name when the project is opened,
//                                       created exclusively; holds the image after every commit; deleted on
//                                       close. One left by a crash and newer than F is offered for recovery.
//   F ".bak"                            the previous project file, made when Save rewrites F.
//   working copy ".bak"                 the previous working copy, made when the working copy is compacted.
// When the working copy cannot be created the project is kept in memory only and can be saved only under a
// new name (Save As); the project file is never edited in place.
//
// Steps: a change outside a named step is committed at once as a step of its own, captioned with the store's
// text (IDS_SSCREATE + name, ...). BeginSessionStep/EndSessionStep (or the TStoreStep guard) collect several
// changes into one step. A commit appends a directory block to the image and the working copy and makes it
// current; undo and redo re-read an older or newer block. A commit, undo or redo that cannot complete leaves
// the previous state whole and reports why.
//
// Names: at most 64 characters (MaxNameLength). CreateTableItem and FindTable cut longer names, so two long
// names that agree in their first 64 characters name one entry and creating one replaces the other: wherever
// a name is entered or imported, check it with NameFits first and refuse (IDS_NAMETOOLONG) or cut it visibly.
#pragma once
#include "foundation/Mymemorystream.h"
#include "project/Grouptree.h"
#include "project/Projektfile.h"
#include "project/Reference.h"
#include "project/Storefiles.h"

#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

// One step: its caption and the offset of a directory block in the image.
struct TProjektSessionItem {
    QString caption;
    int32_t offset = -1;
};

class TDataModuleForm;
// Writes the records of a new project's two fixed entries (project data into the kind-0 entry, project options
// into the kind-1 entry); the project model provides it.
using NewProjectRecordWriter = std::function<void(TDataModuleForm& store)>;

class TDataModuleForm {
public:
    static constexpr int MaxNameLength = ProjektFile::MaxNameLength;
    static constexpr int UndoLimit = 40;      // steps in the undo list (and redo steps dropped) before trimming
    static constexpr int UndoKeptSteps = 11;  // steps kept by the trimming
    // Record kinds.
    static constexpr int16_t KindProjectType = 0, KindOptions = 1, KindSectionGroup = 50, KindSection = 51,
                             KindNetwork = 60, KindGraphView = 65, KindPointGroup = 76, KindPoint = 77,
                             KindMakroGroup = 100, KindMakro = 101;
    // The project type of new projects, and all that are accepted.
    static const QString NewestProjectType;

    // Opens folder + fileName (with newProject: first creates it as a new, empty project). Raises Exception when
    // the project file cannot be read. A file that is not a project file leaves the store empty (the caller's
    // CheckProjectType then fails). records writes the fixed records of a new project; when empty, the writer
    // installed with SetNewProjectRecordWriter is used.
    TDataModuleForm(const QString& folder, const QString& fileName, bool newProject,
                    const NewProjectRecordWriter& records = {});
    // Saves when modified, then deletes the working files (kept when that save failed).
    ~TDataModuleForm();
    TDataModuleForm(const TDataModuleForm&) = delete;
    TDataModuleForm& operator=(const TDataModuleForm&) = delete;

    static void SetNewProjectRecordWriter(NewProjectRecordWriter writer);
    // True when a running instance of the program (this one included) has the project file open: one of its
    // working copies beside the file is held. Two stores on one file would each save over the other's work.
    static bool IsOpenElsewhere(const QString& fileName);
    // True when name can be stored without being cut.
    static bool NameFits(const QString& name) { return name.size() <= MaxNameLength; }

    // ---- entries, groups and lookups ----
    bool FindTable(int16_t kind, int32_t owner, const QString& name);
    bool FindFirstTable(int16_t kind, int32_t owner);
    bool FindNextTable();
    int32_t NewId();
    int32_t CreateTableItem(int16_t kind, int32_t owner, const QString& name);
    int32_t CreateGroupPath(int16_t groupKind, QString path, QChar separator);
    bool DeleteGroup(int16_t groupKind, int16_t itemKind, const TGroupTreeView& tree, TGroupTreeView::Node node);
    bool DeleteGroup(int16_t groupKind, int16_t itemKind, int32_t groupId, int32_t parentId, const QString& groupName);
    bool DeleteTableItem(int16_t kind, int32_t owner, const QString& name);
    void MarkCurrentDeleted();
    bool RenameTableItem(int16_t kind, int32_t owner, const QString& oldName, const QString& newName);
    // Moves an entry to another owner; false (nothing changed) when the owner is the same, the new owner
    // holds the name, or a group would move into itself or one of its subgroups.
    bool MoveTableItem(int16_t kind, int32_t oldOwner, const QString& name, int32_t newOwner);
    // True for the group kinds (50, 76, 100).
    static bool IsGroupKind(int16_t kind);
    // True when the group groupId is ancestorId or lies below it (the owner chain is walked, bounded).
    bool IsInSubtree(int16_t groupKind, int32_t groupId, int32_t ancestorId) const;
    int BuildGroupTree(int16_t groupKind, const QString& rootCaption, TGroupTreeView& tree, bool clear);
    void AddItemsToGroupTree(int16_t itemKind, TGroupTreeView& tree, int rootIndex);
    // The live entries of a kind in store order; with positions, also each entry's place in the directory,
    // for SelectListed.
    void ListTables(int16_t kind, std::vector<Reference>& list, std::vector<size_t>* positions = nullptr) const;
    // FindTable for an entry that ListTables gave at a position: when the entry is still there, it becomes
    // current without a search; otherwise it is searched by its kind, owner and name.
    bool SelectListed(size_t position, const Reference& entry);
    void ListGroupItems(int16_t kind, int32_t owner, std::vector<Reference>& list) const;
    QString GetGroupPath(int16_t groupKind, int32_t groupId, const QString& separator) const;
    // The names of the group chain from the root down, concatenated; and the same without the innermost group.
    std::pair<QString, QString> GetGroupPathMacros(int16_t groupKind, int32_t groupId) const;
    void Edit() {}
    void Post();
    void Cancel() {}
    void ReadTable(MemoryStream& stream) const;
    // The current entry's content without a copy: it refers to the store's own bytes and is valid only
    // until the store is next changed.
    QByteArray TableBytes() const;
    void WriteTable(const MemoryStream& stream);
    void SaveCurrent();
    void RestoreCurrent();
    QString CurrentName() const;
    int32_t CurrentId() const;
    void GetCurrentId(int32_t& id) const { id = CurrentId(); }
    QString GetFileName() const { return fileName_; }
    bool CheckProjectType();
    void PutEntry(const TProjektDBTableItem& entry);

    // ---- steps, undo and redo, saving ----
    void BeginSessionStep(const QString& caption);
    void EndSessionStep();
    void SetStepCaption(const QString& caption);
    void AutoCommit();
    // Commits the pending change; false (reported) when it could not be written.
    bool CommitSessionStep();
    bool GetUndoCaption(QString& caption) const;
    bool GetRedoCaption(QString& caption) const;
    bool UndoStep();
    bool RedoStep();
    bool IsModified() const { return modified_ || !undo_.empty(); }
    // The Save command; false (reported) when the project file could not be written.
    bool SaveProject();
    // The Save As command; the project's file name changes only when the new file was written.
    bool SaveProjectAs(const QString& newFileName);
    void DiscardChanges();
    // Full compaction on the working copy; returns the offset of the current directory block.
    int32_t CompactProject();
    // Compaction that keeps the undo steps; false (reported) when the working copy could not be written.
    bool CompactProjectWithHistory();
    void DeleteWorkFiles();
    static void WaitFileGone(const QString& fileName);
    static void WaitFileRenamed(const QString& fileName);
    // Writes the whole image to fileName (safely); false (reported) on failure.
    bool WriteProjectFile(const QString& fileName);

    // ---- state, for the windows and tests ----
    bool IsStepOpen() const { return stepOpen_; }
    bool HasWorkingCopy() const { return wc_->IsOpen(); }
    QString WorkingCopyName() const { return wc_->IsOpen() ? wc_->Name() : QString(); }
    // True when the project lives in memory only (its working copy could not be created): Save As only.
    bool IsSaveAsOnly() const { return saveAsOnly_; }
    // True when the project file is write-protected: the project opens (with a warning) and is edited on its
    // working copy, but Save refuses to replace the file (and its backup); it can be saved with Save As.
    bool IsWriteProtected() const { return writeProtected_; }
    // The program's own test of a file's protection, which also holds for a user whom the system would let
    // write anyway (root): no write permission bit at all, or no write access.
    static bool FileIsWriteProtected(const QString& fileName);
    const QByteArray& Image() const { return image_; }
    const std::vector<TProjektDBTableItem>& Directory() const { return dir_; }
    const std::deque<TProjektSessionItem>& UndoList() const { return undo_; }
    const std::deque<TProjektSessionItem>& RedoList() const { return redo_; }
    int32_t CurrentBlockOffset() const { return current_.offset; }
    // The current entry, or null.
    const TProjektDBTableItem* CurrentEntry() const;

private:
    struct Key {
        int16_t kind;
        int32_t owner;
        QString name;
        bool operator<(const Key& o) const { return std::tie(kind, owner, name) < std::tie(o.kind, o.owner, o.name); }
    };
    // A remembered entry: its position and its key (the key finds it again after the directory moved).
    struct Saved {
        bool valid = false;  // there was a current entry
        size_t index = 0;
        int16_t kind = 0;
        int32_t owner = 0;
        QString name;
    };
    struct Compacted {
        QByteArray image;
        std::vector<TProjektDBTableItem> dir;
    };

    void OpenProject();
    void CreateNewProjectFile(const NewProjectRecordWriter& records);
    QString FindRecoverableWorkingCopy(const QByteArray& projectBytes, QByteArray& recovered) const;
    std::unique_ptr<TWorkingCopy> CreateWorkingCopyFor(const QString& projectFile, QString* error) const;
    bool LoadImage(const QByteArray& bytes);
    void RefindCurrent(const Saved& key);
    Saved CurrentKey() const;

    size_t LowerBound(int16_t kind, int32_t owner, const QString& name) const;
    size_t FindIndex(int16_t kind, int32_t owner, const QString& name) const;  // dir_.size() when none
    // Makes the first live entry of the (kind, owner) run at or after from current; false, and no current
    // entry, when the run has none left.
    bool FindLiveInRun(size_t from, int16_t kind, int32_t owner);
    size_t InsertSorted(TProjektDBTableItem entry);
    void Reposition(size_t index);  // re-sorts the entry at index after its key changed; it becomes current
    void Touch(size_t index);       // marks the entry changed since the last commit

    bool ReadDirectoryAt(int32_t offset, ProjektFile::Directory& out, bool report) const;
    void AdoptDirectory(ProjektFile::Directory&& dir);
    // Undo (from the undo list to the redo list) or redo (the other way): the directory of from's first step
    // becomes current and the step left goes to the front of to.
    bool StepHistory(std::deque<TProjektSessionItem>& from, std::deque<TProjektSessionItem>& to);
    Compacted BuildCompacted() const;
    void AdoptCompacted(Compacted&& c);
    struct HistoryCopy;
    int32_t CopySessionDirectory(QByteArray& target, const QByteArray& source, int32_t offset, HistoryCopy& state);
    bool CompactNow();
    bool WriteWorkingCopy();
    bool NetworkMode() const;
    void NotifySaveState() const;

    QString fileName_;
    std::unique_ptr<TWorkingCopy> wc_ = std::make_unique<TWorkingCopy>();
    bool saveAsOnly_ = false;
    bool writeProtected_ = false;
    bool wcFailureShown_ = false;  // the failed write of the working copy was reported; reset by a good one
    bool creatingNew_ = false;  // building a new project: compactions go straight to the project file
    QByteArray image_;
    std::vector<TProjektDBTableItem> dir_;
    std::set<Key> vanished_;    // keys that renames and moves left since the last commit
    std::vector<Key> touched_;  // keys under which entries were changed since the last commit
    bool fullPass_ = false;     // the directory holds deleted or unsettled entries that no key lists
    std::deque<TProjektSessionItem> undo_;
    std::deque<TProjektSessionItem> redo_;
    TProjektSessionItem current_;
    int deltaDepth_ = 0;    // delta blocks above the current block's first full block
    int deltaEntries_ = 0;  // entries listed by them
    bool stepOpen_ = false;
    bool modified_ = false;
    size_t currentIndex_ = 0;  // position of the current entry; dir_.size() for none
    Saved saved_;
    int32_t nextId_ = 1;
    int32_t droppedRedo_ = 0;
};

// Closes a named step when it goes out of scope, so that an exception between its beginning and its end never
// leaves the step open. The changes made so far are committed as the step, as EndSessionStep does.
class TStoreStep {
public:
    TStoreStep(TDataModuleForm& store, const QString& caption) : store_(&store) { store_->BeginSessionStep(caption); }
    ~TStoreStep() { End(); }
    TStoreStep(const TStoreStep&) = delete;
    TStoreStep& operator=(const TStoreStep&) = delete;
    // Ends the step now (once).
    void End() noexcept;

private:
    TDataModuleForm* store_;
};

// The program-wide store of the open project (null when none); the main window sets it.
TDataModuleForm* OpenProjectStore();
void SetOpenProjectStore(TDataModuleForm* store);

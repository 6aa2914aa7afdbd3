// The project store: directory, lookups, groups, steps with undo and redo, saving and compaction.
//
// The image in memory is the project file as it grows: a commit never rewrites what is stored; it appends a
// directory block (a full one, or a short delta over the current block while the chain stays short) behind the
// blobs written since the last commit, writes the same bytes to the working copy, syncs, and only then points the
// header at the new block. Undo and redo re-read an older or newer block of the same image. Saving compacts the
// image to one full block and the live blobs and writes it to the project file (temporary file, sync, backup,
// rename: Storefiles.h), and only when that succeeded clears the modified state and the undo list.
#include "project/Myprojektdb.h"

#include "foundation/Vqlanguages.h"
#include "platform/Exception.h"
#include "platform/Messagebox.h"
#include "platform/Safefile.h"
#include "project/Projecthost.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace ProjektFile;

namespace {
TDataModuleForm* g_openStore = nullptr;

NewProjectRecordWriter& DefaultRecordWriter() {
    static NewProjectRecordWriter writer;
    return writer;
}

// A delta block is written only in a directory of this many live entries or more, while its chain stays this
// short and lists at most half the live entries; small projects keep writing full blocks.
constexpr size_t MinEntriesForDelta = 32;
constexpr int MaxDeltaDepth = 64;

const QString kProjectTypes[] = {QStringLiteral("Brivola 1.0"), QStringLiteral("Brivola 2.0")};

// A message text: the language text of key with its placeholders filled (the key itself when the text is
// missing, so that no message box comes up blank).
QString MessageText(const QString& key, const QStringList& args = {}) {
    QString text = LangText(key);
    if (text.isEmpty()) text = args.isEmpty() ? key : key + QStringLiteral(": ") + args.join(QStringLiteral(", "));
    return FillText(text, args);
}

QString Native(const QString& name) { return QDir::toNativeSeparators(name); }

QString WorkingCopyFileName(const QString& projectFile, int number) {
    return projectFile + QStringLiteral(".tmp") + (number > 0 ? QString::number(number) : QString());
}

// Visits, in number order, the working copies beside projectFile that exist, until visit returns false.
// Working copies are numbered from the first free name; one of a closed instance may leave a gap.
void ForEachWorkingCopy(const QString& projectFile, const std::function<bool(const QString&)>& visit) {
    for (int number = 0, misses = 0; misses < 8 && number < 10000; ++number) {
        const QString name = WorkingCopyFileName(projectFile, number);
        if (!StoreFiles::Exists(name)) {
            ++misses;
            continue;
        }
        misses = 0;
        if (!visit(name)) return;
    }
}

// The permission bits of the project file, given to the working copy and the files that replace it.
int FileModeOf(const QString& name) {
    const QFileInfo info(name);
    if (!info.exists()) return -1;
    int mode = 0;
    const auto p = info.permissions();
    if (p & QFileDevice::ReadOwner) mode |= 0400;
    if (p & QFileDevice::WriteOwner) mode |= 0200;
    if (p & QFileDevice::ReadGroup) mode |= 0040;
    if (p & QFileDevice::WriteGroup) mode |= 0020;
    if (p & QFileDevice::ReadOther) mode |= 0004;
    if (p & QFileDevice::WriteOther) mode |= 0002;
    return mode | 0200;  // the working copy must stay writable for us
}

std::vector<TProjektDBTableItem> LiveOnly(std::vector<TProjektDBTableItem> entries) {
    std::erase_if(entries, [](const TProjektDBTableItem& e) { return e.IsDeleted(); });
    return entries;
}
// True when the project image holds the same live entries with the same blobs as the given directory.
bool SameContent(const QByteArray& image, const std::vector<TProjektDBTableItem>& entries, const QByteArray& project) {
    if (!HasMagic(project)) return false;
    std::vector<TProjektDBTableItem> other;
    try {
        other = LiveOnly(ReadDirectory(project, BlockOffsetOf(project)).entries);
    } catch (const Exception&) {
        return false;
    }
    if (other.size() != entries.size()) return false;
    for (size_t i = 0; i < other.size(); ++i) {
        const auto& a = entries[i];
        const auto& b = other[i];
        if (!SameKey(a, b) || a.id != b.id || std::max(a.size, 0) != std::max(b.size, 0)) return false;
        if (a.size > 0 && std::memcmp(image.constData() + a.offset, project.constData() + b.offset, size_t(a.size)) != 0)
            return false;
    }
    return true;
}
}  // namespace

const QString TDataModuleForm::NewestProjectType = QStringLiteral("Brivola 2.0");

TDataModuleForm* OpenProjectStore() { return g_openStore; }
void SetOpenProjectStore(TDataModuleForm* store) { g_openStore = store; }

void TDataModuleForm::SetNewProjectRecordWriter(NewProjectRecordWriter writer) {
    DefaultRecordWriter() = std::move(writer);
}

// ---------------------------------------------------------------------------------------------------------
// Opening and closing

TDataModuleForm::TDataModuleForm(const QString& folder, const QString& fileName, bool newProject,
                                 const NewProjectRecordWriter& records) {
    fileName_ = folder.isEmpty() ? fileName : QDir(folder).filePath(fileName);
    current_.offset = HeaderSize;
    if (newProject) CreateNewProjectFile(records ? records : DefaultRecordWriter());
    OpenProject();
}

TDataModuleForm::~TDataModuleForm() {
    bool keepFiles = false;
    try {
        if (IsModified() && !SaveProject()) {
            // The work is in no project file: leave it in the working copy, which the next opening offers back.
            keepFiles = true;
            if (modified_ && wc_->IsOpen()) CommitSessionStep();
        }
    } catch (...) {
        keepFiles = true;
    }
    if (keepFiles)
        wc_->Close();
    else
        DeleteWorkFiles();
    if (g_openStore == this) g_openStore = nullptr;
}

void TDataModuleForm::CreateNewProjectFile(const NewProjectRecordWriter& records) {
    creatingNew_ = true;
    image_ = EmptyImage();
    try {
        // The empty store first, so that F ".bak" receives the file this project replaces ...
        modified_ = true;
        if (CompactNow()) {
            TProjektDBTableItem type;
            type.kind = KindProjectType;
            type.name = NewestProjectType;
            PutEntry(type);
            TProjektDBTableItem options;
            options.kind = KindOptions;
            PutEntry(options);
            if (records) {
                try {
                    records(*this);
                } catch (const Exception& e) {
                    // The project is still made; the record that failed keeps its defaults.
                    ShowMessageBox(e.Message(), MessageBoxFlags::IconWarning);
                }
            }
            // ... then the project with its two fixed entries (the empty store becomes F ".bak").
            modified_ = true;
            CompactNow();
        }
    } catch (const std::exception& e) {
        ShowMessageBox(QString::fromUtf8(e.what()), MessageBoxFlags::IconWarning);
    }
    creatingNew_ = false;
    stepOpen_ = false;
    modified_ = false;
    undo_.clear();
    redo_.clear();
    dir_.clear();
    vanished_.clear();
    image_.clear();
}

bool TDataModuleForm::IsOpenElsewhere(const QString& fileName) {
    bool held = false;
    ForEachWorkingCopy(fileName, [&](const QString& name) {
        held = StoreFiles::HeldByRunningInstance(name);
        return !held;
    });
    return held;
}

void TDataModuleForm::OpenProject() {
    // A project file that cannot be read goes to the caller. Only a regular file within the size any project
    // can have is read, and one without the project magic costs no more than its header.
    const QByteArray bytes = ReadWholeFile(fileName_, MaxImageSize, HeaderSize, [](const QByteArray& head) { return HasMagic(head); });
    QByteArray image = bytes;
    QByteArray leftoverBytes;
    const QString leftover = FindRecoverableWorkingCopy(bytes, leftoverBytes);
    bool recovered = false;
    if (!leftover.isEmpty()) {
        const QString question =
            MessageText(QStringLiteral("IDS_RECOVERQUERY"), {Native(fileName_), Native(leftover)});
        if (ShowMessageBox(question, MessageBoxFlags::YesNo | MessageBoxFlags::IconQuestion) == MessageBoxResult::Yes) {
            image = leftoverBytes;
            recovered = true;
        }
    }
    if (!LoadImage(image)) {
        // Not a project file, or a damaged one: the store stays empty and edits nothing on disk.
        saveAsOnly_ = true;
        image_ = EmptyImage();
        current_.offset = HeaderSize;
        modified_ = false;
        return;
    }
    // What interrupted saves left beside the file goes (files a running instance holds stay).
    StoreFiles::RemoveLeftoverTemporaries(fileName_);
    QString error;
    auto wc = CreateWorkingCopyFor(fileName_, &error);
    if (wc) {
        wc_ = std::move(wc);
        if (recovered) {
            // The recovered work now lives in our own working copy; the leftover can go.
            try {
                wc_->Replace(image_, false);
                QFile::remove(leftover);
                QFile::remove(leftover + QStringLiteral(".bak"));
            } catch (const Exception&) {
            }
        }
    } else {
        saveAsOnly_ = true;
        ShowMessageBox(MessageText(QStringLiteral("IDS_WORKCOPYERROR"), {Native(WorkingCopyFileName(fileName_, 0)), error}),
                       MessageBoxFlags::IconWarning);
    }
    modified_ = recovered;
    writeProtected_ = FileIsWriteProtected(fileName_);
    // text keys: IDS_PROJEKTREADONLY
    if (writeProtected_)
        ShowMessageBox(MessageText(QStringLiteral("IDS_PROJEKTREADONLY"), {Native(fileName_)}), MessageBoxFlags::IconWarning);
    NotifySaveState();
}

bool TDataModuleForm::FileIsWriteProtected(const QString& fileName) {
    struct stat st {};
    const QByteArray name = QFile::encodeName(fileName);
    if (::stat(name.constData(), &st) != 0) return false;  // a file that is not there yet can be written
    return (st.st_mode & 0222) == 0 || ::access(name.constData(), W_OK) != 0;
}

QString TDataModuleForm::FindRecoverableWorkingCopy(const QByteArray& projectBytes, QByteArray& recovered) const {
    const qint64 projectTime = StoreFiles::ModificationTimeNs(fileName_);
    QString best;
    qint64 bestTime = projectTime;
    ForEachWorkingCopy(fileName_, [&](const QString& name) {
        StoreFiles::Leftover left = StoreFiles::ReadLeftover(name);
        // File times are as coarse as the kernel's clock tick: a working copy written in the same tick as the file
        // counts as newer; the comparison of contents below keeps one that holds nothing new from being offered.
        if (!left.usable || left.mtimeNs < bestTime || (!best.isEmpty() && left.mtimeNs == bestTime) ||
            left.bytes == projectBytes || !HasMagic(left.bytes))
            return true;
        try {
            const auto entries = LiveOnly(ReadDirectory(left.bytes, BlockOffsetOf(left.bytes)).entries);
            if (SameContent(left.bytes, entries, projectBytes)) return true;  // it holds nothing the file lacks
        } catch (const Exception&) {
            return true;  // damaged: not worth offering
        }
        best = name;
        bestTime = left.mtimeNs;
        recovered = std::move(left.bytes);
        return true;
    });
    return best;
}

std::unique_ptr<TWorkingCopy> TDataModuleForm::CreateWorkingCopyFor(const QString& projectFile, QString* error) const {
    auto wc = std::make_unique<TWorkingCopy>();
    const int mode = FileModeOf(projectFile);
    for (int number = 0; number < 100000; ++number) {
        switch (wc->Create(WorkingCopyFileName(projectFile, number), image_, mode, error)) {
        case TWorkingCopy::CreateResult::Created:
            return wc;
        case TWorkingCopy::CreateResult::NameTaken:
            continue;
        case TWorkingCopy::CreateResult::Failed:
            return nullptr;
        }
    }
    if (error) *error = QStringLiteral("no free name");
    return nullptr;
}

bool TDataModuleForm::LoadImage(const QByteArray& bytes) {
    dir_.clear();
    vanished_.clear();
    currentIndex_ = 0;
    if (!HasMagic(bytes)) {
        ShowMessageBox(MessageText(QStringLiteral("IDS_PROJEKTTYPEERROR"), {Native(fileName_)}),
                       MessageBoxFlags::IconWarning);
        return false;
    }
    ProjektFile::Directory d;
    try {
        d = ReadDirectory(bytes, BlockOffsetOf(bytes));
    } catch (const Exception& e) {
        ShowMessageBox(MessageText(QStringLiteral("IDS_PROJEKTDAMAGED"), {Native(fileName_), e.Message()}),
                       MessageBoxFlags::IconWarning);
        return false;
    }
    image_ = bytes;
    current_.offset = BlockOffsetOf(bytes);
    AdoptDirectory(std::move(d));
    int32_t maxId = 0;
    for (const auto& e : dir_) maxId = std::max(maxId, e.id);
    nextId_ = maxId < INT32_MAX ? std::max(maxId + 1, 1) : INT32_MAX;
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// The directory and the current entry

size_t TDataModuleForm::LowerBound(int16_t kind, int32_t owner, const QString& name) const {
    const auto it = std::lower_bound(dir_.begin(), dir_.end(), 0, [&](const TProjektDBTableItem& e, int) {
        return KeyLess(e, kind, owner, name);
    });
    return size_t(it - dir_.begin());
}

size_t TDataModuleForm::FindIndex(int16_t kind, int32_t owner, const QString& name) const {
    const size_t at = LowerBound(kind, owner, name);
    return at < dir_.size() && SameKey(dir_[at], kind, owner, name) ? at : dir_.size();
}

size_t TDataModuleForm::InsertSorted(TProjektDBTableItem entry) {
    // Equal keys go after the existing ones, as appending and a stable sort would place them.
    const auto it = std::upper_bound(dir_.begin(), dir_.end(), entry,
                                     [](const TProjektDBTableItem& a, const TProjektDBTableItem& b) { return KeyLess(a, b); });
    const auto placed = dir_.insert(it, std::move(entry));  // begin() only after the insertion may reallocate
    return size_t(placed - dir_.begin());
}

void TDataModuleForm::Reposition(size_t index) {
    TProjektDBTableItem e = std::move(dir_[index]);
    dir_.erase(dir_.begin() + std::ptrdiff_t(index));
    currentIndex_ = InsertSorted(std::move(e));
}

void TDataModuleForm::Touch(size_t index) {
    auto& e = dir_[index];
    e.dirty = true;
    touched_.push_back({e.kind, e.owner, e.name});
}

TDataModuleForm::Saved TDataModuleForm::CurrentKey() const {
    Saved s;
    if (currentIndex_ < dir_.size()) {
        s.valid = true;
        s.index = currentIndex_;
        s.kind = dir_[currentIndex_].kind;
        s.owner = dir_[currentIndex_].owner;
        s.name = dir_[currentIndex_].name;
    }
    return s;
}

void TDataModuleForm::RefindCurrent(const Saved& key) {
    if (!key.valid) {
        currentIndex_ = dir_.size();
    } else if (key.index < dir_.size() && SameKey(dir_[key.index], key.kind, key.owner, key.name)) {
        currentIndex_ = key.index;
    } else {
        currentIndex_ = FindIndex(key.kind, key.owner, key.name);
    }
}

const TProjektDBTableItem* TDataModuleForm::CurrentEntry() const {
    return currentIndex_ < dir_.size() ? &dir_[currentIndex_] : nullptr;
}

void TDataModuleForm::PutEntry(const TProjektDBTableItem& entry) {
    const size_t at = FindIndex(entry.kind, entry.owner, entry.name);
    if (at < dir_.size()) {
        dir_[at] = entry;
        currentIndex_ = at;
    } else {
        currentIndex_ = InsertSorted(entry);
    }
    Touch(currentIndex_);
    modified_ = true;
}

bool TDataModuleForm::FindTable(int16_t kind, int32_t owner, const QString& name) {
    if (owner == -1) owner = 0;
    currentIndex_ = FindIndex(kind, owner, ProjektFile::CutName(name));
    return currentIndex_ < dir_.size() && !dir_[currentIndex_].IsDeleted();
}

bool TDataModuleForm::FindFirstTable(int16_t kind, int32_t owner) {
    if (owner == -1) owner = 0;
    return FindLiveInRun(LowerBound(kind, owner, QString()), kind, owner);
}

bool TDataModuleForm::FindNextTable() {
    if (currentIndex_ >= dir_.size()) return false;
    const auto& e = dir_[currentIndex_];
    return FindLiveInRun(currentIndex_ + 1, e.kind, e.owner);
}

bool TDataModuleForm::FindLiveInRun(size_t from, int16_t kind, int32_t owner) {
    for (size_t i = from; i < dir_.size(); ++i) {
        const auto& e = dir_[i];
        if (e.kind != kind || e.owner != owner) break;
        if (!e.IsDeleted()) {
            currentIndex_ = i;
            return true;
        }
    }
    // Past the run: no current entry, so that a careless write cannot land on an entry of another run.
    currentIndex_ = dir_.size();
    return false;
}

int32_t TDataModuleForm::NewId() { return nextId_ < INT32_MAX ? nextId_++ : nextId_; }

int32_t TDataModuleForm::CreateTableItem(int16_t kind, int32_t owner, const QString& name) {
    const int32_t id = NewId();
    TProjektDBTableItem e;
    e.state = 'C';
    e.kind = kind;
    e.owner = owner == -1 ? 0 : owner;
    e.name = ProjektFile::CutName(name);
    e.id = id;
    try {
        SetStepCaption(LangText(QStringLiteral("IDS_SSCREATE")) + name);
        PutEntry(e);
        AutoCommit();
        FindTable(e.kind, e.owner, e.name);
    } catch (...) {
        AutoCommit();
        throw;
    }
    return id;
}

int32_t TDataModuleForm::CreateGroupPath(int16_t groupKind, QString path, QChar separator) {
    int32_t owner = 0;
    while (!path.isEmpty()) {
        const qsizetype at = path.indexOf(separator);
        const QString part = at < 0 ? path : path.left(at);
        path = at < 0 ? QString() : path.mid(at + 1);
        owner = FindTable(groupKind, owner, part) ? CurrentId() : CreateTableItem(groupKind, owner, part);
    }
    return owner;
}

bool TDataModuleForm::DeleteTableItem(int16_t kind, int32_t owner, const QString& name) {
    if (FindTable(kind, owner, name)) {
        SetStepCaption(LangText(QStringLiteral("IDS_SSDELETEITEM")) + name);
        MarkCurrentDeleted();
        AutoCommit();
    }
    return true;
}

void TDataModuleForm::MarkCurrentDeleted() {
    if (currentIndex_ >= dir_.size()) return;
    dir_[currentIndex_].state = 'D';
    Touch(currentIndex_);
    modified_ = true;
}

bool TDataModuleForm::DeleteGroup(int16_t groupKind, int16_t itemKind, const TGroupTreeView& tree,
                                  TGroupTreeView::Node node) {
    if (!node) return false;
    const TGroupTreeView::Node parent = tree.Parent(node);
    return DeleteGroup(groupKind, itemKind, tree.Data(node), parent ? tree.Data(parent) : 0, tree.Text(node));
}

bool TDataModuleForm::DeleteGroup(int16_t groupKind, int16_t itemKind, int32_t groupId, int32_t parentId,
                                  const QString& groupName) {
    std::vector<Reference> items;
    ListGroupItems(itemKind, groupId, items);
    TStoreStep step(*this, LangText(QStringLiteral("IDS_SSDELETEGROUP")) + groupName);
    try {
        for (const Reference& r : items) DeleteTableItem(itemKind, r.key, r.name);
        DeleteTableItem(groupKind, parentId, groupName);
    } catch (...) {
        return false;
    }
    return true;
}

bool TDataModuleForm::RenameTableItem(int16_t kind, int32_t owner, const QString& oldName, const QString& newName) {
    if (oldName == newName) return false;
    if (newName.size() > MaxNameLength) {
        ShowMessageBox(MessageText(QStringLiteral("IDS_RENAMEERROR")), MessageBoxFlags::IconWarning);
        return false;
    }
    if (!FindTable(kind, owner, oldName)) return false;
    const int32_t realOwner = dir_[currentIndex_].owner;
    const QString realOld = dir_[currentIndex_].name;
    // Two live entries of one key would lose one of them when the file is read back: refuse.
    const size_t taken = FindIndex(kind, realOwner, newName);
    if (taken < dir_.size()) {
        if (!dir_[taken].IsDeleted()) return false;
        dir_.erase(dir_.begin() + std::ptrdiff_t(taken));
    }
    const size_t at = FindIndex(kind, realOwner, realOld);
    SetStepCaption(LangText(QStringLiteral("IDS_SSRENAME")) + oldName + QStringLiteral(" -> ") + newName);
    vanished_.insert({kind, realOwner, realOld});
    dir_[at].state = 'C';
    dir_[at].name = newName;
    modified_ = true;
    Reposition(at);
    Touch(currentIndex_);
    AutoCommit();
    FindTable(kind, realOwner, newName);
    return true;
}

bool TDataModuleForm::MoveTableItem(int16_t kind, int32_t oldOwner, const QString& name, int32_t newOwner) {
    if (oldOwner == -1) oldOwner = 0;
    if (newOwner == -1) newOwner = 0;
    if (oldOwner == newOwner) return false;
    if (FindTable(kind, newOwner, name)) return false;
    const QString key = ProjektFile::CutName(name);
    const size_t deletedThere = FindIndex(kind, newOwner, key);
    if (!FindTable(kind, oldOwner, name)) return false;
    // A group moved under itself or one of its own subgroups would leave the tree: its chain of owners
    // would no longer reach the root.
    if (IsGroupKind(kind) && IsInSubtree(kind, newOwner, dir_[currentIndex_].id)) return false;
    if (deletedThere < dir_.size()) dir_.erase(dir_.begin() + std::ptrdiff_t(deletedThere));
    const size_t at = FindIndex(kind, oldOwner, key);
    SetStepCaption(LangText(QStringLiteral("IDS_SSMOVE")) + name);
    vanished_.insert({kind, oldOwner, key});
    dir_[at].state = 'C';
    dir_[at].owner = newOwner;
    modified_ = true;
    Reposition(at);
    Touch(currentIndex_);
    AutoCommit();
    FindTable(kind, newOwner, key);
    return true;
}

bool TDataModuleForm::IsGroupKind(int16_t kind) {
    return kind == KindSectionGroup || kind == KindPointGroup || kind == KindMakroGroup;
}

bool TDataModuleForm::IsInSubtree(int16_t groupKind, int32_t groupId, int32_t ancestorId) const {
    const size_t first = LowerBound(groupKind, INT32_MIN, QString());
    size_t last = first;
    while (last < dir_.size() && dir_[last].kind == groupKind) ++last;
    // At most as many steps as there are groups, so that a damaged chain cannot hold the walk.
    for (size_t steps = 0; groupId > 0 && steps <= last - first; ++steps) {
        if (groupId == ancestorId) return true;
        size_t at = first;
        while (at < last && (dir_[at].id != groupId || dir_[at].IsDeleted())) ++at;
        if (at == last) return false;
        groupId = dir_[at].owner;
    }
    return groupId == ancestorId;
}

// ---------------------------------------------------------------------------------------------------------
// Group trees and lists

int TDataModuleForm::BuildGroupTree(int16_t groupKind, const QString& rootCaption, TGroupTreeView& tree, bool clear) {
    if (clear) tree.Clear();
    const TGroupTreeView::Node root = tree.AddChild(nullptr, rootCaption, 0);
    const int rootIndex = tree.AbsoluteIndex(root);
    const size_t first = LowerBound(groupKind, INT32_MIN, QString());
    size_t last = first;
    while (last < dir_.size() && dir_[last].kind == groupKind) ++last;
    std::unordered_map<int32_t, TGroupTreeView::Node> nodeOf{{0, root}};
    std::vector<char> shown(last - first, 0);
    const auto hasChild = [&](TGroupTreeView::Node parent, const QString& text) {
        for (int i = 0, n = tree.ChildCount(parent); i < n; ++i)
            if (tree.Text(tree.Child(parent, i)) == text) return true;
        return false;
    };
    // A group may come before its parent group in directory order: repeat passes until one adds nothing.
    for (int pass = 0;; ++pass) {
        bool added = false;
        for (size_t i = first; i < last; ++i) {
            const auto& e = dir_[i];
            if (shown[i - first] || e.IsDeleted()) continue;
            const auto parent = nodeOf.find(e.owner);
            if (parent == nodeOf.end()) continue;
            if (pass > 0 && hasChild(parent->second, e.name)) continue;
            nodeOf.emplace(e.id, tree.AddChild(parent->second, e.name, e.id));
            shown[i - first] = 1;
            added = true;
        }
        if (!added) break;
    }
    tree.Expand(root);
    tree.Select(root);
    return rootIndex;
}

void TDataModuleForm::AddItemsToGroupTree(int16_t itemKind, TGroupTreeView& tree, int rootIndex) {
    const TGroupTreeView::Node root = tree.NodeAt(rootIndex);
    if (!root) return;
    // The first node of each data value in a depth-first walk from the root (what a search would find).
    std::unordered_map<int32_t, TGroupTreeView::Node> nodeOf;
    std::vector<TGroupTreeView::Node> stack{root};
    while (!stack.empty()) {
        const TGroupTreeView::Node n = stack.back();
        stack.pop_back();
        nodeOf.emplace(tree.Data(n), n);
        for (int i = tree.ChildCount(n) - 1; i >= 0; --i) stack.push_back(tree.Child(n, i));
    }
    for (size_t i = LowerBound(itemKind, INT32_MIN, QString()); i < dir_.size() && dir_[i].kind == itemKind; ++i) {
        const auto& e = dir_[i];
        if (e.IsDeleted()) continue;
        const auto group = nodeOf.find(e.owner);
        if (group != nodeOf.end()) tree.AddChild(group->second, e.name, -1);
    }
}

void TDataModuleForm::ListTables(int16_t kind, std::vector<Reference>& list, std::vector<size_t>* positions) const {
    for (size_t i = LowerBound(kind, INT32_MIN, QString()); i < dir_.size() && dir_[i].kind == kind; ++i)
        if (!dir_[i].IsDeleted()) {
            list.emplace_back(uint16_t(kind), dir_[i].name, dir_[i].owner, dir_[i].id);
            if (positions) positions->push_back(i);
        }
}

bool TDataModuleForm::SelectListed(size_t position, const Reference& entry) {
    if (position < dir_.size()) {
        const auto& e = dir_[position];
        if (e.kind == int16_t(entry.type) && e.owner == entry.key && e.name == entry.name) {
            currentIndex_ = position;
            return !e.IsDeleted();
        }
    }
    return FindTable(int16_t(entry.type), entry.key, entry.name);
}

void TDataModuleForm::ListGroupItems(int16_t kind, int32_t owner, std::vector<Reference>& list) const {
    for (size_t i = LowerBound(kind, owner, QString());
         i < dir_.size() && dir_[i].kind == kind && dir_[i].owner == owner; ++i)
        if (!dir_[i].IsDeleted()) list.emplace_back(uint16_t(kind), dir_[i].name, dir_[i].owner, dir_[i].id);
}

QString TDataModuleForm::GetGroupPath(int16_t groupKind, int32_t groupId, const QString& separator) const {
    QString path;
    const auto names = [&] {
        std::vector<QString> chain;
        const size_t first = LowerBound(groupKind, INT32_MIN, QString());
        size_t last = first;
        while (last < dir_.size() && dir_[last].kind == groupKind) ++last;
        // A damaged file may hold a group inside itself: the walk ends after as many steps as there are groups.
        for (int32_t id = groupId; id != -1 && id != 0 && chain.size() <= last - first;) {
            size_t at = first;
            while (at < last && dir_[at].id != id) ++at;
            if (at == last || dir_[at].IsDeleted()) break;
            chain.push_back(dir_[at].name);
            id = dir_[at].owner;
        }
        return chain;
    }();
    for (auto it = names.rbegin(); it != names.rend(); ++it) path += *it + separator;
    return path;
}

std::pair<QString, QString> TDataModuleForm::GetGroupPathMacros(int16_t groupKind, int32_t groupId) const {
    const QString sep(QChar(0x1F));
    const QStringList names = GetGroupPath(groupKind, groupId, sep).split(sep, Qt::SkipEmptyParts);
    // Names are joined without separator; a unit separator never occurs in a stored name.
    QString path, partPath;
    for (qsizetype i = 0; i < names.size(); ++i) {
        path += names[i];
        if (i + 1 < names.size()) partPath += names[i];
    }
    return {path, partPath};
}

// ---------------------------------------------------------------------------------------------------------
// Blobs

void TDataModuleForm::Post() {
    if (currentIndex_ >= dir_.size()) return;
    dir_[currentIndex_].state = 'C';
    Touch(currentIndex_);
}

void TDataModuleForm::ReadTable(MemoryStream& stream) const { stream.Write(TableBytes()); }

QByteArray TDataModuleForm::TableBytes() const {
    if (currentIndex_ >= dir_.size()) return QByteArray();
    const auto& e = dir_[currentIndex_];
    if (e.size <= 0 || e.offset < HeaderSize || qint64(e.offset) + e.size > image_.size()) return QByteArray();
    return QByteArray::fromRawData(image_.constData() + e.offset, e.size);
}

void TDataModuleForm::WriteTable(const MemoryStream& stream) {
    if (currentIndex_ >= dir_.size()) return;
    const qint64 size = stream.Size();
    {
        const auto& e = dir_[currentIndex_];
        if (size > 0 && size == e.size && qint64(e.offset) + e.size <= image_.size() &&
            std::memcmp(image_.constData() + e.offset, stream.Data().constData(), size_t(size)) == 0)
            return;  // unchanged: nothing written, no step
        if (size == 0 && e.size == 0) return;
    }
    auto& e = dir_[currentIndex_];
    SetStepCaption(LangText(QStringLiteral("IDS_SSMODIFY")) + e.name);
    if (size > 0) {
        if (image_.size() + size > MaxImageSize) {
            ShowMessageBox(MessageText(QStringLiteral("IDS_PROJEKTTOOLARGE")),
                           MessageBoxFlags::IconError);
            return;
        }
        e.offset = int32_t(image_.size());
        e.size = int32_t(size);
        image_.append(stream.Data());
    } else {
        e.offset = 0;
        e.size = 0;
    }
    e.state = 'C';
    Touch(currentIndex_);
    modified_ = true;
    AutoCommit();
}

void TDataModuleForm::SaveCurrent() { saved_ = CurrentKey(); }

void TDataModuleForm::RestoreCurrent() { RefindCurrent(saved_); }

QString TDataModuleForm::CurrentName() const { return currentIndex_ < dir_.size() ? dir_[currentIndex_].name : QString(); }

int32_t TDataModuleForm::CurrentId() const { return currentIndex_ < dir_.size() ? dir_[currentIndex_].id : 0; }

bool TDataModuleForm::CheckProjectType() {
    if (!FindFirstTable(KindProjectType, 0)) return false;
    const QString name = CurrentName();
    for (const QString& type : kProjectTypes)
        if (name == type) return true;
    ShowMessageBox(MessageText(QStringLiteral("IDS_UNKNOWEDPROJEKT"), {name}), MessageBoxFlags::IconError);
    return false;
}

// ---------------------------------------------------------------------------------------------------------
// Steps, undo and redo

bool TDataModuleForm::NetworkMode() const {
    const TProjectHost* host = ProjectHost();
    return host && host->IsNetworkMode();
}

void TDataModuleForm::NotifySaveState() const {
    if (TProjectHost* host = ProjectHost()) host->SetSaveEnabled(IsModified());
}

void TDataModuleForm::BeginSessionStep(const QString& caption) {
    if (stepOpen_ && modified_) CommitSessionStep();
    stepOpen_ = true;
    current_.caption = caption;
}

void TDataModuleForm::EndSessionStep() {
    if (stepOpen_ && modified_) CommitSessionStep();
    stepOpen_ = false;
}

void TDataModuleForm::SetStepCaption(const QString& caption) {
    if (!stepOpen_) current_.caption = caption;
}

void TDataModuleForm::AutoCommit() {
    if (!stepOpen_ && modified_) CommitSessionStep();
}

bool TDataModuleForm::WriteWorkingCopy() {
    if (!wc_->IsOpen()) return true;  // a new project being built, or a project kept in memory only
    try {
        wc_->Commit(image_);
        wcFailureShown_ = false;
        return true;
    } catch (const Exception& e) {
        // A full disk fails every edit: it is said once, until a write goes through again.
        if (!wcFailureShown_)
            ShowMessageBox(MessageText(QStringLiteral("IDS_WORKCOPYWRITEERROR"), {e.Message()}), MessageBoxFlags::IconError);
        wcFailureShown_ = true;
        return false;
    }
}

bool TDataModuleForm::CommitSessionStep() {
    // The new block is built apart and appended; the directory and the lists change only once it is written.
    // The changed entries are found through the keys they were changed under, not by a walk over all.
    std::sort(touched_.begin(), touched_.end());
    touched_.erase(std::unique(touched_.begin(), touched_.end(),
                               [](const Key& a, const Key& b) { return !(a < b) && !(b < a); }),
                   touched_.end());
    std::vector<TProjektDBTableItem> changed;
    std::vector<size_t> changedAt;
    size_t deleted = 0;
    for (const Key& k : touched_) {
        const size_t at = FindIndex(k.kind, k.owner, k.name);
        if (at == dir_.size() || !dir_[at].dirty) continue;
        changed.push_back(dir_[at]);
        changedAt.push_back(at);
        deleted += dir_[at].IsDeleted() ? 1 : 0;
    }
    size_t live = dir_.size() - deleted;
    if (fullPass_) live = size_t(std::count_if(dir_.begin(), dir_.end(), [](const auto& e) { return !e.IsDeleted(); }));
    for (const Key& k : vanished_) {
        if (FindIndex(k.kind, k.owner, k.name) < dir_.size()) continue;  // the key is in use again, or unchanged
        TProjektDBTableItem gone;
        gone.state = 'D';
        gone.kind = k.kind;
        gone.owner = k.owner;
        gone.name = k.name;
        changed.push_back(std::move(gone));
    }
    std::sort(changed.begin(), changed.end(), [](const auto& a, const auto& b) { return KeyLess(a, b); });
    const bool delta = current_.offset >= HeaderSize && current_.offset < image_.size() &&
                       live >= MinEntriesForDelta && deltaDepth_ < MaxDeltaDepth &&
                       2 * (size_t(deltaEntries_) + changed.size()) <= live;
    const qint64 oldSize = image_.size();
    const int32_t oldHeader = BlockOffsetOf(image_);
    const qint64 blockSize = BlockOverhead + EntrySize * qint64(delta ? changed.size() : live);
    if (oldSize + blockSize > MaxImageSize) {
        ShowMessageBox(MessageText(QStringLiteral("IDS_PROJEKTTOOLARGE")),
                       MessageBoxFlags::IconError);
        return false;
    }
    const auto block = int32_t(oldSize);
    if (delta)
        AppendDeltaBlock(image_, current_.offset, changed);
    else
        AppendFullBlock(image_, dir_);
    SetBlockOffset(image_, block);
    if (!WriteWorkingCopy()) {
        image_.truncate(oldSize);
        SetBlockOffset(image_, oldHeader);
        return false;
    }

    const Saved here = CurrentKey();
    undo_.push_front(current_);
    current_.offset = block;
    if (fullPass_ || deleted > 16) {
        std::erase_if(dir_, [](const TProjektDBTableItem& e) { return e.IsDeleted(); });
        for (auto& e : dir_) {
            e.state = 'A';
            e.dirty = false;
        }
        fullPass_ = false;
    } else {
        std::sort(changedAt.begin(), changedAt.end());
        for (size_t i = changedAt.size(); i-- > 0;) {
            auto& e = dir_[changedAt[i]];
            if (e.IsDeleted()) {
                dir_.erase(dir_.begin() + std::ptrdiff_t(changedAt[i]));
            } else {
                e.state = 'A';
                e.dirty = false;
            }
        }
    }
    touched_.clear();
    vanished_.clear();
    if (delta) {
        ++deltaDepth_;
        deltaEntries_ += int(changed.size());
    } else {
        deltaDepth_ = deltaEntries_ = 0;
    }
    RefindCurrent(here);
    modified_ = false;
    droppedRedo_ += int32_t(redo_.size());
    redo_.clear();
    if (undo_.size() > size_t(UndoLimit) || droppedRedo_ > UndoLimit) {
        if (undo_.size() > size_t(UndoKeptSteps)) undo_.resize(UndoKeptSteps);
        CompactProjectWithHistory();
    }
    NotifySaveState();
    return true;
}

bool TDataModuleForm::ReadDirectoryAt(int32_t offset, ProjektFile::Directory& out, bool report) const {
    try {
        if (StoreFiles::FaultInjected("read-directory")) RaiseDataReadError();
        out = ReadDirectory(image_, offset);
        return true;
    } catch (const Exception& e) {
        if (report) ShowMessageBox(e.Message(), MessageBoxFlags::IconWarning);
        return false;
    }
}

void TDataModuleForm::AdoptDirectory(ProjektFile::Directory&& d) {
    dir_ = std::move(d.entries);
    fullPass_ = false;
    for (auto& e : dir_) {
        e.dirty = false;
        fullPass_ = fullPass_ || e.state != 'A';  // deleted or changed entries of an older file
    }
    touched_.clear();
    vanished_.clear();
    deltaDepth_ = d.deltaDepth;
    deltaEntries_ = d.deltaEntries;
    currentIndex_ = dir_.size();
}

bool TDataModuleForm::GetUndoCaption(QString& caption) const {
    if (stepOpen_ || undo_.empty() || NetworkMode()) return false;
    caption = undo_.front().caption;
    return true;
}

bool TDataModuleForm::GetRedoCaption(QString& caption) const {
    if (stepOpen_ || redo_.empty() || NetworkMode()) return false;
    caption = redo_.front().caption;
    return true;
}

bool TDataModuleForm::UndoStep() { return StepHistory(undo_, redo_); }

bool TDataModuleForm::RedoStep() { return StepHistory(redo_, undo_); }

bool TDataModuleForm::StepHistory(std::deque<TProjektSessionItem>& from, std::deque<TProjektSessionItem>& to) {
    if (stepOpen_ || from.empty() || NetworkMode()) return false;
    ProjektFile::Directory d;
    if (!ReadDirectoryAt(from.front().offset, d, true)) return false;
    to.push_front({from.front().caption, current_.offset});
    current_ = from.front();
    from.pop_front();
    AdoptDirectory(std::move(d));
    modified_ = true;
    if (TProjectHost* host = ProjectHost()) {
        host->ResetChildWindows();
        host->RefreshChildWindows();
    }
    NotifySaveState();
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Compaction

TDataModuleForm::Compacted TDataModuleForm::BuildCompacted() const {
    Compacted c;
    c.dir.reserve(dir_.size());
    for (const auto& e : dir_)
        if (!e.IsDeleted()) c.dir.push_back(e);
    qint64 at = HeaderSize + BlockOverhead + EntrySize * qint64(c.dir.size());
    for (auto& e : c.dir) {
        e.state = 'A';
        e.dirty = false;
        if (e.size > 0) {
            if (qint64(e.offset) + e.size > image_.size()) RaiseDataReadError();
            e.offset = int32_t(at);
            at += e.size;
            if (at > MaxImageSize) throw Exception(MessageText(QStringLiteral("IDS_PROJEKTTOOLARGE")));
        } else {
            e.offset = 0;
            e.size = 0;
        }
    }
    c.image = Header(HeaderSize);
    c.image.reserve(at);
    AppendFullBlock(c.image, c.dir);
    // The blobs in directory order, read from their old places.
    for (const auto& e : dir_)
        if (!e.IsDeleted() && e.size > 0) c.image.append(image_.constData() + e.offset, e.size);
    return c;
}

void TDataModuleForm::AdoptCompacted(Compacted&& c) {
    const Saved here = CurrentKey();
    const Saved saved = saved_;
    image_ = std::move(c.image);
    dir_ = std::move(c.dir);
    touched_.clear();
    fullPass_ = false;
    vanished_.clear();
    current_.offset = HeaderSize;
    deltaDepth_ = deltaEntries_ = 0;
    modified_ = false;
    undo_.clear();
    redo_.clear();
    if (!NetworkMode()) stepOpen_ = false;
    RefindCurrent(here);
    saved_ = saved;
}

bool TDataModuleForm::CompactNow() {
    if (!modified_ && undo_.empty()) return true;
    if (saveAsOnly_) return false;  // nothing on disk may change; the work stays modified in memory
    Compacted c;
    try {
        c = BuildCompacted();
        if (creatingNew_)
            StoreFiles::WriteFileSafely(fileName_, c.image, fileName_ + QStringLiteral(".bak"));
        else if (wc_->IsOpen())
            wc_->Replace(c.image, true);
    } catch (const Exception& e) {
        ShowMessageBox(creatingNew_
                           ? MessageText(QStringLiteral("IDS_PROJEKTSAVEERROR"), {Native(fileName_), e.Message()})
                           : MessageText(QStringLiteral("IDS_WORKCOPYWRITEERROR"), {e.Message()}),
                       MessageBoxFlags::IconError);
        return false;
    }
    AdoptCompacted(std::move(c));
    NotifySaveState();
    return true;
}

int32_t TDataModuleForm::CompactProject() {
    CompactNow();
    return current_.offset;
}

// State of one compaction that keeps history: where each old blob went, and the last block copied.
struct TDataModuleForm::HistoryCopy {
    std::unordered_map<uint64_t, int32_t> moved;  // (old offset, size) -> new offset
    int32_t sourceBlock = 0;                       // the last block copied, in the old image
    int32_t targetBlock = 0;                       // and its copy
    int depth = 0, entries = 0;                    // the delta chain above the last full block written

    // The new offset of a blob, appending it to the list of blobs to copy when it was not moved before.
    void Relocate(TProjektDBTableItem& e, qint64& free, std::vector<std::pair<qint64, qint64>>& copies) {
        if (e.IsDeleted() || e.size <= 0) {
            e.offset = e.size = 0;
            return;
        }
        const uint64_t key = (uint64_t(uint32_t(e.offset)) << 32) | uint32_t(e.size);
        const auto it = moved.find(key);
        if (it != moved.end()) {
            e.offset = it->second;
            return;
        }
        if (free + e.size > MaxImageSize) throw Exception(MessageText(QStringLiteral("IDS_PROJEKTTOOLARGE")));
        copies.emplace_back(e.offset, e.size);
        moved.emplace(key, int32_t(free));
        e.offset = int32_t(free);
        free += e.size;
    }
};

int32_t TDataModuleForm::CopySessionDirectory(QByteArray& target, const QByteArray& source, int32_t offset,
                                              HistoryCopy& state) {
    // A step's block is normally a delta over the block of the step before it: then only its own entries are
    // copied, as a delta over the previous copy. Any other block is copied whole, as a full block.
    ProjektFile::Block block = ReadBlock(source, offset);
    const bool delta = state.targetBlock != 0 && block.IsDelta() && block.preceding == state.sourceBlock &&
                       state.depth < MaxDeltaDepth;
    std::vector<TProjektDBTableItem> listed;
    if (delta) {
        listed = std::move(block.entries);
    } else {
        listed = LiveOnly(ReadDirectory(source, offset).entries);
    }
    const auto at = int32_t(target.size());
    qint64 free = qint64(at) + BlockOverhead + EntrySize * qint64(listed.size());
    std::vector<std::pair<qint64, qint64>> copies;  // (old offset, size) in the order they are appended
    for (auto& e : listed) state.Relocate(e, free, copies);
    if (delta)
        AppendDeltaBlock(target, state.targetBlock, listed);
    else
        AppendFullBlock(target, listed);
    for (const auto& [from, size] : copies) target.append(source.constData() + from, size);
    state.depth = delta ? state.depth + 1 : 0;
    state.entries = delta ? state.entries + int(listed.size()) : 0;
    state.sourceBlock = offset;
    state.targetBlock = at;
    return at;
}

bool TDataModuleForm::CompactProjectWithHistory() {
    QByteArray target = Header(0);
    HistoryCopy state;
    std::vector<int32_t> offsets(undo_.size());
    int32_t currentBlock = 0;
    std::vector<TProjektDBTableItem> dir;
    try {
        for (size_t i = undo_.size(); i-- > 0;) offsets[i] = CopySessionDirectory(target, image_, undo_[i].offset, state);
        currentBlock = CopySessionDirectory(target, image_, current_.offset, state);
        SetBlockOffset(target, currentBlock);
        // The directory in memory keeps its entries with their blobs' new places; blobs of changes not yet
        // committed follow the last block, where a blob written since the last commit belongs.
        dir = dir_;
        qint64 free = target.size();
        std::vector<std::pair<qint64, qint64>> pending;
        for (auto& e : dir) {
            if (e.IsDeleted()) {
                e.offset = e.size = 0;
                continue;
            }
            state.Relocate(e, free, pending);
        }
        for (const auto& [from, size] : pending) target.append(image_.constData() + from, size);
        if (wc_->IsOpen()) wc_->Replace(target, true);
    } catch (const Exception& e) {
        ShowMessageBox(MessageText(QStringLiteral("IDS_WORKCOPYWRITEERROR"), {e.Message()}), MessageBoxFlags::IconError);
        return false;
    }
    // Written: the compacted image, its offsets and the directory take over.
    const Saved here = CurrentKey();
    image_ = std::move(target);
    for (size_t i = 0; i < undo_.size(); ++i) undo_[i].offset = offsets[i];
    current_.offset = currentBlock;
    dir_ = std::move(dir);
    deltaDepth_ = state.depth;
    deltaEntries_ = state.entries;
    droppedRedo_ = 0;
    RefindCurrent(here);
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Saving

bool TDataModuleForm::SaveProject() {
    if (saveAsOnly_) {
        if (!IsModified()) return true;
        ShowMessageBox(MessageText(QStringLiteral("IDS_SAVEASONLY")), MessageBoxFlags::IconWarning);
        return false;
    }
    // The protection is looked at again: a file made writable meanwhile is saved as usual.
    writeProtected_ = FileIsWriteProtected(fileName_);
    if (writeProtected_) {
        // Neither the file nor its backup is replaced; the window offers Save As.
        NotifySaveState();
        return false;
    }
    const QString backup = fileName_ + QStringLiteral(".bak");
    StoreFiles::RemoveLeftoverTemporaries(fileName_);
    try {
        if (IsModified()) {
            Compacted c = BuildCompacted();
            StoreFiles::WriteFileSafely(fileName_, c.image, backup);
            // The project file holds the work: only now are the modified state and the undo list given up.
            AdoptCompacted(std::move(c));
            try {
                wc_->Replace(image_, true);
            } catch (const Exception& e) {
                // The next commit rewrites the working copy whole.
                ShowMessageBox(MessageText(QStringLiteral("IDS_WORKCOPYWRITEERROR"), {e.Message()}),
                               MessageBoxFlags::IconError);
            }
        } else {
            StoreFiles::WriteFileSafely(fileName_, image_, backup);
        }
    } catch (const Exception& e) {
        ShowMessageBox(MessageText(QStringLiteral("IDS_PROJEKTSAVEERROR"), {Native(fileName_), e.Message()}),
                       MessageBoxFlags::IconError);
        NotifySaveState();
        return false;
    }
    NotifySaveState();
    return true;
}

bool TDataModuleForm::SaveProjectAs(const QString& newFileName) {
    const bool compact = IsModified();
    try {
        Compacted c;
        if (compact) c = BuildCompacted();
        StoreFiles::WriteFileSafely(newFileName, compact ? c.image : image_, QString());
        if (compact) AdoptCompacted(std::move(c));
    } catch (const Exception& e) {
        ShowMessageBox(MessageText(QStringLiteral("IDS_PROJEKTSAVEERROR"), {Native(newFileName), e.Message()}),
                       MessageBoxFlags::IconError);
        NotifySaveState();
        return false;
    }
    fileName_ = newFileName;
    writeProtected_ = false;
    // The working copy moves beside the new file, so that a crash offers the work back for the right project.
    QString error;
    if (auto wc = CreateWorkingCopyFor(fileName_, &error)) {
        wc_->Remove(&TDataModuleForm::WaitFileGone);
        wc_ = std::move(wc);
        saveAsOnly_ = false;
    } else if (wc_->IsOpen()) {
        if (compact) {
            try {
                wc_->Replace(image_, true);
            } catch (const Exception&) {
            }
        }
    } else {
        ShowMessageBox(MessageText(QStringLiteral("IDS_WORKCOPYERROR"), {Native(WorkingCopyFileName(fileName_, 0)), error}),
                       MessageBoxFlags::IconWarning);
    }
    NotifySaveState();
    return true;
}

void TDataModuleForm::DiscardChanges() {
    modified_ = false;
    undo_.clear();
    NotifySaveState();
}

bool TDataModuleForm::WriteProjectFile(const QString& fileName) {
    try {
        StoreFiles::WriteFileSafely(fileName, image_, QString());
        return true;
    } catch (const Exception& e) {
        ShowMessageBox(MessageText(QStringLiteral("IDS_PROJEKTSAVEERROR"), {Native(fileName), e.Message()}),
                       MessageBoxFlags::IconError);
        return false;
    }
}

void TDataModuleForm::DeleteWorkFiles() { wc_->Remove(&TDataModuleForm::WaitFileGone); }

namespace {
// Checks the condition up to 100 times, 10 ms apart; complains when it took 10 sleeps or more, or never held.
void WaitFor(const std::function<bool()>& done) {
    int sleeps = 0;
    bool ok = false;
    for (int i = 0; i < 100; ++i) {
        if (done()) {
            ok = true;
            break;
        }
        QThread::msleep(10);
        ++sleeps;
    }
    if (!ok || sleeps >= 10) ShowMessageBox(QStringLiteral("Túl lassú fájlrendszer!"), MessageBoxFlags::Ok);
}
}  // namespace

void TDataModuleForm::WaitFileGone(const QString& fileName) {
    WaitFor([&] { return !StoreFiles::Exists(fileName); });
}

void TDataModuleForm::WaitFileRenamed(const QString& fileName) {
    WaitFor([&] { return StoreFiles::Exists(fileName); });
}

void TStoreStep::End() noexcept {
    if (!store_) return;
    TDataModuleForm* store = store_;
    store_ = nullptr;
    try {
        store->EndSessionStep();
    } catch (...) {
    }
}

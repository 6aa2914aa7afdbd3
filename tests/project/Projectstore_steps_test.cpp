// Named steps, undo and redo, the history limits and compactions, saving, discarding, closing and the working
// copy of the project store.
#include "Storetestsupport.h"
#include "platform/Exception.h"
#include "project/Projektfile.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QtEndian>

#include <algorithm>
#include <deque>
#include <set>
#include <stdexcept>

namespace {
// The placeholder makes a refused caption visible in a comparison and keeps it apart from a step
// whose caption is empty.
QString UndoCaption(const TDataModuleForm& s) {
    QString c;
    return s.GetUndoCaption(c) ? c : QStringLiteral("<none>");
}
QString RedoCaption(const TDataModuleForm& s) {
    QString c;
    return s.GetRedoCaption(c) ? c : QStringLiteral("<none>");
}

// Byte ranges [from, to) of an image that the blocks of the given chains and the blobs they list occupy.
std::set<std::pair<qint64, qint64>> UsedRanges(const QByteArray& image, const std::vector<int32_t>& blocks) {
    // A set counts a block or blob shared by several chains once, and it is sorted by start, which
    // the check for overlaps relies on.
    std::set<std::pair<qint64, qint64>> used;
    for (int32_t at : blocks) {
        for (qint64 b = at;;) {
            // Entries begin after the type byte and the 4-byte offset of the preceding block. One
            // that starts with a lowercase letter takes 84 bytes, another 149, and 'e' ends the
            // block. That 'e' is a lowercase letter too, so it has to be tested first. With three
            // long entries the end is at b + 5 + 447, and the range covers 453 bytes.
            qint64 end = b + 5;
            while (image.at(end) != 'e') end += image.at(end) >= 'a' && image.at(end) <= 'z' ? 84 : 149;
            used.insert({b, end + 1});
            // A chain ends at a full block, whatever its offset field holds, or where no block
            // precedes. Until then each delta block needs the one before it, so those bytes count
            // as used too.
            const int32_t preceding = qFromLittleEndian<qint32>(image.constData() + b + 1);
            if (image.at(b) == 'f' || preceding == 0) break;
            b = preceding;
        }
        // The directory is read once for each chain, from its newest block. Deleted entries and
        // empty records own no bytes, so they add no range. The cast makes the end a 64-bit sum.
        for (const auto& e : ProjektFile::ReadDirectory(image, at).entries)
            if (!e.IsDeleted() && e.size > 0) used.insert({e.offset, qint64(e.offset) + e.size});
    }
    return used;
}
}  // namespace

TEST_F(StoreTest, NamedStepsCollectChanges) {
    auto store = NewProject();
    store->BeginSessionStep(QStringLiteral("Paste"));
    store->CreateTableItem(51, 0, QStringLiteral("a"));
    WriteBlob(*store, QByteArray("A"));
    store->CreateTableItem(51, 0, QStringLiteral("b"));
    // A caption set while a step is open is dropped; the finished step is still called "Paste".
    store->SetStepCaption(QStringLiteral("ignored inside a step"));
    EXPECT_TRUE(store->UndoList().empty());
    QString c;
    EXPECT_FALSE(store->GetUndoCaption(c));  // refused while the step is open
    EXPECT_FALSE(store->UndoStep());
    store->EndSessionStep();
    ASSERT_EQ(store->UndoList().size(), 1u);
    EXPECT_EQ(UndoCaption(*store), QStringLiteral("Paste"));
    EXPECT_FALSE(store->IsStepOpen());

    // An empty step on a clean store makes no undo step.
    store->BeginSessionStep(QStringLiteral("nothing"));
    store->EndSessionStep();
    EXPECT_EQ(store->UndoList().size(), 1u);

    // Beginning a step while one with changes is open commits those first, under the old caption.
    store->BeginSessionStep(QStringLiteral("outer"));
    store->CreateTableItem(51, 0, QStringLiteral("c"));
    // Steps do not nest. The second begin closes "outer" with c in it, and the single end below
    // closes "inner" with d. With "Paste" that makes three steps, the newest at index 0.
    store->BeginSessionStep(QStringLiteral("inner"));
    store->CreateTableItem(51, 0, QStringLiteral("d"));
    store->EndSessionStep();
    ASSERT_EQ(store->UndoList().size(), 3u);
    EXPECT_EQ(store->UndoList()[0].caption, QStringLiteral("inner"));
    EXPECT_EQ(store->UndoList()[1].caption, QStringLiteral("outer"));
    EXPECT_TRUE(host.saveStates.back());
}

TEST_F(StoreTest, GuardClosesTheStepWhenAnExceptionPasses) {
    auto store = NewProject();
    try {
        // The exception destroys the guard on its way out, and that ends the step. What was read
        // until then is committed as one step, so a single undo removes both x and y.
        TStoreStep step(*store, QStringLiteral("Import"));
        store->CreateTableItem(51, 0, QStringLiteral("x"));
        store->CreateTableItem(51, 0, QStringLiteral("y"));
        throw std::runtime_error("reader failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(store->IsStepOpen());
    ASSERT_EQ(store->UndoList().size(), 1u);
    EXPECT_EQ(UndoCaption(*store), QStringLiteral("Import"));
    ASSERT_TRUE(store->UndoStep());
    EXPECT_FALSE(store->FindTable(51, 0, QStringLiteral("x")));
    // Ending early ends it once; a later change is a step of its own again.
    TStoreStep step(*store, QStringLiteral("Early"));
    store->CreateTableItem(51, 0, QStringLiteral("z"));
    // The second End and the guard's destructor find the step already ended and must do nothing.
    // If the step were still open, w would join it and no caption could be read.
    step.End();
    step.End();
    store->CreateTableItem(51, 0, QStringLiteral("w"));
    EXPECT_EQ(UndoCaption(*store), QStringLiteral("Create w"));
}

TEST_F(StoreTest, UndoAndRedoMoveBetweenDirectories) {
    auto store = NewProject();
    store->CreateTableItem(51, 0, QStringLiteral("S"));
    WriteBlob(*store, QByteArray("record"));
    // A copy, because undo and redo read the directory anew and the entry behind the pointer may
    // no longer be there.
    const TProjektDBTableItem before = *store->CurrentEntry();
    EXPECT_EQ(UndoCaption(*store), QStringLiteral("Modify S"));
    ASSERT_TRUE(store->UndoStep());
    EXPECT_EQ(host.resets, 1);
    EXPECT_EQ(host.refreshes, 1);
    // The entry is looked up again after each move between directories, since the current position
    // belongs to the directory that was left.
    ASSERT_TRUE(store->FindTable(51, 0, QStringLiteral("S")));
    EXPECT_TRUE(CurrentBlob(*store).isEmpty());
    EXPECT_EQ(RedoCaption(*store), QStringLiteral("Modify S"));
    ASSERT_TRUE(store->UndoStep());
    EXPECT_FALSE(store->FindTable(51, 0, QStringLiteral("S")));
    EXPECT_FALSE(store->UndoStep());
    EXPECT_TRUE(store->IsModified());  // re-reading a directory counts as a change
    ASSERT_TRUE(store->RedoStep());
    ASSERT_TRUE(store->RedoStep());
    EXPECT_FALSE(store->RedoStep());
    ASSERT_TRUE(store->FindTable(51, 0, QStringLiteral("S")));
    // Id, offset and size are the same as before, so redo goes back to the stored directory and
    // does not write the record a second time.
    EXPECT_EQ(store->CurrentEntry()->id, before.id);
    EXPECT_EQ(store->CurrentEntry()->offset, before.offset);
    EXPECT_EQ(store->CurrentEntry()->size, before.size);
    EXPECT_EQ(CurrentBlob(*store), QByteArray("record"));

    // A new commit after an undo drops the redo list.
    ASSERT_TRUE(store->UndoStep());
    // The redo list held "Modify S". The new step branches off before it, so that state can no
    // longer be reached.
    store->CreateTableItem(51, 0, QStringLiteral("T"));
    EXPECT_TRUE(store->RedoList().empty());
    EXPECT_EQ(RedoCaption(*store), QStringLiteral("<none>"));

    // Network mode refuses undo, redo and their captions.
    host.networkMode = true;
    EXPECT_EQ(UndoCaption(*store), QStringLiteral("<none>"));
    EXPECT_FALSE(store->UndoStep());
    host.networkMode = false;
    // Undoing with network mode off puts a step on the redo list. The refusals below are then due
    // to the mode and not to an empty list.
    ASSERT_TRUE(store->UndoStep());
    host.networkMode = true;
    EXPECT_FALSE(store->RedoStep());
    EXPECT_EQ(RedoCaption(*store), QStringLiteral("<none>"));
}

TEST_F(StoreTest, CommitsAppendBlocksAndPointTheHeaderAtTheLast) {
    auto store = NewProject();
    const qint64 start = store->Image().size();
    store->CreateTableItem(51, 0, QStringLiteral("S"));
    // A small project gets a full block: the old image unchanged, then the block with every live entry.
    const QByteArray image = store->Image();
    // The first 20 bytes are left out, because the header holds the offset of the current block
    // and changes with each commit. All that follows must match the saved file.
    EXPECT_EQ(image.left(start).mid(20), FileBytes().mid(20));
    EXPECT_EQ(ProjektFile::BlockOffsetOf(image), start);
    EXPECT_EQ(image.at(start), 'f');
    EXPECT_EQ(image.size(), start + 6 + 3 * 149);
    EXPECT_EQ(FileBytes(QStringLiteral("p.bpr.tmp")), image);
    // The earlier block still gives the earlier directory.
    EXPECT_EQ(ContentAt(image, 20).size(), 2u);
    EXPECT_EQ(ContentAt(image, int32_t(start)).size(), 3u);

    // In a larger project a commit appends a short delta block over the current one.
    store->BeginSessionStep(QStringLiteral("fill"));
    for (int i = 0; i < 100; ++i) store->CreateTableItem(51, 0, QStringLiteral("N%1").arg(i));
    store->EndSessionStep();
    const qint64 end = store->Image().size();
    const int32_t stepBlock = store->CurrentBlockOffset();
    store->RenameTableItem(51, 0, QStringLiteral("N5"), QStringLiteral("R5"));
    const QByteArray after = store->Image();
    EXPECT_EQ(after.at(end), 'd');
    // The delta names the block it builds on. Without this link a reader would see only the two
    // entries it lists.
    EXPECT_EQ(qFromLittleEndian<qint32>(after.constData() + end + 1), stepBlock);
    EXPECT_EQ(ProjektFile::BlockOffsetOf(after), end);
    EXPECT_EQ(after.size(), end + 6 + 2 * 149);  // the renamed entry and the deleted old name
    const StoreContent c = ContentAt(after, int32_t(end));
    EXPECT_EQ(c.count({51, 0, QStringLiteral("N5")}), 0u);
    EXPECT_EQ(c.count({51, 0, QStringLiteral("R5")}), 1u);
    EXPECT_EQ(FileBytes(QStringLiteral("p.bpr.tmp")), after);
}

// True when the working copy holds nothing but the blocks and blobs of the kept steps and the current state.
void ExpectOnlyUsedBytes(const TDataModuleForm& store, const QByteArray& wc) {
    EXPECT_EQ(wc, store.Image());
    // All the states that can still be reached: the current one and each kept undo and redo step.
    // Bytes that none of their chains needs should have gone in the compaction.
    std::vector<int32_t> blocks{store.CurrentBlockOffset()};
    for (const auto& s : store.UndoList()) blocks.push_back(s.offset);
    for (const auto& s : store.RedoList()) blocks.push_back(s.offset);
    // Ranges come in order of their start and begin behind the header at 20. If none starts before
    // the previous one ends and their lengths add up to the size less 20, there can be no gap
    // either.
    qint64 covered = 0, last = 20;
    for (const auto& [from, to] : UsedRanges(wc, blocks)) {
        EXPECT_GE(from, last);  // no byte is used twice
        covered += to - from;
        last = to;
    }
    EXPECT_EQ(covered, wc.size() - 20);
}

TEST_F(StoreTest, HistoryLimitKeepsElevenStepsAndOnlyWhatTheyUse) {
    auto store = NewProject();
    store->BeginSessionStep(QStringLiteral("base"));
    for (int i = 0; i < 30; ++i) {  // enough entries for delta blocks
        store->CreateTableItem(51, 0, QStringLiteral("base%1").arg(i));
        WriteBlob(*store, QByteArray("base record ") + QByteArray::number(i));
    }
    store->EndSessionStep();
    // The save empties the history, so the step "base" does not count and step c below is the c-th
    // in the list. states[c] holds the content after step c.
    ASSERT_TRUE(store->SaveProject());
    std::vector<StoreContent> states{ContentOf(*store)};
    for (int c = 1; c <= 50; ++c) {
        // The three kinds of change take turns. Deletions reach base1 to base16 and rewrites touch
        // base20 to base29, so the entry to rewrite is there in each round.
        if (c % 3 == 0)
            store->DeleteTableItem(51, 0, QStringLiteral("base%1").arg(c / 3));
        else if (c % 3 == 1)
            store->CreateTableItem(51, 0, QStringLiteral("S%1").arg(c));
        else {
            ASSERT_TRUE(store->FindTable(51, 0, QStringLiteral("base%1").arg(20 + c % 10)));
            WriteBlob(*store, QByteArray("changed ") + QByteArray::number(c));
        }
        states.push_back(ContentOf(*store));
        // The list grows to 40. Step 41 cuts it to the newest 11, after which it grows again: at c
        // = 50 it holds 11 + 9 = 20.
        ASSERT_EQ(store->UndoList().size(), c <= 40 ? size_t(c) : size_t(11 + c - 41)) << c;
    }
    ExpectOnlyUsedBytes(*store, FileBytes(QStringLiteral("p.bpr.tmp")));
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("p.bpr.tmp.bak"))));
    // Every kept step still undoes to the state it recorded, and redoes forward again.
    for (int j = 1; j <= 20; ++j) {
        ASSERT_TRUE(store->UndoStep());
        EXPECT_EQ(ContentOf(*store), states[50 - j]) << j;
    }
    EXPECT_FALSE(store->UndoStep());
    for (int j = 19; j >= 0; --j) {
        ASSERT_TRUE(store->RedoStep());
        EXPECT_EQ(ContentOf(*store), states[50 - j]) << j;
    }
}

TEST_F(StoreTest, DroppedRedoStepsAlsoTriggerTheHistoryCompaction) {
    auto store = NewProject();
    store->CreateTableItem(51, 0, QStringLiteral("keep"));
    const qint64 grown = store->Image().size();
    // Each round undoes the only step and replaces it, so the undo list never comes near its
    // limit. Only the count of dropped redo steps grows, and at 41 it starts the compaction.
    for (int i = 0; i < 41; ++i) {
        ASSERT_TRUE(store->UndoStep());
        store->CreateTableItem(51, 0, QStringLiteral("n%1").arg(i));  // drops one redo step
    }
    // Without the compaction the image would hold 82 more blocks.
    EXPECT_LT(store->Image().size(), grown + 10 * 6 * 149);
    ExpectOnlyUsedBytes(*store, FileBytes(QStringLiteral("p.bpr.tmp")));
    // Even "keep" was undone in the first round. What remains is the last replacement, n40.
    EXPECT_EQ(store->UndoList().size(), 1u);
    ASSERT_TRUE(store->FindTable(51, 0, QStringLiteral("n40")));
    EXPECT_FALSE(store->FindTable(51, 0, QStringLiteral("n39")));
}

// Random edits, steps, undo, redo, saves and reopenings checked against a plain model of the entries: the
// directory in memory, the working copy on disk (after each commit) and the saved file must all agree with it.
TEST_F(StoreTest, RandomEditsAgreeWithAModel) {
    struct Model {
        std::deque<StoreContent> states;  // committed states, oldest first
        size_t pos = 0;                   // the current one
        StoreContent content;             // with the pending changes
        int32_t nextId = 1;
        int dropped = 0;
        bool modified = false;  // a pending change, or a directory re-read by undo or redo
        // States behind the current one are redo steps; a commit drops and counts them. With more
        // than 40 undo steps or 40 dropped ones the history is trimmed to 11 undo steps: at pos 41
        // the oldest 30 states go, leaving 11 and the current one. If only the dropped steps pass
        // the limit and pos is 11 or less, no state goes, but the count starts again.
        void Commit() {
            dropped += int(states.size() - 1 - pos);
            states.resize(pos + 1);
            states.push_back(content);
            ++pos;
            if (pos > 40 || dropped > 40) {
                if (pos > 11) {
                    states.erase(states.begin(), states.begin() + std::ptrdiff_t(pos - 11));
                    pos = 11;
                }
                dropped = 0;
            }
            modified = false;
        }
    } m;
    auto store = NewProject();
    m.nextId = 1;
    const int32_t g1 = store->CreateTableItem(50, 0, QStringLiteral("G1"));
    const int32_t g2 = store->CreateTableItem(50, g1, QStringLiteral("G2"));
    // The two groups have taken ids 1 and 2, so the first record entry gets 3.
    m.nextId = 3;
    store->BeginSessionStep(QStringLiteral("base"));
    for (int i = 0; i < 40; ++i) {
        // The entries are spread evenly over the root, G1 and the nested G2, so that later moves
        // and lookups run under different owners.
        const int32_t owner = i % 3 == 0 ? 0 : i % 3 == 1 ? g1 : g2;
        EXPECT_EQ(store->CreateTableItem(51, owner, QStringLiteral("b%1").arg(i)), m.nextId++);
        WriteBlob(*store, QByteArray("base ") + QByteArray::number(i));
    }
    store->EndSessionStep();
    ASSERT_TRUE(store->SaveProject());
    // The model starts from the saved state, with no step to undo or redo.
    m.content = ContentOf(*store);
    m.states = {m.content};
    m.pos = 0;

    // VISTREL_STORE_SEED picks another sequence (for longer hunts by hand).
    const quint32 seed = qEnvironmentVariableIsSet("VISTREL_STORE_SEED") ? quint32(qEnvironmentVariableIntValue("VISTREL_STORE_SEED")) : 20240601u;
    // Every random choice comes from this generator, so a seed repeats its run. An added or
    // removed draw changes everything after it.
    QRandomGenerator rng(seed);
    const int32_t owners[] = {0, g1, g2};
    const auto pickName = [&] { return QStringLiteral("n%1").arg(rng.bounded(30)); };
    // Only entries of kind 51 are picked. The groups are never deleted, renamed or moved, so the
    // owner ids stay valid throughout. When there is nothing to pick, the result is false and the
    // operation falls through to the next branch that fits.
    const auto pickLive = [&](std::tuple<int, int, QString>& key) {
        std::vector<std::tuple<int, int, QString>> keys;
        for (const auto& [k, v] : m.content)
            if (std::get<0>(k) == 51) keys.push_back(k);
        if (keys.empty()) return false;
        key = keys[rng.bounded(int(keys.size()))];
        return true;
    };
    bool stepOpen = false, stepChanged = false;
    int commits = 0, undos = 0, saves = 0, deltas = 0, trims = 0;
    for (int op = 0; op < 1500; ++op) {
        SCOPED_TRACE(op);
        const int what = rng.bounded(100);
        bool changed = false, committedHere = false;
        std::tuple<int, int, QString> key;
        if (what < 20) {
            const int32_t owner = owners[rng.bounded(3)];
            const QString name = pickName();
            // An existing name is no obstacle: the entry is replaced by one with a new id and an
            // empty record. A create therefore always counts as a change.
            EXPECT_EQ(store->CreateTableItem(51, owner, name), m.nextId);
            m.content[{51, owner, name}] = {m.nextId++, QByteArray()};
            changed = true;
        } else if (what < 45 && pickLive(key)) {
            // One record in four is empty; the others have 1 to 59 bytes, as the upper bound is
            // excluded.
            QByteArray blob(rng.bounded(4) == 0 ? 0 : rng.bounded(1, 60), char('a' + rng.bounded(26)));
            ASSERT_TRUE(store->FindTable(51, std::get<1>(key), std::get<2>(key)));
            WriteBlob(*store, blob);
            // Writing the bytes that are already there must not make a step, so the model compares
            // before it takes the new record over.
            changed = m.content[key].second != blob;
            m.content[key].second = blob;
        } else if (what < 55) {
            const std::tuple<int, int, QString> k{51, owners[rng.bounded(3)], pickName()};
            store->DeleteTableItem(51, std::get<1>(k), std::get<2>(k));
            changed = m.content.erase(k) > 0;
        } else if (what < 65 && pickLive(key)) {
            const QString to = pickName();
            const std::tuple<int, int, QString> k{51, std::get<1>(key), to};
            // A rename is refused if the name stays the same or is taken under that owner.
            // Otherwise the entry keeps its id and record under the new key.
            const bool ok = to != std::get<2>(key) && !m.content.count(k);
            EXPECT_EQ(store->RenameTableItem(51, std::get<1>(key), std::get<2>(key), to), ok);
            if (ok) {
                m.content[k] = m.content[key];
                m.content.erase(key);
                changed = true;
            }
        } else if (what < 72 && pickLive(key)) {
            const int32_t to = owners[rng.bounded(3)];
            const std::tuple<int, int, QString> k{51, to, std::get<2>(key)};
            // The same rule for a move: it needs another owner, and the name must be free there.
            const bool ok = to != std::get<1>(key) && !m.content.count(k);
            EXPECT_EQ(store->MoveTableItem(51, std::get<1>(key), std::get<2>(key), to), ok);
            if (ok) {
                m.content[k] = m.content[key];
                m.content.erase(key);
                changed = true;
            }
        } else if (what < 80) {
            if (!stepOpen) {
                store->BeginSessionStep(QStringLiteral("step %1").arg(op));
                stepOpen = true;
                stepChanged = false;
            } else {
                store->EndSessionStep();
                stepOpen = false;
                // A step without changes of its own still commits if an undo or redo has read a
                // directory since the last commit. That commit also drops the redo states.
                if (stepChanged || m.modified) {
                    m.Commit();
                    committedHere = true;
                }
            }
        } else if (what < 88) {
            const bool ok = !stepOpen && m.pos > 0;
            EXPECT_EQ(store->UndoStep(), ok);
            if (ok) {
                // Only the position moves. The states after it stay for redo until a commit
                // removes them.
                m.content = m.states[--m.pos];
                m.modified = true;
                ++undos;
            }
        } else if (what < 95) {
            const bool ok = !stepOpen && m.pos + 1 < m.states.size();
            EXPECT_EQ(store->RedoStep(), ok);
            if (ok) {
                m.content = m.states[++m.pos];
                m.modified = true;
            }
        } else if (!stepOpen && rng.bounded(4) == 0) {
            ASSERT_TRUE(store->SaveProject());
            ++saves;
            m.states = {m.content};
            m.pos = 0;
            m.modified = false;
            // A save compacts, so the file has its current block directly behind the header at
            // offset 20.
            EXPECT_EQ(ContentAt(FileBytes(), 20), m.content);
            if (rng.bounded(3) == 0) {
                store.reset();
                store = Open();
                // Within a session ids only go up, even over an undo or a save. An opened store
                // continues after the highest id in its directory, so with 57 as the highest left
                // the next is 58, even if deleted entries once had higher ones.
                m.nextId = 1;
                for (const auto& [k, v] : m.content) m.nextId = std::max(m.nextId, v.first + 1);
            }
        }
        // Outside a named step each change is a commit of its own. Inside one it only marks the
        // step, and the history stays the same until the end.
        if (changed) {
            if (stepOpen) {
                stepChanged = true;
            } else {
                m.Commit();
                committedHere = true;
            }
        }
        commits += committedHere ? 1 : 0;
        deltas += committedHere && store->Image().at(ProjektFile::BlockOffsetOf(store->Image())) == 'd' ? 1 : 0;
        trims += committedHere && m.pos == 11 ? 1 : 0;
        ASSERT_EQ(ContentOf(*store), m.content);
        ASSERT_EQ(store->UndoList().size(), m.pos);
        ASSERT_EQ(store->RedoList().size(), m.states.size() - 1 - m.pos);
        // The copy on disk is compared only after a commit; a pending change in an open step is
        // not in it yet.
        if (committedHere) {
            const QByteArray wc = FileBytes(store->WorkingCopyName().mid(dir.path().size() + 1));
            ASSERT_EQ(wc, store->Image());
            ASSERT_EQ(ContentAt(wc, ProjektFile::BlockOffsetOf(wc)), m.content);
        }
    }
    // Minimum counts, so that the test cannot pass on a run that hardly commits, undoes, saves or
    // writes delta blocks. They can also stop a seed chosen by hand.
    EXPECT_GT(commits, 300);
    EXPECT_GT(undos, 30);
    EXPECT_GT(saves, 1);
    EXPECT_GT(deltas, 100);
    EXPECT_GT(trims, 0);
}

TEST_F(StoreTest, FailedUndoOrRedoReadLeavesTheStateWhole) {
    auto store = NewProject();
    store->CreateTableItem(51, 0, QStringLiteral("a"));
    store->CreateTableItem(51, 0, QStringLiteral("b"));
    // One step lies on either side now, so both undo and redo have somewhere to go and can fail
    // only through the hook.
    ASSERT_TRUE(store->UndoStep());
    const StoreContent content = ContentOf(*store);
    const int32_t block = store->CurrentBlockOffset();
    const size_t undo = store->UndoList().size(), redo = store->RedoList().size();
    const int resets = host.resets;
    StoreFiles::SetFaultHook([](const char* step) { return std::string_view(step) == "read-directory"; });
    EXPECT_FALSE(store->UndoStep());
    EXPECT_FALSE(store->RedoStep());
    StoreFiles::SetFaultHook({});
    EXPECT_EQ(MessagesWith(QStringLiteral("read error")), 2);
    EXPECT_EQ(ContentOf(*store), content);
    EXPECT_EQ(store->CurrentBlockOffset(), block);
    EXPECT_EQ(store->UndoList().size(), undo);
    EXPECT_EQ(store->RedoList().size(), redo);
    EXPECT_EQ(host.resets, resets);  // the windows are not told of a change that did not happen
    ASSERT_TRUE(store->RedoStep());
    EXPECT_TRUE(store->FindTable(51, 0, QStringLiteral("b")));
}

TEST_F(StoreTest, FullCompactionClosesAStepExceptInNetworkMode) {
    auto store = NewProject();
    // A new project is compact already, with its block at 20. The call returns the offset of the
    // current block, and the second call shows that the image stays the same byte for byte.
    EXPECT_EQ(store->CompactProject(), store->CurrentBlockOffset());  // nothing changed: nothing done
    const QByteArray image = store->Image();
    EXPECT_EQ(store->CompactProject(), 20);
    EXPECT_EQ(store->Image(), image);

    store->CreateTableItem(51, 0, QStringLiteral("a"));
    host.networkMode = true;
    store->BeginSessionStep(QStringLiteral("network calculation"));
    store->CreateTableItem(51, 0, QStringLiteral("b"));
    // In network mode the compaction takes the pending b into the image but leaves the step open.
    // The four entries are the new project's two, a and b.
    EXPECT_EQ(store->CompactProject(), 20);
    EXPECT_TRUE(store->IsStepOpen());
    EXPECT_FALSE(store->IsModified());
    EXPECT_EQ(FileBytes(QStringLiteral("p.bpr.tmp")), store->Image());
    EXPECT_EQ(ContentAt(store->Image(), 20).size(), 4u);
    store->CreateTableItem(51, 0, QStringLiteral("c"));
    // Captions are refused in network mode, so it ends before the check. The step that stayed open
    // collects c after the compaction and keeps its name.
    host.networkMode = false;
    store->EndSessionStep();
    EXPECT_EQ(UndoCaption(*store), QStringLiteral("network calculation"));

    store->BeginSessionStep(QStringLiteral("other"));
    store->CreateTableItem(51, 0, QStringLiteral("d"));
    // Without network mode the compaction ends the step and empties the history, so d is in the
    // project but cannot be undone.
    EXPECT_EQ(store->CompactProject(), 20);
    EXPECT_FALSE(store->IsStepOpen());
    EXPECT_TRUE(store->UndoList().empty());
}

TEST_F(StoreTest, NewProjectIsMadeEvenWhenARecordFails) {
    auto store = std::make_unique<TDataModuleForm>(dir.path(), QStringLiteral("n.bpr"), true, [](TDataModuleForm& s) {
        // Both entries exist before the writer runs; it only finds them and fills their records.
        // It writes the first and then throws, so the second is never reached.
        ASSERT_TRUE(s.FindFirstTable(TDataModuleForm::KindProjectType, 0));
        WriteBlob(s, QByteArray("DATA"));
        throw Exception(QStringLiteral("settings file unreadable"));
    });
    // The constructor reports the exception and goes on. The project is complete and saved, with
    // the first record kept and the options record empty.
    EXPECT_EQ(MessagesWith(QStringLiteral("settings file unreadable")), 1);
    EXPECT_TRUE(store->CheckProjectType());
    EXPECT_EQ(ContentOf(*store).size(), 2u);
    ASSERT_TRUE(store->FindFirstTable(TDataModuleForm::KindProjectType, 0));
    EXPECT_EQ(CurrentBlob(*store), QByteArray("DATA"));
    ASSERT_TRUE(store->FindFirstTable(TDataModuleForm::KindOptions, 0));
    EXPECT_TRUE(CurrentBlob(*store).isEmpty());
    EXPECT_FALSE(store->IsModified());
    // Without a writer the two entries are there with empty records.
    auto plain = std::make_unique<TDataModuleForm>(dir.path(), QStringLiteral("e.bpr"), true);
    EXPECT_TRUE(plain->CheckProjectType());
    EXPECT_EQ(plain->Directory().size(), 2u);
}

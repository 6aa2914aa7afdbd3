// Save, Save As, Discard and close; the working copy, its exclusive creation and the recovery of one left by a
// crash; and every failure of a file write, which must leave the files and the store's state as they were.
#include "Storetestsupport.h"
#include "project/Projektfile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cstring>
#include <thread>
#include <unistd.h>

namespace {
// QFile sets the time only on an open file, and ReadWrite opens it without truncating, so the
// content stays as it was. Moving the time makes a copy older or newer than the project file
// without any waiting. The ASSERT macros return from this helper alone, so the calling test runs
// on after a failure here.
void SetModified(const QString& path, const QDateTime& when) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

// QDir::System also lists links whose target is gone, which QDir::Files alone leaves out. Sorting
// by name gives a fixed order, so a test can compare the whole list and notice a working or
// temporary file left behind.
QStringList Files(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::System, QDir::Name); }
}  // namespace

TEST_F(StoreTest, SaveWithNothingModifiedStillRotatesTheFile) {
    // Creating the store and dropping it at once leaves a closed project on disk, so the store
    // opened below starts from a saved file.
    NewProject().reset();
    const QByteArray saved = FileBytes();
    auto store = Open();
    ASSERT_TRUE(store->SaveProject());
    EXPECT_EQ(FileBytes(QStringLiteral("p.bpr.bak")), saved);
    EXPECT_EQ(FileBytes(), saved);
    EXPECT_FALSE(store->IsModified());
}

TEST_F(StoreTest, SaveCompactsAndOnlyThenClearsTheState) {
    NewProject().reset();
    const QByteArray original = FileBytes();
    auto store = Open();
    store->CreateTableItem(51, 0, QStringLiteral("S"));
    WriteBlob(*store, QByteArray("rec"));
    // Deleting a name that is not there must make no step. If it did, the undo below would take
    // back only that empty step and "rec" would stay in the entry; the file size checked after the
    // save shows that it is gone.
    store->DeleteTableItem(51, 0, QStringLiteral("missing"));
    ASSERT_TRUE(store->UndoStep());
    ASSERT_FALSE(store->RedoList().empty());
    ASSERT_TRUE(store->IsModified());
    // The last element is the state most recently reported to the host. It has to agree with
    // IsModified: true here, false once the save is through.
    EXPECT_TRUE(host.saveStates.back());

    ASSERT_TRUE(store->SaveProject());
    EXPECT_FALSE(store->IsModified());
    EXPECT_TRUE(store->UndoList().empty());
    EXPECT_TRUE(store->RedoList().empty());
    EXPECT_FALSE(host.saveStates.back());
    EXPECT_EQ(FileBytes(QStringLiteral("p.bpr.bak")), original);
    const QByteArray saved = FileBytes();
    // File, image in memory and working copy must be the same bytes after a save, because later
    // commits append to the image and to the working copy at the same offsets.
    EXPECT_EQ(saved, store->Image());
    EXPECT_EQ(FileBytes(QStringLiteral("p.bpr.tmp")), saved);  // the working copy follows the compaction
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("p.bpr.tmp.bak"))));
    // One full block of three entries at 20, the blobs after it; the undone write is gone.
    EXPECT_EQ(ProjektFile::BlockOffsetOf(saved), 20);
    // The header takes 20 bytes, the block 6 + 3 * 149 = 453, and the records of the new project's
    // two entries 4 each, which makes 481. S has no record after the undo; with "rec" still stored
    // the size would be 484.
    EXPECT_EQ(saved.size(), 20 + 6 + 3 * 149 + 4 + 4);
    // The store goes on committing on the compacted image.
    store->CreateTableItem(51, 0, QStringLiteral("T"));
    EXPECT_EQ(FileBytes(QStringLiteral("p.bpr.tmp")), store->Image());
    // The new project's two entries plus S and T.
    EXPECT_EQ(ContentOf(*store).size(), 4u);
}

TEST_F(StoreTest, SaveAsWritesTheNewFileAndMovesTheWorkingCopy) {
    NewProject().reset();
    const QByteArray original = FileBytes();
    // A file already under the target name makes Save As replace something, so the check for a
    // missing other.bpr.bak below has a meaning.
    PutFile(QStringLiteral("other.bpr"), QByteArray("old content of the other file"));
    auto store = Open();
    store->CreateTableItem(51, 0, QStringLiteral("S"));
    ASSERT_TRUE(store->SaveProjectAs(Path(QStringLiteral("other.bpr"))));
    EXPECT_EQ(store->GetFileName(), Path(QStringLiteral("other.bpr")));
    EXPECT_FALSE(store->IsModified());
    // Save As leaves the old project as it was last saved: S goes into the new file only. From
    // here on the store works for other.bpr, and its working copy has to change names with it, or
    // the old project would still look as if it were open.
    EXPECT_EQ(FileBytes(), original);
    EXPECT_EQ(FileBytes(QStringLiteral("other.bpr")), store->Image());
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("other.bpr.bak"))));
    EXPECT_EQ(store->WorkingCopyName(), Path(QStringLiteral("other.bpr.tmp")));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("p.bpr.tmp"))));
    store->CreateTableItem(51, 0, QStringLiteral("T"));
    ASSERT_TRUE(store->SaveProject());
    store.reset();
    // The backup of other.bpr comes from the plain save after the Save As. No name with .tmp is
    // left, so closing also cleans up the working files made under the new name.
    EXPECT_EQ(Files(dir.path()), (QStringList{QStringLiteral("other.bpr"), QStringLiteral("other.bpr.bak"),
                                             QStringLiteral("p.bpr"), QStringLiteral("p.bpr.bak")}));
    auto reopened = Open(QStringLiteral("other.bpr"));
    EXPECT_TRUE(reopened->FindTable(51, 0, QStringLiteral("S")));
    EXPECT_TRUE(reopened->FindTable(51, 0, QStringLiteral("T")));
}

TEST_F(StoreTest, DiscardAndClose) {
    NewProject().reset();
    const QByteArray original = FileBytes();
    {
        auto store = Open();
        store->CreateTableItem(51, 0, QStringLiteral("S"));
        store->CreateTableItem(51, 0, QStringLiteral("T"));
        // This leaves one step in each list, so the checks can tell them apart: discarding empties
        // the undo list and resets the modified state, but the redo step stays.
        ASSERT_TRUE(store->UndoStep());
        store->DiscardChanges();
        EXPECT_FALSE(store->IsModified());
        EXPECT_TRUE(store->UndoList().empty());
        EXPECT_EQ(store->RedoList().size(), 1u);
        EXPECT_FALSE(host.saveStates.back());
    }
    // Closing saves only a modified store. The discard has reset that state, so S never reaches
    // the file.
    EXPECT_EQ(FileBytes(), original);
    EXPECT_EQ(Files(dir.path()), (QStringList{QStringLiteral("p.bpr"), QStringLiteral("p.bpr.bak")}));
    {
        auto store = Open();
        store->CreateTableItem(51, 0, QStringLiteral("S"));
        ASSERT_TRUE(store->SaveProject());  // makes the working copy's backup too
        // This change comes after the save, so it can reach the file only through the save on
        // closing. Finding U after the reopening proves that this save took place.
        store->CreateTableItem(51, 0, QStringLiteral("U"));
    }  // closing saves what is modified and removes the working files
    EXPECT_EQ(Files(dir.path()), (QStringList{QStringLiteral("p.bpr"), QStringLiteral("p.bpr.bak")}));
    auto store = Open();
    EXPECT_TRUE(store->FindTable(51, 0, QStringLiteral("U")));
}

TEST_F(StoreTest, WorkingCopyIsCreatedExclusivelyUnderAFreeName) {
    NewProject().reset();
    const QDateTime old = QDateTime::currentDateTime().addDays(-1);
    PutFile(QStringLiteral("p.bpr.tmp"), QByteArray("a leftover"));
    // A day older than the project file, the leftover is not offered for recovery, so no message
    // box is expected. It still occupies the first name.
    SetModified(Path(QStringLiteral("p.bpr.tmp")), old);
    PutFile(QStringLiteral("victim"), QByteArray("not ours"));
    // The link occupies the second name. Creating the working copy through it would write into
    // "victim", so the creation has to refuse a name that exists in whatever form and try the next
    // one, here p.bpr.tmp2.
    ASSERT_EQ(::symlink(qPrintable(Path(QStringLiteral("victim"))), qPrintable(Path(QStringLiteral("p.bpr.tmp1")))), 0);
    {
        auto store = Open();
        EXPECT_EQ(store->WorkingCopyName(), Path(QStringLiteral("p.bpr.tmp2")));
        store->CreateTableItem(51, 0, QStringLiteral("S"));
        EXPECT_TRUE(boxes.Messages().empty());
    }
    // Closing may remove only the working copy this store created. The leftover, the link and the
    // link's target all outlive it.
    EXPECT_EQ(FileBytes(QStringLiteral("p.bpr.tmp")), QByteArray("a leftover"));
    EXPECT_EQ(FileBytes(QStringLiteral("victim")), QByteArray("not ours"));
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("p.bpr.tmp1"))).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("p.bpr.tmp2"))));
}

TEST_F(StoreTest, OnlyAWorkingCopyInUseCountsAsTheProjectOpenElsewhere) {
    NewProject().reset();
    EXPECT_FALSE(TDataModuleForm::IsOpenElsewhere(Path()));
    // A crash's leftover and a planted link are nobody's open project.
    PutFile(QStringLiteral("p.bpr.tmp"), QByteArray("a leftover"));
    SetModified(Path(QStringLiteral("p.bpr.tmp")), QDateTime::currentDateTime().addDays(-1));
    PutFile(QStringLiteral("victim"), QByteArray("not ours"));
    ASSERT_EQ(::symlink(qPrintable(Path(QStringLiteral("victim"))), qPrintable(Path(QStringLiteral("p.bpr.tmp1")))), 0);
    EXPECT_FALSE(TDataModuleForm::IsOpenElsewhere(Path()));
    {
        // With two names taken, the running store gets the third. The check therefore cannot stop
        // at p.bpr.tmp but has to look on past the unused candidates. A store in the same process
        // counts as well, and only for its own project.
        auto store = Open();
        ASSERT_EQ(store->WorkingCopyName(), Path(QStringLiteral("p.bpr.tmp2")));
        EXPECT_TRUE(TDataModuleForm::IsOpenElsewhere(Path()));
        EXPECT_FALSE(TDataModuleForm::IsOpenElsewhere(Path(QStringLiteral("other.bpr"))));
    }
    EXPECT_FALSE(TDataModuleForm::IsOpenElsewhere(Path()));
}

TEST_F(StoreTest, WithoutAWorkingCopyOnlySaveAsWrites) {
    NewProject().reset();
    const QByteArray original = FileBytes();
    // The hook is given the name of a file step and returns true to make that step fail.
    // string_view compares the text, where == on two char pointers would compare addresses. The
    // hook is set through StoreFiles and not on one store, so it is cleared as soon as the failure
    // has been provoked.
    StoreFiles::SetFaultHook([](const char* step) { return std::string_view(step) == "wc-create"; });
    auto store = Open();
    StoreFiles::SetFaultHook({});
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_TRUE(boxes.Messages()[0].text.startsWith(QStringLiteral("no working copy ")));
    EXPECT_TRUE(store->IsSaveAsOnly());
    EXPECT_FALSE(store->HasWorkingCopy());
    // Commits, undo and redo have to work on the image in memory alone, since there is no file
    // behind them.
    store->CreateTableItem(51, 0, QStringLiteral("S"));
    WriteBlob(*store, QByteArray("in memory"));
    ASSERT_TRUE(store->UndoStep());
    ASSERT_TRUE(store->RedoStep());
    EXPECT_EQ(FileBytes(), original);  // the project file is never edited in place
    boxes.Clear();
    EXPECT_FALSE(store->SaveProject());
    EXPECT_EQ(MessagesWith(QStringLiteral("save as only")), 1);
    EXPECT_TRUE(store->IsModified());
    EXPECT_EQ(FileBytes(), original);
    // Save As gives the store a file of its own and a working copy beside it, which ends the
    // restriction; the plain save below works again.
    ASSERT_TRUE(store->SaveProjectAs(Path(QStringLiteral("new.bpr"))));
    EXPECT_FALSE(store->IsSaveAsOnly());
    EXPECT_EQ(store->WorkingCopyName(), Path(QStringLiteral("new.bpr.tmp")));
    store->CreateTableItem(51, 0, QStringLiteral("T"));
    ASSERT_TRUE(store->SaveProject());
    store.reset();
    auto reopened = Open(QStringLiteral("new.bpr"));
    // FindTable also makes the entry it finds the current one, and CurrentBlob reads from that
    // entry, so the search has to come first.
    ASSERT_TRUE(reopened->FindTable(51, 0, QStringLiteral("S")));
    EXPECT_EQ(CurrentBlob(*reopened), QByteArray("in memory"));
}

TEST_F(StoreTest, LeftWorkingCopyNewerThanTheFileIsOfferedBack) {
    NewProject().reset();
    const QByteArray original = FileBytes();
    StoreContent work;
    QByteArray leftover;
    {
        auto store = Open();
        store->CreateTableItem(51, 0, QStringLiteral("since the save"));
        WriteBlob(*store, QByteArray("work"));
        work = ContentOf(*store);
        // The bytes are taken while the store is open, because closing removes the working copy.
        // The discard keeps the closing from saving; otherwise p.bpr would hold the same work and
        // there would be nothing to recover.
        leftover = FileBytes(QStringLiteral("p.bpr.tmp"));
        store->DiscardChanges();
    }
    // Puts the working copy back as a crash would have left it. Five seconds in the future make it
    // newer than the project file even where file times are coarse.
    const auto crash = [&] {
        PutFile(QStringLiteral("p.bpr.tmp"), leftover);
        SetModified(Path(QStringLiteral("p.bpr.tmp")), QDateTime::currentDateTime().addSecs(5));
    };
    // Declined: the project opens as saved and the leftover stays.
    crash();
    boxes.Answer(MessageBoxResult::No);
    {
        auto store = Open();
        ASSERT_EQ(boxes.Messages().size(), 1u);
        EXPECT_EQ(boxes.Messages()[0].text,
                  QStringLiteral("recover %1 from %2?").arg(Path(), Path(QStringLiteral("p.bpr.tmp"))));
        EXPECT_EQ(boxes.Messages()[0].flags, 36);
        EXPECT_FALSE(store->FindTable(51, 0, QStringLiteral("since the save")));
        EXPECT_FALSE(store->IsModified());
        // The declined leftover keeps its name, so the new working copy takes the next free one
        // and closing does not touch the old one.
        EXPECT_EQ(store->WorkingCopyName(), Path(QStringLiteral("p.bpr.tmp1")));
    }
    EXPECT_EQ(FileBytes(QStringLiteral("p.bpr.tmp")), leftover);
    // Accepted: the work comes back as a modified project and the leftover is gone.
    boxes.Clear();
    boxes.Answer(MessageBoxResult::Yes);
    {
        auto store = Open();
        EXPECT_EQ(boxes.Messages().size(), 1u);
        EXPECT_EQ(ContentOf(*store), work);
        // The recovered work is not in p.bpr yet. The store has to count as modified without an
        // edit, or closing would drop the work without saving it.
        EXPECT_TRUE(store->IsModified());
        EXPECT_TRUE(host.saveStates.back());
        EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("p.bpr.tmp"))));
        store->CreateTableItem(51, 0, QStringLiteral("more"));
        // The name is asked of the store, as it depends on which names were free. Cutting off the
        // folder and its slash gives the relative name that FileBytes expects.
        EXPECT_EQ(FileBytes(store->WorkingCopyName().mid(dir.path().size() + 1)), store->Image());
        store->DiscardChanges();
    }
    EXPECT_EQ(FileBytes(), original);

    // Not offered: a leftover equal to the file, an older one, a damaged one, or one in use by a running store.
    boxes.Clear();
    // Each of these three fails one condition only: the first is newer but equal to the project
    // file, the second differs but is a day old, the third is new and different but lacks its last
    // 3 bytes.
    PutFile(QStringLiteral("p.bpr.tmp"), original);
    SetModified(Path(QStringLiteral("p.bpr.tmp")), QDateTime::currentDateTime().addSecs(5));
    PutFile(QStringLiteral("p.bpr.tmp1"), leftover);
    SetModified(Path(QStringLiteral("p.bpr.tmp1")), QDateTime::currentDateTime().addDays(-1));
    PutFile(QStringLiteral("p.bpr.tmp2"), leftover.left(leftover.size() - 3));
    SetModified(Path(QStringLiteral("p.bpr.tmp2")), QDateTime::currentDateTime().addSecs(5));
    {
        auto running = Open();
        running->CreateTableItem(51, 0, QStringLiteral("running"));
        // The copy of the running store holds work that p.bpr lacks, so being in use is what keeps
        // it from being offered. Both stores discard before they close, so neither writes the
        // project file.
        auto second = Open();
        EXPECT_TRUE(boxes.Messages().empty());
        EXPECT_NE(second->WorkingCopyName(), running->WorkingCopyName());
        second->DiscardChanges();
        running->DiscardChanges();
    }
}

TEST_F(StoreTest, ClosingWhenTheSaveFailsKeepsTheWorkingCopy) {
    NewProject().reset();
    StoreContent work;
    {
        auto store = Open();
        store->CreateTableItem(51, 0, QStringLiteral("unsaved"));
        store->BeginSessionStep(QStringLiteral("open step"));
        store->CreateTableItem(51, 0, QStringLiteral("pending"));
        work = ContentOf(*store);
        // The hook is set last in the block, so that it hits the save made on closing. That save
        // fails, and the working copy stays as the only place that holds the work.
        StoreFiles::SetFaultHook([](const char* step) { return std::string_view(step) == "rename"; });
    }
    StoreFiles::SetFaultHook({});
    EXPECT_EQ(MessagesWith(QStringLiteral("cannot save")), 1);
    ASSERT_TRUE(QFileInfo::exists(Path(QStringLiteral("p.bpr.tmp"))));
    SetModified(Path(QStringLiteral("p.bpr.tmp")), QDateTime::currentDateTime().addSecs(5));
    boxes.Answer(MessageBoxResult::Yes);
    auto store = Open();
    // "pending" was still uncommitted in the open step when the store closed. It can be in the
    // recovered content only if closing commits the step to the working copy, whether or not the
    // save then works.
    EXPECT_EQ(ContentOf(*store), work);  // the pending change of the open step included
}

TEST_F(StoreTest, FailedSavesChangeNothing) {
    NewProject().reset();
    // Each failed step, in the program's own sentence that names the file, with the system's reason.
    const std::pair<const char*, const char*> stepsAndSentences[] = {
        {"temp-create", "create "}, {"temp-write", "write "}, {"temp-sync", "write "}, {"backup", "backup "},
        {"rename", "replace "}};
    for (const auto& [failing, sentence] : stepsAndSentences) {
        SCOPED_TRACE(failing);
        // Each pass runs on the files the previous one left. S and T exist from the second pass
        // on, but creating an existing name replaces the entry, so it is still a change to commit.
        auto store = Open();
        store->CreateTableItem(51, 0, QStringLiteral("S"));
        WriteBlob(*store, QByteArray(failing));
        ASSERT_TRUE(store->SaveProject());  // so that a backup and a working-copy backup exist
        store->CreateTableItem(51, 0, QStringLiteral("T"));
        const QStringList files = Files(dir.path());
        const QByteArray f = FileBytes(), bak = FileBytes(QStringLiteral("p.bpr.bak")),
                         wc = FileBytes(QStringLiteral("p.bpr.tmp")), image = store->Image();
        // The save has emptied the undo list and T has added one step, so the list must still hold
        // 1 after the failures.
        const size_t undo = store->UndoList().size();
        boxes.Clear();
        StoreFiles::SetFaultHook([&](const char* step) { return std::string_view(step) == failing; });
        EXPECT_FALSE(store->SaveProject());
        // A fault at "backup" would never be reached by Save As. It would succeed, write as.bpr
        // and move the store there, so it is left out for this step and one message is expected
        // instead of two.
        const bool noBackup = std::string_view(failing) == "backup";  // Save As keeps no backup
        if (!noBackup) {
            EXPECT_FALSE(store->SaveProjectAs(Path(QStringLiteral("as.bpr"))));
        }
        StoreFiles::SetFaultHook({});
        EXPECT_EQ(MessagesWith(QStringLiteral("cannot save")), noBackup ? 1 : 2);
        ASSERT_FALSE(boxes.Messages().empty());
        // The first message is that of the plain save. For "rename" it begins with "cannot save",
        // the path of p.bpr and ": replace " with a path in the test folder, and it ends with the
        // system's text for EIO.
        const QString& text = boxes.Messages()[0].text;
        EXPECT_TRUE(text.startsWith("cannot save " + Path() + ": " + sentence + dir.path())) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QString::fromUtf8(std::strerror(EIO)))) << text.toStdString();
        EXPECT_EQ(Files(dir.path()), files);  // no temporary file left behind, no as.bpr
        EXPECT_EQ(FileBytes(), f);
        EXPECT_EQ(FileBytes(QStringLiteral("p.bpr.bak")), bak);
        EXPECT_EQ(FileBytes(QStringLiteral("p.bpr.tmp")), wc);
        EXPECT_EQ(store->Image(), image);
        EXPECT_TRUE(store->IsModified());
        EXPECT_TRUE(host.saveStates.back());
        EXPECT_EQ(store->UndoList().size(), undo);
        EXPECT_EQ(store->GetFileName(), Path());
        // Once the disk works again the same save goes through.
        ASSERT_TRUE(store->SaveProject());
        EXPECT_FALSE(store->IsModified());
        store.reset();
        auto reopened = Open();
        EXPECT_TRUE(reopened->FindTable(51, 0, QStringLiteral("T")));
    }
}

TEST_F(StoreTest, FailedCommitsLeaveThePreviousStateWhole) {
    NewProject().reset();
    auto store = Open();
    store->CreateTableItem(51, 0, QStringLiteral("first"));
    // Three different points of one commit. Whichever fails, the block offset in the header on
    // disk must still lead to the previous directory.
    const char* steps[] = {"wc-write", "wc-sync", "wc-header"};
    int round = 0;
    for (const char* failing : steps) {
        SCOPED_TRACE(failing);
        const StoreContent before = ContentOf(*store);
        const size_t undo = store->UndoList().size();
        const QByteArray image = store->Image();
        boxes.Clear();
        StoreFiles::SetFaultHook([&](const char* step) { return std::string_view(step) == failing; });
        const QString name = QStringLiteral("n%1").arg(round++);
        store->CreateTableItem(51, 0, name);
        StoreFiles::SetFaultHook({});
        EXPECT_EQ(MessagesWith(QStringLiteral("working copy failed")), 1);
        // The failed commit makes no undo step, and its bytes are taken off the image again. Only
        // the changed entry in memory remains, so nothing the user did is lost.
        EXPECT_EQ(store->UndoList().size(), undo);
        EXPECT_EQ(store->Image().size(), image.size() - 0);
        EXPECT_TRUE(store->IsModified());
        // The change is still pending in memory, and the working copy on disk still holds the previous state.
        EXPECT_TRUE(store->FindTable(51, 0, name));
        const QByteArray wc = FileBytes(QStringLiteral("p.bpr.tmp"));
        EXPECT_EQ(ContentAt(wc, ProjektFile::BlockOffsetOf(wc)), before);
        // The next commit takes both changes, and the working copy is whole again.
        store->CreateTableItem(51, 0, name + QStringLiteral("b"));
        EXPECT_EQ(store->UndoList().size(), undo + 1);
        EXPECT_EQ(FileBytes(QStringLiteral("p.bpr.tmp")), store->Image());
        ASSERT_TRUE(store->UndoStep());
        EXPECT_EQ(ContentOf(*store), before);
        ASSERT_TRUE(store->RedoStep());
    }
}

TEST_F(StoreTest, FailedHistoryCompactionKeepsTheStoreUsable) {
    NewProject().reset();
    auto store = Open();
    // Forty steps are just within the limit. S40 makes 41, which starts the compaction of the
    // history, and that is where the fault strikes.
    for (int i = 0; i < 40; ++i) store->CreateTableItem(51, 0, QStringLiteral("S%1").arg(i));
    const QByteArray image = store->Image();
    StoreFiles::SetFaultHook([](const char* step) { return std::string_view(step) == "temp-write"; });
    store->CreateTableItem(51, 0, QStringLiteral("S40"));
    StoreFiles::SetFaultHook({});
    EXPECT_EQ(MessagesWith(QStringLiteral("working copy failed")), 1);
    EXPECT_GT(store->Image().size(), image.size());  // the commit itself went through
    EXPECT_EQ(FileBytes(QStringLiteral("p.bpr.tmp")), store->Image());
    EXPECT_EQ(store->UndoList().size(), 11u);
    // The list is cut to 11 steps although the compaction failed. Undoing them takes back S40 down
    // to S30, so S29 is the newest entry left.
    for (int i = 0; i < 11; ++i) ASSERT_TRUE(store->UndoStep());
    EXPECT_TRUE(store->FindTable(51, 0, QStringLiteral("S29")));
    EXPECT_FALSE(store->FindTable(51, 0, QStringLiteral("S30")));
    store->DiscardChanges();
}

TEST_F(StoreTest, SlowFileSystemIsReported) {
    PutFile(QStringLiteral("slow"), QByteArray("x"));
    // The file vanishes only after 120 ms, so the wait below runs long enough to be reported, and
    // it reports once, not repeatedly.
    std::thread remover([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        QFile::remove(Path(QStringLiteral("slow")));
    });
    TDataModuleForm::WaitFileGone(Path(QStringLiteral("slow")));
    // The thread is joined before any ASSERT can leave the test, since destroying a std::thread
    // that is still joinable ends the program.
    remover.join();
    ASSERT_EQ(boxes.Messages().size(), 1u);
    // A hex escape takes in every hex digit that follows it. Here an l, a space and a j end the
    // escapes, so a changed text may need its literal split.
    EXPECT_EQ(boxes.Messages()[0].text, QString::fromUtf8("T\xC3\xBAl lass\xC3\xBA f\xC3\xA1jlrendszer!"));
    EXPECT_EQ(boxes.Messages()[0].flags, 0);
    boxes.Clear();
    // The file is already gone, and the one below is already there. A condition met from the start
    // must bring no message.
    TDataModuleForm::WaitFileGone(Path(QStringLiteral("slow")));
    PutFile(QStringLiteral("there"), QByteArray("x"));
    TDataModuleForm::WaitFileRenamed(Path(QStringLiteral("there")));
    EXPECT_TRUE(boxes.Messages().empty());
}

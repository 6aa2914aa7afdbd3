// Entries, lookups, groups and group trees of the project store.
#include "Storetestsupport.h"

namespace {
// GetUndoCaption hands its result back through a reference, so this helper turns it into a return
// value that fits straight into an EXPECT_EQ.
QString Caption(const TDataModuleForm& store) {
    QString c;
    store.GetUndoCaption(c);
    return c;
}
}  // namespace

// Names are cut to 64 code units both when an entry is stored and when it is looked up, so an
// overlong name still finds its entry. NameFits does not cut: it reports whether the name would
// survive whole.
TEST_F(StoreTest, LookupsCutNamesAndSkipDeletedEntries) {
    auto store = NewProject();
    const QString long70(70, QLatin1Char('L'));
    // Owner -1 stands for the root here: the entry created with -1 is found with owner 0 two lines
    // below, and the lookup with -1 finds it too.
    const int32_t id = store->CreateTableItem(51, -1, long70);
    EXPECT_EQ(store->CurrentName(), long70.left(64));
    EXPECT_TRUE(store->FindTable(51, 0, long70));
    EXPECT_EQ(store->CurrentId(), id);
    // Two names that agree in their first 64 code units are the same key. A caller that needs them
    // apart has to ask NameFits first.
    EXPECT_TRUE(store->FindTable(51, -1, long70.left(64) + QStringLiteral("other tail")));
    EXPECT_FALSE(TDataModuleForm::NameFits(long70));
    EXPECT_TRUE(TDataModuleForm::NameFits(long70.left(64)));
    // A cut never keeps half of a surrogate pair: a character outside the BMP across the limit goes whole.
    const QString clef = QString::fromUcs4(U"\U0001D11E");
    // The clef takes two code units, at indexes 63 and 64. A plain cut at 64 would keep only its
    // first half, so the stored name ends after the 63 letters.
    const QString straddling = QString(63, QLatin1Char('S')) + clef + QStringLiteral("tail");
    store->CreateTableItem(51, 0, straddling);
    EXPECT_EQ(store->CurrentName(), QString(63, QLatin1Char('S')));
    EXPECT_TRUE(store->FindTable(51, 0, straddling));
    // Here 62 letters plus the two units of the clef make exactly 64, so the clef stays and only
    // the tail is dropped.
    const QString fitting = QString(62, QLatin1Char('F')) + clef + QStringLiteral("tail");
    store->CreateTableItem(51, 0, fitting);
    EXPECT_EQ(store->CurrentName(), QString(62, QLatin1Char('F')) + clef);
    // Both entries have owner 0 and would otherwise turn up in the listings below. Deleting by the
    // uncut name works because the key is cut here as well.
    store->DeleteTableItem(51, 0, straddling);
    store->DeleteTableItem(51, 0, fitting);

    for (const char* n : {"a", "b", "c", "d"}) store->CreateTableItem(51, 0, QString::fromLatin1(n));
    // This entry of another owner and the next one of another kind border the run of kind 51 and
    // owner 0. A walk that ran past its group would pick them up.
    store->CreateTableItem(51, 5, QStringLiteral("other group"));
    store->CreateTableItem(77, 0, QStringLiteral("point"));
    // Deleted inside a step, so the deleted entries stay in the directory until the step is committed.
    store->BeginSessionStep(QStringLiteral("step"));
    store->DeleteTableItem(51, 0, QStringLiteral("a"));
    store->DeleteTableItem(51, 0, QStringLiteral("c"));
    // A false result does not mean that nothing is current: a deleted entry that is still in the
    // directory becomes the current one. Code that uses the current entry must look at the result
    // first.
    EXPECT_FALSE(store->FindTable(51, 0, QStringLiteral("c")));
    EXPECT_EQ(store->CurrentName(), QStringLiteral("c"));  // found, deleted, current
    QStringList seen;
    for (bool ok = store->FindFirstTable(51, -1); ok; ok = store->FindNextTable()) seen << store->CurrentName();
    // Upper-case L (0x4C) sorts before the lower-case letters (b is 0x62), so the long name comes
    // first. The deleted a and c are skipped although they are still in the directory.
    EXPECT_EQ(seen, (QStringList{long70.left(64), QStringLiteral("b"), QStringLiteral("d")}));  // code-unit order
    EXPECT_EQ(store->CurrentEntry(), nullptr);  // past the run
    EXPECT_FALSE(store->FindNextTable());
    EXPECT_FALSE(store->FindFirstTable(51, 99));
    store->EndSessionStep();
    // Both deletions are covered by the caption given to BeginSessionStep; neither leaves a
    // caption of its own on top.
    EXPECT_EQ(Caption(*store), QStringLiteral("step"));

    std::vector<Reference> all, root;
    store->ListTables(51, all);
    store->ListGroupItems(51, 0, root);
    // ListTables takes in every owner: the long name, b, d and the entry under owner 5 make four.
    // ListGroupItems with owner 0 leaves out the last, which makes three.
    EXPECT_EQ(all.size(), 4u);
    ASSERT_EQ(root.size(), 3u);
    EXPECT_EQ(root[0].type, 51);
    EXPECT_EQ(root[0].name, long70.left(64));
    EXPECT_EQ(root[0].key, 0);
    EXPECT_GT(root[0].key2, 0);
    EXPECT_EQ(root[0].tag, 0);
    root.clear();
    store->ListGroupItems(51, -1, root);  // the root is 0 here, not -1
    EXPECT_TRUE(root.empty());
}

// A listed position is only a hint for SelectListed; the Reference decides which entry is
// selected. Lists can therefore be kept while the directory changes.
TEST_F(StoreTest, AListedEntryIsSelectedByItsPositionEvenAfterTheDirectoryMoved) {
    auto store = NewProject();
    for (const char* n : {"b", "d", "f"}) store->CreateTableItem(51, 0, QString::fromLatin1(n));
    std::vector<Reference> list;
    std::vector<size_t> positions;
    store->ListTables(51, list, &positions);
    ASSERT_EQ(list.size(), 3u);
    ASSERT_EQ(positions.size(), 3u);
    // The two vectors run in parallel, so a position must be passed with the reference of the same
    // index.
    ASSERT_TRUE(store->SelectListed(positions[1], list[1]));
    EXPECT_EQ(store->CurrentId(), list[1].key2);

    // New entries ahead of the listed ones shift every position: the entry is still found by its key.
    store->CreateTableItem(51, 0, QStringLiteral("a"));
    // After both insertions b has moved by one place, and d and f by two, since c sorts between b
    // and d. No old position fits its entry any more.
    store->CreateTableItem(51, 0, QStringLiteral("c"));
    for (size_t i = 0; i < list.size(); ++i) {
        ASSERT_TRUE(store->SelectListed(positions[i], list[i])) << i;
        EXPECT_EQ(store->CurrentName(), list[i].name);
        EXPECT_EQ(store->CurrentId(), list[i].key2);
    }
    // A listed entry deleted since, or a position beyond the directory, selects nothing live.
    store->BeginSessionStep(QStringLiteral("step"));
    store->DeleteTableItem(51, 0, QStringLiteral("d"));
    // Inside the step d is still in the directory but marked deleted; after the step it is gone.
    // Both cases have to give false.
    EXPECT_FALSE(store->SelectListed(positions[1], list[1]));
    store->EndSessionStep();
    EXPECT_FALSE(store->SelectListed(positions[1], list[1]));
    // Position 1048576 lies far beyond this directory, yet f is live and is found by its key. A
    // bad position alone does not make the selection fail.
    EXPECT_TRUE(store->SelectListed(size_t(1) << 20, list[2]));
    EXPECT_EQ(store->CurrentId(), list[2].key2);
}

TEST_F(StoreTest, CreatingMakesOneStepAndReplacesAnEntryOfTheSameKey) {
    auto store = NewProject();
    const int32_t first = store->CreateTableItem(51, 0, QStringLiteral("S1"));
    EXPECT_EQ(Caption(*store), QStringLiteral("Create S1"));
    // A count of exactly one also shows that setting up a new project leaves no undo step behind.
    EXPECT_EQ(store->UndoList().size(), 1u);
    // WriteBlob takes no key and writes to the current entry, so it relies on CreateTableItem
    // having made the new entry current.
    WriteBlob(*store, QByteArray("old record"));
    EXPECT_EQ(Caption(*store), QStringLiteral("Modify S1"));
    // The same kind, owner and name: the entry is replaced by an empty one with a new id.
    const int32_t second = store->CreateTableItem(51, -1, QStringLiteral("S1"));
    EXPECT_NE(first, second);
    ASSERT_TRUE(store->FindTable(51, 0, QStringLiteral("S1")));
    EXPECT_EQ(store->CurrentId(), second);
    // The replacement does not inherit the old record. Creating over an existing name loses its
    // content, so callers must check for the name first if they want to keep it.
    EXPECT_TRUE(CurrentBlob(*store).isEmpty());
    std::vector<Reference> list;
    store->ListTables(51, list);
    EXPECT_EQ(list.size(), 1u);

    // PutEntry overwrites every field of an entry of the same key.
    TProjektDBTableItem e;
    e.kind = 51;
    e.name = QStringLiteral("S1");
    e.id = 77;
    store->PutEntry(e);
    // PutEntry takes the id from the caller, 77 here, instead of assigning a new one, and leaves
    // the entry current.
    EXPECT_EQ(store->CurrentId(), 77);
    EXPECT_TRUE(store->IsModified());
}

TEST_F(StoreTest, UnchangedBlobWritesNothing) {
    auto store = NewProject();
    store->CreateTableItem(51, 0, QStringLiteral("S"));
    WriteBlob(*store, QByteArray(3000, 'x'));  // longer than one comparison piece
    // Undo steps, image and working copy are recorded before the same bytes are written again, and
    // the host's save states are cleared, so any side effect of the second write shows up.
    const size_t steps = store->UndoList().size();
    const QByteArray image = store->Image();
    const QByteArray copy = FileBytes(QStringLiteral("p.bpr.tmp"));
    host.saveStates.clear();
    WriteBlob(*store, QByteArray(3000, 'x'));
    EXPECT_EQ(store->UndoList().size(), steps);
    EXPECT_EQ(store->Image(), image);
    EXPECT_EQ(FileBytes(QStringLiteral("p.bpr.tmp")), copy);
    EXPECT_TRUE(host.saveStates.empty());
    // A blob that differs only in its last byte is written; an empty one empties the entry.
    QByteArray changed(3000, 'x');
    // The size stays at 3000, so only a comparison that reaches index 2999 in the last piece can
    // notice the change.
    changed[2999] = 'y';
    WriteBlob(*store, changed);
    EXPECT_EQ(store->UndoList().size(), steps + 1);
    EXPECT_EQ(CurrentBlob(*store), changed);
    WriteBlob(*store, QByteArray());
    EXPECT_EQ(store->UndoList().size(), steps + 2);
    EXPECT_EQ(store->CurrentEntry()->size, 0);
    // Emptying an entry that is already empty counts as unchanged too, so the step count stays
    // where it was.
    WriteBlob(*store, QByteArray());
    EXPECT_EQ(store->UndoList().size(), steps + 2);

    // ReadTable copies at the stream's position.
    WriteBlob(*store, QByteArray("abc"));
    MyMemoryStream s(QByteArray("12345"));
    // Three bytes written from offset 2 replace 345 and leave 12 in front, so the stream keeps its
    // length of five.
    s.Seek(2);
    store->ReadTable(s);
    EXPECT_EQ(s.Data(), QByteArray("12abc"));
}

TEST_F(StoreTest, RenameAndMove) {
    auto store = NewProject();
    const int32_t g = store->CreateTableItem(50, 0, QStringLiteral("G"));
    store->CreateTableItem(51, 0, QStringLiteral("x"));
    WriteBlob(*store, QByteArray("X"));
    store->CreateTableItem(51, 0, QStringLiteral("y"));
    // The name y now exists both at the root and under g. The two entries do not clash because the
    // owner is part of the key, but they block moving the root's y into g.
    store->CreateTableItem(51, g, QStringLiteral("y"));
    const size_t steps = store->UndoList().size();

    EXPECT_FALSE(store->RenameTableItem(51, 0, QStringLiteral("x"), QStringLiteral("x")));
    // Creating cuts a long name, but renaming refuses it: 65 units are one too many. The single
    // message box also shows that renaming x to itself was refused silently.
    EXPECT_FALSE(store->RenameTableItem(51, 0, QStringLiteral("x"), QString(65, QLatin1Char('z'))));
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, QStringLiteral("name too long"));
    EXPECT_EQ(boxes.Messages()[0].flags, 48);
    EXPECT_FALSE(store->RenameTableItem(51, 0, QStringLiteral("missing"), QStringLiteral("m")));
    EXPECT_FALSE(store->RenameTableItem(51, 0, QStringLiteral("x"), QStringLiteral("y")));  // taken: would lose y
    EXPECT_EQ(store->UndoList().size(), steps);

    ASSERT_TRUE(store->RenameTableItem(51, 0, QStringLiteral("x"), QStringLiteral("a")));
    EXPECT_EQ(Caption(*store), QStringLiteral("Rename x -> a"));
    EXPECT_EQ(store->CurrentName(), QStringLiteral("a"));
    EXPECT_EQ(CurrentBlob(*store), QByteArray("X"));
    EXPECT_FALSE(store->FindTable(51, 0, QStringLiteral("x")));

    // Owner -1 is the root, where the entry already lies, so there is nothing to move.
    EXPECT_FALSE(store->MoveTableItem(51, 0, QStringLiteral("a"), -1));  // same group
    EXPECT_FALSE(store->MoveTableItem(51, 0, QStringLiteral("y"), g));   // g holds a live y
    EXPECT_FALSE(store->MoveTableItem(51, g, QStringLiteral("a"), 0));   // not under g
    // Only the successful rename has added a step; the three refused moves have left the undo list
    // alone.
    EXPECT_EQ(store->UndoList().size(), steps + 1);
    ASSERT_TRUE(store->MoveTableItem(51, -1, QStringLiteral("a"), g));
    EXPECT_EQ(Caption(*store), QStringLiteral("Move a"));
    EXPECT_EQ(store->CurrentEntry()->owner, g);
    EXPECT_FALSE(store->FindTable(51, 0, QStringLiteral("a")));
    ASSERT_TRUE(store->FindTable(51, g, QStringLiteral("a")));
    EXPECT_EQ(CurrentBlob(*store), QByteArray("X"));

    // A deleted entry in the way does not block a rename or a move, and both survive a reopening.
    store->DeleteTableItem(51, 0, QStringLiteral("y"));
    ASSERT_TRUE(store->MoveTableItem(51, g, QStringLiteral("y"), 0));
    ASSERT_TRUE(store->SaveProject());
    // The store is destroyed before the project is opened again, so the lookups below read what
    // was saved and not what was still in memory.
    store.reset();
    store = Open();
    EXPECT_TRUE(store->FindTable(51, 0, QStringLiteral("y")));
    EXPECT_TRUE(store->FindTable(51, g, QStringLiteral("a")));
    EXPECT_FALSE(store->FindTable(51, g, QStringLiteral("y")));
}

TEST_F(StoreTest, GroupPathsAndMacros) {
    auto store = NewProject();
    // The trailing separator does not make a group with an empty name. The result is the id of the
    // innermost group, B, and the same path without the separator gives the same id.
    const int32_t b = store->CreateGroupPath(50, QStringLiteral("A\\B\\"), QLatin1Char('\\'));
    ASSERT_TRUE(store->FindTable(50, 0, QStringLiteral("A")));
    const int32_t a = store->CurrentId();
    EXPECT_EQ(store->CreateGroupPath(50, QStringLiteral("A\\B"), QLatin1Char('\\')), b);
    // An empty path names the root, whose id is 0, and needs no group at all.
    EXPECT_EQ(store->CreateGroupPath(50, QString(), QLatin1Char('\\')), 0);
    const int32_t c = store->CreateGroupPath(50, QStringLiteral("A\nB\nC"), QLatin1Char('\n'));
    EXPECT_EQ(store->GetGroupPath(50, b, QStringLiteral("\\")), QStringLiteral("A\\B\\"));
    EXPECT_EQ(store->GetGroupPath(50, c, QStringLiteral("/")), QStringLiteral("A/B/C/"));
    EXPECT_EQ(store->GetGroupPath(50, 0, QStringLiteral("\\")), QString());
    EXPECT_EQ(store->GetGroupPath(50, 12345, QStringLiteral("\\")), QString());
    EXPECT_EQ(store->GetGroupPath(76, b, QStringLiteral("\\")), QString());  // another group kind
    // The pair holds the joined names of the whole path and the same without the innermost group.
    // For A alone the second part is therefore empty.
    EXPECT_EQ(store->GetGroupPathMacros(50, c), std::make_pair(QStringLiteral("ABC"), QStringLiteral("AB")));
    EXPECT_EQ(store->GetGroupPathMacros(50, a), std::make_pair(QStringLiteral("A"), QString()));
    EXPECT_EQ(store->GetGroupPathMacros(50, 0), std::make_pair(QString(), QString()));

    // A group inside itself (a damaged file) ends the walk.
    TProjektDBTableItem loop;
    loop.kind = 50;
    loop.owner = 900;
    loop.name = QStringLiteral("loop");
    loop.id = 900;
    // The entry's owner is its own id, so climbing from owner to owner never reaches 0. The walk
    // has to stop by itself, and what it returns is still not empty.
    store->PutEntry(loop);
    EXPECT_FALSE(store->GetGroupPath(50, 900, QStringLiteral("\\")).isEmpty());
}

TEST_F(StoreTest, AGroupNeverMovesIntoItsOwnSubtree) {
    auto store = NewProject();
    const int32_t a = store->CreateTableItem(50, 0, QStringLiteral("A"));
    const int32_t b = store->CreateTableItem(50, a, QStringLiteral("B"));
    const int32_t c = store->CreateTableItem(50, b, QStringLiteral("C"));
    const int32_t other = store->CreateTableItem(50, 0, QStringLiteral("O"));
    const size_t steps = store->UndoList().size();
    EXPECT_FALSE(store->MoveTableItem(50, 0, QStringLiteral("A"), a));  // into itself
    // The owners of C lead through B to A. Letting A move under C would close a ring that no
    // longer hangs from the root.
    EXPECT_FALSE(store->MoveTableItem(50, 0, QStringLiteral("A"), c));  // into a grandchild
    EXPECT_FALSE(store->MoveTableItem(50, a, QStringLiteral("B"), c));  // into its child
    EXPECT_EQ(store->UndoList().size(), steps);
    EXPECT_EQ(store->GetGroupPath(50, c, QStringLiteral("\\")), QStringLiteral("A\\B\\C\\"));
    // Sideways and upwards are fine; items of a group kind's id are no concern of the check.
    EXPECT_TRUE(store->MoveTableItem(50, b, QStringLiteral("C"), other));
    EXPECT_TRUE(store->MoveTableItem(50, 0, QStringLiteral("A"), other));
    // After the moves the owners of B lead through A to O, while C lies directly under O. The
    // subtree check follows the whole chain, not only the direct owner.
    EXPECT_TRUE(store->IsInSubtree(50, b, other));
    EXPECT_FALSE(store->IsInSubtree(50, other, b));
    store->CreateTableItem(51, c, QStringLiteral("s"));
    EXPECT_TRUE(store->MoveTableItem(51, c, QStringLiteral("s"), b));
}

TEST_F(StoreTest, GroupTreeShowsLateParentsAndItems) {
    auto store = NewProject();
    const int32_t a = store->CreateTableItem(50, 0, QStringLiteral("A"));
    const int32_t q = store->CreateTableItem(50, 0, QStringLiteral("Q"));
    store->CreateTableItem(50, a, QStringLiteral("B"));
    // A moves into Q, which puts B (owner A) before A (owner Q) in directory order.
    ASSERT_TRUE(store->MoveTableItem(50, 0, QStringLiteral("A"), q));
    ASSERT_TRUE(store->FindTable(50, a, QStringLiteral("B")));
    const int32_t bId = store->CurrentId();
    store->CreateTableItem(51, 0, QStringLiteral("s0"));
    store->CreateTableItem(51, bId, QStringLiteral("s1"));
    // No group has the id 4242, so this entry finds no node and is missing from the dump below.
    // The group of kind 76 is missing as well, because the tree is built for kind 50.
    store->CreateTableItem(51, 4242, QStringLiteral("orphan"));
    store->CreateTableItem(76, 0, QStringLiteral("point group"));

    TMemoryGroupTree tree;
    // A node that is there beforehand shows that passing false keeps the existing content: the new
    // root lands at index 1, and the items must be added under that index.
    tree.AddChild(nullptr, QStringLiteral("other"), 0);
    const int rootIndex = store->BuildGroupTree(50, QStringLiteral("Sections"), tree, false);
    EXPECT_EQ(rootIndex, 1);
    store->AddItemsToGroupTree(51, tree, rootIndex);
    // Groups carry their id in brackets, the root 0 and items -1, so a node with -1 is never a
    // group. The arguments fill the placeholders in ascending order: Q, A, B.
    EXPECT_EQ(tree.Dump(), QStringLiteral("other (0)\n"
                                          "Sections (0)\n"
                                          "  Q (%1)\n"
                                          "    A (%2)\n"
                                          "      B (%3)\n"
                                          "        s1 (-1)\n"
                                          "  s0 (-1)\n")
                               .arg(q)
                               .arg(a)
                               .arg(bId));
    EXPECT_TRUE(tree.IsExpanded(tree.NodeAt(rootIndex)));
    EXPECT_EQ(tree.Selected(), tree.NodeAt(rootIndex));
    // Passing true empties the tree first, so the root is back at index 0 and nothing else remains
    // at the top level.
    EXPECT_EQ(store->BuildGroupTree(50, QStringLiteral("Again"), tree, true), 0);
    EXPECT_EQ(tree.TopLevelCount(), 1);
}

TEST_F(StoreTest, DeletingAGroupIsOneStepThatLeavesSubgroupsHidden) {
    auto store = NewProject();
    const int32_t g = store->CreateGroupPath(50, QStringLiteral("G"), QLatin1Char('\\'));
    const int32_t sub = store->CreateGroupPath(50, QStringLiteral("G\\Sub"), QLatin1Char('\\'));
    // Three items directly in G, one in its subgroup and one at the root make five entries of kind
    // 51, the number that the undo has to restore.
    for (int i = 0; i < 3; ++i) store->CreateTableItem(51, g, QStringLiteral("s%1").arg(i));
    store->CreateTableItem(51, sub, QStringLiteral("deep"));
    store->CreateTableItem(51, 0, QStringLiteral("top"));
    const size_t steps = store->UndoList().size();

    TMemoryGroupTree tree;
    const int root = store->BuildGroupTree(50, QStringLiteral("Root"), tree, true);
    // DeleteGroup is told which group to delete by its tree node, so the tree must be built from
    // the current directory first.
    const auto node = tree.Child(tree.NodeAt(root), 0);
    ASSERT_EQ(tree.Text(node), QStringLiteral("G"));
    EXPECT_TRUE(store->DeleteGroup(50, 51, tree, node));
    EXPECT_EQ(store->UndoList().size(), steps + 1);
    EXPECT_EQ(Caption(*store), QStringLiteral("Delete group G"));
    EXPECT_FALSE(store->IsStepOpen());
    std::vector<Reference> left;
    store->ListTables(51, left);
    ASSERT_EQ(left.size(), 2u);  // "deep" in the subgroup stays, as does "top"
    EXPECT_FALSE(store->FindTable(50, 0, QStringLiteral("G")));
    // Sub stays live with the deleted G as its owner. The tree is built downwards from the root
    // and so cannot reach it, although a direct lookup does.
    EXPECT_TRUE(store->FindTable(50, g, QStringLiteral("Sub")));
    store->BuildGroupTree(50, QStringLiteral("Root"), tree, true);
    EXPECT_EQ(tree.Dump(), QStringLiteral("Root (0)\n"));
    // One undo brings the whole group back.
    ASSERT_TRUE(store->UndoStep());
    EXPECT_TRUE(store->FindTable(50, 0, QStringLiteral("G")));
    left.clear();
    store->ListTables(51, left);
    EXPECT_EQ(left.size(), 5u);
}

TEST_F(StoreTest, SavedCurrentEntrySurvivesNestedLookupsAndInsertions) {
    auto store = NewProject();
    store->CreateTableItem(51, 0, QStringLiteral("m"));
    ASSERT_TRUE(store->FindTable(51, 0, QStringLiteral("m")));
    store->SaveCurrent();
    // This lookup makes another entry current, so the name checked below can only come from
    // RestoreCurrent.
    store->FindTable(0, 0, TDataModuleForm::NewestProjectType);
    store->CreateTableItem(51, 0, QStringLiteral("a"));  // sorts before m: m's position moves
    store->RestoreCurrent();
    EXPECT_EQ(store->CurrentName(), QStringLiteral("m"));
    int32_t id = -5;
    store->GetCurrentId(id);
    EXPECT_EQ(id, store->CurrentId());
    store->FindTable(51, 0, QStringLiteral("nothing"));
    // A name that is not in the directory leaves no current entry, which reads as an empty name
    // and id 0. A deleted entry that is still there behaves differently and stays current.
    EXPECT_EQ(store->CurrentName(), QString());
    EXPECT_EQ(store->CurrentId(), 0);
    MyMemoryStream s;
    store->WriteTable(MyMemoryStream(QByteArray("ignored")));  // no current entry: nothing happens
    store->ReadTable(s);
    EXPECT_EQ(s.Size(), 0);
}

TEST_F(StoreTest, ProjectTypeCheck) {
    auto store = NewProject();
    EXPECT_TRUE(store->CheckProjectType());
    EXPECT_TRUE(boxes.Messages().empty());
    ASSERT_TRUE(store->FindFirstTable(0, 0));
    // The project type is the name of the entry with kind 0 and owner 0, so renaming that entry is
    // enough to pretend another type.
    ASSERT_TRUE(store->RenameTableItem(0, 0, TDataModuleForm::NewestProjectType, QStringLiteral("Brivola 1.0")));
    EXPECT_TRUE(store->CheckProjectType());
    ASSERT_TRUE(store->RenameTableItem(0, 0, QStringLiteral("Brivola 1.0"), QStringLiteral("Brivola 3.0")));
    EXPECT_FALSE(store->CheckProjectType());
    // The boxes were not cleared in between, so one message in total also proves that type 1.0 was
    // accepted silently.
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, QStringLiteral("unknown type Brivola 3.0"));
    EXPECT_EQ(boxes.Messages()[0].flags, 16);
    store->DeleteTableItem(0, 0, QStringLiteral("Brivola 3.0"));
    boxes.Clear();
    // Without a type entry the check fails but shows no message. A caller cannot assume that the
    // user has been told whenever it gets false.
    EXPECT_FALSE(store->CheckProjectType());
    EXPECT_TRUE(boxes.Messages().empty());
    store->DiscardChanges();
}

// The group path dictionary over a real store: paths, full paths, printable paths, groups listed before
// their parents, groups whose parent is gone, and no project.
#include "Storetestsupport.h"

#include "project/Grouppathdictionary.h"

namespace {
// Builds the dictionary from groups in a store and reads their paths back by key. Creating a group
// returns its key, which then serves as the owner of its children, with 0 standing for the top
// level. The dictionary is filled in its constructor, so the store has to hold its final groups by
// then. Paths must not depend on the order in which the store lists the groups, and a broken
// parent chain must still give a usable name.
constexpr int16_t Groups = TDataModuleForm::KindSectionGroup;

class GroupPathDictionaryTest : public StoreTest {};
}  // namespace

TEST_F(GroupPathDictionaryTest, PathsRunFromTheTopAndPrintWithTheSeparator) {
    auto store = NewProject();
    const int32_t a = store->CreateTableItem(Groups, 0, QStringLiteral("A"));
    const int32_t b = store->CreateTableItem(Groups, a, QStringLiteral("B"));
    const int32_t c = store->CreateTableItem(Groups, b, QStringLiteral("C"));
    // A group of another kind in the same store must not enter the dictionary, which is why three
    // items are expected.
    store->CreateTableItem(TDataModuleForm::KindPointGroup, 0, QStringLiteral("other kind"));

    const TGroupPathDictionary dictionary(Groups, store.get());
    EXPECT_EQ(dictionary.Items().size(), 3u);
    struct Case {
        int32_t key;
        const char* path;
        const char* fullPath;
        const char* printed;
    };
    // The stored paths join the names without a separator, so A over BC and AB over C would read
    // the same. PathOf puts the separator between the single names: key c gives "ABC" as full path
    // but "A\B\C" in print.
    const Case cases[] = {{a, "", "A", "A"}, {b, "A", "AB", "A\\B"}, {c, "AB", "ABC", "A\\B\\C"}};
    for (const Case& k : cases) {
        const TPathDictionaryItem* item = dictionary.Find(k.key);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->resolved);
        EXPECT_EQ(item->path, QString::fromLatin1(k.path));
        EXPECT_EQ(item->FullPath(), QString::fromLatin1(k.fullPath));
        EXPECT_EQ(dictionary.PathOf(k.key, QLatin1Char('\\')), QString::fromLatin1(k.printed));
    }
    EXPECT_EQ(dictionary.PathOf(c, QLatin1Char('/')), QStringLiteral("A/B/C"));
    // The top level 0 and an unknown key both print as an empty string, so callers need no check
    // before asking.
    EXPECT_EQ(dictionary.PathOf(0, QLatin1Char('\\')), QString());
    EXPECT_EQ(dictionary.PathOf(9999, QLatin1Char('\\')), QString());
    EXPECT_EQ(dictionary.Find(0), nullptr);
    EXPECT_EQ(dictionary.Find(9999), nullptr);
}

TEST_F(GroupPathDictionaryTest, AGroupListedBeforeItsParentIsResolved) {
    auto store = NewProject();
    // P is made before G and then moved under it, so its id is smaller than G's: the store lists its child
    // C (owner P) before P itself (owner G).
    const int32_t p = store->CreateTableItem(Groups, 0, QStringLiteral("P"));
    const int32_t g = store->CreateTableItem(Groups, 0, QStringLiteral("G"));
    ASSERT_TRUE(store->MoveTableItem(Groups, 0, QStringLiteral("P"), g));
    const int32_t c = store->CreateTableItem(Groups, p, QStringLiteral("C"));

    const TGroupPathDictionary dictionary(Groups, store.get());
    ASSERT_EQ(dictionary.Items().size(), 3u);
    // The list runs by owner: G under 0, then C under P, then P under G. A single pass in this
    // order would meet C while the path of P is still unknown.
    EXPECT_EQ(dictionary.Items()[1].group.name, QStringLiteral("C"));  // child before parent
    EXPECT_EQ(dictionary.Find(c)->path, QStringLiteral("GP"));
    EXPECT_TRUE(dictionary.Find(c)->resolved);
    EXPECT_EQ(dictionary.PathOf(c, QLatin1Char('\\')), QStringLiteral("G\\P\\C"));
}

TEST_F(GroupPathDictionaryTest, AGroupWhoseParentIsGoneKeepsAnEmptyPathAndPrintsItsOwnName) {
    auto store = NewProject();
    const int32_t t = store->CreateTableItem(Groups, 0, QStringLiteral("T"));
    const int32_t o = store->CreateTableItem(Groups, t, QStringLiteral("O"));
    // Deleting T leaves O in the store with an owner key that no longer leads to a group.
    ASSERT_TRUE(store->DeleteTableItem(Groups, 0, QStringLiteral("T")));

    const TGroupPathDictionary dictionary(Groups, store.get());
    const TPathDictionaryItem* item = dictionary.Find(o);
    ASSERT_NE(item, nullptr);
    // The resolved flag tells this empty path from that of a top-level group, whose path is empty
    // too.
    EXPECT_FALSE(item->resolved);
    EXPECT_EQ(item->path, QString());
    EXPECT_EQ(dictionary.PathOf(o, QLatin1Char('\\')), QStringLiteral("O"));
}

TEST_F(GroupPathDictionaryTest, WithoutAProjectItIsEmpty) {
    TDataModuleForm* const previous = OpenProjectStore();
    // The constructor falls back on the open project when no store is passed, so the global is
    // cleared just for that call. It is put back before the checks, so that later tests find the
    // previous store.
    SetOpenProjectStore(nullptr);
    const TGroupPathDictionary dictionary(Groups);
    SetOpenProjectStore(previous);
    EXPECT_TRUE(dictionary.Items().empty());
    EXPECT_EQ(dictionary.Find(1), nullptr);
    EXPECT_EQ(dictionary.PathOf(1, QLatin1Char('\\')), QString());
}

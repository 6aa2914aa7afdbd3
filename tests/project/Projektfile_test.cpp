// The project file byte for byte: layouts the store writes, files built by hand from the layout, the old entry
// form, delta chains, and damaged files that must be refused without a crash.
#include "Storetestsupport.h"
#include "project/Projektfile.h"

#include <QtEndian>

namespace {
// Independent writers of the layout, so that the expectations do not come from the code under test.
QByteArray Le16(int v) {
    QByteArray b(2, '\0');
    qToLittleEndian<qint16>(qint16(v), b.data());
    return b;
}
// The wide parameter accepts file sizes without a cast at the call. Negative values keep their
// two's complement form, which the damaged-file cases rely on.
QByteArray Le32(qint64 v) {
    QByteArray b(4, '\0');
    qToLittleEndian<qint32>(qint32(v), b.data());
    return b;
}
// Fifteen letters and a zero make 16 bytes. The 4-byte offset of the current block follows, so the
// first possible block position is 20.
QByteArray Magic() { return QByteArray("Brivola_Projekt", 15) + '\0'; }
// An entry takes 1 + 2 + 4 + 130 + 4 + 4 + 4 = 149 bytes. The name field holds 65 UTF-16 units,
// and a longer name must not be passed because the loop does not check the length.
QByteArray Entry(char state, int kind, int owner, const QString& name, int id, int offset, int size) {
    QByteArray e(1, state);
    e += Le16(kind) + Le32(owner);
    QByteArray field(130, '\0');
    for (int i = 0; i < name.size(); ++i) qToLittleEndian<quint16>(name.at(i).unicode(), field.data() + 2 * i);
    return e + field + Le32(id) + Le32(offset) + Le32(size);
}
// The old form has one byte per letter in a 65-byte name field, which makes 84 bytes. Its state
// letter is lower case, and this tells the two sizes apart within one block.
QByteArray OldEntry(char state, int kind, int owner, const QByteArray& cp1250, int id, int offset, int size) {
    QByteArray name = cp1250.left(65);
    name.append(QByteArray(65 - name.size(), '\0'));
    return QByteArray(1, state) + Le16(kind) + Le32(owner) + name + Le32(id) + Le32(offset) + Le32(size);
}
// Type 'f' is a full directory and 'x' a delta on the block at the preceding offset. The closing
// 'e' stands where the next entry would have its state letter, so an empty block is 6 bytes long.
QByteArray Block(char type, int preceding, const QList<QByteArray>& entries) {
    QByteArray b(1, type);
    b += Le32(preceding);
    for (const auto& e : entries) b += e;
    return b + 'e';
}
}  // namespace

TEST(ProjektFile, EntryAndBlockBytes) {
    // The header points to 0x14 = 20, where an empty full block begins. That gives 16 + 4 + 6 = 26
    // bytes.
    EXPECT_EQ(ProjektFile::EmptyImage(), Magic() + Hex("14000000 66 00000000 65"));
    EXPECT_EQ(ProjektFile::EmptyImage().size(), 26);

    TProjektDBTableItem e;
    e.kind = 51;
    e.owner = 7;
    // Sixty-four letters fill 128 of the 130 bytes, the longest name that still leaves room for a
    // closing zero.
    e.name = QString(64, QChar(0x0151));  // ő, a letter outside Latin-1
    e.id = 12;
    e.offset = 300;
    e.size = 9;
    QByteArray bytes;
    ProjektFile::AppendEntry(bytes, e, 'A');
    ASSERT_EQ(bytes.size(), 149);
    EXPECT_EQ(bytes, Entry('A', 51, 7, e.name, 12, 300, 9));
    EXPECT_EQ(bytes.mid(7 + 126, 4), Hex("5101 0000"));  // the 64th character, then the two zero bytes
    // An empty blob is written with offset 0 whatever memory held.
    e.size = 0;
    bytes.clear();
    ProjektFile::AppendEntry(bytes, e, 'D');
    EXPECT_EQ(bytes, Entry('D', 51, 7, e.name, 12, 0, 0));
}

TEST_F(StoreTest, NewProjectFileHasTheFixedLayout) {
    // The store is closed at once, so the bytes compared below are those left on disk after it has
    // gone.
    NewProject().reset();
    // The block starts at 20 and takes 1 + 4 + 2 · 149 + 1 = 304 bytes, so the first blob lies at
    // 324 and the second, 4 bytes later, at 328.
    const QByteArray expected = Magic() + Le32(20) +
                                Block('f', 0, {Entry('A', 0, 0, QStringLiteral("Brivola 2.0"), 0, 324, 4),
                                               Entry('A', 1, 0, QString(), 0, 328, 4)}) +
                                "DATA" + "OPTS";
    EXPECT_EQ(FileBytes(), expected);
    // The backup is the empty store written first.
    EXPECT_EQ(FileBytes(QStringLiteral("p.bpr.bak")), ProjektFile::EmptyImage());

    auto store = Open();
    EXPECT_TRUE(store->CheckProjectType());
    EXPECT_EQ(store->Directory().size(), 2u);
    EXPECT_FALSE(store->IsModified());
    QString caption;
    EXPECT_FALSE(store->GetUndoCaption(caption));
    // Both fixed entries have id 0, so the first free id is 1.
    EXPECT_EQ(store->NewId(), 1);
}

TEST_F(StoreTest, HandBuiltFileWithOldEntriesAndDeltaChainOpens) {
    // Blobs first, then a full block with an old 84-byte entry followed by a normal one, then a delta block that
    // changes one entry, deletes another and adds a third.
    QByteArray file = Magic() + Le32(0);
    // Offsets are taken from the growing file, so a blob or entry can be inserted without
    // recounting. The block offset in the header is still zero here and is filled in once the
    // delta's position is known.
    const int blobA = file.size();
    file += "alpha";
    const int blobB = file.size();
    file += "beta!";
    const int full = file.size();
    file += Block('f', 0,
                  {Entry('A', 0, 0, QStringLiteral("Brivola 1.0"), 0, 0, 0),
                   OldEntry('a', 51, 0, QByteArray("Szakasz \xF5", 9), 5, blobA, 5),  // "Szakasz ő" in code page 1250
                   Entry('A', 51, 0, QStringLiteral("kept"), 6, blobB, 5),
                   Entry('A', 51, 0, QStringLiteral("gone"), 7, 0, 0)});
    const int blobC = file.size();
    file += "gamma";
    const int delta = file.size();
    // The delta names the full block as its predecessor. Its last entry points at the first two
    // bytes of the "alpha" blob, so P1 must read as "al"; entries may share bytes in the file.
    file += Block('x', full,
                  {Entry('A', 51, 0, QStringLiteral("kept"), 6, blobC, 5), Entry('D', 51, 0, QStringLiteral("gone"), 7, 0, 0),
                   OldEntry('c', 77, 3, QByteArray("P1"), 9, blobA, 2)});
    // Bytes 16 to 19 hold the block offset. Four bytes replace four, so the positions collected
    // above remain valid.
    file.replace(16, 4, Le32(delta));
    PutFile(QStringLiteral("p.bpr"), file);

    auto store = Open();
    EXPECT_TRUE(store->CheckProjectType());
    const StoreContent content = ContentOf(*store);
    // The value "gamma" shows that the delta's entry wins over the "beta!" of the full block, and
    // "gone" is absent because its last state is 'D'.
    const StoreContent expected = {
        {{0, 0, QStringLiteral("Brivola 1.0")}, {0, QByteArray()}},
        {{51, 0, QString::fromUtf8("Szakasz \xC5\x91")}, {5, QByteArray("alpha")}},
        {{51, 0, QStringLiteral("kept")}, {6, QByteArray("gamma")}},
        {{77, 3, QStringLiteral("P1")}, {9, QByteArray("al")}},
    };
    EXPECT_EQ(content, expected);
    // The deleted entry stays in the directory but no lookup finds it; ids continue after the largest.
    EXPECT_FALSE(store->FindTable(51, 0, QStringLiteral("gone")));
    // The failed lookup still leaves the requested name as the current one.
    EXPECT_EQ(store->CurrentName(), QStringLiteral("gone"));
    // The ids in use are 5, 6, 7 and 9, and the free 8 is not filled.
    EXPECT_EQ(store->NewId(), 10);
    // The delta's predecessor still reads as the state before it.
    const auto before = ProjektFile::ReadDirectory(store->Image(), full);
    EXPECT_EQ(before.entries.size(), 4u);
    // The depth counts the delta blocks on the way to the full one, here a single block.
    EXPECT_EQ(ProjektFile::ReadDirectory(store->Image(), delta).deltaDepth, 1);
}

TEST_F(StoreTest, WrongMagicOpensEmptyWithTheWarning) {
    // One letter of the magic differs and the rest is a valid empty project, so the refusal rests
    // on the magic alone.
    PutFile(QStringLiteral("p.bpr"), QByteArray("Brivola_Projekx") + '\0' + Le32(20) + Block('f', 0, {}));
    auto store = Open();
    EXPECT_TRUE(store->Directory().empty());
    EXPECT_FALSE(store->CheckProjectType());
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "not a project: " + Path());
    EXPECT_EQ(boxes.Messages()[0].flags, 48);
    EXPECT_FALSE(store->IsModified());
    EXPECT_FALSE(store->HasWorkingCopy());
}

TEST_F(StoreTest, DamagedFilesAreRefusedWithTheReadError) {
    // The 5-byte blob comes first at offset 20, which puts the block at 25. The two truncated
    // cases are cut from this image.
    const QByteArray good = Magic() + Le32(25) + "blob!" +
                            Block('f', 0, {Entry('A', 0, 0, QStringLiteral("Brivola 2.0"), 0, 20, 5)});
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // The blocks at 20 and 26 name each other as predecessor and no full block exists. A reader
    // that only follows the offsets would never finish.
    QByteArray loop = Magic() + Le32(20) + Block('x', 26, {}) + Block('x', 20, {});
    // In the overflow case 0x7FFFFFF0 added to itself is −32 in signed 32-bit arithmetic, which
    // would pass a plain comparison with the file size. Offsets below 20 point into the header and
    // are refused for blocks and blobs alike.
    const Case cases[] = {
        {"header only", Magic() + Le32(20)},
        {"short header", Magic() + Hex("1400")},
        {"block offset past the end", Magic() + Le32(4000) + Block('f', 0, {})},
        {"block offset inside the header", Magic() + Le32(3) + Block('f', 0, {})},
        {"negative block offset", Magic() + Le32(-8) + Block('f', 0, {})},
        {"block cut before its end byte", good.left(good.size() - 1)},
        {"entry cut short", good.left(good.size() - 40)},
        {"blob past the end", Magic() + Le32(20) + Block('f', 0, {Entry('A', 0, 0, QStringLiteral("x"), 0, 20, 999)})},
        {"blob inside the header", Magic() + Le32(20) + Block('f', 0, {Entry('A', 0, 0, QStringLiteral("x"), 0, 4, 2)})},
        {"negative size", Magic() + Le32(20) + Block('f', 0, {Entry('A', 0, 0, QStringLiteral("x"), 0, 20, -1)})},
        {"offset plus size overflows", Magic() + Le32(20) +
                                           Block('f', 0, {Entry('A', 0, 0, QStringLiteral("x"), 0, 0x7FFFFFF0, 0x7FFFFFF0)})},
        {"delta chain that loops", loop},
        {"delta predecessor past the end", Magic() + Le32(20) + Block('x', 9999, {})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PutFile(QStringLiteral("d.bpr"), c.bytes);
        boxes.Clear();
        auto store = Open(QStringLiteral("d.bpr"));
        EXPECT_TRUE(store->Directory().empty());
        EXPECT_FALSE(store->CheckProjectType());
        ASSERT_EQ(boxes.Messages().size(), 1u);
        // The message names the file and gives the reason.
        EXPECT_EQ(boxes.Messages()[0].text, "damaged " + Path(QStringLiteral("d.bpr")) + ": read error");
        EXPECT_FALSE(store->HasWorkingCopy());
        // Closing comes before the comparison, so a write made while the store is being closed
        // would be noticed too.
        store.reset();
        EXPECT_EQ(FileBytes(QStringLiteral("d.bpr")), c.bytes);  // a refused file is left alone
    }
    // The uncut image must open, otherwise the truncated cases could fail for some other reason.
    PutFile(QStringLiteral("g.bpr"), good);
    auto store = Open(QStringLiteral("g.bpr"));
    EXPECT_TRUE(store->CheckProjectType());
}

TEST_F(StoreTest, NameFieldWithoutZeroEndsAtTheFieldEnd) {
    const QString name65(65, QLatin1Char('n'));
    QByteArray entry = Entry('A', 51, 0, QString(), 3, 0, 0);
    // All 65 units are filled, the last at bytes 135 and 136 of the entry. The id follows
    // directly, so a reader that searches for a zero beyond the field would take it into the name.
    for (int i = 0; i < 65; ++i) qToLittleEndian<quint16>('n', entry.data() + 7 + 2 * i);
    QByteArray old = OldEntry('a', 77, 0, QByteArray(65, 'o'), 4, 0, 0);
    PutFile(QStringLiteral("p.bpr"), Magic() + Le32(20) +
                                         Block('f', 0, {Entry('A', 0, 0, QStringLiteral("Brivola 2.0"), 0, 0, 0), entry, old}));
    auto store = Open();
    ASSERT_EQ(store->Directory().size(), 3u);
    EXPECT_EQ(store->Directory()[1].name, name65);
    EXPECT_EQ(store->Directory()[2].name, QString(65, QLatin1Char('o')));
    // The old state letter 'a' is turned into 'A' on reading, so later code sees one form only.
    EXPECT_EQ(store->Directory()[2].state, 'A');
}

TEST_F(StoreTest, WrittenFilesReadBackIdentically) {
    {
        auto store = NewProject();
        // The path creates two groups, A and B, and the returned id serves as owner for the
        // sections with odd numbers.
        const int32_t group = store->CreateGroupPath(50, QStringLiteral("A\\B\\"), QLatin1Char('\\'));
        for (int i = 0; i < 30; ++i) {
            store->CreateTableItem(51, i % 2 ? group : 0, QStringLiteral("S%1").arg(i));
            // The write names no entry, so it has to follow the creation of the entry it belongs
            // to.
            WriteBlob(*store, QByteArray("record ") + QByteArray::number(i));
        }
        store->CreateTableItem(60, 0, QStringLiteral("Network"));
        WriteBlob(*store, QByteArray(3000, 'n'));
        store->CreateTableItem(65, 0, QString::fromUtf8("Nézet \xE2\x82\xAC"));
        WriteBlob(*store, QByteArray("view"));
        // S4 has an even number and therefore owner 0; with the group as owner the lookup would
        // miss it.
        store->DeleteTableItem(51, 0, QStringLiteral("S4"));
        ASSERT_TRUE(store->SaveProject());
    }
    const QByteArray saved = FileBytes();
    auto store = Open();
    const StoreContent first = ContentOf(*store);
    // Two fixed entries, two groups, 30 − 1 sections, and the network and view entries.
    EXPECT_EQ(first.size(), 2u + 2u + 29u + 2u);
    EXPECT_EQ(first.at({60, 0, QStringLiteral("Network")}).second, QByteArray(3000, 'n'));
    EXPECT_EQ(first.count({51, 0, QStringLiteral("S4")}), 0u);
    // The saved file is one full block followed by the blobs in directory order.
    EXPECT_EQ(ProjektFile::BlockOffsetOf(saved), 20);
    EXPECT_EQ(saved.at(20), 'f');
    // Saving an unchanged project writes the same bytes again.
    ASSERT_TRUE(store->SaveProject());
    EXPECT_EQ(FileBytes(), saved);
    // The backup holds the file as it was before the second save, which is equal to the new one
    // here.
    EXPECT_EQ(FileBytes(QStringLiteral("p.bpr.bak")), saved);
}

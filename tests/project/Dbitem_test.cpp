// The item base: the factory, loading from and saving to the store (empty entries, unchanged records, failed
// loads), the item header XML, the list row and the text record.
#include "Itemstestsupport.h"
#include "foundation/Listheaderformat.h"
#include "project/Hydraulic.h"
#include "project/Makro.h"
#include "project/Point.h"
#include "project/Section.h"

#include <QDate>
#include <QDomDocument>
#include <QXmlStreamWriter>

namespace {
// Runs items against a real store: created by number, loaded from an entry, changed, and saved
// back. The item remembers whether its last load failed, and that state decides whether a later
// save may touch the entry it came from. A save call names no entry, so an entry is looked up,
// loaded or created in the store just before it. The header XML, list row and text record are
// checked on the base class, apart from what derived items add.
class DbitemTest : public ItemsTest {};
}  // namespace

TEST_F(DbitemTest, FactoryMakesAnItemPerCategory) {
    struct Case {
        int16_t category;
        const char* kind;
    };
    // Categories and store record kinds are separate numberings: 51 yields nothing here, yet makes
    // a section through CreateDBItemOfKind below.
    const Case cases[] = {{10, "section"}, {15, "point"}, {20, nullptr}, {0, nullptr}, {-1, nullptr}, {51, nullptr}};
    for (const Case& c : cases) {
        std::unique_ptr<DBItem> item(CreateDBItem(c.category));
        if (!c.kind) {
            EXPECT_EQ(item, nullptr) << c.category;
        } else if (QByteArray(c.kind) == "section") {
            EXPECT_NE(dynamic_cast<TNormalSection*>(item.get()), nullptr);
            EXPECT_NE(item->GetHydraulic(), nullptr);
        } else {
            EXPECT_NE(dynamic_cast<TPointName*>(item.get()), nullptr);
            EXPECT_EQ(item->GetHydraulic(), nullptr);
        }
    }
    // By store record kind.
    EXPECT_NE(dynamic_cast<TNormalSection*>(std::unique_ptr<DBItem>(CreateDBItemOfKind(51)).get()), nullptr);
    EXPECT_NE(dynamic_cast<TPointName*>(std::unique_ptr<DBItem>(CreateDBItemOfKind(77)).get()), nullptr);
    EXPECT_NE(dynamic_cast<THydraulicMakro*>(std::unique_ptr<DBItem>(CreateDBItemOfKind(101)).get()), nullptr);
    EXPECT_EQ(std::unique_ptr<DBItem>(CreateDBItemOfKind(50)), nullptr);
    // A macro owns an element but is no section: the item operations see none.
    THydraulicMakro makro;
    EXPECT_EQ(makro.GetHydraulic(), nullptr);
    EXPECT_FALSE(makro.OpenValves());
    TNormalSection s;
    EXPECT_FALSE(s.OpenValves());
    EXPECT_FALSE(s.ApplyMakro(-1, makro.Element()));
}

TEST_F(DbitemTest, EmptyEntryKeepsDefaultsAndUnchangedSaveWritesNothing) {
    // The entry is created without a record, which counts as a good load: the item keeps its
    // defaults and may be saved.
    store->CreateTableItem(TPointName::ItemKind, 0, "P");
    TPointName p;
    p.SetName("P");
    ASSERT_TRUE(Load(p, TPointName::ItemKind, "P"));
    EXPECT_EQ(p.x, "0.");
    EXPECT_FALSE(p.LoadFailed());

    ASSERT_TRUE(p.SaveToProject(*store));
    // The counts are taken after the first save, which fills the empty entry; the second save must
    // add no undo step and leave the image size alone.
    const size_t steps = store->UndoList().size();
    const QByteArray image = store->Image();
    ASSERT_TRUE(store->FindTable(TPointName::ItemKind, 0, "P"));
    EXPECT_TRUE(p.SaveToProject(*store));
    EXPECT_EQ(store->UndoList().size(), steps);
    EXPECT_EQ(store->Image().size(), image.size());
    EXPECT_EQ(Blob(TPointName::ItemKind, "P"), RecordOf(p));
}

TEST_F(DbitemTest, AnItemWhoseLoadFailedIsNeverSavedOverItsRecord) {
    // The records start with the version, low byte first: 6800 is 0x68, or 104, the number named
    // in the refusal. 6700 is 103, which passes as a version, so that record fails later with the
    // read error.
    const struct {
        const char* what;
        QByteArray blob;
        const char* message;
    } cases[] = {
        {"damaged", Hex("6700 0100 0800 02004100"), "read error"},
        {"newer version", Hex("6800 0000"), "version 104"},
    };
    for (const auto& c : cases) {
        boxes.Clear();
        PutBlob(TPointName::ItemKind, c.what, c.blob);
        TPointName p;
        EXPECT_FALSE(Load(p, TPointName::ItemKind, c.what));
        EXPECT_TRUE(p.LoadFailed());
        ASSERT_EQ(boxes.Messages().size(), 1u) << c.what;
        const QString text = boxes.Messages()[0].text;
        EXPECT_TRUE(text.endsWith(QLatin1String(c.message))) << text.toStdString();
        // A damaged record is named with its file; a refused version says so itself.
        if (c.message == std::string_view("read error")) {
            EXPECT_TRUE(text.contains(QLatin1String(c.what)) && text.contains(store->GetFileName())) << text.toStdString();
        }
        // The item must differ from what was loaded, or a save that skips unchanged records could
        // hide a missing refusal.
        p.x = "changed";
        ASSERT_TRUE(store->FindTable(TPointName::ItemKind, 0, c.what));
        EXPECT_FALSE(p.SaveToProject(*store));
        // The refused save leaves the stored bytes exactly as they were, so a record this program
        // cannot read is not lost.
        EXPECT_EQ(Blob(TPointName::ItemKind, c.what), c.blob) << c.what;
    }
    // The same item may be stored elsewhere, and after a good load it is stored again.
    TPointName p;
    // This load fails again, on the entry left by the loop, so the item carries the failed state
    // into the next save. The refusal is tied to that entry: a newly created one accepts the item.
    Load(p, TPointName::ItemKind, "damaged");
    store->CreateTableItem(TPointName::ItemKind, 0, "other");
    EXPECT_TRUE(p.SaveToProject(*store));
    PutBlob(TPointName::ItemKind, "good", RecordOf(TPointName()));
    // A good load clears the failed state, after which saving to the loaded entry works again.
    ASSERT_TRUE(Load(p, TPointName::ItemKind, "good"));
    EXPECT_TRUE(p.SaveToProject(*store));
}

TEST_F(DbitemTest, ItemHeaderXmlEscapesAndReadsBack) {
    TPointName p;
    p.SetName("a\\b\nc");
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.writeStartElement("Item");
    // The qualified call writes the base part alone, without what the point adds. It produces the
    // ItemHeader element and no root, hence the Item element around it.
    p.DBItem::WriteXML(w, "G1\nG2");
    w.writeEndElement();
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(xml));
    const QDomElement header = doc.documentElement().firstChildElement("ItemHeader");
    // In the XML text the backslash is doubled and the line feed becomes a backslash and an n;
    // reading reverses both.
    EXPECT_EQ(header.firstChildElement("ItemName").text(), "a\\\\b\\nc");
    EXPECT_EQ(header.firstChildElement("ItemPath").text(), "G1\\nG2");

    TPointName back;
    QString path = "unchanged";
    back.ReadItemHeader(header, path);
    EXPECT_EQ(back.GetName(), "a\\b\nc");
    EXPECT_EQ(path, "G1\nG2");

    ASSERT_TRUE(doc.setContent(QByteArray("<ItemHeader><Other/></ItemHeader>")));
    // A header without name and path elements leaves the item's name and the caller's path as they
    // were.
    back.ReadItemHeader(doc.documentElement(), path);
    EXPECT_EQ(back.GetName(), "a\\b\nc");
    EXPECT_EQ(path, "G1\nG2");
}

TEST_F(DbitemTest, BaseListRowAndTextRecord) {
    TListHeaderFormat f;
    for (short id : {0, 3}) {
        TListHeaderFormatCol c;
        c.ID = id;
        // The order entry is the index of the column about to be appended, so it has to be added
        // first: 0, then 1.
        f.Order.append(short(f.Columns.size()));
        f.Columns.append(c);
    }
    f.ColumnCount = 2;
    THydraulicMakro m;  // uses the base list row
    m.SetName("N");
    TListRow row;
    m.FillListItem(row, &f);
    EXPECT_EQ(row.SubItems, QStringList({"N"}));

    QString text;
    EXPECT_TRUE(m.DBItem::WriteText(text, "A\nB"));
    const QDate d = QDate::currentDate();
    // Day and month have no leading zeros, and the line feed between path parts comes out as two
    // backslashes within the quotes.
    EXPECT_EQ(text, QStringLiteral("%1 %2 %3\r\n\"A\\\\B\"\r\n\"N\"\r\n").arg(d.year()).arg(d.month()).arg(d.day()));
}

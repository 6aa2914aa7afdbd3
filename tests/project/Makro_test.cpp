// Hydraulic macros: the record (golden bytes, older versions), text and XML forms, the macro XML file and the
// "PX Macro Export 1.0" clipboard records (round trips, foreign payloads), and the macro dialog's store
// operations.
#include "foundation/Clipboardtestsupport.h"
#include "Itemstestsupport.h"
#include "foundation/Clipboardstream.h"
#include "platform/Exception.h"
#include "project/Elementrecord.h"
#include "project/Hydraulic.h"
#include "project/Makro.h"

#include <QXmlStreamWriter>

#include <QDate>
#include <QMimeData>
#include <QDomDocument>

namespace {

class MakroTest : public ItemsTest {
protected:
    // A macro of the top group holding a fan with c0 = c0.
    int32_t AddMakro(const QString& name, float c0, int32_t owner = 0) {
        THydraulicMakro m;
        m.SetName(name);
        m.Element().Type = THydraulic::Fan;
        m.Element().c[0] = c0;
        return Store(m, THydraulicMakro::ItemKind, owner);
    }
    float StoredC0(TDataModuleForm& s, const QString& name, int32_t owner = 0) {
        THydraulicMakro m;
        if (!s.FindTable(THydraulicMakro::ItemKind, owner, name)) return -1;
        m.SetNameAndId(s.CurrentName(), s.CurrentId());
        EXPECT_TRUE(m.LoadFromProject(s));
        return m.Element().c[0];
    }
    int LiveMakros(TDataModuleForm& s) {
        std::vector<Reference> refs;
        s.ListTables(THydraulicMakro::ItemKind, refs);
        return int(refs.size());
    }
    QByteArray ExportOf(const std::vector<TMakroSelection>& items) {
        MyMemoryStream data;
        WriteMakroExport(*store, items, data);
        return data.Data();
    }
};

// The element's record as the owners store it (its end chunk with the length word).
QByteArray ElementRecord(const THydraulic& h) {
    MyMemoryStream s;
    WriteElementRecord(s, h);
    return s.Data();
}

QByteArray Short(int v) {
    QByteArray b(2, '\0');
    b[0] = char(v & 0xFF);
    b[1] = char((v >> 8) & 0xFF);
    return b;
}

QByteArray Long(int32_t v) { return Short(v & 0xFFFF) + Short((v >> 16) & 0xFFFF); }

}  // namespace

TEST_F(MakroTest, RecordIsTheElementInChunkOne) {
    THydraulicMakro m;
    m.Element().Type = THydraulic::Fan;
    m.Element().c[1] = 2.5f;
    const QByteArray element = ElementRecord(m.Element());
    const QByteArray expected = Hex("0E00 0100") + Short(element.size()) + element + Hex("0000");
    EXPECT_EQ(RecordOf(m), expected);
    EXPECT_EQ(ClipboardRecordOf(m), expected.mid(2));

    THydraulicMakro back(false);
    ASSERT_TRUE(ReadRecord(back, expected));
    EXPECT_EQ(back.Element().Type, THydraulic::Fan);
    EXPECT_FLOAT_EQ(back.Element().c[1], 2.5f);

    // Versions 12 and 13 (code page 1250 texts) are read; 11 and 15 are refused.
    THydraulic named;
    named.Name = QString::fromUtf8("ő");
    QByteArray utf8 = ElementRecord(named);
    QByteArray cp1250 = utf8;
    cp1250.replace(Hex("0300C59100"), Hex("0200F500"));  // the name's item string in code page 1250...
    cp1250[46] = char(cp1250[46] - 1);                   // ...one byte shorter in chunk 103 (at offset 44)
    const QByteArray chunk = Hex("0100") + Short(cp1250.size()) + cp1250 + Hex("0000");
    for (int v : {12, 13}) {
        THydraulicMakro old(false);
        ASSERT_TRUE(ReadRecord(old, Short(v) + chunk)) << v;
        EXPECT_EQ(old.Element().Name, QString::fromUtf8("ő"));
    }
    for (int v : {11, 15}) {
        THydraulicMakro refused;
        refused.Element().c[0] = 9;
        EXPECT_FALSE(ReadRecord(refused, Short(v) + chunk));
        EXPECT_FLOAT_EQ(refused.Element().c[0], 9);
    }
    ASSERT_EQ(boxes.Messages().size(), 2u);
    EXPECT_EQ(boxes.Messages()[1].text, "version 15");
}

TEST_F(MakroTest, TextAndXmlForms) {
    THydraulicMakro m;
    m.SetName("M");
    QString text;
    EXPECT_TRUE(m.WriteText(text, "G"));
    const QDate d = QDate::currentDate();
    EXPECT_EQ(text, QStringLiteral("\"TERMAXO32HYDRAULICMACRO\" 1\r\n%1 %2 %3\r\n\"G\"\r\n\"M\"\r\n\r\n\r\n")
                        .arg(d.year())
                        .arg(d.month())
                        .arg(d.day()));

    m.Element().Type = THydraulic::AirInlet;
    m.Element().Limit = 40;
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    m.WriteXML(w, "A\nB");
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(xml));
    const QDomElement e = doc.documentElement();
    EXPECT_EQ(e.tagName(), "HydraulicMakro");
    EXPECT_EQ(e.firstChildElement().tagName(), "ItemHeader");
    EXPECT_EQ(e.firstChildElement("ItemHeader").firstChildElement("ItemPath").text(), "A\\nB");
    THydraulicMakro back(false);
    QString path;
    EXPECT_TRUE(back.ReadXML(e, path));
    EXPECT_EQ(back.GetName(), "M");
    EXPECT_EQ(path, "A\nB");
    EXPECT_EQ(RecordOf(back), RecordOf(m));
}

TEST_F(MakroTest, ClipboardExportRecordsRoundTripIntoAnotherProject) {
    AddMakro("M1", 1);
    AddMakro("M2", 2);
    const QByteArray data = ExportOf({{QString(), -1, "M1"}, {QString(), -1, "M2"}, {QString(), -1, "missing"}});

    // Framing by hand: empty group path, name, end offset, record; then the end marker.
    THydraulicMakro m1;
    ASSERT_TRUE(store->FindTable(THydraulicMakro::ItemKind, 0, "M1"));
    ASSERT_TRUE(m1.LoadFromProject(*store));
    const QByteArray r1 = ClipboardRecordOf(m1);
    const QByteArray head1 = Hex("010000 03004D3100");
    const int32_t end1 = int32_t(head1.size() + 4 + r1.size());
    EXPECT_EQ(data.left(end1), head1 + Long(end1) + r1);
    EXPECT_TRUE(data.endsWith(Hex("010000 010000 FFFFFFFF")));

    std::vector<TMakroExportRecord> records;
    QString error;
    ASSERT_TRUE(ReadMakroExport(data, records, error));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].Name, "M1");
    EXPECT_EQ(records[0].DataPosition, head1.size() + 4);
    EXPECT_EQ(records[0].End, end1);

    // Into another project: two macros in its top group; importing again replaces them by new entries.
    QTemporaryDir other;
    TDataModuleForm target(other.path(), "t.kvo", true, &WriteItemTestRecords);
    EXPECT_EQ(ImportMakroExport(target, data + QByteArray(1, '\0'), records), 2);
    EXPECT_FALSE(target.IsStepOpen());
    EXPECT_FLOAT_EQ(StoredC0(target, "M2"), 2);
    QString caption;
    target.GetUndoCaption(caption);
    EXPECT_EQ(caption, "Import");
    EXPECT_EQ(ImportMakroExport(target, data, records), 2);
    EXPECT_EQ(LiveMakros(target), 2);

    // Group paths travel with the records and are created in the target.
    const QByteArray grouped = ExportOf({{"A\nB", -1, "M1"}});
    ASSERT_TRUE(ReadMakroExport(grouped, records, error));
    EXPECT_EQ(ImportMakroExport(target, grouped, records), 1);
    const int32_t b = target.CreateGroupPath(THydraulicMakro::GroupKind, "A\nB", QLatin1Char('\n'));
    EXPECT_FLOAT_EQ(StoredC0(target, "M1", b), 1);
}

TEST_F(MakroTest, ForeignClipboardPayloadsAreRefusedAsAWhole) {
    AddMakro("M1", 1);
    const QByteArray good = ExportOf({{QString(), -1, "M1"}});
    const int32_t end = int32_t(good.size() - 10);  // the first record's end (before the end marker)
    const QByteArray head = Hex("010000 03004D3100");
    const QByteArray record = good.mid(head.size() + 4, end - head.size() - 4);
    const QByteArray damaged[] = {
        head + Long(end + 1000) + record,                    // end beyond the data
        head + Long(3) + record + Hex("010000 010000 FFFFFFFF"),  // end before the record's start
        Hex("FF7F 41"),                                      // a string count far beyond the data
        head + Long(end),                                    // end with nothing behind it
        good.left(end),                                      // a whole record, but no end marker
    };
    for (const QByteArray& d : damaged) {
        boxes.Clear();
        std::vector<TMakroExportRecord> records;
        QString error;
        EXPECT_FALSE(ReadMakroExport(d, records, error)) << d.toHex().constData();
        EXPECT_EQ(error, "foreign data");
        EXPECT_TRUE(records.empty());
    }

    // A chosen position that the data does not hold is refused too, and nothing is stored.
    std::vector<TMakroExportRecord> records;
    QString error;
    ASSERT_TRUE(ReadMakroExport(good, records, error));
    QTemporaryDir other;
    TDataModuleForm target(other.path(), "t.kvo", true, &WriteItemTestRecords);
    std::vector<TMakroExportRecord> forged = records;
    forged[0].DataPosition = 1;
    EXPECT_EQ(ImportMakroExport(target, good, forged), -1);
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "foreign data");
    EXPECT_EQ(LiveMakros(target), 0);

    // A record that does not read as a macro is skipped, the others are stored.
    QByteArray mixed = good;
    mixed.replace(head.size() + 4, 2, Hex("0100"));  // chunk 1 of the record...
    mixed[head.size() + 6] = char(0xFF);             // ...claims more bytes than the record holds
    ASSERT_TRUE(ReadMakroExport(mixed, records, error));
    EXPECT_EQ(ImportMakroExport(target, mixed, records), 0);
    EXPECT_EQ(LiveMakros(target), 0);
}

TEST_F(MakroTest, MacroFileRoundTripAndOverwriteAnswers) {
    AddMakro("M1", 1);
    const int32_t group = store->CreateGroupPath(THydraulicMakro::GroupKind, "G", QLatin1Char('\n'));
    AddMakro("M2", 2, group);
    const QByteArray file = MakroFileBytes(*store, {{QString(), -1, "M1"}, {"G", group, "M2"}});
    EXPECT_TRUE(file.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(file));
    EXPECT_EQ(doc.documentElement().tagName(), "VistrelMakro");
    EXPECT_EQ(doc.documentElement().elementsByTagName("HydraulicMakro").size(), 2);

    QTemporaryDir other;
    TDataModuleForm target(other.path(), "t.kvo", true, &WriteItemTestRecords);
    QStringList asked;
    EXPECT_EQ(ImportMakroFile(file, target, [&](const QString& n) { asked << n; return true; }), 2);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(target.IsStepOpen());
    EXPECT_FLOAT_EQ(StoredC0(target, "M2"), 2);  // imported macros go to the top group

    // Existing names: yes replaces the macro, no keeps it.
    THydraulicMakro changed;
    changed.SetName("M1");
    changed.Element().c[0] = 7;
    ASSERT_TRUE(target.FindTable(THydraulicMakro::ItemKind, 0, "M1"));
    changed.SetNameAndId("M1", target.CurrentId());
    ASSERT_TRUE(changed.SaveToProject(target));
    ASSERT_TRUE(target.FindTable(THydraulicMakro::ItemKind, 0, "M2"));
    changed.SetNameAndId("M2", target.CurrentId());
    ASSERT_TRUE(changed.SaveToProject(target));
    EXPECT_EQ(ImportMakroFile(file, target, [&](const QString& n) { asked << n; return n == "M1"; }), 1);
    EXPECT_EQ(asked, QStringList({"M1", "M2"}));
    EXPECT_FLOAT_EQ(StoredC0(target, "M1"), 1);
    EXPECT_FLOAT_EQ(StoredC0(target, "M2"), 7);

    // Not XML: refused before anything is stored, no step left open.
    EXPECT_THROW(ImportMakroFile(QByteArray("not xml <"), target, {}), Exception);
    EXPECT_FALSE(target.IsStepOpen());

    // Through a file.
    const QString name = dir.filePath("m.xml");
    WriteMakroFile(name, *store, {{QString(), -1, "M1"}});
    QTemporaryDir third;
    TDataModuleForm fresh(third.path(), "f.kvo", true, &WriteItemTestRecords);
    EXPECT_EQ(ImportMakroFile(name, fresh, {}), 1);
}

TEST_F(MakroTest, DialogStoreOperations) {
    AddMakro("Fan", 3);
    THydraulicMakro item(true);
    item.Element().c[0] = 8;
    EXPECT_TRUE(StoreMakro(*store, "New", item, {}));
    EXPECT_EQ(MakroNames(*store), QStringList({"Fan", "New"}));

    // An existing name asks first; no keeps the macro, and a name that differs in letter case only is not
    // replaced.
    int asked = 0;
    EXPECT_FALSE(StoreMakro(*store, "Fan", item, [&] { ++asked; return false; }));
    EXPECT_FLOAT_EQ(StoredC0(*store, "Fan"), 3);
    EXPECT_FALSE(StoreMakro(*store, "FAN", item, [&] { ++asked; return true; }));
    EXPECT_FLOAT_EQ(StoredC0(*store, "Fan"), 3);
    EXPECT_TRUE(StoreMakro(*store, "Fan", item, [&] { ++asked; return true; }));
    EXPECT_FLOAT_EQ(StoredC0(*store, "Fan"), 8);
    EXPECT_EQ(asked, 3);
    EXPECT_FALSE(StoreMakro(*store, QString(), item, {}));
    EXPECT_FALSE(StoreMakro(*store, QString(65, QLatin1Char('x')), item, {}));

    THydraulicMakro loaded(true);
    EXPECT_FALSE(LoadMakro(*store, "none", loaded));
    ASSERT_TRUE(LoadMakro(*store, "New", loaded));
    EXPECT_FLOAT_EQ(loaded.Element().c[0], 8);
}

TEST_F(MakroTest, ClipboardFormatCarriesOnlyTheExportRecords) {
    AddMakro("M1", 4);
    TestClipboard clipboard;
    EXPECT_FALSE(ClipboardHasMakroExport());
    QByteArray data;
    EXPECT_FALSE(GetMakroExportFromClipboard(data));

    EXPECT_EQ(PutMakroExportToClipboard(*store, {{QString(), -1, "M1"}}), 1);
    ASSERT_TRUE(ClipboardHasMakroExport());
    EXPECT_EQ(clipboard.MimeData()->formats(),
              QStringList({"application/x-qt-windows-mime;value=\"PX Macro Export 1.0\""}));
    ASSERT_TRUE(GetMakroExportFromClipboard(data));
    std::vector<TMakroExportRecord> records;
    QString error;
    ASSERT_TRUE(ReadMakroExport(data, records, error));
    ASSERT_EQ(records.size(), 1u);
    QTemporaryDir other;
    TDataModuleForm target(other.path(), "t.kvo", true, &WriteItemTestRecords);
    EXPECT_EQ(ImportMakroExport(target, data, records), 1);
    EXPECT_FLOAT_EQ(StoredC0(target, "M1"), 4);
}

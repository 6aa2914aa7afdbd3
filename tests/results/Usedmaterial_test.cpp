// The bill of used materials: merging by type and name, piece lists expanded through the device database
// (nested ones too, a piece list that holds itself ends), sorting, and the text file's lines.
#include "results/Usedmaterial.h"

#include "devicedb/Devicedbfixture.h"
#include "devicedb/Itemlistitem.h"
#include "foundation/Vqlanguages.h"
#include "project/Myprojektdb.h"
#include "project/Newprojekt.h"
#include "project/Section.h"

#include <gtest/gtest.h>

namespace {
// The estimate code is not a constructor argument, so it is set afterwards. Left empty it names no
// piece list, while a code such as "@ABLAK" names the stored piece list that Expand puts in the
// entry's place.
TUsedMaterialItem Entry(int type, const char* name, const char* group, float quantity, const char* unit,
                        const char* code = "") {
    TUsedMaterialItem e(type, QString::fromUtf8(name), QString::fromUtf8(group), quantity, QString::fromUtf8(unit));
    e.EstimateCode = QString::fromUtf8(code);
    return e;
}

// A piece list "name" in the device database whose parts are (name, quantity, code) triples.
void StorePieceList(const QString& name, const std::vector<std::tuple<QString, double, QString>>& parts) {
    // The names and codes go into the XML unescaped, so the callers must pass text without markup
    // characters such as & or <.
    QByteArray xml = "<TermaxoDB><TermaxoDBPieceList><ItemHeader><Date><Year>2024</Year><Month>1</Month><Day>1</Day>"
                     "</Date><ItemPath>P</ItemPath><ItemName>" + name.toUtf8() + "</ItemName></ItemHeader>";
    for (const auto& [part, quantity, code] : parts)
        xml += "<ListItem><Name>" + part.toUtf8() + "</Name><Quantity>" + QByteArray::number(quantity) +
               "</Quantity><EstimateCode>" + code.toUtf8() + "</EstimateCode></ListItem>";
    xml += "</TermaxoDBPieceList></TermaxoDB>";
    // One imported item is expected per call. A failed ASSERT leaves only this helper, and the
    // calling test runs on.
    ASSERT_EQ(ImportDeviceXml(*DeviceStore, xml), 1);
}

// Two bytes make one QChar, read in the byte order of the machine, so the size is halved.
QString Utf16(const QByteArray& bytes) {
    return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
}
}  // namespace

TEST_F(DeviceStoreFixture, UsedMaterialsMergeExpandNestedPieceListsAndSort) {
    TVQLanguages languages;
    languages.SetTextForTest("IDS_NUMBEROFPIECES", "db");
    // "Tömítés" carries the code of the next piece list, which gives the nested case: "@ABLAK"
    // leads to "@TOMITES", and that to "Gumi".
    StorePieceList("@ABLAK", {{"Keret", 2, ""}, {"Tömítés", 5, "@TOMITES"}});
    StorePieceList("@TOMITES", {{"Gumi", 3, "G-1"}});
    // The only part points back to its own piece list, so Expand must stop by itself here.
    StorePieceList("@ONMAGA", {{"Csavar", 1, "@ONMAGA"}});

    TUsedMaterial list;
    // Add returns true for a new entry and false when the quantity went into one already present.
    EXPECT_TRUE(list.Add(Entry(0, "Cső", "A", 2, "m", "C-1")));
    EXPECT_FALSE(list.Add(Entry(0, "Cső", "B", 3, "db", "C-9")));  // same type and name: quantities summed
    list.Add(Entry(0, "Ablak", "Emelet", 3, "db", "@ABLAK"));
    list.Add(Entry(0, "Gumi", "X", 1, "db", "G-1"));
    list.Add(Entry(0, "Hurok", "X", 1, "db", "@ONMAGA"));
    list.Add(Entry(0, "Egyéb", "X", 1, "db", "@NINCS"));  // names no piece list: stays
    // Sort comes after Expand, so that the parts brought in by the piece lists are put in order
    // too.
    list.Expand();
    list.Sort();

    // Indexing the map with a missing name would insert a default entry, so presence and absence
    // are checked with count, on names not indexed before.
    std::map<QString, TUsedMaterialItem> byName;
    for (const TUsedMaterialItem& e : list.Entries()) byName[e.Name] = e;
    EXPECT_EQ(byName.count("Ablak"), 0u);
    EXPECT_FLOAT_EQ(byName["Cső"].Quantity, 5);
    // The merged entry keeps the group and unit of the first Add; "B" and "db" of the second are
    // dropped, and its quantity is added without conversion: 2 + 3 = 5.
    EXPECT_EQ(byName["Cső"].Group, "A");
    EXPECT_EQ(byName["Cső"].Unit, "m");
    // Three windows with two frames each make 6.
    EXPECT_FLOAT_EQ(byName["Keret"].Quantity, 6);
    EXPECT_FLOAT_EQ(byName["Gumi"].Quantity, 1 + 3 * 5 * 3);  // nested piece list, merged with the entry present
    // A part takes the group of the entry it replaces.
    EXPECT_EQ(byName["Keret"].Group, "Emelet");
    EXPECT_EQ(byName.count("Egyéb"), 1u);
    EXPECT_EQ(byName.count("Csavar"), 1u);  // the self-holding piece list ended
    // The comparison is strict, so a name left twice in the list would fail here as well as a
    // wrong order.
    for (size_t i = 1; i < list.Entries().size(); ++i)
        EXPECT_LT(QString::compare(list.Entries()[i - 1].Name, list.Entries()[i].Name), 0);
}

TEST(UsedMaterialText, ElevenFieldsUtf16AndSpecialFieldsQuoted) {
    TVQLanguages languages;
    languages.SetTextForTest("IDS_KTETEL", "K-tétel");
    // Code and name are quoted in each line, the unit only when it holds a separator. An empty
    // code is replaced by the text of IDS_KTETEL, 1234567 is cut to six significant digits, and a
    // quote inside a field is doubled. Seven empty fields follow the four filled ones.
    const struct {
        TUsedMaterialItem entry;
        const char* line;
    } cases[] = {
        {Entry(0, "Cső", "", 2.5f, "m", "C-1"), "\"C-1\";2.5;m;\"Cső\";;;;;;;\r\n"},
        {Entry(0, "Cső", "", 1234567, "m"), "\"K-tétel\";1.23457E6;m;\"Cső\";;;;;;;\r\n"},
        {Entry(0, "Ajtó \"A\"; 2", "", 1, "db;x", "C\n2"),
         "\"C\n2\";1;\"db;x\";\"Ajtó \"\"A\"\"; 2\";;;;;;;\r\n"},
    };
    TUsedMaterial list;
    for (const auto& c : cases) {
        EXPECT_EQ(TUsedMaterial::TextLine(c.entry), QString::fromUtf8(c.line));
        // The entries are pushed directly because Add would merge the first two, which share type
        // and name.
        list.Entries().push_back(c.entry);
    }
    list.Entries()[0].Selected = true;
    list.Entries()[2].Selected = true;
    const QByteArray file = list.SelectedTextFile();
    EXPECT_EQ(Utf16(file), QString::fromUtf8(cases[0].line) + QString::fromUtf8(cases[2].line));
    // The length is given because the second byte is zero and would otherwise end the literal.
    EXPECT_EQ(file.left(2), QByteArray("\"\0", 2));  // little-endian, no byte-order mark
    EXPECT_EQ(list.SelectedCount(), 2);
    // NextSelected keeps its place between calls: it skips the unmarked second entry and returns
    // null after the last marked one.
    EXPECT_EQ(list.NextSelected(), &list.Entries()[0]);
    EXPECT_EQ(list.NextSelected(), &list.Entries()[2]);
    EXPECT_EQ(list.NextSelected(), nullptr);
}

TEST(UsedMaterialCollection, AProjectWhoseSectionsAddNothingGivesAnEmptyList) {
    QTemporaryDir dir;
    TDataModuleForm store(dir.path() + "/", "U.kvo", true, WriteNewProjectRecords);
    const int32_t group = store.CreateGroupPath(TDataModuleForm::KindSectionGroup, "G", '\\');
    // A whole section that the collection reads: a shaft of one duct piece.
    TNormalSection shaft;
    shaft.Hydraulic.Type = THydraulic::Chimney;
    SectionSubType piece;
    piece.FullName = QStringLiteral("Acélcső");
    piece.CrossType = SectionSubType::Circle;
    piece.d = 0.2f;
    piece.Length = 3;
    shaft.Hydraulic.SubElements.push_back(piece);
    const int32_t id = store.CreateTableItem(TDataModuleForm::KindSection, group, "S1");
    shaft.SetNameAndId("S1", id);
    shaft.SetGroup("G", group);
    ASSERT_TRUE(shaft.SaveToProject(store));
    // The section is read back into a fresh object to show that its piece really was stored;
    // otherwise the empty list below could come from an empty section.
    TNormalSection stored;
    // FindTable has to come first, since CurrentId then gives the id of the item it found.
    ASSERT_TRUE(store.FindTable(TDataModuleForm::KindSection, group, "S1"));
    stored.SetNameAndId("S1", store.CurrentId());
    ASSERT_TRUE(stored.LoadFromProject(store));
    ASSERT_EQ(stored.Hydraulic.SubElements.size(), 1u);
    // Its element adds nothing to the list.
    TUsedMaterial list(store);
    EXPECT_TRUE(list.Entries().empty());
    EXPECT_EQ(list.SelectedCount(), 0);
}

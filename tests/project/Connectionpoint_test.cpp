// Connection points: record, XML form and the expansion of path macros.
#include "foundation/Mymemorystream.h"
#include "foundation/Vqlanguages.h"
#include "platform/Messagebox.h"
#include "project/Connectionpoint.h"
#include "testsupport.h"

#include <QDomDocument>
#include <QXmlStreamWriter>
#include <gtest/gtest.h>

namespace {
// Checks how a connection point's name expands its macros and how it survives the binary record
// and the XML form. The fixture installs short macro texts such as $P before each test, because
// the static expansion call takes no language argument. Names are stored with their macros
// unexpanded, so "A$P" comes back from a record as "A$P".
class MacroLanguage : public ::testing::Test {
protected:
    void SetUp() override {
        lang.SetTextForTest("IDS_PATHMACROID", "$P");
        lang.SetTextForTest("IDS_PARTPATHMACROID", "$R");
        lang.SetTextForTest("IDS_ITEMNAMEMACROID", "$N");
        lang.SetTextForTest("IDS_ROOMMACROID", "$H");
        lang.SetTextForTest("IDS_VERSIONERR", "version %d");
    }
    TVQLanguages lang;
};

QByteArray WrittenXml(const TConnectionPoint& p, int16_t index) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    p.WriteXML(w, index);
    return out;
}
}  // namespace

TEST_F(MacroLanguage, ExpansionReplacesEveryMacroInOrder) {
    struct Case {
        const char* name;
        const char* path;
        const char* part;
        const char* item;
        bool itemMacros;
        const char* expanded;
    };
    // With itemMacros on, the item name replaces both $N and $H, so "$R/$N/$H" gives
    // "A/Kitchen/Kitchen"; with it off, both stay in the text.
    const Case cases[] = {
        {"Roof", "HouseA", "House", "S1", true, "Roof"},
        {"$P-1", "HouseA", "", "", false, "HouseA-1"},
        {"$P$P", "HouseA", "", "", false, "HouseAHouseA"},
        {"$P", "HouseA", "", "", false, "HouseA"},
        {"x$Py", "", "", "", false, "xy"},
        {"$R/$N/$H", "AB", "A", "Kitchen", false, "A/$N/$H"},
        {"$R/$N/$H", "AB", "A", "Kitchen", true, "A/Kitchen/Kitchen"},
        // A path value holding a later step's macro is expanded by that step.
        {"$P", "$N", "", "Room", true, "Room"},
        // A value holding the very macro it replaces does not make the expansion endless.
        {"$P.$P", "$P", "", "", false, "$P.$P"},
        {"$N", "", "", "a$Nb", true, "a$Nb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TConnectionPoint::ExpandMacros(c.name, c.path, c.part, c.item, c.itemMacros), QString(c.expanded))
            << c.name;
}

TEST_F(MacroLanguage, RecordIsOneItemStringAndOnlyVersion51IsRead) {
    TConnectionPoint p;
    p.SetName("A$P");
    MyMemoryStream s;
    EXPECT_TRUE(p.SaveToStream(s));
    // The length word is low byte first and counts the closing zero: 4 for the three characters
    // "A$P" plus 00.
    EXPECT_EQ(s.Data(), Hex("0400 412450 00"));
    s.Seek(0);
    TConnectionPoint back;
    EXPECT_TRUE(back.LoadFromStream(s, 51));
    EXPECT_EQ(back.GetName(), "A$P");

    ScriptedMessageBoxes boxes;
    s.Seek(0);
    TConnectionPoint other;
    other.SetName("kept");
    EXPECT_FALSE(other.LoadFromStream(s, 52));
    EXPECT_EQ(other.GetName(), "kept");
    // The version is refused before a byte is consumed, so the stream stands where the caller left
    // it.
    EXPECT_EQ(s.Position(), 0);
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "version 52");
    EXPECT_EQ(boxes.Messages()[0].flags, 48);
}

TEST_F(MacroLanguage, XmlEscapesTheNameAndTheLastNameChildWins) {
    TConnectionPoint p;
    p.SetName("a\\b");
    // The backslash is doubled inside the element, so that a name holding a backslash and a t is
    // not read back as a tab.
    EXPECT_EQ(WrittenXml(p, 1), QByteArray(R"(<ConnectionPoint Index="1"><Name>a\\b</Name></ConnectionPoint>)"));
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(WrittenXml(p, 1)));
    TConnectionPoint back;
    back.ReadXML(doc.documentElement());
    EXPECT_EQ(back.GetName(), "a\\b");

    // After C++ unescaping the second child holds x, backslash, t, y, which the reader turns into
    // a tab.
    ASSERT_TRUE(doc.setContent(QByteArray("<ConnectionPoint><Name>first</Name><Other/><Name>x\\ty</Name></ConnectionPoint>")));
    back.ReadXML(doc.documentElement());
    EXPECT_EQ(back.GetName(), "x\ty");
    // An element without a Name child leaves the earlier name in place.
    ASSERT_TRUE(doc.setContent(QByteArray("<ConnectionPoint Index=\"0\"/>")));
    back.ReadXML(doc.documentElement());
    EXPECT_EQ(back.GetName(), "x\ty");
}

// The registry layer over the INI file: a value that exists but is empty is not a missing one, texts with
// commas, backslashes, line breaks and Hungarian letters read back whole, subkeys nest and list.
#include "platform/Exception.h"
#include "platform/Registry.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
// A fresh key below the program key for each test.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(OpenProgramKey(reg_));
        reg_.DeleteKey(Key());
        ASSERT_TRUE(reg_.OpenKey(Key(), true));
    }
    void TearDown() override {
        OpenProgramKey(reg_);
        reg_.DeleteKey(Key());
    }
    QString Key() const {
        return QStringLiteral("RegistryTest_") +
               QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    Registry reg_;
};
}  // namespace

TEST_F(RegistryTest, EmptyValueIsNotAMissingOne) {
    reg_.WriteString("Empty", "");
    EXPECT_TRUE(reg_.ValueExists("Empty"));
    EXPECT_FALSE(reg_.ValueExists("Missing"));
    EXPECT_EQ(reg_.ReadStringIfExists("Empty"), std::optional<QString>(QString()));
    EXPECT_EQ(reg_.ReadStringIfExists("Missing"), std::nullopt);
    EXPECT_EQ(reg_.ReadStringOr("Empty", "default"), "");
    EXPECT_EQ(reg_.ReadStringOr("Missing", "default"), "default");
    // A second object sees it after a flush, as another part of the program would.
    reg_.Flush();
    Registry other;
    ASSERT_TRUE(OpenProgramSubKey(other, Key()));
    EXPECT_TRUE(other.ValueExists("Empty"));
    EXPECT_EQ(other.GetValueNames(), QStringList{"Empty"});
    EXPECT_TRUE(other.DeleteValue("Empty"));
    EXPECT_FALSE(other.ValueExists("Empty"));
}

TEST_F(RegistryTest, TextsReadBackWhole) {
    const QString texts[] = {
        "100,50,640,480",
        "a, b ,c",
        "C:\\Program Files\\Tarvoni\\",
        "two\nlines\r\nand\ttab",
        QString::fromUtf8("árvíztűrő tükörfúrógép ŐŰ"),
        "@Variant(not a variant)",
        "=;#[]\"quoted\"",
        " leading and trailing ",
    };
    int i = 0;
    for (const QString& t : texts) reg_.WriteString(QStringLiteral("v%1").arg(i++), t);
    reg_.Flush();
    Registry other;
    ASSERT_TRUE(OpenProgramSubKey(other, Key()));
    i = 0;
    for (const QString& t : texts) EXPECT_EQ(other.ReadString(QStringLiteral("v%1").arg(i++)), t) << t.toStdString();
}

TEST_F(RegistryTest, HandEditedCommasStayOneString) {
    reg_.Flush();
    // Written by hand, without the quotes the INI writer would add.
    QFile file(Registry::FileName());
    ASSERT_TRUE(file.open(QIODevice::Append | QIODevice::Text));
    file.write(("\n[Software/Tarvoni/Pelmarindax/" + Key() + "/Hand]\nPosition=100,50,640,480\nNumber=12\n"
                "Broken=12x\n").toUtf8());
    file.close();
    Registry other;
    ASSERT_TRUE(OpenProgramSubKey(other, Key() + "\\Hand"));
    EXPECT_EQ(other.ReadString("Position"), "100,50,640,480");
    EXPECT_EQ(other.ReadInteger("Number"), 12);
    EXPECT_THROW(other.ReadInteger("Broken"), Exception);
    EXPECT_EQ(other.ReadIntegerOr("Broken", 7), 7);
    EXPECT_THROW(other.ReadInteger("Position"), Exception);
}

TEST_F(RegistryTest, TypedValuesAndSubkeys) {
    reg_.WriteInteger("Int", -42);
    reg_.WriteBool("Yes", true);
    reg_.WriteFloat("Float", 0.1);
    EXPECT_EQ(reg_.ReadInteger("Int"), -42);
    EXPECT_TRUE(reg_.ReadBool("Yes"));
    EXPECT_EQ(reg_.ReadFloat("Float"), 0.1);
    EXPECT_FALSE(reg_.ReadBoolOr("Missing", false));
    EXPECT_EQ(reg_.ReadIntegerOr("Missing", 3), 3);

    // Subkeys: created on opening, listed by name, relative to the open key or from the root.
    const QString base = reg_.CurrentPath();
    ASSERT_TRUE(reg_.OpenKey("FormPosition", true));
    reg_.WriteString("TMakroForm", "1,2,3,4");
    ASSERT_TRUE(reg_.OpenKey("\\" + base, false));
    ASSERT_TRUE(reg_.OpenKey("Fonts", true));  // an empty key exists as well
    ASSERT_TRUE(reg_.OpenKey("\\" + base, false));
    QStringList keys = reg_.GetKeyNames();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"Fonts", "FormPosition"}));
    EXPECT_TRUE(reg_.KeyExists("Fonts"));
    EXPECT_FALSE(reg_.KeyExists("Headers"));
    EXPECT_FALSE(reg_.OpenKey("Headers", false));
    EXPECT_EQ(reg_.CurrentPath(), base);
    EXPECT_TRUE(reg_.GetValueNames().contains("Int"));
    EXPECT_FALSE(reg_.GetValueNames().contains("TMakroForm"));

    Registry other;
    ASSERT_TRUE(OpenProgramSubKey(other, Key() + "\\FormPosition"));
    EXPECT_EQ(other.ReadString("TMakroForm"), "1,2,3,4");
    ASSERT_TRUE(OpenProgramKey(other));
    EXPECT_TRUE(other.DeleteKey(Key() + "\\FormPosition"));
    EXPECT_FALSE(other.KeyExists(Key() + "\\FormPosition"));
    EXPECT_TRUE(other.KeyExists(Key() + "\\Fonts"));
}

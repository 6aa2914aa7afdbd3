// Type-change rules: line parsing, loading into the listed rules, saving merged into an existing file, and a
// damaged line named by its number.
#include "windows/Changerules.h"

#include "foundation/Vqlanguages.h"
#include "platform/Codepage.h"
#include "platform/Exception.h"
#include "platform/Safefile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Checks how type-change rules are parsed from a line, applied to a list of rules and saved back
// to a file. Rule builds an expected rule from UTF-8 literals, and Same compares two rules by
// their Format text. The file tests write bytes into a temporary folder, load or save through the
// rule functions and compare the result byte for byte.
ChangeHydraulicsItem Rule(int kind, const char* oc, const char* on, const char* nc = "", const char* nn = "") {
    return {kind, QString::fromUtf8(oc), QString::fromUtf8(on), QString::fromUtf8(nc), QString::fromUtf8(nn)};
}
bool Same(const ChangeHydraulicsItem& a, const ChangeHydraulicsItem& b) { return a.Format() == b.Format(); }
}  // namespace

// The first four # signs split a line and the last field takes all the rest, so 3#A#B#C#D#E ends
// in D#E. From 3#A only the number survives, and an empty line gives kind 0 instead of an error.
TEST(ChangeRules, LinesParseByTheirSeparators) {
    const struct {
        const char* line;
        ChangeHydraulicsItem rule;
    } cases[] = {
        {"3#A#B#C#D#E", Rule(3, "A", "B", "C", "D#E")},
        {"3#A", Rule(3, "", "")},
        {"12#Cső#20x2#Acél#Ø 25", Rule(12, "Cső", "20x2", "Acél", "Ø 25")},
        {"", Rule(0, "", "")},
    };
    for (const auto& c : cases) {
        const ChangeHydraulicsItem r = ChangeHydraulicsItem::Parse(QString::fromUtf8(c.line));
        EXPECT_TRUE(Same(r, c.rule)) << c.line << " -> " << r.Format().toStdString();
    }
    EXPECT_THROW(ChangeHydraulicsItem::Parse("x#A#B#C#D"), Exception);
    EXPECT_EQ(Rule(3, "A", "B", "C", "D").KeyText(), "3#A#B");
    EXPECT_EQ(Rule(3, "A", "B", "C", "D").ValueText(), "C#D");
}

TEST(ChangeRules, LoadFillsListedRulesOnlySaveMergesIntoTheFile) {
    QTemporaryDir dir;
    const QString file = dir.filePath("rules.tzk");
    SafeWriteFile(file, ToCp1250("Change_Rules\r\n2#A#a#X#x\r\n5#B#b#Y#y\r\n2#A#a#Z#z\r\n"));

    std::vector<ChangeHydraulicsItem> listed = {Rule(2, "A", "a"), Rule(7, "C", "c")};
    // The count is of file lines that found a partner, not of rules changed: both 2#A#a lines
    // count, while 5#B#b is not listed and is skipped.
    EXPECT_EQ(ApplyRules(listed, ReadRuleFile(file)), 2);  // the second 2#A#a rule goes to the same listed one
    EXPECT_EQ(listed.size(), 2u);                          // nothing added
    EXPECT_EQ(listed[0].NewCode, "Z");

    listed[0].NewCode = "Q";
    listed.push_back(Rule(9, "D", "d", "N", "n#2"));
    listed.push_back(Rule(9, "E", "e"));  // no new code: not written
    SaveRuleFile(file, listed);
    // Saving gives Q to the first 2#A#a line only and keeps the repeated line and the unlisted
    // 5#B#b. The new rule goes to the end, its n#2 written without escaping.
    EXPECT_EQ(ReadWholeFile(file), ToCp1250("Change_Rules\r\n2#A#a#Q#z\r\n5#B#b#Y#y\r\n2#A#a#Z#z\r\n9#D#d#N#n#2\r\n"));

    const QString fresh = dir.filePath("new.tzk");
    SaveRuleFile(fresh, {});
    EXPECT_EQ(ReadWholeFile(fresh), QByteArray("Change_Rules\r\n"));
    // A file of another kind is refused by name when loaded, and saving over it keeps none of its lines.
    SafeWriteFile(fresh, "Something else\r\n1#a#b#c#d\r\n");
    for (const QByteArray& notRules : {QByteArray("Something else\r\n1#a#b#c#d\r\n"), QByteArray()}) {
        SafeWriteFile(fresh, notRules);
        try {
            ReadRuleFile(fresh);
            ADD_FAILURE() << "a file without its first line loaded";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains("new.tzk")) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains("Change_Rules")) << e.Message().toStdString();
        }
    }
    // The loop left the file empty, so the foreign content is put back before the save is tried on
    // it.
    SafeWriteFile(fresh, "Something else\r\n1#a#b#c#d\r\n");
    SaveRuleFile(fresh, {Rule(1, "A", "a", "N", "n")});
    EXPECT_EQ(ReadWholeFile(fresh), QByteArray("Change_Rules\r\n1#A#a#N#n\r\n"));
}

TEST(ChangeRules, ADamagedLineIsNamedAndTheFileKeptWhole) {
    TVQLanguages languages;
    languages.SetTextForTest("IDS_RULEFILELINEERROR", "Line %2 of the rule file %1 is wrong: %3");
    QTemporaryDir dir;
    const QString file = dir.filePath("bad.tzk");
    const QByteArray bytes = "Change_Rules\r\n2#A#a#X#x\r\nkettő#B#b#Y#y\r\n";
    SafeWriteFile(file, bytes);
    try {
        ReadRuleFile(file);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith("Line 3 ")) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains("bad.tzk"));
    }
    // Saving merges into the old lines and so has to read them first; the damaged line stops it
    // before anything is written.
    EXPECT_THROW(SaveRuleFile(file, {Rule(1, "A", "a", "N", "n")}), Exception);
    EXPECT_EQ(ReadWholeFile(file), bytes);  // its later rules are not lost
}

// Program options: defaults of a fresh user, the stored forms, round trip, and damaged values.
#include "app/Programoptions.h"

#include "app/Apptest.h"
#include "foundation/Base.h"
#include "foundation/Vqlanguages.h"
#include "project/Programsettings.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// Each test begins and ends with an empty registry. The TProgramOptions constructor reads the
// stored values itself, so building a new object is how the tests look at what an earlier Save or
// a direct registry write left behind.
class ProgramOptionsTest : public ::testing::Test {
protected:
    void SetUp() override { ClearRegistry(); }
    void TearDown() override { ClearRegistry(); }
};

// Hands over an open key that closes with the returned pointer. Used as a temporary, it lives to
// the end of the full expression, long enough for one read.
std::unique_ptr<Registry> OptionsKey() {
    auto reg = std::make_unique<Registry>();
    OpenProgramSubKey(*reg, QStringLiteral("ProgramOptions"));
    return reg;
}
}  // namespace

TEST_F(ProgramOptionsTest, FreshUserGetsTheDefaults) {
    TProgramOptions o;
    EXPECT_EQ(o.LeftMargin, 20);
    EXPECT_EQ(o.TopMargin, 20);
    EXPECT_EQ(o.RightMargin, 15);
    EXPECT_EQ(o.BottomMargin, 20);
    EXPECT_EQ(o.FirmaHeaderFontSize, 12);
    EXPECT_EQ(o.FirmaHeaderLogoResolution, 300);
    EXPECT_EQ(o.DialogsScaling, 100);
    EXPECT_TRUE(o.InitDate);
    EXPECT_TRUE(o.ViewProjektData);
    EXPECT_TRUE(o.ProgramSign);
    EXPECT_TRUE(o.CheckUpdate);
    EXPECT_TRUE(o.ReadNews);
    EXPECT_TRUE(o.AskForUpdateCheck);
    EXPECT_FALSE(o.UseChecksum);
    EXPECT_FALSE(o.ConvertPointNames);
    EXPECT_TRUE(o.Planer.isEmpty());
    EXPECT_EQ(o.MaintainerSequence, QStringLiteral("11211112112111"));
    // Both units start at index 0, whose factors are 1/3600 and 0.001. The round trip below picks
    // units 1 and 3, which both have the factor 1.
    EXPECT_DOUBLE_EQ(o.VolumeUnitFactor(), 1.0 / 3600.0);
    EXPECT_DOUBLE_EQ(o.PressureUnitFactor(), 0.001);
}

TEST_F(ProgramOptionsTest, SaveAndLoadRoundTripWithStoredForms) {
    TProgramOptions o;
    // Where the defaults are known, other values are used (11 for 20, 33 for 20, false for true),
    // so a value that was not stored or not read would show.
    o.Planer = {QStringLiteral("Tervező Kft."), QStringLiteral("Budapest")};
    o.InitDate = false;
    o.DefaultOptionsFile = QStringLiteral("/tmp/a,b.tqn");
    o.LeftMargin = 11;
    o.BottomMargin = 33;
    // The empty middle line must survive being joined into one string and split again.
    o.FirmaHeaderText = {QStringLiteral("Első sor"), QString(), QStringLiteral("Harmadik")};
    o.FirmaHeaderPageMode = 2;
    o.ConvertPointNames = true;
    o.VolumeUnit = 1;
    o.PressureUnit = 3;
    o.DialogsScaling = 150;
    o.CheckUpdate = false;
    o.ReadNews = false;
    o.Save();
    auto key = OptionsKey();
    Registry& reg = *key;
    EXPECT_EQ(reg.ReadString(QStringLiteral("Planer")), QStringLiteral("Tervező Kft.\r\nBudapest\r\n"));
    EXPECT_EQ(reg.ReadString(QStringLiteral("InitDate")), QStringLiteral("0"));
    // Save does not write the sequence left at its default, yet the constructor takes a stored
    // one, as the test of damaged values shows.
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("MaintainerSequence")));

    TProgramOptions back;
    EXPECT_EQ(back.Planer, o.Planer);
    EXPECT_FALSE(back.InitDate);
    EXPECT_EQ(back.DefaultOptionsFile, o.DefaultOptionsFile);
    EXPECT_EQ(back.LeftMargin, 11);
    EXPECT_EQ(back.BottomMargin, 33);
    EXPECT_EQ(back.FirmaHeaderText, o.FirmaHeaderText);
    EXPECT_EQ(back.FirmaHeaderPageMode, 2);
    EXPECT_TRUE(back.ConvertPointNames);
    EXPECT_DOUBLE_EQ(back.VolumeUnitFactor(), 1.0);
    EXPECT_DOUBLE_EQ(back.PressureUnitFactor(), 1.0);
    EXPECT_EQ(back.DialogsScaling, 150);
    EXPECT_FALSE(back.CheckUpdate);
    EXPECT_FALSE(back.AskForUpdateCheck);  // the value exists now
    EXPECT_FALSE(back.ReadNews);
    // The values that lower layers read are handed to them.
    EXPECT_EQ(ProjectProgramSettings().Planer, o.Planer);
    EXPECT_FALSE(ProjectProgramSettings().InitDate);
    EXPECT_EQ(ProjectProgramSettings().DefaultOptionsFile, o.DefaultOptionsFile);
    EXPECT_TRUE(ConvertPointNamesOption());
    EXPECT_EQ(DialogsScalingOption(), 150);
    // Built while the values are still stored, so it starts with them. Load after the clearing
    // must put the defaults back in place of the missing values and hand them on to the lower
    // layers again.
    TProgramOptions defaults;
    ClearRegistry();
    defaults.Load();
    EXPECT_FALSE(ConvertPointNamesOption());
    EXPECT_EQ(DialogsScalingOption(), 100);
}

TEST_F(ProgramOptionsTest, DamagedOrMissingValuesTakeTheirDefaults) {
    {
        // The block closes the key before the options are built from it.
        auto key = OptionsKey();
        Registry& reg = *key;
        // Text that is no number gives the default 20. Unit indexes out of range and a scaling of
        // 0 also fall back to the default, while margins, font size and resolution are clamped to
        // their limits.
        reg.WriteString(QStringLiteral("LeftMargin"), QStringLiteral("abc"));
        reg.WriteInteger(QStringLiteral("VolumeUnit"), 7);    // no such unit
        reg.WriteInteger(QStringLiteral("PressureUnit"), -1);
        reg.WriteInteger(QStringLiteral("DialogsScaling"), 0);
        reg.WriteBool(QStringLiteral("CheckUpdate"), false);  // ReadNews missing: follows CheckUpdate
        // Differs from the default in both length and digits, and is still taken as it stands.
        reg.WriteString(QStringLiteral("MaintainerSequence"), QStringLiteral("00112233"));
        // Out of range: clamped to the nearest allowed value.
        reg.WriteInteger(QStringLiteral("TopMargin"), 5000);
        reg.WriteInteger(QStringLiteral("RightMargin"), -3);
        reg.WriteInteger(QStringLiteral("FirmaHeaderFontSize"), 1000);
        reg.WriteInteger(QStringLiteral("FirmaHeaderLogoResolution"), 1);
    }
    TProgramOptions o;
    EXPECT_EQ(o.LeftMargin, 20);
    EXPECT_EQ(o.TopMargin, ProgramOptionLimits::MarginMax);
    EXPECT_EQ(o.RightMargin, ProgramOptionLimits::MarginMin);
    EXPECT_EQ(o.FirmaHeaderFontSize, ProgramOptionLimits::FontSizeMax);
    EXPECT_EQ(o.FirmaHeaderLogoResolution, ProgramOptionLimits::ResolutionMin);
    EXPECT_EQ(o.VolumeUnit, 0);
    EXPECT_EQ(o.PressureUnit, 0);
    EXPECT_EQ(o.DialogsScaling, 100);
    EXPECT_FALSE(o.CheckUpdate);
    EXPECT_FALSE(o.ReadNews);
    // The question is tied to CheckUpdate being absent from the registry; a stored false is
    // already an answer.
    EXPECT_FALSE(o.AskForUpdateCheck);
    EXPECT_EQ(o.MaintainerSequence, QStringLiteral("00112233"));
    o.VolumeUnit = 9;  // set out of range by a caller: the first unit's factor, never past the table
    EXPECT_DOUBLE_EQ(o.VolumeUnitFactor(), 1.0 / 3600.0);
}

TEST_F(ProgramOptionsTest, LanguagesAreChosenAndWrittenBack) {
    // Must exist before the options: their constructor sets the languages on this object without
    // being passed it.
    TVQLanguages languages;
    QDomDocument doc;
    languages.PackedOnlyForInterface = false;
    languages.LoadLanguages(doc, QStringLiteral(VISTREL_BINARY_DIR "/languages/*.xm?"));
    ASSERT_GE(languages.Languages.size(), 2u);
    {
        TProgramOptions o;  // fresh user: Magyar, printing language the same
        EXPECT_EQ(languages.GetLanguage(), QStringLiteral("Magyar"));
        EXPECT_EQ(languages.GetSecondLanguage(), QStringLiteral("Magyar"));
        // The language is changed on the languages object and not in the options; Save asks for
        // the current one. The printing language does not follow.
        languages.SetLanguage(QStringLiteral("English"));
        o.Save();
    }
    EXPECT_EQ(OptionsKey()->ReadString(QStringLiteral("LanguageID")), QStringLiteral("English"));
    EXPECT_EQ(OptionsKey()->ReadString(QStringLiteral("PrintingLanguageID")), QStringLiteral("Magyar"));
    // Set back to Magyar so that only the next constructor can bring English back.
    languages.SetLanguage(QStringLiteral("Magyar"));
    TProgramOptions again;
    EXPECT_EQ(languages.GetLanguage(), QStringLiteral("English"));
    EXPECT_EQ(languages.GetSecondLanguage(), QStringLiteral("Magyar"));
}

// A line break ends a line and does not begin another: "a\r\nb\r\n" is two lines. So empty text is
// an empty list, but a lone break is a list with one empty line, and the two stay distinct. A bare
// line feed also separates.
TEST(StoredLines, SplitAndJoin) {
    EXPECT_EQ(SplitStoredLines(QString()), QStringList());
    EXPECT_EQ(SplitStoredLines(QStringLiteral("a\r\nb\r\n")), (QStringList{"a", "b"}));
    EXPECT_EQ(SplitStoredLines(QStringLiteral("a\nb")), (QStringList{"a", "b"}));
    EXPECT_EQ(SplitStoredLines(QStringLiteral("\r\n")), (QStringList{""}));
    EXPECT_EQ(JoinStoredLines({"a", "", "b"}), QStringLiteral("a\r\n\r\nb\r\n"));
}

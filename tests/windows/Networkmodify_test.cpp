// The network settings dialog: the pressure in the user's unit, the connection point's name as typed, the
// excluded points, and refused input that leaves the network as it was.
#include "windows/Networkmodify.h"

#include "app/Apptest.h"
#include "calc/Network.h"
#include "foundation/Vqlanguages.h"
#include "platform/Messagebox.h"
#include "project/Programsettings.h"

#include <QDomDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <gtest/gtest.h>

namespace {
// Checks that the network settings dialog shows the network's values and writes them back only
// when OK accepts the input. The fixture loads the language files, as labels and messages come
// from them, and prepares a network with a pressure of 250, a named connection point and two
// excluded names. The pressure unit is a program-wide setting: it is set before a form is built
// and put back to 0 after each test.
class NetworkModifyTest : public ::testing::Test {
protected:
    void SetUp() override {
        languages.PackedOnlyForInterface = false;
        languages.LoadLanguages(doc, QStringLiteral(VISTREL_BINARY_DIR "/languages/*.xm?"));
        languages.SetLanguage(QStringLiteral("Magyar"));
        network.ConnectionPoints[0].SetName(QStringLiteral("Külső"));
        network.PressureOrigin1 = 250;
        network.ExcludedNames = {QStringLiteral("A"), QStringLiteral("B")};
    }
    void TearDown() override { ProjectProgramSettings().PressureUnit = 0; }
    QDomDocument doc;
    TVQLanguages languages;
    TNetwork network;
    ScriptedMessageBoxes boxes;
};

TEST_F(NetworkModifyTest, PressureInTheChosenUnitAndNamesAsTyped) {
    struct Case {
        short unit;
        const char* shown;
        const char* typed;
        float stored;
        const char* label;
    };
    // The network keeps pascals whatever unit is shown, so 250 appears as 0.25 kPa or 0.0025 bar.
    // Each typed text comes to 300: 0,3 times 1000 with a decimal comma, 2*150 worked out as an
    // expression, and 0.003 times 100000.
    const Case cases[] = {{0, "0.25", "0,3", 300, "kPa"}, {3, "250", "2*150", 300, "Pa"}, {2, "0.0025", "0.003", 300, "bar"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ProjectProgramSettings().PressureUnit = c.unit;
        // The case before left 300 here, so the starting value is set again.
        network.PressureOrigin1 = 250;
        TNetworkModifyForm form(nullptr, &network);
        // The shown decimal sign may be a comma or a point, and the check accepts both.
        EXPECT_EQ(form.PressureOrigin->text().replace(',', '.'), QString::fromLatin1(c.shown));
        EXPECT_EQ(form.PressureUnit->text(), QString::fromLatin1(c.label));
        EXPECT_EQ(form.DisabledPointNames->count(), 2);
        form.PressureOrigin->setText(QString::fromLatin1(c.typed));
        form.PointName->setText(QStringLiteral("  Udvar"));
        form.OKClick();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_FLOAT_EQ(network.PressureOrigin1, c.stored);
        EXPECT_EQ(network.ConnectionPoints[0].GetName(), QStringLiteral("  Udvar"));
    }
}

TEST_F(NetworkModifyTest, RefusedInputKeepsTheDialogOpenAndTheNetworkUnchanged) {
    TNetworkModifyForm form(nullptr, &network);
    EXPECT_FALSE(form.DeleteDisabledPoint->isEnabled());
    form.DeleteDisabledPointClick();  // nothing selected: nothing removed
    EXPECT_EQ(form.DisabledPointNames->count(), 2);
    form.DisabledPointNames->setCurrentRow(0);
    EXPECT_TRUE(form.DeleteDisabledPoint->isEnabled());
    // Takes A out of the dialog's list only; the network's own names wait for an accepted OK.
    form.DeleteDisabledPoint->click();
    EXPECT_EQ(form.DisabledPointNames->count(), 1);

    // A unit typed after the number is refused, with a message in the status bar and no message
    // box.
    form.PressureOrigin->setText(QStringLiteral("12 Pa"));
    form.OKClick();
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_FALSE(form.StatusBar->currentMessage().isEmpty());
    EXPECT_EQ(network.ExcludedNames.size(), 2);  // nothing taken over yet
    EXPECT_FLOAT_EQ(network.PressureOrigin1, 250);

    form.PressureOrigin->setText(QStringLiteral("0.1"));
    form.PointName->setText(QStringLiteral("   "));
    form.OKClick();
    EXPECT_NE(form.result(), QDialog::Accepted);
    // Only the blank name raised a box, which is why the count is one after two refusals.
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, LangText(QStringLiteral("IDS_NETWORKNAMEERROR")));
    EXPECT_EQ(network.ConnectionPoints[0].GetName(), QStringLiteral("Külső"));

    form.PointName->setText(QStringLiteral("Külső"));
    form.OKClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The removal of A was held in the dialog through both refusals and reaches the network only
    // now.
    EXPECT_EQ(network.ExcludedNames, QStringList{QStringLiteral("B")});
    // The unit is kPa here, so the typed 0.1 is stored as 100.
    EXPECT_FLOAT_EQ(network.PressureOrigin1, 100);
}
}  // namespace

// Numeric input from controls: the focus moves to the control with the bad entry.
#include "foundation/Vqlanguages.h"
#include "foundation/ui/Controlvalue.h"
#include "platform/Exception.h"

#include <QComboBox>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

// Controls are read as expressions with a decimal comma: "2*3,5+1" is 2*3.5+1 = 8 and "1,5" is
// 1.5. Good entries leave the focus where it was, while a bad one moves it to its own control
// before the exception reaches the caller.
TEST(Controlvalue, BadEntryTakesTheFocus) {
    TVQLanguages languages;
    languages.SetTextForTest("IDS_EXPRESSIONERROR", "EXPR:");
    QWidget dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* good = new QLineEdit(QStringLiteral("2*3,5+1"), &dialog);
    auto* bad = new QLineEdit(QStringLiteral("x"), &dialog);
    auto* combo = new QComboBox(&dialog);
    combo->setEditable(true);
    combo->setEditText(QStringLiteral("1,5"));
    layout->addWidget(good);
    layout->addWidget(bad);
    layout->addWidget(combo);
    good->setFocus();

    EXPECT_EQ(ControlToValue(good, 0), 8.0f);
    EXPECT_EQ(ComboToValue(combo, 1), 1.5f);
    // focusWidget() works on a dialog that was never shown.
    EXPECT_EQ(dialog.focusWidget(), good);
    try {
        ControlToValue(bad, 0);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        // The message is the language text followed by the rejected entry.
        EXPECT_EQ(e.Message(), QStringLiteral("EXPR:x"));
    }
    EXPECT_EQ(dialog.focusWidget(), bad);
}

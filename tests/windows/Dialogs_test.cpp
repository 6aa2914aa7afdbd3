// The name dialog and the overwrite question with its remembered answers.
#include "windows/Newansistring.h"
#include "windows/Overwrite.h"

#include "app/Apptest.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

// Drives two small dialogs without a user. The name form is worked directly through its widgets
// and OKClick, and hands the trimmed text to the caller's string on acceptance. The overwrite
// question is modal, so its click is registered with WhenModal before the call that opens it. Its
// "for all" answers outlive a call, which is why that test starts with a reset.
TEST(NewAnsiStringForm, EnablingFollowsTrimmedTextAndTheList) {
    const QStringList names = {"Alpha", "Beta"};
    QString text = "Alpha";
    TNewAnsiStringForm form(nullptr, &names, &text, "Új név");
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Új név"));
    EXPECT_TRUE(form.OK->isEnabled());  // the unchanged own name is allowed
    struct Step {
        const char* typed;
        bool enabled;
    };
    // The list is compared after trimming and with exact letter case: " Beta\t" is refused like
    // Beta, but beta passes. Alpha is listed too, yet stays allowed as the starting text.
    const Step steps[] = {{"Beta", false}, {" Beta\t", false}, {"beta", true}, {"  ", false},
                          {"Alpha", true}, {"Gamma", true},    {"", false}};
    for (const Step& s : steps) {
        form.Name->setText(QString::fromUtf8(s.typed));
        EXPECT_EQ(form.OK->isEnabled(), s.enabled) << s.typed;
    }
    form.Name->setText("  Gamma \n");
    form.OKClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(text, QStringLiteral("Gamma"));
}

TEST(NewAnsiStringForm, WithoutListOnlyEmptinessCountsAndOkOnBlanksDoesNothing) {
    QString text;
    TNewAnsiStringForm form(nullptr, nullptr, &text, "Név");
    EXPECT_FALSE(form.OK->isEnabled());
    form.Name->setText("x");
    EXPECT_TRUE(form.OK->isEnabled());
    form.Name->setText(" ");
    // A direct call gets past the disabled button, so OKClick has to check for blanks itself.
    form.OKClick();
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_TRUE(text.isEmpty());
}

TEST(Overwrite, MessageFilling) {
    EXPECT_EQ(FillOverwriteMessage("A %s B %s C", "1", "2"), QStringLiteral("A 1 B 2 C"));
    EXPECT_EQ(FillOverwriteMessage("no marks", "1", "2"), QStringLiteral("no marks"));
    // The marks are filled one after the other: the first gives "x%sy then %s", and the second
    // value then goes into the mark that the first one brought along.
    EXPECT_EQ(FillOverwriteMessage("%s then %s", "x%sy", "2"), QStringLiteral("x2y then %s"));
}

namespace {
// Call this before the question opens. The callback keeps only the pointer, so button must outlive
// the dialog; a literal does.
void Press(const char* button) {
    WhenModal([button](QWidget* w) {
        if (auto* b = w->findChild<QPushButton*>(QLatin1String(button))) b->click();
    });
}
}  // namespace

TEST(Overwrite, ForAllAnswersAreRememberedPerCategoryUntilReset) {
    ResetOverwriteAnswers();
    QString shown;
    WhenModal([&](QWidget* w) {
        shown = w->findChild<QLabel*>("Label")->text();
        w->findChild<QPushButton*>("YesForAll")->click();
    });
    EXPECT_TRUE(AskOverwrite(nullptr, "a", "b", "%s exists in %s", 0));
    EXPECT_EQ(shown, QStringLiteral("a exists in b"));
    EXPECT_TRUE(AskOverwrite(nullptr, "a", "b", "%s", 0));  // no dialog: remembered
    Press("No");
    EXPECT_FALSE(AskOverwrite(nullptr, "a", "b", "%s", 1));  // category 1 still asks
    // The plain No above was not remembered, so category 1 opens a dialog once more; the call
    // after it is answered from memory.
    Press("NoForAll");
    EXPECT_FALSE(AskOverwrite(nullptr, "a", "b", "%s", 1));
    EXPECT_FALSE(AskOverwrite(nullptr, "a", "b", "%s", 1));
    ResetOverwriteAnswers();
    Press("Yes");
    EXPECT_TRUE(AskOverwrite(nullptr, "a", "b", "%s", 0));
    Press("No");
    EXPECT_FALSE(AskOverwrite(nullptr, "a", "b", "%s", 0));
}

TEST(NameDialogs, AreWideEnoughForTheirWholeCaption) {
    for (const QString& caption : {QString::fromUtf8("Üzemállapot neve"), QString::fromUtf8("Üzemállapot átnevezése: Téli üzem")}) {
        QString text;
        TNewAnsiStringForm form(nullptr, nullptr, &text, caption);
        QFont bold = form.font();
        bold.setBold(true);
        EXPECT_GE(form.minimumWidth(), QFontMetrics(bold).horizontalAdvance(caption) + 100) << caption.toStdString();
        // Shrinking the form to its contents must not take it below the width the caption needs.
        form.adjustSize();
        EXPECT_GE(form.width(), form.minimumWidth());
    }
}

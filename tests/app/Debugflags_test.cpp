// Debug-flag text: lookup, parsing, composing, and the debug window's check list.
#include "app/Debugflags.h"

#include <QListWidget>
#include <gtest/gtest.h>

TEST(DebugFlags, LookupFollowsTheTextRules) {
    struct Case {
        const char* text;
        const char* name;
        bool on;
        bool found;
    };
    const Case cases[] = {
        {"Start=1;", "Start", true, true},
        {"Start=0;", "Start", false, true},
        {"Start=1", "Start", true, true},       // last entry without ";"
        {" Start = 1 ;", "Start", true, true},  // blanks around names and values
        {"Start=2;", "Start", false, true},     // only "1" is on
        {"Start=11;", "Start", false, true},
        {"start=1;", "Start", false, false},    // names compare exactly
        {";;Start=1;;", "Start", true, true},   // empty entries are skipped
        {"Start=1;Start=0;", "Start", true, true},  // the first entry decides
        {"Start;Build=1", "Start", false, true},    // an entry without "=" is off
        {"Build=1;", "Start", false, false},
        {"", "Start", false, false},
    };
    for (const Case& c : cases) {
        bool found = false;
        EXPECT_EQ(DebugFlagValue(QString::fromUtf8(c.text), QString::fromUtf8(c.name), &found), c.on) << c.text;
        EXPECT_EQ(found, c.found) << c.text;
    }
}

TEST(DebugFlags, ParseAndComposeRoundTrip) {
    const QList<DebugFlagEntry> entries = ParseDebugFlags(QStringLiteral(" Start=1;;Matrix = 0;=1;Build=1"));
    ASSERT_EQ(entries.size(), 3);  // the entry without a name is left out
    EXPECT_EQ(entries[0].name, QStringLiteral("Start"));
    EXPECT_TRUE(entries[0].on);
    EXPECT_EQ(entries[1].name, QStringLiteral("Matrix"));
    EXPECT_FALSE(entries[1].on);
    EXPECT_EQ(ComposeDebugFlags(entries), QStringLiteral("Start=1;Matrix=0;Build=1;"));
}

TEST(DebugForm, FillingDoesNotCountAsTickingButTheUserDoes) {
    TDebugForm form(nullptr);
    QStringList changed;
    QObject::connect(&form, &TDebugForm::FlagsChanged, [&](const QString& text) { changed << text; });
    form.SetFlags(QStringLiteral("Start=1;TestMenuItem=0;Iteration=1"));
    EXPECT_EQ(changed.count(), 0);
    QListWidget* list = form.FlagsList();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
    // Unticking every flag stores "=0" for all of them.
    list->item(0)->setCheckState(Qt::Unchecked);
    list->item(2)->setCheckState(Qt::Unchecked);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.last(), QStringLiteral("Start=0;TestMenuItem=0;Iteration=0;"));
    form.AddMessage(QStringLiteral("line 1"));
    form.AddMessage(QStringLiteral("line 2"));
    EXPECT_EQ(form.MessagesText(), QStringLiteral("line 1\nline 2"));
}

// The numbered name keys of the spanning tree: numbers in first-added order, lookups, and a table that grows
// past its reserve without losing a key.
#include "calc/Namekeynumbers.h"

#include <gtest/gtest.h>

TEST(NameKeyNumbers, KeysAreNumberedInTheOrderFirstAddedAndFoundByTheirText) {
    TNameKeyNumbers numbers;
    EXPECT_EQ(numbers.Find(u"A"), 0);
    const QString whole = QStringLiteral("Room 1");
    EXPECT_EQ(numbers.Add(u"B"), 1);
    EXPECT_EQ(numbers.Add(whole, &whole), 2);
    EXPECT_EQ(numbers.Add(QStringView(u"xB").sliced(1)), 1);  // the same text from another string
    EXPECT_EQ(numbers.Add(u""), 3);
    EXPECT_EQ(numbers.Count(), 3);
    EXPECT_EQ(numbers.Key(2), whole);
    EXPECT_EQ(numbers.Key(2).constData(), whole.constData());  // shared, not copied
    EXPECT_EQ(numbers.Find(u"Room 1"), 2);
    EXPECT_EQ(numbers.Find(u""), 3);
    EXPECT_EQ(numbers.Find(u"b"), 0);
    numbers.Clear();
    EXPECT_EQ(numbers.Count(), 0);
    EXPECT_EQ(numbers.Find(u"B"), 0);
}

TEST(NameKeyNumbers, GrowingBeyondTheReserveKeepsEveryNumber) {
    TNameKeyNumbers numbers;
    numbers.Reserve(4);
    const int count = 5000;
    for (int i = 0; i < count; ++i) ASSERT_EQ(numbers.Add(QString::number(i)), i + 1);
    for (int i = 0; i < count; ++i) ASSERT_EQ(numbers.Add(QString::number(i)), i + 1);  // no second number
    EXPECT_EQ(numbers.Count(), count);
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(numbers.Find(QString::number(i)), i + 1) << i;
        ASSERT_EQ(numbers.Key(i + 1), QString::number(i));
    }
    EXPECT_EQ(numbers.Find(QString::number(count)), 0);
}

// Record framing and item strings, byte for byte.
#include "foundation/Mymemorystream.h"
#include "foundation/Vqlanguages.h"
#include "platform/Exception.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace {
QByteArray Written(const std::function<void(MyMemoryStream&)>& write) {
    MyMemoryStream s;
    write(s);
    return s.Data();
}
}  // namespace

TEST(Records, ItemStringsAreByteExact) {
    struct Case {
        QString text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {QStringLiteral("abc"), Hex("0400 616263 00")},
        {QString(), Hex("0100 00")},
        {QString::fromUtf8("\xC3\xA9"), Hex("0300 C3A9 00")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Written([&](MyMemoryStream& s) { WriteItemString(s, c.text); }), c.bytes) << c.text.toStdString();
        MyMemoryStream r(c.bytes);
        QString back;
        ReadItemString(r, back);
        EXPECT_EQ(back, c.text);
        EXPECT_TRUE(r.AtEnd());
    }
}

TEST(Records, LegacyFlagReadsCodePage1250) {
    MyMemoryStream r(Hex("0300 C3A9 00"));
    r.SetAnsiStrings(true);
    QString back;
    ReadItemString(r, back);
    EXPECT_EQ(back, QString::fromUtf8("\xC4\x82\xC2\xA9"));  // Ă and © in code page 1250
}

TEST(Records, LongTextsAreCutAtAWholeCharacter) {
    const QString exact(2047, QLatin1Char('x'));
    const QByteArray w = Written([&](MyMemoryStream& s) { WriteItemString(s, exact); });
    EXPECT_EQ(w.left(2), Hex("0008"));  // 2048
    // 2046 ASCII bytes and a two-byte letter do not fit: the letter is dropped, not split.
    const QString over = QString(2046, QLatin1Char('x')) + QString::fromUtf8("\xC3\xA9");
    MyMemoryStream s;
    WriteItemString(s, over);
    s.Seek(0);
    QString back;
    ReadItemString(s, back);
    EXPECT_EQ(back, QString(2046, QLatin1Char('x')));
}

TEST(Records, ChunksAreBackPatched) {
    EXPECT_EQ(Written([](MyMemoryStream& s) { EndChunk(s, BeginChunk(s, 7)); }), Hex("0700 0000"));
    EXPECT_EQ(Written([](MyMemoryStream& s) {
                  const int p = BeginChunk(s, 2);
                  WriteLong(s, int32_t(0x01020304));
                  EndChunk(s, p);
                  WriteShort(s, -1);
              }),
              Hex("0200 0400 04030201 FFFF"));
}

TEST(Records, StringListsAreOneItemString) {
    const QByteArray bytes = Hex("0700 610D0A620D0A 00");
    EXPECT_EQ(Written([](MyMemoryStream& s) { WriteStringList(s, {"a", "b"}); }), bytes);
    MyMemoryStream r(bytes);
    QStringList back;
    ReadStringList(r, back);
    EXPECT_EQ(back, QStringList({"a", "b"}));
}

TEST(Records, ReadingAtTheEndRaisesTheDataReadError) {
    TVQLanguages lang;
    lang.SetTextForTest("IDS_DATAREADERROR", "read error");
    MyMemoryStream empty;
    int16_t v = 0;
    try {
        ReadShort(empty, v);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("read error"));
    }
    MyMemoryStream one(Hex("05"));
    EXPECT_NO_THROW(ReadShort(one, v));
    EXPECT_EQ(v & 0xFF, 5);
    // Negative and oversized counts are refused instead of read wildly.
    for (const char* bad : {"FFFF 00", "0108 00"}) {
        MyMemoryStream r(Hex(bad));
        QString t;
        EXPECT_THROW(ReadItemString(r, t), Exception) << bad;
    }
}

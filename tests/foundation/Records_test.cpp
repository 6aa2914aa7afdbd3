// Record framing and item strings, byte for byte.
#include "foundation/Chunkreader.h"
#include "foundation/Mymemorystream.h"
#include "foundation/Vqlanguages.h"
#include "platform/Exception.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <memory>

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

TEST(Records, LegacyFlagLeavesOtherValuesAlone) {
    // Shorts, longs, chunks and 8-bit strings read the same with or without the legacy-text flag; 8-bit
    // strings keep their bytes unconverted.
    const QByteArray bytes = Hex("0300 0600 E9F5 0000803F 0200 E900");
    for (bool legacy : {false, true}) {
        MyMemoryStream r(bytes);
        r.SetAnsiStrings(legacy);
        int16_t tag = 0, length = 0;
        ReadShort(r, tag);
        ReadShort(r, length);
        EXPECT_EQ(tag, 3);
        EXPECT_EQ(length, 6);
        int16_t raw = 0;
        ReadShort(r, raw);
        EXPECT_EQ(uint16_t(raw), 0xF5E9);
        float f = 0;
        ReadLong(r, f);
        EXPECT_EQ(f, 1.0f);
        QByteArray ansi;
        ReadAnsiItemString(r, ansi);
        EXPECT_EQ(ansi, QByteArray("\xE9"));
        EXPECT_TRUE(r.AtEnd());
    }
    EXPECT_EQ(Written([](MyMemoryStream& s) { WriteAnsiItemString(s, QByteArray("\xE9")); }), Hex("0200 E900"));
    EXPECT_EQ(Written([](MyMemoryStream& s) { WriteLong(s, 1.0f); }), Hex("0000803F"));
}

TEST(Records, NestedChunksAndShortReads) {
    // Each chunk patches its own placeholder.
    EXPECT_EQ(Written([](MyMemoryStream& s) {
                  const int outer = BeginChunk(s, 1);
                  WriteShort(s, 5);
                  const int inner = BeginChunk(s, 2);
                  WriteShort(s, 6);
                  EndChunk(s, inner);
                  EndChunk(s, outer);
                  WriteShort(s, 0);
              }),
              Hex("0100 0800 0500 0200 0200 0600 0000"));
    // A long that begins before the end keeps the target bytes that are not there.
    MyMemoryStream two(Hex("1122"));
    int32_t v = int32_t(0xAABBCCDD);
    ReadLong(two, v);
    EXPECT_EQ(uint32_t(v), 0xAABB2211u);
    EXPECT_THROW(ReadLong(two, v), Exception);
    // A count of 0 is the empty text; a count past the end reads what is there and no more.
    const std::pair<const char*, QString> counts[] = {{"0000", QString()}, {"0A00 6162", QStringLiteral("ab")}};
    for (const auto& [stored, text] : counts) {
        MyMemoryStream r(Hex(stored));
        QString t = "old";
        ReadItemString(r, t);
        EXPECT_EQ(t, text) << stored;
        EXPECT_TRUE(r.AtEnd());
    }
    MyMemoryStream negative(Hex("FEFF 00"));
    QByteArray ansi;
    EXPECT_THROW(ReadAnsiItemString(negative, ansi), Exception);
    // A text of exactly 2047 UTF-8 bytes (with two-byte letters) reads back unchanged.
    const QString exact = QString(1023, QChar(0xE9)) + QLatin1Char('x');
    MyMemoryStream s;
    WriteItemString(s, exact);
    EXPECT_EQ(s.Size(), 2 + 2048);
    s.Seek(0);
    QString back;
    ReadItemString(s, back);
    EXPECT_EQ(back, exact);
}

TEST(Records, AChunkPayloadReadsTheRecordInPlaceButWhatItHandsOutIsItsOwn) {
    auto record = std::make_unique<MyMemoryStream>(Hex("0300 0400 4142 4344 0100 0000"));
    record->SetAnsiStrings(true);
    ASSERT_EQ(ReadChunkTag(*record), 3);
    MyMemoryStream payload = TakeChunkPayload(*record, ReadChunkLength(*record));
    EXPECT_TRUE(payload.AnsiStrings());
    EXPECT_EQ(payload.Size(), 4);
    EXPECT_EQ(ReadChunkTag(*record), 1);  // the record moved past the payload

    // Writing into the payload leaves the record as it was.
    payload.Seek(0);
    WriteShort(payload, 0x7A7A);
    EXPECT_EQ(record->Data().mid(4, 4), QByteArray("ABCD"));

    // Bytes taken from a payload, even all of them, outlive the record.
    MyMemoryStream again(record->Data());
    ReadChunkTag(again);
    MyMemoryStream view = TakeChunkPayload(again, ReadChunkLength(again));
    const QByteArray all = view.ReadBytes(-1);
    record.reset();
    again = MyMemoryStream();
    EXPECT_EQ(all, QByteArray("ABCD"));
    // A chunk of length 0 is an empty payload.
    MyMemoryStream empty(Hex("0500 0000"));
    ReadChunkTag(empty);
    EXPECT_EQ(TakeChunkPayload(empty, ReadChunkLength(empty)).Size(), 0);
}

TEST(Records, PooledItemStringsReadAsDecodedOnesAndEqualBytesShareOneText) {
    // Every stored form reads through the pool as it reads without one: a two-byte letter, bytes that are
    // no UTF-8, a NUL before the count's end, a count past the end of the stream.
    const char* const stored[] = {"0400 616263 00", "0300 C3A9 00", "0300 FF41 00", "0500 6100 6263 00",
                                  "0A00 6162", "0100 00", "0000"};
    ItemStringPool pool;
    for (int round = 0; round < 2; ++round) {  // the second round finds every text in the pool
        for (const char* bytes : stored) {
            MyMemoryStream plain(Hex(bytes)), pooled(Hex(bytes));
            pooled.SetStringPool(&pool);
            QString expected = "old", text = "old";
            ReadItemString(plain, expected);
            ReadItemString(pooled, text);
            EXPECT_EQ(text, expected) << bytes;
            EXPECT_FALSE(text.isNull() || expected.isNull()) << bytes;  // an empty text is empty, not null
            EXPECT_EQ(pooled.Position(), plain.Position()) << bytes;
        }
    }
    // Equal bytes give one shared text, also read from a chunk cut out of the stream; other bytes of the
    // same length give their own.
    MyMemoryStream record(Hex("0400 4F757400 0100 0600 0400 4F757400 0400 4F757600"));
    record.SetStringPool(&pool);
    QString first, second, other;
    ReadItemString(record, first);
    ReadChunkTag(record);
    MyMemoryStream chunk = TakeChunkPayload(record, ReadChunkLength(record));
    ReadItemString(chunk, second);
    ReadItemString(record, other);
    EXPECT_EQ(second, QStringLiteral("Out"));
    EXPECT_EQ(second.constData(), first.constData());
    EXPECT_EQ(other, QStringLiteral("Ouv"));
    // A text taken from the pool is the reader's own: changing it changes no other.
    second[0] = QLatin1Char('X');
    EXPECT_EQ(first, QStringLiteral("Out"));
    // Damaged counts are refused as without a pool; legacy texts are decoded from code page 1250.
    for (const char* bad : {"FFFF 00", "0108 00"}) {
        MyMemoryStream r(Hex(bad));
        r.SetStringPool(&pool);
        QString t;
        EXPECT_THROW(ReadItemString(r, t), Exception) << bad;
    }
    MyMemoryStream legacy(Hex("0300 C3A9 00"));
    legacy.SetAnsiStrings(true);
    legacy.SetStringPool(&pool);
    QString t;
    ReadItemString(legacy, t);
    EXPECT_EQ(t, QString::fromUtf8("\xC4\x82\xC2\xA9"));
}

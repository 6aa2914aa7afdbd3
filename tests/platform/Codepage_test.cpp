// Code page 1250: the Hungarian letters byte for byte and back, the whole table against the system's
// converter where one is available, and characters outside the code page.
#include "platform/Codepage.h"
#include "testsupport.h"

#include <QStringDecoder>
#include <gtest/gtest.h>

TEST(Codepage, HungarianLettersRoundTrip) {
    const QString letters = QString::fromUtf8("áéíóöőúüű ÁÉÍÓÖŐÚÜŰ");
    const QByteArray bytes = Hex("E1E9EDF3F6F5FAFCFB 20 C1C9CDD3D6D5DADCDB");
    EXPECT_EQ(ToCp1250(letters), bytes);
    EXPECT_EQ(FromCp1250(bytes), letters);
    EXPECT_TRUE(FitsCp1250(letters));
    // ő and ű are not the Latin-1 letters at those bytes (õ, û).
    EXPECT_EQ(FromCp1250(Hex("F5FB")), QString::fromUtf8("őű"));
}

TEST(Codepage, OutsideTheCodePage) {
    const QString text = QString::fromUtf8("a€ž→日");
    EXPECT_FALSE(FitsCp1250(text));
    EXPECT_EQ(ToCp1250(text), Hex("61 80 9E 3F 3F"));
    EXPECT_EQ(FromCp1250(Hex("81")), QString(QChar(0xFFFD)));  // an undefined byte
}

TEST(Codepage, TableMatchesTheSystemConverter) {
    QStringDecoder decoder("windows-1250");
    if (!decoder.isValid()) GTEST_SKIP() << "no windows-1250 converter in this Qt";
    for (int b = 0; b < 256; ++b) {
        if (b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98) continue;  // undefined bytes
        const QByteArray one(1, char(b));
        EXPECT_EQ(FromCp1250(one), QString(decoder.decode(one))) << "byte " << b;
        EXPECT_EQ(ToCp1250(FromCp1250(one)), one) << "byte " << b;
    }
}

// RC4 against the published test vectors, and the key stream running on across calls and streams.
#include "foundation/Rc4.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace {
// Each call sets up a fresh key state, so its output starts at the beginning of the key stream.
// The data comes in by value, so the caller's array stays unchanged although the cipher works in
// place.
QByteArray Crypt(const QByteArray& key, QByteArray data) {
    rc4_key k;
    Rc4SetKey(k, reinterpret_cast<const uint8_t*>(key.constData()), int(key.size()));
    Rc4Crypt(k, reinterpret_cast<uint8_t*>(data.data()), data.size());
    return data;
}
}  // namespace

TEST(Rc4, PublishedVectors) {
    struct Case {
        QByteArray key, plain, cipher;
    };
    const Case cases[] = {
        {"Key", "Plaintext", Hex("BBF316E8D940AF0AD3")},
        {"Wiki", "pedia", Hex("1021BF0420")},
        {"Secret", "Attack at dawn", Hex("459448701A190F4FA514250A38D4")},
        // 40-bit key 0102030405: the first 16 key-stream bytes (plain text of zeros).
        {Hex("0102030405"), QByteArray(16, '\0'), Hex("b2396305f03dc027ccc3524a0a1118a8")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Crypt(c.key, c.plain), c.cipher) << c.plain.toStdString();
        // RC4 XORs the data with the key stream, so the same call on the cipher text must give
        // back the plain text.
        EXPECT_EQ(Crypt(c.key, c.cipher), c.plain) << c.plain.toStdString();
    }
}

TEST(Rc4, KeyStreamRunsOnAcrossCalls) {
    const QByteArray key = "Secret";
    const QByteArray whole = Crypt(key, "0123456789");
    rc4_key k;
    Rc4SetKey(k, reinterpret_cast<const uint8_t*>(key.constData()), int(key.size()));
    QByteArray parts = "0123456789";
    Rc4Crypt(k, reinterpret_cast<uint8_t*>(parts.data()), 4);
    Rc4Crypt(k, reinterpret_cast<uint8_t*>(parts.data()) + 4, 6);
    // Lengths of 0 and -3 must change no byte; the comparison with the whole run below would show
    // it.
    Rc4Crypt(k, reinterpret_cast<uint8_t*>(parts.data()), 0);
    Rc4Crypt(k, reinterpret_cast<uint8_t*>(parts.data()), -3);
    EXPECT_EQ(parts, whole);

    // A stream positioned at byte 5 of 20 keeps only the 15 processed bytes and stands at its end.
    const QByteArray data = "abcdefghijklmnopqrst";
    MemoryStream s(data);
    s.Seek(5);
    // The state has already run over ten bytes, so the key is set again. Otherwise the stream
    // would not match Crypt, which starts from a fresh state.
    Rc4SetKey(k, reinterpret_cast<const uint8_t*>(key.constData()), int(key.size()));
    Rc4CryptStream(k, s);
    EXPECT_EQ(s.Data(), Crypt(key, data.mid(5)));
    EXPECT_EQ(s.Size(), 15);
    EXPECT_TRUE(s.AtEnd());
}

TEST(Rc4, OnlyTheFirst256KeyBytesCount) {
    QByteArray longKey(300, '\0');
    for (int i = 0; i < 300; ++i) longKey[i] = char(i * 7 + 1);
    rc4_key a, b;
    Rc4SetKey(a, reinterpret_cast<const uint8_t*>(longKey.constData()), 300);
    Rc4SetKey(b, reinterpret_cast<const uint8_t*>(longKey.constData()), 256);
    // The RC4 key schedule takes 256 steps and uses one key byte in each, so key bytes 256 to 299
    // are never reached and both permutations must be equal.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(a.permutation), 256),
              QByteArray(reinterpret_cast<const char*>(b.permutation), 256));
    EXPECT_EQ(Crypt(longKey, "same stream"), Crypt(longKey.left(256), "same stream"));
}

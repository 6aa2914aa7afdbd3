// LZW codec: golden code streams, byte-exactness against a plain string-dictionary LZW, round trips around
// every code-width change and the dictionary restart, and damaged streams.
#include "foundation/Compressing.h"
#include "platform/Exception.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// Packs (code, width) pairs most significant bit first, zero-padded.
QByteArray Codes(const std::vector<std::pair<int, int>>& codes) {
    std::string bits;
    for (auto [code, width] : codes)
        for (int i = width - 1; i >= 0; --i) bits += ((code >> i) & 1) ? '1' : '0';
    while (bits.size() % 8) bits += '0';
    QByteArray out;
    for (size_t i = 0; i < bits.size(); i += 8) out.append(static_cast<char>(std::stoi(bits.substr(i, 8), nullptr, 2)));
    return out;
}

// A plain LZW over a dictionary of whole strings, following the code stream's rules directly; the codec must
// give exactly its bytes. dataCodes counts the codes that stand for data.
struct Reference {
    QByteArray bytes;
    int dataCodes = 0;
};
Reference ReferenceLzw(const QByteArray& in) {
    Reference r;
    if (in.isEmpty()) return r;
    std::vector<std::pair<int, int>> codes;
    std::map<std::string, int> dict;
    int next = 258, width = 9;
    auto codeOf = [&](const std::string& s) { return s.size() == 1 ? int(static_cast<unsigned char>(s[0])) : dict.at(s); };
    codes.push_back({256, width});
    std::string current(1, in[0]);
    for (qsizetype i = 1; i < in.size(); ++i) {
        const std::string longer = current + in[i];
        if (dict.count(longer)) {
            current = longer;
            continue;
        }
        codes.push_back({codeOf(current), width});
        ++r.dataCodes;
        dict[longer] = next++;
        if (next == (1 << width)) ++width;
        if (next == 4096) {
            codes.push_back({256, width});
            dict.clear();
            next = 258;
            width = 9;
        }
        current = std::string(1, in[i]);
    }
    codes.push_back({codeOf(current), width});
    ++r.dataCodes;
    codes.push_back({257, width});
    r.bytes = Codes(codes);
    return r;
}

QByteArray RandomBytes(qsizetype n, unsigned seed) {
    std::mt19937 gen(seed);
    QByteArray out(n, Qt::Uninitialized);
    for (auto& c : out) c = static_cast<char>(gen());
    return out;
}

// Bytes in which no two neighbours repeat a pair: every byte becomes one data code, so a prefix of length n
// gives exactly n data codes.
QByteArray DistinctPairs() {
    QByteArray out;
    for (int a = 0; a < 256; ++a) {
        out.append(static_cast<char>(a));
        for (int b = a + 1; b < 256; ++b) {
            out.append(static_cast<char>(a));
            out.append(static_cast<char>(b));
        }
    }
    return out;
}

// Text-like input with long repeats, so that long strings and full dictionaries occur.
QByteArray Words(qsizetype n, unsigned seed) {
    const char* words[] = {"ablak ", "ajto ", "kemeny ", "ventilator ", "legbevezeto ", "akna ", "\r\n", "12,5 "};
    std::mt19937 gen(seed);
    QByteArray out;
    while (out.size() < n) out += words[gen() % 8];
    out.truncate(n);
    return out;
}

QByteArray Unpacked(const QByteArray& packed) { return Compressing::Unpack(packed, Compressing::NoLimit); }

}  // namespace

TEST(Compressing, GoldenCodeStreams) {
    struct Case {
        QByteArray data;
        QByteArray packed;
    };
    const Case cases[] = {
        {QByteArray(), QByteArray()},
        {"abc", Hex("80184C463808")},
        // One byte: clear, the byte, end: 27 bits in four bytes.
        {"A", Codes({{256, 9}, {65, 9}, {257, 9}})},
        // A run: the third code is the code defined just before (string + its own first byte).
        {"aaaa", Codes({{256, 9}, {97, 9}, {258, 9}, {97, 9}, {257, 9}})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Compressing::Pack(c.data), c.packed) << c.data.toStdString();
        EXPECT_EQ(Unpacked(c.packed), c.data) << c.data.toStdString();
    }
    EXPECT_EQ(Compressing::Pack("A").size(), 4);
}

TEST(Compressing, EncoderMatchesPlainLzwByteForByte) {
    std::vector<QByteArray> inputs;
    for (qsizetype n : {2, 3, 17, 255, 256, 257, 1000, 5000, 20000}) inputs.push_back(RandomBytes(n, unsigned(n)));
    inputs.push_back(Words(60000, 1));
    inputs.push_back(QByteArray(100000, 'z'));
    inputs.push_back(DistinctPairs().left(9000));
    for (const QByteArray& in : inputs) {
        const QByteArray packed = Compressing::Pack(in);
        ASSERT_EQ(packed, ReferenceLzw(in).bytes) << "size " << in.size();
        ASSERT_EQ(Unpacked(packed), in) << "size " << in.size();
    }
}

// Around every width step the last data code may make the decoder widen although the end code was written in
// the old width; it must stop at the end code and give no extra bytes. Prefixes of DistinctPairs hit every
// data-code count exactly, including the dictionary restart after code 4095.
TEST(Compressing, RoundTripsAroundEveryWidthStep) {
    const QByteArray pairs = DistinctPairs();
    for (int boundary : {254, 766, 1790, 3838, 3839}) {
        for (int n = boundary - 3; n <= boundary + 3; ++n) {
            const QByteArray in = pairs.left(n);
            const Reference ref = ReferenceLzw(in);
            ASSERT_EQ(ref.dataCodes, n);
            const QByteArray packed = Compressing::Pack(in);
            ASSERT_EQ(packed, ref.bytes) << n;
            ASSERT_EQ(Unpacked(packed), in) << n;
        }
    }
    // The same for random data of every size near the steps (code counts there vary with the data).
    const QByteArray random = RandomBytes(4400, 7);
    for (int n = 0; n <= 4400; n += (n < 240 ? 1 : (n % 250 < 20 || n % 250 > 230 ? 1 : 9))) {
        const QByteArray in = random.left(n);
        ASSERT_EQ(Unpacked(Compressing::Pack(in)), in) << n;
    }
}

TEST(Compressing, RoundTripsLargeInputs) {
    for (const QByteArray& in : {RandomBytes(1 << 20, 42), Words(1 << 20, 3), QByteArray(3 << 20, '\0')}) {
        const QByteArray packed = Compressing::Pack(in);
        ASSERT_EQ(Unpacked(packed), in) << in.size();
    }
    EXPECT_LT(Compressing::Pack(Words(1 << 20, 3)).size(), (1 << 20) / 3);
}

TEST(Compressing, StreamsArePositionedNotRewound) {
    MemoryStream source(QByteArray("xyabc"));
    source.Seek(2);
    MemoryStream packed(QByteArray("HEAD"));
    packed.Seek(4);
    Compressing(source, packed).Compress();
    EXPECT_TRUE(source.AtEnd());
    EXPECT_EQ(packed.Data(), QByteArray("HEAD") + Hex("80184C463808"));

    // The decoder stops at the end code and leaves the source after the stream's last byte.
    MemoryStream coded(Hex("80184C463808") + QByteArray("tail"));
    MemoryStream plain;
    EXPECT_TRUE(Compressing(coded, plain).Decompress());
    EXPECT_EQ(plain.Data(), QByteArray("abc"));
    EXPECT_EQ(coded.Position(), 6);
}

TEST(Compressing, DamagedStreamsAreRefused) {
    const QByteArray good = Compressing::Pack(Words(3000, 5));
    struct Case {
        const char* what;
        QByteArray packed;
    };
    const Case cases[] = {
        {"no clear code first", Codes({{97, 9}, {98, 9}, {257, 9}})},
        {"code not defined yet", Codes({{256, 9}, {97, 9}, {300, 9}, {257, 9}})},
        {"no single byte after clear", Codes({{256, 9}, {258, 9}, {257, 9}})},
        {"cut short", good.left(good.size() - 3)},
        {"only the clear code", Codes({{256, 9}})},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(Unpacked(c.packed), Exception) << c.what;
        MemoryStream source(c.packed), destination;
        EXPECT_FALSE(Compressing(source, destination).Decompress()) << c.what;
    }
    // What was decoded before the damage stays.
    MemoryStream source(Codes({{256, 9}, {97, 9}, {98, 9}, {400, 9}})), destination;
    EXPECT_FALSE(Compressing(source, destination).Decompress());
    EXPECT_EQ(destination.Data(), QByteArray("ab"));
}

TEST(Compressing, ArbitraryBytesAreRefusedOrDecodeToWhatRoundTrips) {
    // Whatever the bytes, the decoder either refuses them (Unpack raises, Decompress says false) or gives data
    // that the encoder packs into a stream that decodes to the same data again.
    std::mt19937 gen(11);
    int accepted = 0;
    for (int i = 0; i < 3000; ++i) {
        QByteArray junk = RandomBytes(2 + gen() % 600, gen());
        junk[0] = char(0x80);  // a clear code first, so that decoding goes on
        junk[1] = char(junk[1] & 0x7F);
        if (i % 4 == 0) junk.append(Codes({{257, 9}}));  // sometimes an end code where 9 bits are read
        MemoryStream source(junk), destination;
        const bool ok = Compressing(source, destination).Decompress();
        EXPECT_LE(source.Position(), junk.size());
        if (!ok) {
            EXPECT_THROW(Unpacked(junk), Exception);
            continue;
        }
        ++accepted;
        const QByteArray data = Unpacked(junk);
        ASSERT_EQ(data, destination.Data());
        ASSERT_EQ(Unpacked(Compressing::Pack(data)), data);
    }
    EXPECT_GT(accepted, 0);
}

TEST(Compressing, OutputLimitRefusesLargerStreamsBeforeWritingThem) {
    // 16 MiB of zeros pack into a few kilobytes.
    const qint64 size = 16 << 20;
    const QByteArray packed = Compressing::Pack(QByteArray(size, '\0'));
    ASSERT_LT(packed.size(), 32 * 1024);
    EXPECT_EQ(Compressing::Unpack(packed, size).size(), size);
    try {
        Compressing::Unpack(packed, size - 1);
        ADD_FAILURE() << "a stream beyond its limit was unpacked";
    } catch (const Exception& e) {
        try {
            RaiseDataReadError();
        } catch (const Exception& readError) {
            EXPECT_EQ(e.Message(), readError.Message());
        }
    }
    // Nothing beyond the limit is written; a damaged stream is told apart from one that is too large.
    MemoryStream source(packed), destination;
    Compressing codec(source, destination);
    EXPECT_FALSE(codec.Decompress(1000));
    EXPECT_TRUE(codec.LimitExceeded());
    EXPECT_LE(destination.Size(), 1000);
    MemoryStream cut(packed.left(packed.size() - 2)), out;
    Compressing damaged(cut, out);
    EXPECT_FALSE(damaged.Decompress(size));
    EXPECT_FALSE(damaged.LimitExceeded());
    EXPECT_EQ(Compressing::Unpack(Compressing::Pack("abc"), 3), QByteArray("abc"));
}

// Throughput of the LZW codec (bytes per second over the unpacked size) and of writing and reading
// 100,000 item strings as one record.
#include "foundation/Compressing.h"
#include "foundation/Mymemorystream.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// Text-like data (language files and item records are mostly words and numbers).
QByteArray TextData(qsizetype n) {
    const char* words[] = {"<item id=\"IDS_", "ablak", "ajto", "kemeny", "ventilator", "\" value=\"", "\"/>\r\n",
                           "12,5", "Pa", "m3/h"};
    // The fixed seed gives the same bytes in every run, which keeps the results comparable.
    std::mt19937 gen(1);
    QByteArray out;
    while (out.size() < n) out += words[gen() % 10];
    // The last word can run past n, so the surplus is cut and the size is exact.
    out.truncate(n);
    return out;
}

// Evenly spread bytes offer the codec hardly any repetition, the opposite case to TextData.
QByteArray RandomData(qsizetype n) {
    std::mt19937 gen(2);
    // The buffer may start uninitialized because the loop below writes every byte.
    QByteArray out(n, Qt::Uninitialized);
    // The cast keeps the low 8 bits of each 32-bit number.
    for (auto& c : out) c = static_cast<char>(gen());
    return out;
}

void Pack(benchmark::State& state, const QByteArray& data) {
    for (auto _ : state) benchmark::DoNotOptimize(Compressing::Pack(data));
    state.SetBytesProcessed(state.iterations() * data.size());
}

void Unpack(benchmark::State& state, const QByteArray& data) {
    // Packed once outside the loop, so only unpacking is timed.
    const QByteArray packed = Compressing::Pack(data);
    for (auto _ : state) benchmark::DoNotOptimize(Compressing::Unpack(packed, Compressing::NoLimit));
    state.SetBytesProcessed(state.iterations() * data.size());
    // Packed size over unpacked size: 0.5 means half the size, and a value above 1 means that the
    // data grew.
    state.counters["ratio"] = double(packed.size()) / double(data.size());
}

// 4 << 20 is 4,194,304 bytes. The temporary array lives until Pack returns, so passing it by
// reference is enough.
void BM_LzwPackText(benchmark::State& s) { Pack(s, TextData(4 << 20)); }
void BM_LzwUnpackText(benchmark::State& s) { Unpack(s, TextData(4 << 20)); }
void BM_LzwPackRandom(benchmark::State& s) { Pack(s, RandomData(4 << 20)); }
void BM_LzwUnpackRandom(benchmark::State& s) { Unpack(s, RandomData(4 << 20)); }

constexpr int kStrings = 100000;

QStringList ItemTexts() {
    QStringList texts;
    // The dash lies outside ASCII, so the texts are not plain single-byte strings.
    for (int i = 0; i < kStrings; ++i) texts << QString::fromUtf8("Szakasz %1 – pince ablak").arg(i);
    return texts;
}

void BM_WriteItemStrings(benchmark::State& state) {
    const QStringList texts = ItemTexts();
    qint64 bytes = 0;
    for (auto _ : state) {
        // A new stream for each pass keeps bytes at the size of one full record, and the growth of
        // the stream is part of the measured time.
        MyMemoryStream s;
        for (const QString& t : texts) WriteItemString(s, t);
        bytes = s.Size();
        benchmark::DoNotOptimize(s.Data().constData());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetItemsProcessed(state.iterations() * kStrings);
}

void BM_ReadItemStrings(benchmark::State& state) {
    MyMemoryStream written;
    for (const QString& t : ItemTexts()) WriteItemString(written, t);
    for (auto _ : state) {
        // Each pass reads from a new stream over the same written data. It must read exactly as
        // many strings as were written, hence kStrings in both places.
        MyMemoryStream s(written.Data());
        QString t;
        for (int i = 0; i < kStrings; ++i) ReadItemString(s, t);
        benchmark::DoNotOptimize(t);
    }
    // Written.Size() covers one pass, so it is multiplied by the number of passes.
    state.SetBytesProcessed(state.iterations() * written.Size());
    state.SetItemsProcessed(state.iterations() * kStrings);
}

}  // namespace

BENCHMARK(BM_LzwPackText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzwUnpackText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzwPackRandom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzwUnpackRandom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteItemStrings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadItemStrings)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

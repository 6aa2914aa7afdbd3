// The LZW decoder on arbitrary code streams: it refuses a stream or gives data that the encoder packs into a
// stream decoding to the same data; and the encoder's stream of any input decodes to that input.
#include "Fuzzsupport.h"

#include "foundation/Compressing.h"
#include "platform/Exception.h"

#include <cstdio>
#include <cstdlib>

namespace {
// Keeps a run fast; the limit's own handling is part of what is fuzzed.
constexpr qint64 kLimit = 1 << 20;

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "LZW: %s\n", what);
    std::abort();
}
}  // namespace

void FuzzSeeds(const SeedSink& seed) {
    seed("abc", Compressing::Pack("abc"));
    seed("run", Compressing::Pack(QByteArray(5000, 'x')));
    seed("language", Compressing::Pack(Fuzz::SourceFile("languages/English.xml")));
    QByteArray bytes;
    for (int i = 0; i < 4096; ++i) bytes.append(static_cast<char>((i * 7919) >> 3));
    seed("mixed", Compressing::Pack(bytes));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = Fuzz::Bytes(data, size);
    MemoryStream source(input), destination;
    Compressing codec(source, destination);
    const bool ok = codec.Decompress(kLimit);
    Check(source.Position() <= input.size(), "source read past its end");
    Check(destination.Size() <= kLimit, "output beyond its limit");
    if (ok) Check(Compressing::Unpack(Compressing::Pack(destination.Data()), kLimit) == destination.Data(),
                  "decoded data does not round-trip");
    else if (!input.isEmpty()) {
        bool refused = false;
        try {
            Compressing::Unpack(input, kLimit);
        } catch (const Exception&) {
            refused = true;
        }
        Check(refused, "Decompress refused what Unpack took");
    }
    if (size <= 65536) Check(Compressing::Unpack(Compressing::Pack(input), size) == input, "input does not round-trip");
    return 0;
}

// LZW codec; the code stream is described in Compressing.h.
#include "foundation/Compressing.h"

#include "foundation/Vqlanguages.h"
#include "platform/Exception.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr uint32_t kClear = 256;
constexpr uint32_t kEnd = 257;
constexpr uint32_t kFirstFree = 258;
constexpr uint32_t kDictionarySize = 4096;
constexpr int kInitialWidth = 9;
constexpr int kClearAfterFullWidth = 13;

// Packs codes most significant bit first.
class BitWriter {
public:
    explicit BitWriter(QByteArray& out) : out_(out) {}
    void Put(uint32_t code, int width) {
        buffer_ = (buffer_ << width) | code;
        count_ += width;
        while (count_ > 7) {
            count_ -= 8;
            out_.append(static_cast<char>(buffer_ >> count_));
            buffer_ &= (1u << count_) - 1;
        }
    }
    // The last partial byte: its bits at the top, zeros below.
    void Flush() {
        if (count_ > 0) out_.append(static_cast<char>(buffer_ << (8 - count_)));
        buffer_ = 0;
        count_ = 0;
    }

private:
    QByteArray& out_;
    uint32_t buffer_ = 0;  // at most 7 + 13 bits pending
    int count_ = 0;
};

// Reads codes most significant bit first from a byte range; never touches a byte outside it.
class BitReader {
public:
    BitReader(const unsigned char* data, qint64 size) : data_(data), bits_(size * 8) {}
    bool Has(int width) const { return pos_ + width <= bits_; }
    qint64 BitsLeft() const { return bits_ - pos_; }
    qint64 BytesUsed() const { return (pos_ + 7) / 8; }
    // The next code of this width without consuming it; bits beyond the end read as zero.
    uint32_t Peek(int width) const {
        const qint64 byte = pos_ / 8;
        const int offset = static_cast<int>(pos_ % 8);
        uint32_t window = 0;  // 24 bits cover offset (<= 7) + width (<= 13)
        for (int i = 0; i < 3; ++i) {
            window <<= 8;
            if ((byte + i) * 8 < bits_) window |= data_[byte + i];
        }
        return (window >> (24 - offset - width)) & ((1u << width) - 1);
    }
    uint32_t Read(int width) {
        const uint32_t code = Peek(width);
        pos_ += width;
        return code;
    }

private:
    const unsigned char* data_;
    qint64 bits_;
    qint64 pos_ = 0;
};

// The encoder's dictionary: (code of a string, next byte) -> code of the longer string. An open-addressing
// table whose slots carry a generation number, so that a clear costs nothing. Which structure finds a string
// does not change the output: every (string, byte) pair has exactly one code.
class EncodeDictionary {
public:
    EncodeDictionary() : slots_(kSlots) {}
    void Reset() {
        if (++generation_ == 0) {
            std::fill(slots_.begin(), slots_.end(), Slot{});
            generation_ = 1;
        }
    }
    // The code of string+byte, or -1; slot receives the place where such an entry would be added.
    int Find(uint32_t prefix, unsigned char byte, uint32_t& slot) const {
        const uint32_t key = (prefix << 8) | byte;
        uint32_t h = (key * 2654435761u) >> (32 - kSlotBits);
        while (slots_[h].generation == generation_) {
            if (slots_[h].key == key) return slots_[h].code;
            h = (h + 1) & (kSlots - 1);
        }
        slot = h;
        return -1;
    }
    void Add(uint32_t slot, uint32_t prefix, unsigned char byte, uint32_t code) {
        slots_[slot] = Slot{(prefix << 8) | byte, static_cast<uint16_t>(code), generation_};
    }

private:
    static constexpr int kSlotBits = 13;  // 8192 slots for at most 3838 strings
    static constexpr uint32_t kSlots = 1u << kSlotBits;
    struct Slot {
        uint32_t key = 0;
        uint16_t code = 0;
        uint16_t generation = 0;
    };
    std::vector<Slot> slots_;
    uint16_t generation_ = 1;
};

void Encode(const unsigned char* data, qint64 size, QByteArray& out) {
    if (size <= 0) return;
    BitWriter bits(out);
    EncodeDictionary dictionary;
    uint32_t next = kFirstFree;
    int width = kInitialWidth;
    bits.Put(kClear, width);
    uint32_t current = data[0];
    for (qint64 i = 1; i < size; ++i) {
        const unsigned char b = data[i];
        uint32_t slot = 0;
        const int found = dictionary.Find(current, b, slot);
        if (found >= 0) {
            current = static_cast<uint32_t>(found);
            continue;
        }
        bits.Put(current, width);
        dictionary.Add(slot, current, b, next);
        ++next;
        if (next == (1u << width)) ++width;  // the code just defined was 2^width - 1
        if (next == kDictionarySize) {
            bits.Put(kClear, width);  // 13 bits wide
            dictionary.Reset();
            next = kFirstFree;
            width = kInitialWidth;
        }
        current = b;
    }
    bits.Put(current, width);
    bits.Put(kEnd, width);
    bits.Flush();
}

// The decoder's dictionary: each entry is its prefix entry plus one byte; the first byte and the length are
// kept so that a string can be written back to front without walking its chain twice.
struct DecodeEntry {
    uint16_t prefix = 0;
    uint16_t length = 1;
    unsigned char value = 0;
    unsigned char first = 0;
};

class Decoder {
public:
    Decoder(const unsigned char* data, qint64 size, QByteArray& out, qint64 limit)
        : in_(data, size), out_(out), limit_(limit) {
        for (uint32_t i = 0; i < 256; ++i) {
            entries_[i].value = static_cast<unsigned char>(i);
            entries_[i].first = static_cast<unsigned char>(i);
        }
    }

    // True when the end code was reached.
    bool Run() {
        uint32_t x = 0;
        if (!ReadCode(x) || x != kClear) return false;
        Reset();
        bool afterClear = true;
        uint32_t previous = 0;
        for (;;) {
            if (!ReadCode(x)) return false;  // cut short before the end code
            if (x == kEnd) return true;
            if (x == kClear) {
                Reset();
                afterClear = true;
                continue;
            }
            if (afterClear) {
                // The encoder's first code after a clear is always a single byte.
                if (x >= 256) return false;
                if (!Fits(1)) return false;
                out_.append(static_cast<char>(x));
                previous = x;
                afterClear = false;
                continue;
            }
            if (x > next_ || next_ >= kDictionarySize) return false;  // a code not defined yet
            const unsigned char first = x < next_ ? entries_[x].first : entries_[previous].first;
            DecodeEntry& e = entries_[next_];
            e.prefix = static_cast<uint16_t>(previous);
            e.value = first;
            e.first = entries_[previous].first;
            e.length = static_cast<uint16_t>(entries_[previous].length + 1);
            ++next_;
            if (!Fits(entries_[x].length)) return false;
            Emit(x);  // x == the entry just defined in the string+first-byte case
            Widen();
            previous = x;
        }
    }
    qint64 BytesUsed() const { return in_.BytesUsed(); }
    bool LimitExceeded() const { return limitExceeded_; }

private:
    // False (and the limit marked as exceeded) when length more bytes would pass the output limit.
    bool Fits(qint64 length) {
        if (length <= limit_ - out_.size()) return true;
        limitExceeded_ = true;
        return false;
    }
    bool ReadCode(uint32_t& code) {
        if (!in_.Has(width_)) return false;
        code = in_.Read(width_);
        return true;
    }
    void Reset() {
        next_ = kFirstFree;
        width_ = kInitialWidth;
    }
    void Emit(uint32_t code) {
        const qsizetype start = out_.size();
        out_.resize(start + entries_[code].length);
        char* p = out_.data() + out_.size();
        for (;;) {
            *--p = static_cast<char>(entries_[code].value);
            if (code < 256) break;
            code = entries_[code].prefix;
        }
    }
    // The entry next_ - 1 was defined. The encoder, one code ahead, widened after defining 2^w - 1; so the
    // next data code is wider unless the end code comes now, written in the old width. Only for the 11- and
    // 12-bit steps can a valid wider code begin with the bits of the end code; there the end is told by the
    // stream ending within the padding of its last byte.
    void Widen() {
        if (next_ + 1 != (1u << width_)) return;
        if (in_.Peek(width_) == kEnd) {
            const uint32_t wide = in_.Peek(width_ + 1);
            const bool wideValid = width_ + 1 == kClearAfterFullWidth ? wide == kClear : wide <= next_;
            if (!wideValid || in_.BitsLeft() - width_ < 8) return;
        }
        ++width_;
    }

    BitReader in_;
    QByteArray& out_;
    const qint64 limit_;
    bool limitExceeded_ = false;
    DecodeEntry entries_[kDictionarySize];
    uint32_t next_ = kFirstFree;
    int width_ = kInitialWidth;
};

}  // namespace

Compressing::Compressing(MemoryStream& source, MemoryStream& destination)
    : source_(source), destination_(destination) {}

void Compressing::Compress() {
    const qint64 pos = source_.Position();
    const qint64 size = source_.Remaining();
    QByteArray out;
    out.reserve(static_cast<qsizetype>(size / 2 + 16));
    Encode(reinterpret_cast<const unsigned char*>(source_.Data().constData()) + pos, size, out);
    source_.Seek(pos + size);
    destination_.Write(out);
}

bool Compressing::Decompress(qint64 limit) {
    limitExceeded_ = false;
    const qint64 pos = source_.Position();
    const qint64 size = source_.Remaining();
    if (size == 0) return true;
    QByteArray out;
    out.reserve(static_cast<qsizetype>(std::min(size * 3, std::max<qint64>(limit, 0))));
    Decoder decoder(reinterpret_cast<const unsigned char*>(source_.Data().constData()) + pos, size, out, limit);
    const bool ok = decoder.Run();
    limitExceeded_ = decoder.LimitExceeded();
    source_.Seek(pos + decoder.BytesUsed());
    destination_.Write(out);
    return ok;
}

QByteArray Compressing::Pack(const QByteArray& data) {
    MemoryStream source(data);
    MemoryStream destination;
    Compressing(source, destination).Compress();
    return destination.Data();
}

QByteArray Compressing::Unpack(const QByteArray& packed, qint64 limit) {
    MemoryStream source(packed);
    MemoryStream destination;
    Compressing codec(source, destination);
    if (!codec.Decompress(limit)) {
        if (codec.LimitExceeded()) RaiseDataReadError();
        QString text = LangText(QStringLiteral("IDS_PACKEDDATAERROR"));
        if (text.isEmpty()) text = QStringLiteral("The packed data is damaged.");
        throw Exception(text);
    }
    return destination.Data();
}

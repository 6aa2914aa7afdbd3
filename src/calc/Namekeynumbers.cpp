// The numbered point-name keys of the spanning tree (see Namekeynumbers.h).
#include "calc/Namekeynumbers.h"

#include "foundation/Base.h"

#include <QHashFunctions>

#include <cstring>
#include <utility>

namespace {
// The table is kept at most half full, so that a probe ends after a step or two.
constexpr size_t MinSlots = 16;

size_t SlotsFor(size_t keys) {
    size_t size = MinSlots;
    while (size < 2 * keys) size *= 2;
    return size;
}

// A seeded multiply-and-shift hash over the UTF-16 code units, four at a time: point names are short, and
// a general-purpose hash costs more than the probe. Each step is a bijection of the state, so two keys of one
// length that differ collide only by the final 64-bit value; the shifts bring the high bits down to the low
// bits that choose the slot.
size_t HashOf(QStringView key, uint64_t seed) {
    const char16_t* p = key.utf16();
    size_t n = static_cast<size_t>(key.size());
    uint64_t h = seed ^ (n * 0x9E3779B97F4A7C15ull);
    for (; n >= 4; n -= 4, p += 4) {
        uint64_t w;
        std::memcpy(&w, p, sizeof w);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 29;
    }
    uint64_t w = 0;
    for (size_t k = 0; k < n; ++k) w |= static_cast<uint64_t>(p[k]) << (16 * k);
    h = (h ^ w) * 0xC4CEB9FE1A85EC53ull;
    return static_cast<size_t>(h ^ (h >> 32));
}

bool SameText(QStringView a, const QString& b) {
    if (a.size() != b.size()) return false;
    const QChar* x = a.data();
    const QChar* y = b.constData();
    for (qsizetype k = 0; k < a.size(); ++k)
        if (x[k] != y[k]) return false;
    return true;
}
}  // namespace

// The process-wide seed of Qt's own hashes: which names share slots differs from run to run.
TNameKeyNumbers::TNameKeyNumbers() : seed_(QHashSeed::globalSeed()) {}

TNameKeyNumbers::TNameKeyNumbers(TNameKeyNumbers&& other) noexcept
    : keys_(std::move(other.keys_)), hashes_(std::move(other.hashes_)), slots_(std::move(other.slots_)),
      seed_(other.seed_) {
    other.Clear();
}

TNameKeyNumbers& TNameKeyNumbers::operator=(TNameKeyNumbers&& other) noexcept {
    if (this != &other) {
        keys_ = std::move(other.keys_);
        hashes_ = std::move(other.hashes_);
        slots_ = std::move(other.slots_);
        seed_ = other.seed_;
        other.Clear();
    }
    return *this;
}

void TNameKeyNumbers::Clear() {
    keys_.clear();
    hashes_.clear();
    slots_.clear();
}

void TNameKeyNumbers::Reserve(size_t keys) {
    keys_.reserve(keys);
    hashes_.reserve(keys);
    if (SlotsFor(keys) > slots_.size()) grow(SlotsFor(keys));
}

// The slot that holds key, or the free slot where it belongs; the table is not empty.
size_t TNameKeyNumbers::slotOf(QStringView key, size_t hash) const {
    const size_t mask = slots_.size() - 1;
    for (size_t s = hash & mask;; s = (s + 1) & mask) {
        const int32_t n = slots_[s];
        if (n == 0) return s;
        const size_t i = static_cast<size_t>(n) - 1;
        if (hashes_[i] == hash && SameText(key, keys_[i])) return s;
    }
}

void TNameKeyNumbers::grow(size_t size) {
    slots_.assign(size, 0);
    const size_t mask = size - 1;
    for (size_t i = 0; i < keys_.size(); ++i) {
        size_t s = hashes_[i] & mask;
        while (slots_[s] != 0) s = (s + 1) & mask;
        slots_[s] = static_cast<int32_t>(i + 1);
    }
}

int32_t TNameKeyNumbers::Add(QStringView key, const QString* whole) {
    const size_t hash = HashOf(key, seed_);
    if (2 * (keys_.size() + 1) > slots_.size()) grow(SlotsFor(2 * (keys_.size() + 1)));
    const size_t s = slotOf(key, hash);
    if (slots_[s] != 0) return slots_[s];
    keys_.push_back(whole ? *whole : key.toString());
    hashes_.push_back(hash);
    slots_[s] = Count();
    return slots_[s];
}

int32_t TNameKeyNumbers::AddPointName(const QString& name) {
    if (ConvertPointNamesOption()) {
        const QString key = ConvertPointName(name);
        return key.isEmpty() ? 0 : Add(key, &key);
    }
    // The key is the name trimmed: a view of the name, which is shared when nothing was trimmed.
    const QStringView key = TrimmedView(name);
    if (key.isEmpty()) return 0;
    return Add(key, key.size() == name.size() ? &name : nullptr);
}

int32_t TNameKeyNumbers::Find(QStringView key) const {
    return slots_.empty() ? 0 : slots_[slotOf(key, HashOf(key, seed_))];
}

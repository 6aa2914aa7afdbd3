// Point-name keys numbered 1, 2, 3, ... in the order they are first added, for the spanning tree.
//
// The check meets every end of every section once: a flat table of numbers, probed linearly from the key's
// hash, finds a key with one hash and one string compare and holds each distinct key's text once. A key is
// given as a view; when the view is the whole of a string the table shares that string instead of copying
// it. Number 0 means "no such key". A table that was moved from is empty and usable.
#pragma once
#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <vector>

class TNameKeyNumbers {
public:
    TNameKeyNumbers();
    TNameKeyNumbers(const TNameKeyNumbers&) = default;
    TNameKeyNumbers& operator=(const TNameKeyNumbers&) = default;
    TNameKeyNumbers(TNameKeyNumbers&& other) noexcept;
    TNameKeyNumbers& operator=(TNameKeyNumbers&& other) noexcept;

    void Clear();
    // Room for that many distinct keys without growing the table.
    void Reserve(size_t keys);
    // The number of key, which becomes the next number when it is new. whole, when given, is a string whose
    // whole text is key: the table then shares it.
    int32_t Add(QStringView key, const QString* whole = nullptr);
    // The number of the point name's key (ConvertPointName), added when new; 0, and nothing added, when
    // the key is empty.
    int32_t AddPointName(const QString& name);
    // The number of key, 0 when it was never added.
    int32_t Find(QStringView key) const;
    int32_t Count() const { return static_cast<int32_t>(keys_.size()); }
    // The text of number n (1 to Count()).
    const QString& Key(int32_t n) const { return keys_[static_cast<size_t>(n) - 1]; }

private:
    size_t slotOf(QStringView key, size_t hash) const;
    void grow(size_t size);

    std::vector<QString> keys_;    // by number - 1
    std::vector<size_t> hashes_;   // by number - 1
    std::vector<int32_t> slots_;   // a number, 0 when the slot is free; empty or a power of two in size
    size_t seed_;
};

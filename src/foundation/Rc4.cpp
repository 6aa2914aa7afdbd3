// RC4 stream cipher.
#include "foundation/Rc4.h"

#include <utility>

// Shuffles a 256-entry permutation with the key and then walks it to make the bytes XORed over the
// data, so Rc4SetKey has to run before the first crypt call, and again wherever the key stream
// must restart.
void Rc4SetKey(rc4_key& key, const uint8_t* data, int length) {
    for (int i = 0; i < 256; ++i) key.permutation[i] = static_cast<uint8_t>(i);
    key.x = 0;
    key.y = 0;
    uint8_t j = 0;
    int k = 0;
    for (int i = 0; i < 256; ++i) {
        const uint8_t keyByte = length > 0 ? data[k] : 0;
        j = static_cast<uint8_t>(j + key.permutation[i] + keyByte);
        std::swap(key.permutation[i], key.permutation[j]);
        // The index wraps, so a short key repeats: with length 3 the key bytes are taken as 0, 1,
        // 2, 0, 1.
        if (length > 0) k = (k + 1) % length;
    }
}

void Rc4Crypt(rc4_key& key, uint8_t* data, qint64 length) {
    uint8_t x = key.x, y = key.y;
    uint8_t* p = key.permutation;
    for (qint64 i = 0; i < length; ++i) {
        x = static_cast<uint8_t>(x + 1);
        y = static_cast<uint8_t>(y + p[x]);
        std::swap(p[x], p[y]);
        data[i] ^= p[static_cast<uint8_t>(p[x] + p[y])];
    }
    key.x = x;
    key.y = y;
}

void Rc4CryptStream(rc4_key& key, MemoryStream& stream) {
    QByteArray bytes = stream.ReadBytes(-1);
    Rc4Crypt(key, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
    stream.Clear();
    stream.Write(bytes);
}

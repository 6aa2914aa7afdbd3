// RC4 stream cipher (the published key schedule and generator, often called ARC4). The device database
// derives short check values with it. Encryption and decryption are the same operation.
#pragma once
#include "foundation/Mymemorystream.h"

#include <cstdint>

struct rc4_key {
    uint8_t permutation[256];
    uint8_t x;  // the generator's first index
    uint8_t y;  // the generator's second index
};

// The key schedule; only the first 256 key bytes take part. A key length below 1 gives the schedule of an
// empty key contribution (every key byte taken as 0) rather than reading outside the key.
void Rc4SetKey(rc4_key& key, const uint8_t* data, int length);
// XORs the key stream over length bytes in place; the state runs on, so consecutive calls continue one key
// stream. A length of 0 or below does nothing.
void Rc4Crypt(rc4_key& key, uint8_t* data, qint64 length);
// Applies the key stream to every byte from the stream's position to its end; the stream then holds only the
// processed bytes (those before the position are dropped) and stands at its end.
void Rc4CryptStream(rc4_key& key, MemoryStream& stream);

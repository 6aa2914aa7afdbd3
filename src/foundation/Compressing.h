// LZW codec of the packed language files and the device-database item blobs.
//
// Code stream: variable-width codes packed most significant bit first, the first bit of the stream being the
// top bit of the first byte; a last partial byte carries its bits at the top and zeros below.
//   codes 0..255   the byte of that value
//   code  256      clear: the dictionary starts again (widths back to 9 bits)
//   code  257      end of data
//   codes 258..4095 strings defined while coding
// A stream is: clear (9 bits), data codes, end code. Codes start 9 bits wide; the encoder widens after it has
// defined code 2^w - 1 (511, 1023, 2047, 4095); after 4095 the clear code follows in 13 bits and the
// dictionary restarts. The end code is written in the width of the last data code. An empty input gives an
// empty stream (no clear, no end code).
//
// The encoder's output is reproducible byte for byte (the device database keeps the last four bytes of a
// blob as its check value). The decoder defines each entry one code later than the encoder, so it widens one
// code earlier; at the last data code it would widen before an end code that was still written in the old
// width, so at every widening step it first looks whether the end code stands there in the old width.
// The decoder never reads past its source: a stream that does not begin with the clear code, holds a code
// that is not yet defined, or ends before its end code is damaged.
//
// A code stream of a few kilobytes can stand for gigabytes (one 12-bit code gives up to 3,839 bytes), so the
// decoder takes an output limit from its caller, one that fits the caller's data: a stream that would decode
// to more is refused before the bytes beyond the limit are allocated.
#pragma once
#include "foundation/Mymemorystream.h"

#include <QByteArray>
#include <limits>

class Compressing {
public:
    // Neither stream is owned. The source is read from its position to its end, the destination written at
    // its position.
    Compressing(MemoryStream& source, MemoryStream& destination);

    // Encodes everything from the source's position to its end.
    void Compress();
    static constexpr qint64 NoLimit = std::numeric_limits<qint64>::max();

    // Decodes one code stream from the source's position, writing at most limit bytes. Returns false when
    // the stream is damaged or would decode to more than limit bytes (LimitExceeded() then tells which);
    // what was decoded before stays in the destination. The source then stands after the last byte used.
    bool Decompress(qint64 limit = NoLimit);
    // True when the last Decompress stopped because the output would have passed its limit.
    bool LimitExceeded() const { return limitExceeded_; }

    // The code stream of data.
    static QByteArray Pack(const QByteArray& data);
    // The data of a code stream of at most limit bytes; raises Exception with the data-read error
    // (IDS_DATAREADERROR) when it would decode to more, and with IDS_PACKEDDATAERROR when it is damaged.
    static QByteArray Unpack(const QByteArray& packed, qint64 limit);

private:
    MemoryStream& source_;
    MemoryStream& destination_;
    bool limitExceeded_ = false;
};

#pragma once

#include <QByteArray>

// gzip (RFC 1952) compression of whole documents with zlib. Both clear *output first and
// return false when zlib reports an error or the stream is incomplete.
bool gzipCompress(QByteArray input, QByteArray *output, int level = -1);
// Accepts only the gzip wrapper: a raw zlib or deflate stream is refused. With maxOutput
// >= 0 a stream that unpacks to more than maxOutput bytes is refused as well (a small
// download must not be able to fill the memory).
bool gzipDecompress(QByteArray input, QByteArray *output, qint64 maxOutput = -1);

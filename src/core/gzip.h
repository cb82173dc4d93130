#pragma once

#include <QByteArray>

// gzip (RFC 1952) compression of whole documents with zlib. Both clear *output first and
// return false when zlib reports an error or the stream is incomplete.
bool gzipCompress(QByteArray input, QByteArray *output, int level = -1);
// Accepts only the gzip wrapper: a raw zlib or deflate stream is refused.
bool gzipDecompress(QByteArray input, QByteArray *output);

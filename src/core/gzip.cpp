/*
 * Packs and unpacks whole byte arrays as gzip by running zlib's streaming calls over them in
 * 32768-byte pieces. In both directions an outer loop feeds the next piece of input and an inner
 * loop empties the output buffer until zlib leaves room in it. Only a stream that ends with
 * Z_STREAM_END counts as a success; after a failure the output is empty, not partial.
 */
#include "gzip.h"

#include <QDebug>

#include <zlib.h>

namespace {
constexpr int kChunk = 32768;
constexpr int kGzipWindowBits = 15 + 16; // 32 KB window, gzip wrapper only
} // namespace

bool gzipCompress(QByteArray input, QByteArray *output, int level)
{
    output->clear();
    // Empty input succeeds with empty output and no gzip header; gzipDecompress takes that empty
    // result back the same way.
    if (input.isEmpty())
        return true;
    level = qBound(-1, level, 9);

    z_stream strm{};
    if (deflateInit2(&strm, level, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;

    char out[kChunk];
    int ret = Z_OK;
    qsizetype offset = 0;
    const qsizetype total = input.size();
    while (offset < total) {
        const int chunk = int(qMin<qsizetype>(kChunk, total - offset));
        strm.next_in = reinterpret_cast<Bytef *>(input.data() + offset);
        strm.avail_in = uInt(chunk);
        offset += chunk;
        // Z_FINISH goes with the last piece and makes deflate write the trailer: 40000 bytes go in
        // as 32768 with Z_NO_FLUSH, then 7232 with Z_FINISH.
        const int flush = offset >= total ? Z_FINISH : Z_NO_FLUSH;
        do {
            strm.next_out = reinterpret_cast<Bytef *>(out);
            strm.avail_out = kChunk;
            ret = deflate(&strm, flush);
            if (ret == Z_STREAM_ERROR) {
                deflateEnd(&strm);
                output->clear();
                return false;
            }
            output->append(out, kChunk - int(strm.avail_out));
        } while (strm.avail_out == 0);
    }
    deflateEnd(&strm);
    if (ret != Z_STREAM_END)
        output->clear();
    return ret == Z_STREAM_END;
}

bool gzipDecompress(QByteArray input, QByteArray *output, qint64 maxOutput)
{
    output->clear();
    if (input.isEmpty())
        return true;

    z_stream strm{};
    if (inflateInit2(&strm, kGzipWindowBits) != Z_OK)
        return false;

    char out[kChunk];
    int ret = Z_OK;
    qsizetype offset = 0;
    const qsizetype total = input.size();
    while (offset < total && ret != Z_STREAM_END) {
        const int chunk = int(qMin<qsizetype>(kChunk, total - offset));
        strm.next_in = reinterpret_cast<Bytef *>(input.data() + offset);
        strm.avail_in = uInt(chunk);
        offset += chunk;
        do {
            strm.next_out = reinterpret_cast<Bytef *>(out);
            strm.avail_out = kChunk;
            ret = inflate(&strm, Z_NO_FLUSH);
            switch (ret) {
            case Z_NEED_DICT:
            case Z_DATA_ERROR:
            case Z_MEM_ERROR:
            case Z_STREAM_ERROR:
                qDebug() << "gzipDecompress: inflate error" << ret;
                inflateEnd(&strm);
                output->clear();
                return false;
            // Z_BUF_ERROR also lands here: it only means that no progress was possible, as when
            // the call before filled the buffer exactly, and more input can continue the stream.
            default:
                break;
            }
            output->append(out, kChunk - int(strm.avail_out));
            // Checked after each append, so the output passes the limit by at most one buffer
            // before it is dropped.
            if (maxOutput >= 0 && output->size() > maxOutput) {
                qDebug() << "gzipDecompress: output above" << maxOutput << "bytes";
                inflateEnd(&strm);
                output->clear();
                return false;
            }
        } while (strm.avail_out == 0 && ret != Z_STREAM_END);
    }
    qDebug() << "gzipDecompress: last inflate code" << ret;
    inflateEnd(&strm);
    if (ret != Z_STREAM_END)
        output->clear();
    return ret == Z_STREAM_END;
}

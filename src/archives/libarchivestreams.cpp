/*
 * Connects libarchive to a QIODevice through callbacks that share one LibarchiveSource. Seeks and
 * skips only change source.position, and the next read moves the device there. The source must
 * outlive the handle, which keeps a pointer to it.
 */
#include "archives/libarchivestreams.h"

namespace {

la_ssize_t readCallback(struct archive *, void *data, const void **block)
{
    auto &source = *static_cast<LibarchiveSource *>(data);
    if (source.device.pos() != source.position && !source.device.seek(source.position)) {
        source.failed = true;
        return -1;
    }
    const qint64 got = source.device.read(source.buffer.data(), source.buffer.size());
    if (got < 0) {
        source.failed = true;
        return -1;
    }
    // Advances by what was read, not by the buffer's size, so a short read keeps the position
    // true; 0 tells libarchive the stream has ended.
    source.position += got;
    *block = source.buffer.constData();
    return got;
}

// The offset comes from the archive's fields, and may be anything: it is bounded by the
// archive's ends, never added where the sum could overflow. Before the start is damage; past
// the end is the end.
la_int64_t seekCallback(struct archive *, void *data, la_int64_t offset, int whence)
{
    auto &source = *static_cast<LibarchiveSource *>(data);
    const qint64 size = source.device.size();
    // Within 0 and size, so neither -base nor size - base can overflow below.
    const qint64 base = qBound<qint64>(0, whence == SEEK_SET ? 0 : whence == SEEK_CUR ? source.position : size, size);
    if (offset < -base) {
        return ARCHIVE_FATAL;
    }
    // With size 100 and base 40, offset 70 exceeds the 60 left and gives 100; offset -41 was
    // refused above.
    source.position = offset > size - base ? size : base + offset;
    return source.position;
}

la_int64_t skipCallback(struct archive *handle, void *data, la_int64_t request)
{
    auto &source = *static_cast<LibarchiveSource *>(data);
    const qint64 before = source.position;
    const la_int64_t after = seekCallback(handle, data, request, SEEK_CUR);
    // The distance really moved: a skip of 30 from 90 in 100 bytes returns 10.
    return after < 0 ? 0 : after - before;
}

} // namespace

LibarchiveHandle readerOver(LibarchiveSource &source)
{
    LibarchiveHandle handle(archive_read_new(), archive_read_free);
    archive_read_set_read_callback(handle.get(), readCallback);
    archive_read_set_seek_callback(handle.get(), seekCallback);
    archive_read_set_skip_callback(handle.get(), skipCallback);
    archive_read_set_callback_data(handle.get(), &source);
    return handle;
}

void supportTarFilters(struct archive *handle)
{
    archive_read_support_filter_gzip(handle);
    archive_read_support_filter_compress(handle);
}

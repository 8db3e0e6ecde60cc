/*
 * Lets libzip read an archive through a QIODevice: libzip sends its commands to one callback,
 * which turns them into seeks and reads on the device. A command that fails leaves its code in the
 * shared state and returns -1, and libzip then asks for that code with ZIP_SOURCE_ERROR. The state
 * lives on the heap from deviceSource until ZIP_SOURCE_FREE.
 */
#include "archives/zipsource.h"

#include <QIODevice>

namespace {

struct DeviceSource
{
    QIODevice &device;
    zip_error_t error;
};

zip_int64_t fail(DeviceSource &source, int code)
{
    zip_error_set(&source.error, code, 0);
    return -1;
}

zip_int64_t callback(void *state, void *data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto &source = *static_cast<DeviceSource *>(state);
    QIODevice &device = source.device;
    switch (command) {
    case ZIP_SOURCE_OPEN:
        // The device may stand anywhere after an earlier use, so each opening starts again at byte
        // 0.
        return device.seek(0) ? 0 : fail(source, ZIP_ER_SEEK);
    case ZIP_SOURCE_READ: {
        const qint64 read = device.read(static_cast<char *>(data), qint64(length));
        // A read of 0 bytes passes through as the end of the data; only a negative count is an
        // error.
        return read < 0 ? fail(source, ZIP_ER_READ) : read;
    }
    case ZIP_SOURCE_CLOSE:
        // The device stays open, as it belongs to the caller.
        return 0;
    case ZIP_SOURCE_STAT: {
        auto *stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &source.error);
        if (!stat) {
            return -1;
        }
        zip_stat_init(stat);
        stat->size = zip_uint64_t(device.size());
        // libzip looks only at the fields flagged as valid, and the size is the one set here.
        stat->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&source.error, data, length);
    case ZIP_SOURCE_FREE:
        zip_error_fini(&source.error);
        delete &source;
        return 0;
    case ZIP_SOURCE_SEEK: {
        const zip_int64_t offset = zip_source_seek_compute_offset(
            zip_uint64_t(device.pos()), zip_uint64_t(device.size()), data, length, &source.error);
        // The helper has already stored its error, so fail() is not needed. An offset of -22 from
        // the end of 1,000 bytes gives 978.
        if (offset < 0) {
            return -1;
        }
        return device.seek(offset) ? 0 : fail(source, ZIP_ER_SEEK);
    }
    case ZIP_SOURCE_TELL:
        return device.pos();
    case ZIP_SOURCE_ACCEPT_EMPTY:
        // A file of no bytes holds no central directory: it is not an archive.
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                              ZIP_SOURCE_ACCEPT_EMPTY, ZIP_SOURCE_SUPPORTS, -1);
    default:
        return fail(source, ZIP_ER_OPNOTSUPP);
    }
}

} // namespace

zip_source_t *deviceSource(QIODevice &device, zip_error_t *error)
{
    auto *state = new DeviceSource{device, {}};
    zip_error_init(&state->error);
    zip_source_t *source = zip_source_function_create(callback, state, error);
    if (!source) {
        // No source exists to send ZIP_SOURCE_FREE, so the state is released here.
        zip_error_fini(&state->error);
        delete state;
    }
    return source;
}

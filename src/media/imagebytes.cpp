/*
 * Serves ranges of a seekable device as image bytes, and wraps gathered contents in a read-only
 * buffer.
 */
#include "media/imagebytes.h"

#include <QBuffer>

namespace {

class DeviceBytes final : public ImageBytes
{
public:
    explicit DeviceBytes(std::unique_ptr<QIODevice> device)
        : m_device(std::move(device))
        , m_size(m_device->size())
    {}

    qint64 size() const override { return m_size; }

    bool read(qint64 offset, char *data, qint64 length) override
    {
        // Subtracting, since offset + length could overflow; a zero-length read at the very end
        // passes.
        if (offset < 0 || length < 0 || offset > m_size || length > m_size - offset) {
            return false;
        }
        return m_device->seek(offset) && m_device->read(data, length) == length;
    }

private:
    std::unique_ptr<QIODevice> m_device;
    // Declared after m_device, because its initializer asks that device.
    qint64 m_size;
};

} // namespace

std::unique_ptr<ImageBytes> deviceBytes(std::unique_ptr<QIODevice> device)
{
    return std::make_unique<DeviceBytes>(std::move(device));
}

std::unique_ptr<QIODevice> memoryFile(const QByteArray &contents)
{
    auto device = std::make_unique<QBuffer>();
    // QBuffer refuses setData once open, so the contents go in first.
    device->setData(contents);
    device->open(QIODevice::ReadOnly);
    return device;
}

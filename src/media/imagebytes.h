#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>

// The bytes of a disk image as the file-system readers read them: blocks at offsets of a raw image.
// A reader asks only this, so that it reads a decoded container's sectors the same way.
class ImageBytes
{
public:
    virtual ~ImageBytes() = default;

    virtual qint64 size() const = 0;
    // Reads length bytes at offset; false when they do not all lie in the image or it cannot be read.
    virtual bool read(qint64 offset, char *data, qint64 length) = 0;
};

// The bytes of a device open for reading and seekable (a raw image file, a diskette drive).
std::unique_ptr<ImageBytes> deviceBytes(std::unique_ptr<QIODevice> device);

// A file's contents, gathered from an image's blocks, open for reading.
std::unique_ptr<QIODevice> memoryFile(const QByteArray &contents);

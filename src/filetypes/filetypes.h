#pragma once

#include <QByteArrayView>
#include <QString>

#include <memory>

// A file's type told from its content by libmagic, as `file` tells it: the MIME type
// ("image/gif") and the short description ("GIF image data, version 89a, 1 x 1").
struct FileType
{
    QString mime;
    QString description;
};

// libmagic with its database loaded once, for the many files of a walk. Looks at the bytes only:
// never at a file's name, never outside the buffer given.
class FileTypes final
{
    Q_DISABLE_COPY_MOVE(FileTypes)

public:
    // Throws std::runtime_error when libmagic or its database cannot be loaded.
    FileTypes();
    ~FileTypes();

    // The type of a file beginning with these bytes; libmagic reads no further than its first
    // megabyte, so that much (or the whole file, when shorter) tells what `file` would.
    FileType of(QByteArrayView start);

    static constexpr qsizetype bytesLookedAt = qsizetype(1) << 20;

private:
    struct Magic;
    std::unique_ptr<Magic> m_magic;
};

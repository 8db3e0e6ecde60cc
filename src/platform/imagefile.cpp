#include "platform/imagefile.h"

#include "platform/nativename.h"

#include <QFile>

#include <cerrno>
#include <cstring>

std::unique_ptr<QIODevice> openImageFile(const QString &path)
{
    std::unique_ptr<QFile> file = openNativeFile(path);
    if (!file) {
        throw MediumError(QStringLiteral("Cannot read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    return file;
}

MediumError damagedImageFolder(const QString &path, const QString &imageName)
{
    if (path.isEmpty()) {
        return MediumError(QStringLiteral("The root folder of %1 is damaged.").arg(imageName));
    }
    return MediumError(QStringLiteral("The folder %1 in %2 is damaged.").arg(path, imageName));
}

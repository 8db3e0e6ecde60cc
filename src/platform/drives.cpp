#include "platform/drives.h"

#include <array>

QString driveRoot(int drive)
{
    return drive == 2 ? QStringLiteral("B:\\") : QStringLiteral("A:\\");
}

std::optional<DrivePath> splitDrivePath(const QString &catalogPath)
{
    if (catalogPath.size() < 3 || catalogPath.mid(1, 2) != QLatin1String(":\\")) {
        return std::nullopt;
    }
    const QChar letter = catalogPath.at(0).toUpper();
    if (letter != QLatin1Char('A') && letter != QLatin1Char('B')) {
        return std::nullopt;
    }
    QString path = catalogPath.mid(3);
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return DrivePath{letter == QLatin1Char('A') ? 1 : 2, path};
}

qint16 driveTypeForSize(qint64 bytes)
{
    struct Size
    {
        qint64 kilobytes;
        qint16 type;
    };
    static constexpr std::array<Size, 5> sizes = {{{360, 1}, {720, 3}, {1200, 2}, {1440, 4}, {2880, 6}}};
    for (const Size &size : sizes) {
        if (bytes <= size.kilobytes * 1024) {
            return size.type;
        }
    }
    return 0;
}

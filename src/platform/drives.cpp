/*
 * Translates the catalog's A: and B: paths into a drive number and a "/"-separated path, and picks
 * a drive type code from a medium's size. Nothing is kept between calls.
 */
#include "platform/drives.h"

#include "platform/nativename.h"

#include <array>

QString driveRoot(int drive)
{
    return drive == 2 ? QStringLiteral("B:\\") : QStringLiteral("A:\\");
}

std::optional<DrivePath> splitDrivePath(const QString &folderPath, const QString &fileName)
{
    if (folderPath.size() < 3 || folderPath.mid(1, 2) != QLatin1String(":\\")) {
        return std::nullopt;
    }
    const QChar letter = folderPath.at(0).toUpper();
    if (letter != QLatin1Char('A') && letter != QLatin1Char('B')) {
        return std::nullopt;
    }
    QString path;
    const QStringView folders = QStringView(folderPath).sliced(3);
    for (qsizetype i = 0; i < folders.size(); ++i) {
        // In "GAMES\xab\" the first backslash starts an escape and stays, while the last one
        // becomes "/".
        const bool separator = folders.at(i) == u'\\' && escapedByte(folders, i) < 0;
        path.append(separator ? QChar(u'/') : folders.at(i));
    }
    if (!path.isEmpty() && !path.endsWith(u'/')) {
        path.append(u'/');
    }
    return DrivePath{letter == QLatin1Char('A') ? 1 : 2, path + fileName};
}

qint16 driveTypeForSize(qint64 bytes)
{
    struct Size
    {
        qint64 kilobytes;
        qint16 type;
    };
    static constexpr std::array<Size, 5> sizes = {{{360, 1}, {720, 3}, {1200, 2}, {1440, 4}, {2880, 6}}};
    // The sizes ascend, so the first that holds the bytes wins: 737280 exceeds 360 * 1024 = 368640
    // but equals 720 * 1024, which gives 3.
    for (const Size &size : sizes) {
        if (bytes <= size.kilobytes * 1024) {
            return size.type;
        }
    }
    return 0;
}

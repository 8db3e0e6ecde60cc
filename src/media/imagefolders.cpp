/*
 * Holds the checks and errors image readers share: refusing a folder met under a second path,
 * wording failures, and deciding whether an opener claims a file.
 */
#include "media/imagefolders.h"

#include "media/imagebytes.h"
#include "platform/imagefile.h"

#include <QFileInfo>

void ListedFolders::enter(quint64 folder, const QString &path, const QString &imageName)
{
    const auto listed = m_paths.constFind(folder);
    // The same path may be entered again: with folder 5 known as "A", "A" passes and "A/B" throws.
    if (listed != m_paths.cend() && *listed != path) {
        throw damagedImageFolder(path, imageName);
    }
    m_paths.insert(folder, path);
}

MediumEntry volumeLabelEntry(const QString &label)
{
    MediumEntry entry;
    entry.name = label;
    entry.volumeLabel = true;
    return entry;
}

MediumError noFolderError(const QString &imageName, const QString &folder)
{
    // Both names go in at one pass, so a "%2" inside imageName stays.
    return MediumError(QStringLiteral("%1 has no folder %2.").arg(imageName, folder));
}

MediumError damagedFileError(const QString &imageName, const QString &path, const QString &problem)
{
    return MediumError(QStringLiteral("The file %1 in %2 is damaged: %3.").arg(path, imageName, problem));
}

bool takesImage(const QString &file, const QStringList &suffixes, const std::function<bool(ImageBytes &)> &holds)
{
    // A matching suffix suffices: the file is neither opened nor passed to holds.
    if (suffixes.contains(QFileInfo(file).suffix(), Qt::CaseInsensitive)) {
        return true;
    }
    try {
        return holds(*deviceBytes(openImageFile(file)));
    } catch (const MediumError &) {
        return false; // a file that cannot be read is left to the others to explain
    }
}

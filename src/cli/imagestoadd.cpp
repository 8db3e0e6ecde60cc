#include "cli/imagestoadd.h"

#include "media/containers/containers.h"
#include "platform/medium.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// The images the file given holds: itself, or each file of an archive of several, unpacked into
// the folder. Throws MediumError.
QList<ImageToAdd> imagesToAdd(const QString &argument, const QTemporaryDir &unpacked)
{
    const std::optional<QList<ArchivedFile>> members =
        QFileInfo(argument).isFile() ? imagesInArchive(argument) : std::nullopt;
    if (!members) {
        return {{argument, argument, false}};
    }
    if (!unpacked.isValid()) {
        throw MediumError(QStringLiteral("Cannot unpack %1: %2").arg(argument, unpacked.errorString()));
    }
    QList<ImageToAdd> images;
    const QString archive = QFileInfo(argument).fileName();
    for (const ArchivedFile &member : *members) {
        // A folder of its own for each, as two members may share a name in different folders.
        const QString folder = unpacked.filePath(
            QString::number(QDir(unpacked.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()));
        const QString file = folder + u'/' + QFileInfo(member.name).fileName();
        QFile out(file);
        if (!QDir().mkpath(folder) || !out.open(QIODevice::WriteOnly) ||
            out.write(member.bytes) != member.bytes.size()) {
            throw MediumError(QStringLiteral("Cannot unpack %1: %2").arg(argument, out.errorString()));
        }
        images.append({archive + QStringLiteral(": ") + member.name, file, true});
    }
    return images;
}

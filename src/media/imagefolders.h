#pragma once

#include "platform/medium.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class ImageBytes;

// What the file-system readers share of their folders and their openers.

// The folders a reader has listed, by what tells them apart in the image (a header block, a
// folder's ID), so that a folder reached under a second path (a damaged tree that holds itself)
// is refused and every walk ends.
class ListedFolders
{
public:
    // Throws damagedImageFolder when the folder was listed under another path.
    void enter(quint64 folder, const QString &path, const QString &imageName);

private:
    QHash<quint64, QString> m_paths;
};

// The root folder's entry of the volume label.
MediumEntry volumeLabelEntry(const QString &label);

// The errors of a path the image has not, and of a file of it that cannot be read.
MediumError noFolderError(const QString &imageName, const QString &folder);
MediumError damagedFileError(const QString &imageName, const QString &path, const QString &problem);

// The file of a folder's entries (each with its MediumEntry as `entry`) that has the name; throws
// MediumError naming the path when there is none.
template <typename Entry>
const Entry &fileNamed(const QList<Entry> &entries, const QString &name, const QString &imageName, const QString &path)
{
    for (const Entry &candidate : entries) {
        if (!candidate.entry.folder && candidate.entry.name == name) {
            return candidate;
        }
    }
    throw MediumError(QStringLiteral("%1 has no file %2.").arg(imageName, path));
}

// Whether an opener takes the file: its name ends in one of the suffixes (in any letter case),
// or `holds` says its bytes are of the reader's kind. A file that cannot be read is not taken.
bool takesImage(const QString &file, const QStringList &suffixes, const std::function<bool(ImageBytes &)> &holds);

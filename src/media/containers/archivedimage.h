#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// An image shipped in an archive, as preservation sets and WinImage's .IMZ ship them: a ZIP, 7z or
// RAR archive that holds one file.

// Whether the bytes start as one of those archives do.
bool isImageArchive(QByteArrayView head);

// The one file the archive holds, unpacked, at most maxBytes of it. Throws MediumError naming the
// archive when it is damaged, holds more than one file or none, or its file is larger.
QByteArray archivedImage(const QByteArray &archive, const QString &name, qint64 maxBytes);

#pragma once

#include "platform/medium.h"

#include <QStringList>

// The walk of the image readers' fuzz targets: reads what the medium says of itself, lists every
// folder and reads some of every file.
// MediumError is the expected answer to damage; what the fuzzer looks for is a crash, a sanitizer
// report, a leak or a run that does not end.
inline void walkWholeMedium(Medium &medium)
{
    // It never throws: an exception out of it ends the fuzz run as a crash.
    medium.volumeIdentity();
    QStringList folders{QString()};
    while (!folders.isEmpty()) {
        const QString folder = folders.takeLast();
        QList<MediumEntry> entries;
        try {
            entries = medium.list(folder);
        } catch (const MediumError &) {
            continue;
        }
        for (const MediumEntry &entry : entries) {
            const QString path = folder.isEmpty() ? entry.name : folder + u'/' + entry.name;
            if (entry.folder) {
                folders.append(path);
            } else if (!entry.volumeLabel) {
                try {
                    const std::unique_ptr<QIODevice> file = medium.open(path);
                    // Enough to cross clusters; reading all of every file would make cross-linked
                    // images slow to fuzz without reaching more of the reader.
                    file->read(65536);
                    if (file->seek(file->size() / 2)) {
                        file->read(4096);
                    }
                } catch (const MediumError &) {
                }
            }
        }
    }
}

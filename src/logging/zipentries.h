#pragma once

#include <QString>
#include <QtGlobal>

class Catalog;
struct FileRecord;

// The ZIP details command's routines: what it does with a file and the deletion of what is
// recorded; the logging of the entries it offers is LogZipEntries.

enum class ZipDetailsStep {
    // The file's name is not an archive's: there is nothing to show.
    NotAnArchive,
    // The archive's entries are recorded: the window shows them.
    ShowEntries,
    // Nothing is recorded yet: the user is offered to log them from the diskette.
    OfferLogging,
};

ZipDetailsStep zipDetailsStep(const FileRecord &file);

// Removes every recorded entry of the archive and clears its Files row's ZipInfo flag, both or
// neither. Failures throw CatalogError.
void deleteZipEntries(Catalog &catalog, qint64 fileId);

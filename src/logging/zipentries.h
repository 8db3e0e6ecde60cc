#pragma once

#include <QString>

class Catalog;

// The changes the ZIP details window makes to an archive's recorded entries. Failures throw
// CatalogError.

// Writes the user's comment of one entry.
void setItemComment(Catalog &catalog, qint64 itemId, const QString &comment);

// Removes every recorded entry of the archive and clears its Files row's ZipInfo flag, both or
// neither.
void deleteZipEntries(Catalog &catalog, qint64 fileId);

#pragma once

#include <QtGlobal>

class Catalog;

// The change the ZIP details window makes to an archive's recorded entries. Failures throw
// CatalogError.

// Removes every recorded entry of the archive and clears its Files row's ZipInfo flag, both or
// neither.
void deleteZipEntries(Catalog &catalog, qint64 fileId);

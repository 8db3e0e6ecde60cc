#pragma once

#include <QString>

// Copies the whole catalog at from (a file or a server's URL) into a new catalog at to: every row
// of the three tables with its identity and its notes, and each table's counter, so that the copy
// hands out no ID the original had handed out. The copy is written in one transaction and is
// all there or not at all. A file at to is refused, as is a server's catalog that holds disks,
// files or entries already. Throws CatalogError.
void copyCatalog(const QString &from, const QString &to);

#pragma once

#include "search/hitsource.h"

#include <QString>

#include <memory>

class Catalog;

// On a server: the rows its trigram index narrows an ILIKE of the pattern to, each then checked
// with the program's own match, read on the catalog's connection.
std::unique_ptr<HitSource> serverHits(const Catalog &catalog, const SearchIndex::Part &files,
                                      const SearchIndex::Part &entries, const QString &pattern);

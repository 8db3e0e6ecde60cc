#pragma once

#include "search/catalogsearch.h"
#include "search/hitsource.h"

#include <memory>

// On the catalog file: the hits of the pattern in files and entries (their names or their notes, as
// the parts say), found as the method says, in parts read side by side where there are many.
// Throws CatalogError when the engine fails.
std::unique_ptr<HitSource> fileHits(const Catalog &catalog, const SearchIndex::Part &files,
                                    const SearchIndex::Part &entries, const QString &pattern, bool byName,
                                    SearchMethod method);

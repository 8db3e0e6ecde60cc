#pragma once

#include "search/searchhits.h"

#include <QList>

class Catalog;

// The files whose type, as libmagic told it when they were logged, is this MIME type
// ("image/gif"; letter case ignored), by disk name, disk, folder and name; each hit's name is the
// file's path on its disk ("A:\GAMES\DOOM.GIF"). Throws CatalogError.
QList<SearchHit> filesOfType(const Catalog &catalog, const QString &mime);
